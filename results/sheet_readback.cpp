// The zip package and the sheet's XML read back after the workbook is written:
// minizip finds and inflates each part, checking its size and CRC-32, and a
// small scanner tallies the sheet's XML as it flows past, keeping only an
// unfinished tag between pieces.
#include "sheet_readback.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "user_input/zip_package.h"

namespace orrindale::results {
namespace {

// A part's local header: 30 bytes, then its name.
constexpr std::uint64_t kLocalHeaderSize = 30;
// The package's end record: its signature, 18 bytes, and the length of a
// comment, which the library never writes.
constexpr std::string_view kEndRecordStart = "PK\x05\x06";
constexpr std::size_t kEndRecordSize = 22;

// The longest tag the scanner holds over between pieces. The library writes
// tags of a few hundred bytes at most; anything longer is not its XML.
constexpr std::size_t kMaxHeldOver = 64 * 1024;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The file ends with the package's end record, as the library writes it:
// minizip finds the record wherever it stands and reads a missing comment
// length as none, so it opens a package that lost its last bytes.
bool EndsWithTheEndRecord(const std::filesystem::path& file) {
    const platform::File in(platform::OpenFileStream(file, "rb"));
    // A file that can't be sized counts as too short to end with the record.
    const std::uint64_t size = in ? platform::RegularFileSize(in.get()).value_or(0) : 0;
    std::string end(kEndRecordSize, '\0');
    int failure = 0;
    if (size < kEndRecordSize || !platform::SeekFile(in.get(), size - kEndRecordSize) ||
        platform::ReadFromFile(in.get(), end.data(), end.size(), failure) != end.size()) {
        return false;
    }
    return end.starts_with(kEndRecordStart) && end.ends_with(std::string_view("\0\0", 2));
}

// Every part the library writes holds something, and the parts follow one
// another without overlapping: a packed size too large by a byte still
// inflates, but runs into the next part's header.
bool PartsFit(std::vector<ZipPackage::Part> parts) {
    std::sort(parts.begin(), parts.end(),
              [](const auto& a, const auto& b) { return a.dataOffset < b.dataOffset; });
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (parts[k].size == 0 || parts[k].packedSize == 0) {
            return false;
        }
        if (k + 1 < parts.size() && parts[k].dataOffset + parts[k].packedSize + kLocalHeaderSize +
                                            parts[k + 1].name.size() >
                                        parts[k + 1].dataOffset) {
            return false;
        }
    }
    return true;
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
        const std::size_t whole = InlineTextCell(xml);
        return whole > 0 ? whole : 2;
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

// The cell of text that the library writes for nearly every cell, taken
// whole at the start of `xml`: `<c ...><is><t>TEXT</t></is></c>`, the <t>
// perhaps with xml:space="preserve". Its text is counted, and the bytes of
// the whole cell given; 0 for anything else, or for a cell that the piece
// cuts, which then goes tag by tag.
std::size_t SheetXmlScanner::InlineTextCell(std::string_view xml) {
    static constexpr std::string_view kText = "<is><t>";
    static constexpr std::string_view kKeptSpaceText = "<is><t xml:space=\"preserve\">";
    static constexpr std::string_view kEnd = "</t></is></c>";
    const std::size_t close = xml.find('>');
    if (close == std::string_view::npos || xml[close - 1] == '/') {
        return 0;
    }
    const std::string_view content = xml.substr(close + 1);
    const std::size_t textStart = content.starts_with(kText)            ? kText.size()
                                  : content.starts_with(kKeptSpaceText) ? kKeptSpaceText.size()
                                                                        : 0;
    const std::size_t textEnd =
        textStart == 0 ? std::string_view::npos : content.find('<', textStart);
    if (textEnd == std::string_view::npos || !content.substr(textEnd).starts_with(kEnd)) {
        return 0;
    }
    // An escape counts as the one byte it stands for; one left open is
    // left for the tag-by-tag reading to refuse.
    const std::string_view text = content.substr(textStart, textEnd - textStart);
    std::uint64_t bytes = text.size();
    for (std::size_t amp = text.find('&'); amp != std::string_view::npos;
         amp = text.find('&', amp + 1)) {
        const std::size_t semicolon = text.find(';', amp);
        if (semicolon == std::string_view::npos) {
            return 0;
        }
        bytes -= semicolon - amp;
        amp = semicolon;
    }
    m_tally.textBytes += bytes;
    return close + 1 + textEnd + kEnd.size();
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

namespace {

// The number of the worksheet that the part `name` holds ("xl/worksheets/
// sheet12.xml" holds 12), or 0 for a part that is no worksheet.
std::size_t WorksheetNumber(std::string_view name) {
    static constexpr std::string_view kStart = "xl/worksheets/sheet";
    static constexpr std::string_view kEnd = ".xml";
    if (!name.starts_with(kStart) || !name.ends_with(kEnd) ||
        name.size() <= kStart.size() + kEnd.size()) {
        return 0;
    }
    const std::string_view digits =
        name.substr(kStart.size(), name.size() - kStart.size() - kEnd.size());
    std::size_t number = 0;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9' || number > 100000) {
            return 0;
        }
        number = number * 10 + static_cast<std::size_t>(digit - '0');
    }
    return digits.front() == '0' ? 0 : number;
}

bool IsXmlPart(std::string_view name) {
    return name.ends_with(".xml") || name.ends_with(".rels");
}

// Whether an XML part, fed in pieces, ends as a whole document does: with the
// end tag of its first element (or that element's own "/>" when it is
// empty). A part that the disk cut short, however short, lacks at least the
// last byte of it. Holds the first element's name and the last few bytes.
class XmlEndCheck {
public:
    void Feed(std::string_view piece) {
        if (m_start.size() < kStartBytes) {
            m_start.append(piece.substr(0, kStartBytes - m_start.size()));
        }
        m_end.append(piece.size() > kEndBytes ? piece.substr(piece.size() - kEndBytes) : piece);
        if (m_end.size() > 2 * kEndBytes) {
            m_end.erase(0, m_end.size() - kEndBytes);
        }
    }

    bool EndsWhole() const {
        // The first element: the first tag that is no declaration, comment or
        // processing instruction.
        std::size_t open = m_start.find('<');
        while (open != std::string::npos && open + 1 < m_start.size() &&
               (m_start[open + 1] == '?' || m_start[open + 1] == '!')) {
            open = m_start.find('<', open + 1);
        }
        if (open == std::string::npos) {
            return false;
        }
        const std::size_t nameEnd = m_start.find_first_of(" \t\r\n/>", open + 1);
        const std::size_t close = m_start.find('>', open);
        if (nameEnd == std::string::npos || close == std::string::npos || nameEnd == open + 1) {
            return false;
        }
        std::string_view end = m_end;
        while (!end.empty() && IsSpace(end.back())) {
            end.remove_suffix(1);
        }
        if (m_start[close - 1] == '/') {
            return end.ends_with("/>");  // <name .../>, the whole document
        }
        const std::string endTag = "</" + m_start.substr(open + 1, nameEnd - open - 1) + ">";
        return end.ends_with(endTag);
    }

private:
    // Room enough for the declaration and the first tag of every part the
    // library writes, and for the last end tag.
    static constexpr std::size_t kStartBytes = 1024;
    static constexpr std::size_t kEndBytes = 256;
    std::string m_start;
    std::string m_end;
};

}  // namespace

std::optional<std::vector<SheetTally>> ReadBackSheets(
    const std::filesystem::path& file,
    const std::function<bool(std::uint64_t done, std::uint64_t total)>& progress) {
    std::optional<ZipPackage> package = ZipPackage::Open(file);
    if (!package || !EndsWithTheEndRecord(file)) {
        return std::nullopt;
    }
    std::optional<std::vector<ZipPackage::Part>> parts = package->Parts();
    if (!parts || !PartsFit(*parts)) {
        return std::nullopt;
    }
    // In the order of the file, so that the reading goes one way through it.
    std::sort(parts->begin(), parts->end(),
              [](const auto& a, const auto& b) { return a.dataOffset < b.dataOffset; });
    // Every part is inflated, so that its size and CRC-32 are checked against
    // the directory; each XML part's end, and each worksheet's rows, cells and
    // text, are checked on the way.
    std::uint64_t total = 0;
    for (const ZipPackage::Part& part : *parts) {
        total += part.size;
    }
    std::uint64_t done = 0;
    std::vector<std::optional<SheetTally>> sheets;
    for (const ZipPackage::Part& part : *parts) {
        const std::size_t sheet = WorksheetNumber(part.name);
        SheetXmlScanner scanner;
        XmlEndCheck end;
        const bool xml = IsXmlPart(part.name);
        const ZipPackage::ReadResult read =
            package->ReadPart(part.name, [&](std::string_view piece) {
                if (sheet > 0) {
                    scanner.Feed(piece);
                }
                if (xml) {
                    end.Feed(piece);
                }
                done += piece.size();
                return !progress || progress(done, total);
            });
        if (read != ZipPackage::ReadResult::kWhole || (xml && !end.EndsWhole())) {
            return std::nullopt;
        }
        if (sheet > 0) {
            if (sheets.size() < sheet) {
                sheets.resize(sheet);
            }
            if (sheets[sheet - 1]) {
                return std::nullopt;  // the same sheet twice
            }
            sheets[sheet - 1] = scanner.Finish();
            if (!sheets[sheet - 1]) {
                return std::nullopt;
            }
        }
    }
    std::vector<SheetTally> tallies;
    for (const std::optional<SheetTally>& sheet : sheets) {
        if (!sheet) {
            return std::nullopt;  // a number left out
        }
        tallies.push_back(*sheet);
    }
    return tallies;
}

}  // namespace orrindale::results
