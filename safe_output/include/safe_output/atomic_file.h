// Output that replaces a file only once it is complete: a failed or cut-short
// run leaves the user's earlier file as it was, and no temporary file behind.
#pragma once

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>

#include "base/error.h"
#include "platform/interrupt_cleanup.h"
#include "platform/platform.h"
#include "safe_output/held_files.h"

namespace orrindale {

// A uniquely named file in the folder of `target`, "<target>.<8 hex digits>.tmp",
// which becomes `target` on Commit() and is removed if the object goes away
// uncommitted (or the process is interrupted meanwhile). Movable, not
// copyable; the destructor never throws.
class TemporaryFile {
public:
    // Creates the temporary file, open for writing (and reading back), shared
    // with no other writer while it is open. Fails with kCannotWrite
    // (naming `target`) when the folder is missing or can't be written.
    static Expected<TemporaryFile> CreateBeside(const std::filesystem::path& target);

    TemporaryFile(TemporaryFile&& other) noexcept;
    TemporaryFile& operator=(TemporaryFile&& other) noexcept;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    const std::filesystem::path& Path() const { return m_path; }
    const std::filesystem::path& Target() const { return m_target; }

    // Appends bytes to the open file. A failure is remembered and reported by
    // Commit(), so a writer may write everything and check once. Every few
    // hundred kilobytes, what was written is pushed on to the disk by a
    // second thread (platform::BackgroundSync), so that Finish() waits for
    // little more than the last of it.
    void Write(std::string_view bytes);

    // Makes what was written readable from its start, for a working file
    // that is read back and never committed (the lines of a results pipe,
    // kept between two readings). Fails with the errno value of a failed
    // Write, or of the rewinding.
    std::error_code Rewind();

    // Reads the next bytes after Rewind(), as platform::ReadFromFile does.
    std::size_t Read(char* buffer, std::size_t size, int& failure);

    // Closes our handle without committing, for a library that writes the
    // file by its name (the workbook writer does). Finish() then reopens the
    // file to sync what the library wrote.
    void CloseStream();

    // Flushes, syncs and closes what was written, and gives the file the
    // permissions of the target it will replace. Lets a caller complete
    // several files before putting any of them in place. On failure the
    // temporary file is gone.
    Status Finish();

    // Finishes the file if that is still to do, then renames it over the
    // target. On failure the target is unchanged and the temporary file is gone.
    Status Commit(const HeldFileWatch& watch = {});

    // Commits several files as one, in the order given: either every target
    // is replaced, or (when one can't be, say because another program holds
    // it open) every target is left as it was. Each new file is renamed
    // straight over its target, so no target is ever missing; a copy of each
    // earlier target but the last is kept until all are in, to put back on
    // failure. Interrupts (Ctrl-C, SIGTERM) wait until the commit is over.
    // When more than one target changes and all are in one folder, the
    // commit first writes its journal there (commit_journal.h): a process
    // killed, or a machine that dies, between two renames leaves the next job
    // in that folder to finish the commit. Callers still put the file that
    // describes the others last.
    //
    // Files that other programs hold (held_files.h): the commit first waits
    // until no target and no new file is held, asking `watch.tryAgain` when
    // the wait runs out, with nothing changed yet; each rename and removal
    // waits again if a holder comes back meanwhile. An earlier target that
    // can't be put back even so keeps its kept copy, and the journal keeps
    // the steps that put it back, for the next job in the folder: the error
    // then says that the earlier files are not all back. Temporary files and
    // kept copies that can't be removed are left to that job as well.
    static Status CommitTogether(std::initializer_list<TemporaryFile*> files);

    // As above, and deletes the files at `removals` in the same commit: after
    // every file but the last is in place and before the last goes in, so the
    // file that describes the others arrives only with the set complete. A
    // removed file is kept under a temporary name until the commit is done,
    // and put back on failure. Missing removals are no error; folders are
    // never removed (one at a removal path fails the commit).
    static Status CommitTogether(std::span<TemporaryFile* const> files,
                                 std::span<const std::filesystem::path> removals,
                                 const HeldFileWatch& watch = {});

private:
    TemporaryFile(std::filesystem::path target, std::filesystem::path path,
                  CleanupRegistration cleanup, std::FILE* file);
    // Deletes the file, waiting a little for a holder to let go; returns its
    // path when it is still there, empty otherwise.
    std::filesystem::path Discard() noexcept;
    // Ends the background syncing of m_file, before the file is synced or
    // closed; a sync of it that failed becomes the file's write failure.
    void StopBackgroundSync() noexcept;

    // The commit of CommitTogether. With `journalLeftovers`, temporary files
    // and kept copies that can't be removed are named in a journal for the
    // next job; a commit journal's own commit leaves them to the clean-up of
    // stale files instead, as it can't journal itself.
    static Status CommitFiles(std::span<TemporaryFile* const> files,
                              std::span<const std::filesystem::path> removals,
                              const HeldFileWatch& watch, bool journalLeftovers);
    friend Status WriteFileAtomically(const std::filesystem::path& target,
                                      std::string_view content);

    std::filesystem::path m_target;
    std::filesystem::path m_path;
    CleanupRegistration m_cleanup;  // deletes m_path on an interrupt
    platform::File m_file;
    int m_writeErrno = 0;          // errno of the first failed Write, 0 when none failed
    bool m_writtenByName = false;  // CloseStream() handed the file to another writer
    bool m_finished = false;       // Finish() has synced and closed the file
    std::unique_ptr<platform::BackgroundSync> m_backgroundSync;  // made at the first push
    std::size_t m_unpushedBytes = 0;                             // written since the last push
};

// The output that the temporary file `name` was made for ("out.txt" for
// "out.txt.0123abcd.tmp"); nothing when `name` is no temporary file's name.
std::optional<std::string_view> OutputOfTemporaryName(std::string_view name);

}  // namespace orrindale
