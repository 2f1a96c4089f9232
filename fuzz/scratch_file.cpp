// A per-process input file on tmpfs for the fuzz targets.
#include "scratch_file.h"

#include <stdlib.h>  // mkdtemp

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace orrindale::fuzz {
namespace {

std::filesystem::path ScratchBase() {
    if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir != nullptr && *tmpdir != '\0') {
        return tmpdir;
    }
    std::error_code ignored;
    if (std::filesystem::is_directory("/dev/shm", ignored)) {
        return "/dev/shm";
    }
    return std::filesystem::temp_directory_path();
}

// Owns the process's folder and removes it, with the input file, at exit.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (ScratchBase() / "orrindale-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror(pattern.c_str());
            std::abort();
        }
        m_folder = pattern;
        m_file = m_folder / "input.txt";
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    const std::filesystem::path& File() const { return m_file; }

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_file;
};

}  // namespace

const std::filesystem::path& WriteScratchFile(const std::uint8_t* data, std::size_t size) {
    static const ScratchFolder scratch;
    const std::filesystem::path& path = scratch.File();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::perror(path.c_str());
        std::abort();
    }
    const bool written = std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written) {
        std::perror(path.c_str());
        std::abort();
    }
    return path;
}

}  // namespace orrindale::fuzz
