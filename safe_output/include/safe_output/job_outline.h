// The outline that both jobs follow around their own work: before anything is
// read, the input is checked and the folder for its outputs found; once the
// outputs are written, the folder is held, what killed runs left is cleared,
// the outputs are committed, and an earlier run's commit that this one
// finished is told.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "base/error.h"
#include "base/job_progress.h"

namespace orrindale {

// The folder that the outputs of a job on `input` go into: the folder of
// `input` (FolderOfPath), once the input is known to be none of the outputs,
// whose names `isOutput` accepts (as InCaseOf spells them). `job` is "review"
// or "convert", `inputKind` what the job reads ("list", "results file").
// Fails with kNoFileChosen for an empty path and kPathUnresolvable; with
// kCannotRead when the folder is a device's ("/dev/stdin" has "/dev"), and
// when the input is one of the outputs, by its name or under another (a hard
// or symbolic link), since the job would replace or delete it.
Expected<std::filesystem::path> OutputFolderOf(
    const std::filesystem::path& input, std::string_view job, std::string_view inputKind,
    const std::function<bool(std::string_view name)>& isOutput);

// Puts a job's finished outputs in place in `folder`. Moves `meter` to the
// commit, when its caller lets it (a stop asked for until then ends the job
// with kStopped, nothing changed); holds the folder (FolderLock::Acquire, which
// first finishes an earlier run's interrupted commit, and waits for files that
// other programs hold as the meter's caller says); deletes what killed runs
// left (RemoveStaleTemporaryFiles); then runs `commit`, the job's own, with
// that watch for held files. `finishedInterruptedCommit` says whether an
// earlier run's commit was finished, and an error after it starts with
// kFinishedInterruptedCommit.
Status CommitJobOutputs(const std::filesystem::path& folder, ProgressMeter& meter,
                        const std::function<Status(const HeldFileWatch& heldFiles)>& commit,
                        bool& finishedInterruptedCommit);

}  // namespace orrindale
