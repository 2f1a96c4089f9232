// Line-by-line reading of the text files the user hands us: TIN lists and the
// service's results files, as saved by Notepad, Excel or a payroll system.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/error.h"

namespace orrindale {

class TextFileReader {
public:
    // Opens `path` for reading. Fails with kCannotRead for a missing file, a
    // folder or a file that can't be opened, and with kUnsupportedEncoding for
    // a file that starts with a UTF-16 byte order mark. A UTF-8 byte order mark
    // is skipped, so it never becomes part of the first line.
    static Expected<TextFileReader> Open(const std::filesystem::path& path);

    // Reads the next line into `line`, without its line end: a LF, and a CR
    // right before it (a CR that ends the file counts as a line end too). Lines
    // may be of any length, and an empty line in the file is returned as one.
    // Returns false when there is no further line: at the end of the file, or
    // after a read error, which Failure() then holds.
    bool ReadLine(std::string& line);

    const std::optional<Error>& Failure() const { return m_failure; }

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    TextFileReader(std::filesystem::path path, std::FILE* file);
    // Reads the next block into the buffer; returns false at the end or on error.
    bool Refill();

    std::filesystem::path m_path;
    std::unique_ptr<std::FILE, FileCloser> m_file;
    std::vector<char> m_buffer;
    std::size_t m_begin = 0;  // first unread byte in m_buffer
    std::size_t m_end = 0;    // one past the last valid byte in m_buffer
    std::optional<Error> m_failure;
};

}  // namespace orrindale
