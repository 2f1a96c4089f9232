// Buffered line reading, of a file or of any source of bytes: the three line
// ends, byte order marks and UTF-16 without one, and the size of a regular file.
#include "user_input/text_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>

#include "base/file_error.h"
#include "platform/platform.h"

namespace orrindale {
namespace {

constexpr std::size_t kBlockSize = 64 * 1024;
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

// True when every byte of `text` at positions `parity`, `parity` + 2, ... is a
// NUL and at least one other byte is not: the shape of ASCII text in UTF-16
// (little-endian when the NULs are at odd positions). A run of NULs alone is
// no text in any encoding, so it is left for the reading to deal with.
bool HasNulInEverySecondByte(std::string_view text, std::size_t parity) {
    if (text.size() < 2) {
        return false;
    }
    bool otherByteSet = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i % 2 == parity) {
            if (text[i] != '\0') {
                return false;
            }
        } else {
            otherByteSet = otherByteSet || text[i] != '\0';
        }
    }
    return otherByteSet;
}

// Where the first line of the `size` bytes at `text` ends: at its first LF
// or CR (a CR that a LF follows ends the line with it). Null when the bytes
// hold neither.
const char* FindLineEnd(const char* text, std::size_t size) {
    // A CR is looked for only before the first LF, so a line costs two
    // scans of itself at most.
    const auto* lineFeed = static_cast<const char*>(std::memchr(text, '\n', size));
    const std::size_t beforeLineFeed =
        lineFeed != nullptr ? static_cast<std::size_t>(lineFeed - text) : size;
    const auto* carriageReturn = static_cast<const char*>(std::memchr(text, '\r', beforeLineFeed));
    return carriageReturn != nullptr ? carriageReturn : lineFeed;
}

// UTF-16 saved without a byte order mark, judged by its first line.
bool LooksLikeUtf16(std::string_view start) {
    const std::string_view firstLine = start.substr(0, start.find('\n'));
    return HasNulInEverySecondByte(firstLine, 0) || HasNulInEverySecondByte(firstLine, 1);
}

}  // namespace

TextFileReader::TextFileReader(std::filesystem::path path, std::FILE* file)
    : m_path(std::move(path)), m_file(file), m_buffer(kBlockSize) {}

TextFileReader::TextFileReader(ByteSource source, ReadFailureError failureError)
    : m_source(std::move(source)), m_failureError(std::move(failureError)), m_buffer(kBlockSize) {}

TextFileReader TextFileReader::FromSource(ByteSource source, ReadFailureError failureError) {
    return TextFileReader(std::move(source), std::move(failureError));
}

Expected<TextFileReader> TextFileReader::Open(const std::filesystem::path& path) {
    if (platform::TypeOf(path) == std::filesystem::file_type::directory) {
        return ReadError(path, "it is a folder, not a file");
    }
    std::FILE* file = platform::OpenFileStream(path, "rb");
    if (file == nullptr) {
        return ReadError(path, FromErrno(errno));
    }
    TextFileReader reader(path, file);

    // Fill until the first three bytes are in hand (or the file is shorter),
    // so the byte order mark is seen whole.
    while (reader.m_end < kUtf8Bom.size() && reader.Refill()) {
    }
    if (reader.m_failure) {
        return *reader.m_failure;
    }
    const std::string_view start(reader.m_buffer.data(), reader.m_end);
    if (start.starts_with(kUtf8Bom)) {
        reader.m_begin = kUtf8Bom.size();
    }
    // The first block is in hand: it holds the first line, or 64 KiB of it.
    if (start.starts_with(kUtf16LeBom) || start.starts_with(kUtf16BeBom) ||
        LooksLikeUtf16(start.substr(reader.m_begin))) {
        return Error{ErrorCode::kUnsupportedEncoding,
                     Quoted(path) +
                         " is saved as Unicode (UTF-16) text. Save it as ANSI or UTF-8 text and "
                         "try again."};
    }
    return reader;
}

std::optional<std::uintmax_t> TextFileReader::RegularFileSize() const {
    if (!m_file) {
        return std::nullopt;
    }
    return platform::RegularFileSize(m_file.get());
}

bool TextFileReader::Refill() {
    if (m_failure || (!m_file && !m_source)) {
        return false;
    }
    // Keep what is still unread at the front, then append one block behind it.
    if (m_begin > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    if (m_buffer.size() - m_end < kBlockSize) {
        m_buffer.resize(m_end + kBlockSize);
    }
    int failure = 0;
    char* const into = m_buffer.data() + m_end;
    const std::size_t got = m_file ? platform::ReadFromFile(m_file.get(), into, kBlockSize, failure)
                                   : m_source(into, kBlockSize, failure);
    m_end += got;
    m_bytesRead += got;
    if (failure != 0) {
        m_failure = m_file ? ReadError(m_path, FromErrno(failure)) : m_failureError(failure);
        return false;
    }
    return got > 0;
}

bool TextFileReader::AppendWithinLimit(std::string& line, const char* begin, std::size_t size) {
    if (size > m_maxLineLength - line.size()) {
        m_lineTooLong = true;
        line.clear();
        return false;
    }
    line.append(begin, size);
    return true;
}

void TextFileReader::SkipLineFeedAfterCr() {
    // A CR that ended the last line at the end of the buffer and a LF that
    // starts the next block are one line end, which that line took.
    if (m_afterCr) {
        m_afterCr = false;
        if (m_begin == m_end) {
            Refill();
        }
        if (m_begin < m_end && m_buffer[m_begin] == '\n') {
            ++m_begin;
        }
    }
}

std::size_t TextFileReader::ReadBytes(char* buffer, std::size_t size) {
    SkipLineFeedAfterCr();
    if (m_begin < m_end) {
        const std::size_t count = std::min(size, m_end - m_begin);
        std::memcpy(buffer, m_buffer.data() + m_begin, count);
        m_begin += count;
        return count;
    }
    if (m_failure || (!m_file && !m_source)) {
        return 0;
    }
    // Straight into the caller's buffer: the bytes are copied once.
    int failure = 0;
    const std::size_t got = m_file ? platform::ReadFromFile(m_file.get(), buffer, size, failure)
                                   : m_source(buffer, size, failure);
    m_bytesRead += got;
    if (failure != 0) {
        m_failure = m_file ? ReadError(m_path, FromErrno(failure)) : m_failureError(failure);
        return 0;
    }
    return got;
}

bool TextFileReader::ReadLine(std::string& line) {
    line.clear();
    if (m_lineTooLong) {
        return false;
    }
    SkipLineFeedAfterCr();
    bool readAnything = false;
    for (;;) {
        const char* begin = m_buffer.data() + m_begin;
        const std::size_t available = m_end - m_begin;
        const char* lineEnd = FindLineEnd(begin, available);
        if (lineEnd != nullptr) {
            const auto length = static_cast<std::size_t>(lineEnd - begin);
            if (!AppendWithinLimit(line, begin, length)) {
                return false;
            }
            m_begin += length + 1;
            if (*lineEnd == '\r') {
                if (m_begin < m_end) {
                    m_begin += m_buffer[m_begin] == '\n' ? 1 : 0;
                } else {
                    m_afterCr = true;
                }
            }
            return true;
        }
        if (!AppendWithinLimit(line, begin, available)) {
            return false;
        }
        readAnything = readAnything || available > 0;
        m_begin = m_end;
        if (!Refill()) {
            break;
        }
    }
    if (m_failure) {
        return false;
    }
    // The last line of a file that doesn't end in a line break.
    return readAnything;
}

}  // namespace orrindale
