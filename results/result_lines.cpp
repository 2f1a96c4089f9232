// Surveying the results file, and reading its lines a second time: a regular
// file from the disk again, a pipe's from the working copy made meanwhile.
#include "result_lines.h"

#include <cerrno>
#include <cstring>

#include "common/file_error.h"

namespace orrindale::results {
namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

Error KeepError(const std::filesystem::path& workbookFile, const std::filesystem::path& file,
                const std::error_code& reason) {
    return WriteError(workbookFile, "the lines of " + Quoted(file) +
                                        " could not be kept in a working file (" +
                                        SystemReason(reason) + ")");
}

}  // namespace

Expected<ResultLines> ResultLines::Open(const std::filesystem::path& file,
                                        const std::filesystem::path& workbookFile) {
    Expected<TextFileReader> reader = TextFileReader::Open(file);
    if (!reader) {
        return reader.error();
    }
    ResultLines lines(file, workbookFile);
    if (!reader->RegularFileSize()) {
        Expected<TemporaryFile> kept = TemporaryFile::CreateBeside(workbookFile);
        if (!kept) {
            return kept.error();
        }
        lines.m_kept.emplace(std::move(*kept));
    }
    lines.m_reader.emplace(std::move(*reader));
    return lines;
}

Status ResultLines::Survey(RowMaker makeRow) {
    std::string line;
    while (m_reader->ReadLine(line)) {
        ++m_count;
        // Most lines carry no account number, and the answer is known at the
        // first that does.
        if (!m_anyAccountNumber && !ResultAccountNumber(line).empty()) {
            m_anyAccountNumber = !makeRow(line).account.empty();
        }
        // A file longer than a sheet is refused; only its count matters then.
        if (m_kept && m_count <= kMaxDataRows) {
            Keep(line);
        }
    }
    if (m_reader->Failure()) {
        return *m_reader->Failure();
    }
    return Ok();
}

void ResultLines::Keep(std::string_view line) {
    // Lines hold no line end, so a LF after each one tells them apart again. A
    // failed write is remembered, and reported when the lines are read back.
    m_kept->Write(line);
    m_kept->Write("\n");
}

Status ResultLines::Rewind() {
    m_failure.reset();
    m_reader.reset();
    if (!m_kept) {
        Expected<TextFileReader> reader = TextFileReader::Open(m_file);
        if (!reader) {
            return reader.error();
        }
        m_reader.emplace(std::move(*reader));
        return Ok();
    }
    if (const std::error_code ec = m_kept->Rewind()) {
        return KeepError(m_workbookFile, m_file, ec);
    }
    m_buffer.clear();
    m_begin = 0;
    m_keptAtEnd = false;
    return Ok();
}

bool ResultLines::ReadLine(std::string& line) {
    if (m_failure) {
        return false;
    }
    if (!m_kept) {
        if (!m_reader) {
            return false;
        }
        if (m_reader->ReadLine(line)) {
            return true;
        }
        m_failure = m_reader->Failure();
        return false;
    }
    return ReadKeptLine(line);
}

bool ResultLines::ReadKeptLine(std::string& line) {
    for (;;) {
        const char* begin = m_buffer.data() + m_begin;
        const std::size_t unread = m_buffer.size() - m_begin;
        // An empty buffer may have no storage at all, which memchr must not see.
        if (const auto* end =
                unread == 0 ? nullptr : static_cast<const char*>(std::memchr(begin, '\n', unread));
            end != nullptr) {
            line.assign(begin, end);
            m_begin += static_cast<std::size_t>(end - begin) + 1;
            return true;
        }
        // Every kept line ends with a LF, so nothing is left over at the end.
        if (m_keptAtEnd) {
            return false;
        }
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_begin));
        m_begin = 0;
        const std::size_t held = m_buffer.size();
        m_buffer.resize(held + kBlockSize);
        int failure = 0;
        const std::size_t got = m_kept->Read(m_buffer.data() + held, kBlockSize, failure);
        m_buffer.resize(held + got);
        if (failure != 0) {
            m_failure = ReadError(m_file, "the working copy of its lines could not be read back (" +
                                              SystemReason(failure) + ")");
            return false;
        }
        m_keptAtEnd = got == 0;
    }
}

}  // namespace orrindale::results
