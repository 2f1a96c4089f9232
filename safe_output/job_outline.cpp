// The outline of both jobs: the checks before a job reads its input, and the
// commit of its outputs with the folder held.
#include "safe_output/job_outline.h"

#include <chrono>
#include <string>
#include <vector>

#include "base/file_error.h"
#include "platform/platform.h"
#include "safe_output/commit_journal.h"
#include "safe_output/folder.h"
#include "safe_output/folder_lock.h"

namespace orrindale {
namespace {

// Whether `input` is, under any of its names, an output in `folder`.
bool IsOwnOutput(const std::filesystem::path& input, const std::filesystem::path& folder,
                 const std::function<bool(std::string_view name)>& isOutput) {
    if (isOutput(PathText(input.filename()))) {
        return true;
    }
    // Only a file of several names can be an output under another name. On
    // Windows, looking at the outputs opens them, and an output held open
    // can't be replaced: a job committing in this folder meanwhile would fail.
    if (!platform::HasOtherNames(input)) {
        return false;
    }
    std::vector<platform::FolderEntry> entries;
    // A folder we can't list has no outputs we could find; the job reports
    // what it can't do there.
    (void)platform::ListFolder(folder, entries);
    for (const platform::FolderEntry& entry : entries) {
        if (isOutput(PathText(entry.name)) && platform::SameFile(input, folder / entry.name)) {
            return true;
        }
    }
    return false;
}

// Why a job must not read `input`, whose outputs go into `folder`: the folder
// is a device's ("/dev/stdin" has "/dev"), or the input is one of the
// outputs, by its name or as the same file under another name (a hard or
// symbolic link), which the job would replace or delete.
Status CheckInputAndOutputs(const std::filesystem::path& input, const std::filesystem::path& folder,
                            std::string_view job, std::string_view inputKind,
                            const std::function<bool(std::string_view name)>& isOutput) {
    const std::string refused = "Could not " + std::string(job) + " " + Quoted(input) + ": ";
    if (platform::IsDeviceFolder(folder)) {
        return Error{ErrorCode::kCannotRead,
                     refused + "a " + std::string(inputKind) +
                         " read from a device or a pipe has no folder for the outputs. Save it "
                         "as a file first."};
    }
    if (IsOwnOutput(input, folder, isOutput)) {
        return Error{ErrorCode::kCannotRead,
                     refused + "Orrindale writes its own outputs under that name. Copy the " +
                         std::string(inputKind) + " to another name and " + std::string(job) +
                         " the copy."};
    }
    return Ok();
}

// Takes `folder` for the commit, and moves `meter` to its commit phase. A stop
// asked for before then is the job's last chance to end with nothing changed
// (the caller may hold the job there while it asks, JobControl::beforeCommit):
// it fails with StoppedError() and takes nothing.
Expected<FolderLock> AcquireForCommit(const std::filesystem::path& folder, ProgressMeter& meter,
                                      const HeldFileWatch& watch) {
    if (!meter.EnterCommit()) {
        return StoppedError();
    }
    return FolderLock::Acquire(folder, std::chrono::seconds(5), watch);
}

// `error`, after kFinishedInterruptedCommit when `finished`: a job that
// finished an earlier commit says so even when it then fails.
Error ErrorAfterFinishedCommit(Error error, bool finished) {
    if (finished) {
        error.message = std::string(kFinishedInterruptedCommit) + " " + error.message;
    }
    return error;
}

}  // namespace

Expected<std::filesystem::path> OutputFolderOf(
    const std::filesystem::path& input, std::string_view job, std::string_view inputKind,
    const std::function<bool(std::string_view name)>& isOutput) {
    if (input.empty()) {
        return NoFileChosen();
    }
    Expected<std::filesystem::path> folder = FolderOfPath(input);
    if (!folder) {
        return folder.error();
    }
    if (Status checked = CheckInputAndOutputs(input, *folder, job, inputKind, isOutput); !checked) {
        return checked.error();
    }
    return folder;
}

Status CommitJobOutputs(const std::filesystem::path& folder, ProgressMeter& meter,
                        const std::function<Status(const HeldFileWatch& heldFiles)>& commit,
                        bool& finishedInterruptedCommit) {
    // One job at a time puts its files in a folder, so two jobs side by side
    // never leave a mix of their outputs. Holding the folder, we may also
    // clear what killed runs left.
    const HeldFileWatch heldFiles = meter.HeldFiles();
    Expected<FolderLock> lock = AcquireForCommit(folder, meter, heldFiles);
    if (!lock) {
        return lock.error();
    }
    finishedInterruptedCommit = lock->FinishedInterruptedCommit();
    RemoveStaleTemporaryFiles(folder);
    if (Status committed = commit(heldFiles); !committed) {
        return ErrorAfterFinishedCommit(committed.error(), finishedInterruptedCommit);
    }
    return Ok();
}

}  // namespace orrindale
