// A whole file through a TemporaryFile, committed alone and without a journal
// of its own: the commit journal's way of writing itself.
#include "write_file_atomically.h"

#include <span>

#include "safe_output/atomic_file.h"

namespace orrindale {

Status WriteFileAtomically(const std::filesystem::path& target, std::string_view content) {
    Expected<TemporaryFile> file = TemporaryFile::CreateBeside(target);
    if (!file) {
        return file.error();
    }
    file->Write(content);
    TemporaryFile* const self = &*file;
    return TemporaryFile::CommitFiles(std::span<TemporaryFile* const>(&self, 1), {}, {}, false);
}

}  // namespace orrindale
