// A per-process input file on tmpfs for the fuzz targets.
#include "scratch_file.h"

#include <stdlib.h>  // mkdtemp

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

namespace orrindale::fuzz {
namespace {

// No valid UTF-8 text contains the byte 0xFF, so the mark takes no such input away from the plain
// path.
constexpr char kFillerMark = '\xFF';
// TextFileReader's block: a line end here falls between two reads.
constexpr std::size_t kReaderBlockSize = 64 * 1024;

// An empty TMPDIR counts as unset.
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
        // mkdtemp replaces the six X's in place, so `pattern` must be writable and afterwards
        // holds the real folder name.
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
        // The error_code overload reports a failed removal without a filesystem_error, which would
        // end the process if it left a destructor.
        std::filesystem::remove_all(m_folder, ignored);
    }

    const std::filesystem::path& File() const { return m_file; }

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_file;
};

}  // namespace

ScratchFile WriteScratchFile(const std::uint8_t* data, std::size_t size) {
    // Made on the first call and kept until exit, so the path reference in each returned
    // ScratchFile stays valid.
    static const ScratchFolder scratch;
    const std::filesystem::path& path = scratch.File();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string_view filler;
    if (text.size() >= 2 && text[0] == kFillerMark) {
        static const std::string fillerLine = std::string(kReaderBlockSize, 'x');
        // A second byte of 0 gives 1: 65534 x's and the LF fill 65535 bytes, leaving one byte of
        // `text` in the first block. 63 gives 64, and 64 wraps round to 1.
        const std::size_t before = 1 + static_cast<unsigned char>(text[1]) % 64;
        filler = std::string_view(fillerLine).substr(0, kReaderBlockSize - before - 1);
        text.remove_prefix(2);
    }

    // Mode "wb" empties the file first, so a shorter input keeps no tail of the one before.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::perror(path.c_str());
        std::abort();
    }
    bool written = true;
    if (!filler.empty()) {
        written = std::fwrite(filler.data(), 1, filler.size(), file) == filler.size() &&
                  std::fputc('\n', file) != EOF;
    }
    written = written && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose comes first in the test so that it runs even after a failed write; it also flushes
    // buffered bytes, so a full disk may show only here.
    if (std::fclose(file) != 0 || !written) {
        std::perror(path.c_str());
        std::abort();
    }
    // `text` still points into the caller's `data` and lives no longer than that buffer.
    return {path, text};
}

}  // namespace orrindale::fuzz
