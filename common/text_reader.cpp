// Buffered line reading with byte order mark handling.
#include "common/text_reader.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>

#include "common/file_error.h"
#include "platform.h"

namespace orrindale {
namespace {

constexpr std::size_t kBlockSize = 64 * 1024;
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

}  // namespace

TextFileReader::TextFileReader(std::filesystem::path path, std::FILE* file)
    : m_path(std::move(path)), m_file(file), m_buffer(kBlockSize) {}

Expected<TextFileReader> TextFileReader::Open(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        return ReadError(path, "it is a folder, not a file");
    }
    std::FILE* file = platform::OpenFile(path, "rb");
    if (file == nullptr) {
        return ReadError(path, SystemReason(errno));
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
    if (start.starts_with(kUtf16LeBom) || start.starts_with(kUtf16BeBom)) {
        return Error{ErrorCode::kUnsupportedEncoding,
                     Quoted(path) +
                         " is saved as Unicode (UTF-16) text. Save it as ANSI or UTF-8 text and "
                         "try again."};
    }
    if (start.starts_with(kUtf8Bom)) {
        reader.m_begin = kUtf8Bom.size();
    }
    return reader;
}

bool TextFileReader::Refill() {
    if (m_failure || !m_file) {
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
    const std::size_t got = std::fread(m_buffer.data() + m_end, 1, kBlockSize, m_file.get());
    m_end += got;
    if (got < kBlockSize && std::ferror(m_file.get())) {
        m_failure = ReadError(m_path, SystemReason(errno));
        return false;
    }
    return got > 0;
}

bool TextFileReader::ReadLine(std::string& line) {
    line.clear();
    bool readAnything = false;
    for (;;) {
        const char* begin = m_buffer.data() + m_begin;
        const std::size_t available = m_end - m_begin;
        const auto* newline = static_cast<const char*>(std::memchr(begin, '\n', available));
        if (newline != nullptr) {
            line.append(begin, newline);
            m_begin += static_cast<std::size_t>(newline - begin) + 1;
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            return true;
        }
        line.append(begin, available);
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
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return readAnything;
}

}  // namespace orrindale
