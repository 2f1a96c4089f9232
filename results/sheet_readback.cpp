// The zip package and the sheet's XML read back after the workbook is written:
// the package's end record and central directory locate the sheet, zlib
// inflates it piece by piece, and a small scanner tallies the XML as it flows
// past, keeping only an unfinished tag between pieces.
#include "sheet_readback.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/platform.h"

namespace orrindale::results {
namespace {

constexpr std::uint32_t kEndRecordSignature = 0x06054b50;
constexpr std::uint32_t kDirectorySignature = 0x02014b50;
constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kDirectoryHeaderSize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kMaxCommentSize = 0xFFFF;
// Values that say "see the zip64 record"; the workbook is written without one.
constexpr std::uint32_t kZip64Size = 0xFFFFFFFF;
constexpr std::uint16_t kZip64Count = 0xFFFF;

// The library deflates every part.
constexpr unsigned kDeflated = 8;

// Pieces of packed and of inflated bytes.
constexpr std::size_t kPieceSize = 64 * 1024;

// The longest tag the scanner holds over between pieces. The library writes
// tags of a few hundred bytes at most; anything longer is not its XML.
constexpr std::size_t kMaxHeldOver = 64 * 1024;

std::uint32_t ReadLittleEndian(const char* bytes, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t k = count; k > 0; --k) {
        value = (value << 8) | static_cast<unsigned char>(bytes[k - 1]);
    }
    return value;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using Package = std::unique_ptr<std::FILE, FileCloser>;

// Reads exactly `count` bytes from where the package stands.
bool ReadExactly(std::FILE* in, char* into, std::size_t count) {
    while (count > 0) {
        int failure = 0;
        const std::size_t got = platform::ReadFile(in, into, count, failure);
        if (failure != 0 || got == 0) {
            return false;
        }
        into += got;
        count -= got;
    }
    return true;
}

bool ReadAt(std::FILE* in, std::uint64_t offset, char* into, std::size_t count) {
    return platform::SeekFile(in, offset) && ReadExactly(in, into, count);
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

struct DirectoryEntry {
    std::string name;
    unsigned method = 0;
    std::uint32_t crc = 0;
    std::uint32_t packedSize = 0;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;  // of its local header
};

struct Directory {
    std::vector<DirectoryEntry> entries;
    std::uint64_t offset = 0;  // where the directory starts, the end of the entries' data
};

// The central directory, found through the end record at the end of the file.
std::optional<Directory> ReadDirectory(std::FILE* in) {
    const std::optional<std::uint64_t> fileSize = platform::RegularFileSize(in);
    if (!fileSize || *fileSize < kEndRecordSize) {
        return std::nullopt;
    }
    const auto tailSize = static_cast<std::size_t>(
        std::min<std::uint64_t>(*fileSize, kEndRecordSize + kMaxCommentSize));
    const std::uint64_t tailOffset = *fileSize - tailSize;
    std::string tail(tailSize, '\0');
    if (!ReadAt(in, tailOffset, tail.data(), tail.size())) {
        return std::nullopt;
    }
    // The end record is the last one whose comment reaches the end of the file.
    std::size_t at = tail.size() - kEndRecordSize + 1;
    do {
        --at;
    } while (at > 0 &&
             (ReadLittleEndian(tail.data() + at, 4) != kEndRecordSignature ||
              at + kEndRecordSize + ReadLittleEndian(tail.data() + at + 20, 2) != tail.size()));
    const char* end = tail.data() + at;
    if (ReadLittleEndian(end, 4) != kEndRecordSignature ||
        at + kEndRecordSize + ReadLittleEndian(end + 20, 2) != tail.size()) {
        return std::nullopt;
    }
    const std::uint32_t entryCount = ReadLittleEndian(end + 10, 2);
    const std::uint32_t directorySize = ReadLittleEndian(end + 12, 4);
    Directory directory;
    directory.offset = ReadLittleEndian(end + 16, 4);
    if (entryCount == kZip64Count || directory.offset == kZip64Size ||
        directory.offset + directorySize > tailOffset + at) {
        return std::nullopt;
    }

    std::string bytes(directorySize, '\0');
    if (!ReadAt(in, directory.offset, bytes.data(), bytes.size())) {
        return std::nullopt;
    }
    std::size_t next = 0;
    for (std::uint32_t k = 0; k < entryCount; ++k) {
        if (bytes.size() - next < kDirectoryHeaderSize ||
            ReadLittleEndian(bytes.data() + next, 4) != kDirectorySignature) {
            return std::nullopt;
        }
        const char* header = bytes.data() + next;
        const std::size_t nameLength = ReadLittleEndian(header + 28, 2);
        const std::size_t otherLength =
            ReadLittleEndian(header + 30, 2) + ReadLittleEndian(header + 32, 2);
        if (bytes.size() - next - kDirectoryHeaderSize < nameLength + otherLength) {
            return std::nullopt;
        }
        directory.entries.push_back({
            .name = bytes.substr(next + kDirectoryHeaderSize, nameLength),
            .method = ReadLittleEndian(header + 10, 2),
            .crc = ReadLittleEndian(header + 16, 4),
            .packedSize = ReadLittleEndian(header + 20, 4),
            .size = ReadLittleEndian(header + 24, 4),
            .offset = ReadLittleEndian(header + 42, 4),
        });
        next += kDirectoryHeaderSize + nameLength + otherLength;
    }
    return directory;
}

// Every part the library writes holds something, and the parts follow one
// another before the directory without overlapping.
bool EntriesFit(const Directory& directory) {
    std::vector<const DirectoryEntry*> byOffset;
    for (const DirectoryEntry& entry : directory.entries) {
        if (entry.size == 0 || entry.packedSize == 0 || entry.size == kZip64Size ||
            entry.packedSize == kZip64Size) {
            return false;
        }
        byOffset.push_back(&entry);
    }
    std::sort(
        byOffset.begin(), byOffset.end(),
        [](const DirectoryEntry* a, const DirectoryEntry* b) { return a->offset < b->offset; });
    for (std::size_t k = 0; k < byOffset.size(); ++k) {
        const DirectoryEntry& entry = *byOffset[k];
        const std::uint64_t limit =
            k + 1 < byOffset.size() ? byOffset[k + 1]->offset : directory.offset;
        if (std::uint64_t{entry.offset} + kLocalHeaderSize + entry.name.size() + entry.packedSize >
            limit) {
            return false;
        }
    }
    return true;
}

// Inflates the data of `entry`, which starts at `dataOffset`, into `scanner`;
// true when the bytes match the size and CRC-32 that the directory records.
bool Inflate(std::FILE* in, const DirectoryEntry& entry, std::uint64_t dataOffset,
             SheetXmlScanner& scanner) {
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        return false;
    }
    struct InflateEnd {
        z_stream& stream;
        ~InflateEnd() { inflateEnd(&stream); }
    } inflateEndOnExit{stream};

    std::vector<char> packed(kPieceSize);
    std::vector<char> inflated(kPieceSize);
    std::uint64_t unread = entry.packedSize;
    std::uint64_t size = 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    if (!platform::SeekFile(in, dataOffset)) {
        return false;
    }
    for (int status = Z_OK; status != Z_STREAM_END;) {
        if (stream.avail_in == 0 && unread > 0) {
            const auto count =
                static_cast<std::size_t>(std::min<std::uint64_t>(unread, packed.size()));
            if (!ReadExactly(in, packed.data(), count)) {
                return false;
            }
            unread -= count;
            stream.next_in = reinterpret_cast<Bytef*>(packed.data());
            stream.avail_in = static_cast<uInt>(count);
        }
        stream.next_out = reinterpret_cast<Bytef*>(inflated.data());
        stream.avail_out = static_cast<uInt>(inflated.size());
        // Z_BUF_ERROR here means the data ran out before the final block.
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) {
            return false;
        }
        const std::size_t count = inflated.size() - stream.avail_out;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(inflated.data()), static_cast<uInt>(count));
        size += count;
        scanner.Feed(std::string_view(inflated.data(), count));
    }
    return unread == 0 && stream.avail_in == 0 && size == entry.size && crc == entry.crc;
}

}  // namespace

// The library escapes '<' and '>' in text and attributes, so every '<' opens
// a tag and the next '>' closes it; the text of a cell sits between <t> and
// </t>.
void SheetXmlScanner::Feed(std::string_view piece) {
    if (m_broken) {
        return;
    }
    if (!m_heldOver.empty()) {
        // Complete the tag or entity that the last piece cut.
        const char closer = m_heldOver.front() == '<' ? '>' : ';';
        const std::size_t end = piece.find(closer);
        if (end == std::string_view::npos) {
            m_heldOver.append(piece);
            FailUnless(m_heldOver.size() <= kMaxHeldOver);
            return;
        }
        m_heldOver.append(piece.substr(0, end + 1));
        piece.remove_prefix(end + 1);
        const std::string token = std::move(m_heldOver);
        m_heldOver.clear();
        FailUnless(Scan(token) == token.size());
    }
    m_heldOver.assign(piece.substr(Scan(piece)));
    FailUnless(m_heldOver.size() <= kMaxHeldOver);
}

std::optional<SheetTally> SheetXmlScanner::Finish() const {
    if (m_broken || !m_ended || !m_heldOver.empty() || m_inRow || m_inText) {
        return std::nullopt;
    }
    return m_tally;
}

// Takes the complete tags, text and entities at the start of `xml` and
// gives how many bytes it took; the rest waits for the next piece.
std::size_t SheetXmlScanner::Scan(std::string_view xml) {
    std::size_t at = 0;
    while (at < xml.size() && !m_broken) {
        const std::size_t open = xml.find('<', at);
        const std::string_view between = xml.substr(at, open - at);
        if (m_inText) {
            const std::size_t taken = CountText(between, open != std::string_view::npos);
            if (taken < between.size()) {
                return at + taken;
            }
        } else if (m_ended && !std::all_of(between.begin(), between.end(), IsSpace)) {
            m_ended = false;
        }
        if (open == std::string_view::npos) {
            return xml.size();
        }
        const std::size_t taken = Tag(xml.substr(open));
        if (taken == 0) {
            return open;
        }
        at = open + taken;
    }
    return at;
}

// Counts the bytes of cell text in `text`, an escape such as "&amp;" as
// the one byte it stands for. Gives how many bytes it took: all of them,
// or up to an escape that the piece cut (when the text is not `complete`).
std::size_t SheetXmlScanner::CountText(std::string_view text, bool complete) {
    std::size_t at = 0;
    for (std::size_t amp = text.find('&'); amp != std::string_view::npos;
         amp = text.find('&', at)) {
        const std::size_t semicolon = text.find(';', amp);
        if (semicolon == std::string_view::npos) {
            FailUnless(!complete);
            m_tally.textBytes += amp - at;
            return amp;
        }
        m_tally.textBytes += amp - at + 1;
        at = semicolon + 1;
    }
    m_tally.textBytes += text.size() - at;
    return text.size();
}

// Most tags are told apart by their first bytes, and only a row's or a
// text's start tag is read to its end; the rest of any other tag is skipped
// with the text that follows it. Gives the bytes taken, or 0 when the piece
// ends before the tag can be told.
std::size_t SheetXmlScanner::Tag(std::string_view xml) {
    static constexpr std::string_view kEnd = "</worksheet>";
    if (xml.size() < kEnd.size() && xml.find('>') == std::string_view::npos) {
        return 0;
    }
    m_ended = false;
    if (xml.starts_with("</")) {
        if (xml.starts_with("</t>")) {
            m_inText = false;
            return 4;
        }
        if (xml.starts_with("</row>")) {
            FailUnless(m_inRow);
            m_inRow = false;
            return 6;
        }
        m_ended = xml.starts_with(kEnd);
        return m_ended ? kEnd.size() : 2;
    }
    // True when the tag at the start of `xml` is named `name`.
    const auto named = [xml](std::string_view name) {
        if (xml.size() < name.size() + 2 || xml.substr(1, name.size()) != name) {
            return false;
        }
        const char next = xml[name.size() + 1];
        return next == '>' || next == '/' || IsSpace(next);
    };
    if (named("c")) {
        FailUnless(m_inRow);
        ++m_tally.cells;
        return 2;
    }
    const bool row = named("row");
    if (row || named("t")) {
        const std::size_t close = xml.find('>');
        if (close == std::string_view::npos) {
            return 0;
        }
        const std::string_view tag = xml.substr(0, close + 1);
        const bool empty = tag.ends_with("/>");
        if (row) {
            Row(tag);
            m_inRow = !empty;
        } else {
            m_inText = !empty;
        }
        return tag.size();
    }
    return 1;
}

// A row's start tag: `<row r="N"` and the rest of its attributes. Rows
// come in order.
void SheetXmlScanner::Row(std::string_view tag) {
    static constexpr std::string_view kStart = "<row r=\"";
    const std::size_t quote = tag.find('"', kStart.size());
    const std::string_view digits =
        quote == std::string_view::npos ? "" : tag.substr(kStart.size(), quote - kStart.size());
    const bool numbered =
        tag.starts_with(kStart) && !digits.empty() && digits.size() <= 10 &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    std::uint64_t number = 0;
    for (const char digit : numbered ? digits : std::string_view()) {
        number = number * 10 + static_cast<std::uint64_t>(digit - '0');
    }
    FailUnless(!m_inRow && numbered && number > m_tally.lastRowNumber);
    ++m_tally.rows;
    m_tally.lastRowNumber = number;
}

void SheetXmlScanner::FailUnless(bool condition) {
    m_broken = m_broken || !condition;
}

std::optional<SheetTally> ReadBackSheet(const std::filesystem::path& file, std::string_view entry) {
    const Package package(platform::OpenFile(file, "rb"));
    if (!package) {
        return std::nullopt;
    }
    std::FILE* in = package.get();
    const std::optional<Directory> directory = ReadDirectory(in);
    if (!directory || !EntriesFit(*directory)) {
        return std::nullopt;
    }
    const auto sheet = std::find_if(directory->entries.begin(), directory->entries.end(),
                                    [&](const DirectoryEntry& e) { return e.name == entry; });
    if (sheet == directory->entries.end() || sheet->method != kDeflated) {
        return std::nullopt;
    }

    std::array<char, kLocalHeaderSize> local{};
    if (!ReadAt(in, sheet->offset, local.data(), local.size()) ||
        ReadLittleEndian(local.data(), 4) != kLocalHeaderSignature) {
        return std::nullopt;
    }
    const std::uint64_t dataOffset = std::uint64_t{sheet->offset} + kLocalHeaderSize +
                                     ReadLittleEndian(local.data() + 26, 2) +
                                     ReadLittleEndian(local.data() + 28, 2);
    if (dataOffset + sheet->packedSize > directory->offset) {
        return std::nullopt;
    }
    SheetXmlScanner scanner;
    if (!Inflate(in, *sheet, dataOffset, scanner)) {
        return std::nullopt;
    }
    return scanner.Finish();
}

}  // namespace orrindale::results
