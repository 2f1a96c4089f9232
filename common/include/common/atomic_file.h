// Output that replaces a file only once it is complete: a failed or cut-short
// run leaves the user's earlier file as it was, and no temporary file behind.
#pragma once

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "common/error.h"

namespace orrindale {

// A uniquely named file in the folder of `target`, which becomes `target` on
// Commit() and is removed if the object goes away uncommitted. Movable, not
// copyable; the destructor never throws.
class TemporaryFile {
public:
    // Creates the temporary file, open for writing. Fails with kCannotWrite
    // (naming `target`) when the folder is missing or can't be written.
    static Expected<TemporaryFile> CreateBeside(const std::filesystem::path& target);

    TemporaryFile(TemporaryFile&& other) noexcept;
    TemporaryFile& operator=(TemporaryFile&& other) noexcept;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    const std::filesystem::path& Path() const { return m_path; }

    // Appends bytes to the open file. A failure is remembered and reported by
    // Commit(), so a writer may write everything and check once.
    void Write(std::string_view bytes);

    // Closes our handle without committing, for a library that writes the
    // file by its name (the workbook writer does). Finish() then reopens the
    // file to sync what the library wrote.
    void CloseStream();

    // Flushes, syncs and closes what was written. Lets a caller complete
    // several files before putting any of them in place. On failure the
    // temporary file is gone.
    Status Finish();

    // Finishes the file if that is still to do, then renames it over the
    // target. On failure the target is unchanged and the temporary file is gone.
    Status Commit();

    // Commits several files as one: either every target is replaced, or (when
    // one can't be, say because another program holds it open) every target
    // is left as it was. The earlier targets are moved aside while the new
    // files go in, and moved back on failure.
    static Status CommitTogether(std::initializer_list<TemporaryFile*> files);

private:
    TemporaryFile(std::filesystem::path target, std::filesystem::path path, std::FILE* file);
    void Discard() noexcept;

    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    std::filesystem::path m_target;
    std::filesystem::path m_path;
    std::unique_ptr<std::FILE, FileCloser> m_file;
    int m_writeErrno = 0;          // errno of the first failed Write, 0 when none failed
    bool m_writtenByName = false;  // CloseStream() handed the file to another writer
    bool m_committed = false;
};

// Writes `content` to `target` through a TemporaryFile.
Status WriteFileAtomically(const std::filesystem::path& target, std::string_view content);

}  // namespace orrindale
