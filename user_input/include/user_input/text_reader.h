// Line-by-line reading of the text files the user hands us: TIN lists and the
// service's results files, as saved by Notepad, Excel or a payroll system;
// and of the working copies of lines that a job keeps for itself.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "platform/platform.h"

namespace orrindale {

class TextFileReader {
public:
    // Fills up to `size` bytes of `buffer` and returns how many it filled, as
    // platform::ReadFromFile does: `failure` is set to an errno value on a read
    // error, and fewer bytes without one mean the end.
    using ByteSource = std::function<std::size_t(char* buffer, std::size_t size, int& failure)>;
    // The error to report for a read of a ByteSource that failed with `failure`.
    using ReadFailureError = std::function<Error(int failure)>;

    // Opens `path` for reading. Fails with kCannotRead for a missing file, a
    // folder or a file that can't be opened, and with kUnsupportedEncoding for
    // UTF-16 text: a file that starts with a UTF-16 byte order mark, or whose
    // first line (up to its first LF, or its first 64 KiB) has a NUL in every
    // second byte and something else in the bytes between. A UTF-8 byte order
    // mark is skipped, so it never becomes part of the first line.
    static Expected<TextFileReader> Open(const std::filesystem::path& path);

    // Reads the lines of text that a job wrote for itself (a pipe's lines,
    // kept between two readings), as `source` gives them. Its bytes are taken
    // as they are: no byte order mark is skipped and no encoding refused. A
    // failed read is reported as `failureError` puts it.
    static TextFileReader FromSource(ByteSource source, ReadFailureError failureError);

    // Reads the next line into `line`, without its line end: a LF, a CR LF or a
    // lone CR (classic Mac OS text), so "a\r\r\nb" is the lines "a", "" and
    // "b". Lines may be of any length up to the limit below, and an empty line
    // in the file is returned as one. Returns false when there is no further
    // line: at the end of the file, after a read error, which Failure() then
    // holds, or at a line longer than the limit, when LineTooLong() is true.
    bool ReadLine(std::string& line);

    // Reads the next bytes as they stand, line ends and all: what ReadLine has
    // not returned yet, for a caller that keeps the text and splits its lines
    // itself, as ReadLine would. Puts up to `size` bytes in `buffer` and
    // returns how many; 0 at the end of the file and after a read error,
    // which Failure() then holds.
    std::size_t ReadBytes(char* buffer, std::size_t size);

    // Makes ReadLine stop at the first line longer than `maxBytes` rather than
    // hold it, so that one endless line (a device that never ends, a file
    // without line ends) can't use up the memory. No limit unless set.
    void LimitLineLength(std::size_t maxBytes) { m_maxLineLength = maxBytes; }
    bool LineTooLong() const { return m_lineTooLong; }

    // The size in bytes of the open file when it is a regular file; nothing
    // for a pipe, a device or a terminal, whose size says nothing of how much
    // is still to come, and for a ByteSource.
    std::optional<std::uintmax_t> RegularFileSize() const;

    const std::optional<Error>& Failure() const { return m_failure; }

    // The bytes taken from the file so far, a byte order mark included:
    // against RegularFileSize, how far the reading has come.
    std::uint64_t BytesRead() const { return m_bytesRead; }

private:
    TextFileReader(std::filesystem::path path, std::FILE* file);
    TextFileReader(ByteSource source, ReadFailureError failureError);
    // Reads the next block into the buffer; returns false at the end or on error.
    bool Refill();
    // Steps over a LF that completes the CR LF ending the last line read.
    void SkipLineFeedAfterCr();
    // Appends `size` bytes at `begin` to `line`; false (and LineTooLong()) if
    // the line would grow past the limit.
    bool AppendWithinLimit(std::string& line, const char* begin, std::size_t size);

    std::filesystem::path m_path;
    platform::File m_file;            // the file opened by name, or null
    ByteSource m_source;              // where the bytes come from when no file is
    ReadFailureError m_failureError;  // how a failed read of m_source is told
    std::vector<char> m_buffer;
    std::size_t m_begin = 0;  // first unread byte in m_buffer
    std::size_t m_end = 0;    // one past the last valid byte in m_buffer
    std::optional<Error> m_failure;
    std::size_t m_maxLineLength = SIZE_MAX;
    bool m_lineTooLong = false;
    bool m_afterCr = false;  // the last line ended in a CR at the end of the buffer
    std::uint64_t m_bytesRead = 0;
};

}  // namespace orrindale
