// The first sheet of an .xlsx workbook, read through minizip and expat:
// xl/workbook.xml names the sheets in order, its relationships say which part
// holds the first, the shared strings are read whole, and the sheet's XML is
// parsed as it inflates, one row at a time.
#include "user_input/workbook_reader.h"

#include <expat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "base/file_error.h"
#include "platform/platform.h"
#include "user_input/encoding.h"
#include "user_input/zip_package.h"
#include "workbook_numbers.h"

namespace orrindale {
namespace {

// Sorts a list file by its kind and streams the first sheet of a workbook, row by row, to a
// callback. SniffListFile settles the kind from the first bytes and the zip directory, and
// ReadTinList calls ReadFirstSheet when the kind is a workbook. ReadFirstSheet runs ParsePart over
// one package part after another, with a handler per part, and what one handler collects tells
// which part to open next. The shared strings must be complete before the sheet is parsed, because
// cells refer to them by index. Reasons for a failure travel as plain text up to ReadFirstSheet,
// which adds the path.
constexpr std::string_view kWorkbookPart = "xl/workbook.xml";
constexpr std::string_view kWorkbookRelationsPart = "xl/_rels/workbook.xml.rels";
constexpr std::string_view kSharedStringsPart = "xl/sharedStrings.xml";
// Column XFD, the last that Excel has.
constexpr std::size_t kMaxColumns = 16384;

constexpr std::string_view kZipSignature = "PK\x03\x04";
constexpr std::string_view kEmptyZipSignature = "PK\x05\x06";
constexpr std::string_view kCompoundFileSignature = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
// The name of the stream that holds an encrypted workbook inside its compound
// file, as the file's directory spells it: UTF-16LE.
constexpr std::string_view kEncryptedPackageName =
    "E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0";

// Whether the compound file `file` (read from its start) names an encrypted
// workbook's stream. Its directory may stand anywhere in it, so the whole file
// is searched, a piece at a time.
bool HoldsEncryptedPackage(std::FILE* file) {
    std::vector<char> piece(64 * 1024 + kEncryptedPackageName.size());
    std::size_t kept = 0;
    for (;;) {
        int failure = 0;
        const std::size_t got =
            platform::ReadFromFile(file, piece.data() + kept, piece.size() - kept, failure);
        const std::string_view text(piece.data(), kept + got);
        if (text.find(kEncryptedPackageName) != std::string_view::npos) {
            return true;
        }
        if (got == 0 || failure != 0) {
            return false;
        }
        // Keep the end, where the name may have been cut.
        kept = std::min(text.size(), kEncryptedPackageName.size() - 1);
        std::copy(text.end() - static_cast<std::ptrdiff_t>(kept), text.end(), piece.begin());
    }
}

// The parser joins namespace and local name with one space, so what follows the last space is the
// local name. A name in no namespace holds no space and comes back whole.
std::string_view LocalName(const XML_Char* name) {
    const std::string_view full(name);
    const std::size_t separator = full.rfind(' ');
    return separator == std::string_view::npos ? full : full.substr(separator + 1);
}

// The value of the attribute whose local name is `name`, with a namespace
// (`qualified`) or without one.
std::optional<std::string_view> Attribute(const XML_Char** attributes, std::string_view name,
                                          bool qualified = false) {
    // Expat gives the attributes as alternating names and values, ended by a null name, hence the
    // step of two. An attribute without a prefix belongs to no namespace, even under a default
    // one, so `qualified` tells an `r:id` from a plain `id`. The view points into expat's storage:
    // a caller that needs the value after the callback must copy it.
    for (const XML_Char** at = attributes; *at != nullptr; at += 2) {
        const std::string_view full(at[0]);
        if (LocalName(at[0]) == name && (full.find(' ') != std::string_view::npos) == qualified) {
            return std::string_view(at[1]);
        }
    }
    return std::nullopt;
}

// What an XML part's elements mean to one of the readers below.
class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    virtual void Start(std::string_view name, const XML_Char** attributes) = 0;
    virtual void End(std::string_view name) = 0;
    // Does nothing by default, since the workbook and relationship handlers find what they need in
    // attributes. Expat may deliver one run of text in several calls, so an override has to append
    // rather than assign.
    virtual void Text(std::string_view) {}

    // Set by a handler that must stop: the reason, for the message.
    std::optional<std::string> failure;
    bool stopped = false;  // the row sink asked to stop
};

// Parses the part `name` of `package` with `handler`, as it inflates. Gives
// the reason for the message when the part is missing, damaged or not XML.
std::optional<std::string> ParsePart(ZipPackage& package, std::string_view name,
                                     XmlHandler& handler,
                                     const std::function<void(std::size_t bytes)>& onPiece = {}) {
    // Names come as "namespace local" so the prefixes a workbook picks don't matter.
    XML_Parser parser = XML_ParserCreateNS(nullptr, ' ');
    if (parser == nullptr) {
        throw std::bad_alloc();
    }
    // Frees the parser on each return below. It stands before the first use of the parser, so a
    // later early return needs no cleanup of its own.
    struct ParserFree {
        XML_Parser parser;
        ~ParserFree() { XML_ParserFree(parser); }
    } freeOnExit{parser};

    // Expat takes plain function pointers, so the callbacks can capture nothing and reach the
    // parser and the handler through this struct. It lives on the stack, which is enough because
    // the parsing ends before ParsePart returns.
    struct Context {
        XML_Parser parser;
        XmlHandler* handler;
    } context{parser, &handler};
    XML_SetUserData(parser, &context);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char* element, const XML_Char** attributes) {
            auto* c = static_cast<Context*>(data);
            c->handler->Start(LocalName(element), attributes);
            if (c->handler->failure || c->handler->stopped) {
                // XML_FALSE makes the stop final rather than a pause. XML_Parse then reports an
                // error with the code XML_ERROR_ABORTED, which the piece callback below tells
                // apart from bad XML.
                XML_StopParser(c->parser, XML_FALSE);
            }
        },
        [](void* data, const XML_Char* element) {
            auto* c = static_cast<Context*>(data);
            c->handler->End(LocalName(element));
            if (c->handler->failure || c->handler->stopped) {
                XML_StopParser(c->parser, XML_FALSE);
            }
        });
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int length) {
        static_cast<Context*>(data)->handler->Text(
            std::string_view(text, static_cast<std::size_t>(length)));
    });

    const std::string part(name);
    const auto notXml = [&] {
        return "the workbook is damaged: its part " + part + " is not well-formed XML (line " +
               std::to_string(XML_GetCurrentLineNumber(parser)) + ": " +
               XML_ErrorString(XML_GetErrorCode(parser)) + ")";
    };
    bool xmlFailed = false;
    const ZipPackage::ReadResult read = package.ReadPart(name, [&](std::string_view piece) {
        // Reported before the piece is parsed, so a caller that measures progress knows the new
        // byte count by the time the rows of that piece reach it.
        if (onPiece) {
            onPiece(piece.size());
        }
        if (XML_Parse(parser, piece.data(), static_cast<int>(piece.size()), XML_FALSE) ==
            XML_STATUS_ERROR) {
            // An abort is the handler's own stop and no fault of the XML. Returning false ends the
            // inflation in both cases, so ReadPart gives kStopped and this flag keeps the
            // difference.
            xmlFailed = XML_GetErrorCode(parser) != XML_ERROR_ABORTED;
            return false;
        }
        return true;
    });
    // The handler is asked before the read result. Its stop comes back as a mere kStopped with
    // xmlFailed false, which the switch below treats as no failure, so its reason would be lost if
    // this check came later.
    if (handler.failure) {
        return handler.failure;
    }
    if (handler.stopped) {
        return std::nullopt;
    }
    switch (read) {
        case ZipPackage::ReadResult::kMissing:
            return "the workbook is damaged: it lacks its part " + part;
        case ZipPackage::ReadResult::kEncrypted:
            return "the workbook is encrypted: its part " + part +
                   " needs a password. Save it without a password and review that";
        case ZipPackage::ReadResult::kDamaged:
            return "the workbook is damaged: its part " + part +
                   " does not unpack to the size and CRC-32 that its zip directory records";
        case ZipPackage::ReadResult::kTooLarge:
            static_assert(kMaxPartSize == std::uint64_t{2} << 30 && kMaxInflationRatio == 1000,
                          "the message states the bounds");
            return "the workbook is damaged: its part " + part +
                   " would unpack to more than any list holds (over 2 GiB, or over 1,000 times "
                   "its packed size)";
        case ZipPackage::ReadResult::kStopped:
            if (xmlFailed) {
                return notXml();
            }
            return std::nullopt;
        case ZipPackage::ReadResult::kWhole:
            break;
    }
    // Tells expat that the document is over. A part that breaks off inside an element, or holds
    // nothing, can pass each piece without an error and is found out here.
    if (XML_Parse(parser, nullptr, 0, XML_TRUE) == XML_STATUS_ERROR) {
        return notXml();
    }
    return std::nullopt;
}

// xl/workbook.xml: the first sheet's name and relationship.
class WorkbookHandler : public XmlHandler {
public:
    void Start(std::string_view name, const XML_Char** attributes) override {
        // The first `sheet` element wins and later ones are ignored. A missing name or
        // relationship id becomes an empty string, while `found` still says that a sheet was
        // there.
        if (name == "sheet" && !found) {
            found = true;
            sheetName = Attribute(attributes, "name").value_or("");
            relationship = Attribute(attributes, "id", true).value_or("");
        }
    }
    void End(std::string_view) override {}

    bool found = false;
    std::string sheetName;
    std::string relationship;
};

// xl/_rels/workbook.xml.rels: where the sheet and the shared strings are.
class RelationsHandler : public XmlHandler {
public:
    explicit RelationsHandler(std::string_view sheetRelationship)
        : m_sheetRelationship(sheetRelationship) {}

    void Start(std::string_view name, const XML_Char** attributes) override {
        if (name != "Relationship") {
            return;
        }
        const std::string_view target = Attribute(attributes, "Target").value_or("");
        // A relationship without an Id compares as an empty optional and so matches no id, not
        // even an empty one. The sheet is known by its id alone, whatever its type.
        if (Attribute(attributes, "Id") == m_sheetRelationship) {
            // Copies the target, as PartName builds a new string. The attribute's view would not
            // outlive this callback.
            sheetPart = PartName(target);
        } else if (Attribute(attributes, "Type").value_or("").ends_with("/sharedStrings")) {
            // Reached by the end of the type's URI, so the part is recognised whichever namespace
            // the URI starts with. Should several relationships match, the last one stays.
            sharedStringsPart = PartName(target);
        }
    }
    void End(std::string_view) override {}

    std::string sheetPart;
    std::string sharedStringsPart;

private:
    // A target is relative to xl/, or absolute from the package's root.
    static std::string PartName(std::string_view target) {
        // Zip entries carry no leading slash. "/xl/worksheets/sheet1.xml" becomes
        // "xl/worksheets/sheet1.xml", and the relative "worksheets/sheet1.xml" becomes the same
        // name.
        if (target.starts_with('/')) {
            return std::string(target.substr(1));
        }
        return "xl/" + std::string(target);
    }

    std::string m_sheetRelationship;
};

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Undoes the escapes that Excel writes for characters XML can't carry:
// "_x000D_" for a CR, "_x005F_" for the "_" of a text that looks like one.
void UndoCharacterEscapes(std::string& text) {
    // Most text holds no "_x", and then returns here without a copy being built.
    std::size_t at = text.find("_x");
    if (at == std::string::npos) {
        return;
    }
    std::string out(text.substr(0, at));
    while (at < text.size()) {
        // An escape is seven characters: "_x", four hex digits and "_". The length is tested
        // before text[at + 6] is read, and anything shorter or with other digits is copied as it
        // stands. The result goes to a separate string, so a decoded "_" is not scanned again:
        // "_x005F_x000D_" gives "_" for its first seven characters, then the plain "x000D_", which
        // makes "_x000D_" and not a CR.
        if (text.compare(at, 2, "_x") == 0 && at + 7 <= text.size() && text[at + 6] == '_' &&
            std::all_of(text.begin() + static_cast<std::ptrdiff_t>(at + 2),
                        text.begin() + static_cast<std::ptrdiff_t>(at + 6), IsHexDigit)) {
            unsigned code = 0;
            std::from_chars(text.data() + at + 2, text.data() + at + 6, code, 16);
            AppendUtf8(out, static_cast<char32_t>(code));
            at += 7;
        } else {
            out += text[at++];
        }
    }
    text = std::move(out);
}

// The shared string table, kept back to back in one buffer.
class SharedStrings {
public:
    void Add(std::string_view text) {
        m_bytes += text;
        // Records where the string ends even when it is empty. Skipping empty ones would shift the
        // index of each string after them, and cells refer to strings by that index.
        m_ends.push_back(m_bytes.size());
    }
    std::size_t size() const { return m_ends.size(); }
    std::string_view operator[](std::size_t i) const {
        // A string begins where the one before it ends. After "ab", "" and "cde" the ends are 2, 2
        // and 5, so string 1 is empty and string 2 is the three bytes from 2. The index isn't
        // checked here: EndCell compares it with size() first. A view holds until the next Add,
        // which may move the buffer.
        const std::size_t begin = i == 0 ? 0 : m_ends[i - 1];
        return std::string_view(m_bytes).substr(begin, m_ends[i] - begin);
    }

private:
    std::string m_bytes;
    std::vector<std::size_t> m_ends;
};

// Collects the text of a string item (<si> or <is>): its <t> elements, those
// of rich-text runs included, but not the phonetic guides (<rPh>).
class StringItem {
public:
    void Start(std::string_view name) {
        if (name == "rPh") {
            // Counted rather than flagged, so a `t` is left out as long as any phonetic guide
            // around it is still open.
            ++m_phonetic;
        } else if (name == "t" && m_phonetic == 0) {
            m_inText = true;
        }
    }
    void End(std::string_view name) {
        if (name == "rPh") {
            --m_phonetic;
        } else if (name == "t") {
            m_inText = false;
        }
    }
    void Text(std::string_view text) {
        if (m_inText) {
            m_text += text;
        }
    }
    // The whole item's text, escapes undone; the item starts afresh.
    std::string& Take() {
        // Works in place and hands out the item's own buffer, which lets EndCell move the text out
        // instead of copying it. Clear makes the item ready for the next text.
        UndoCharacterEscapes(m_text);
        return m_text;
    }
    void Clear() {
        m_text.clear();
        m_inText = false;
        m_phonetic = 0;
    }

private:
    std::string m_text;
    bool m_inText = false;
    int m_phonetic = 0;
};

// Fills a SharedStrings table in document order, one entry for each `si` element that closes.
// Elements and text outside an `si` are ignored, and Clear at each opening keeps the text of one
// item out of the next.
class SharedStringsHandler : public XmlHandler {
public:
    explicit SharedStringsHandler(SharedStrings& strings) : m_strings(strings) {}
    void Start(std::string_view name, const XML_Char**) override {
        if (name == "si") {
            m_inItem = true;
            m_item.Clear();
        } else if (m_inItem) {
            m_item.Start(name);
        }
    }
    void End(std::string_view name) override {
        if (name == "si") {
            m_inItem = false;
            m_strings.Add(m_item.Take());
        } else if (m_inItem) {
            m_item.End(name);
        }
    }
    void Text(std::string_view text) override {
        if (m_inItem) {
            m_item.Text(text);
        }
    }

private:
    SharedStrings& m_strings;
    StringItem m_item;
    bool m_inItem = false;
};

// The column of a cell reference ("B7" is column 1, counting from 0), or
// nothing for a reference that is not one.
std::optional<std::size_t> ColumnOfReference(std::string_view reference) {
    std::size_t column = 0;
    std::size_t letters = 0;
    // Reads the letters as a number in base 26 whose digits run from 1 to 26: "B" is 2, "AA" is 27
    // and "XFD" is 24 * 676 + 6 * 26 + 4 = 16384. Four letters are enough to reject a longer run,
    // since even "AAAA" is 18279 and over the limit, and stopping there keeps the sum from
    // overflowing.
    for (; letters < reference.size() && letters < 4; ++letters) {
        const char c = reference[letters];
        if (c >= 'A' && c <= 'Z') {
            column = column * 26 + static_cast<std::size_t>(c - 'A' + 1);
        } else if (c >= 'a' && c <= 'z') {
            column = column * 26 + static_cast<std::size_t>(c - 'a' + 1);
        } else {
            break;
        }
    }
    // There must be letters, then at least one digit and nothing else. The row number's value is
    // not used: rows are passed on in the order they stand in the part.
    if (letters == 0 || column > kMaxColumns || letters == reference.size() ||
        !std::all_of(reference.begin() + static_cast<std::ptrdiff_t>(letters), reference.end(),
                     [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    // The sum counts from 1 and the callers count from 0, so "B7" gives 2 and then 1.
    return column - 1;
}

// The sheet's rows, each passed on as soon as it closes.
class SheetHandler : public XmlHandler {
public:
    // Keeps references to the string table and the sink, so both must outlive the handler. The
    // part's name is copied, for use in messages.
    SheetHandler(const SharedStrings& strings, std::string_view part, const WorkbookRowSink& sink)
        : m_strings(strings), m_part(part), m_sink(sink) {}

    void Start(std::string_view name, const XML_Char** attributes) override {
        if (name == "row") {
            m_inRow = true;
            // Only the width is reset. The strings of m_cells stay from the row before, and
            // StartCell clears them as the new row reaches them.
            m_width = 0;
            m_nextColumn = 0;
        } else if (name == "c" && m_inRow) {
            StartCell(attributes);
        } else if (m_inCell) {
            if (name == "v") {
                m_inValue = true;
            } else if (name == "is") {
                m_inInline = true;
                m_item.Clear();
            } else if (m_inInline) {
                m_item.Start(name);
            }
        }
    }

    void End(std::string_view name) override {
        if (name == "row" && m_inRow) {
            m_inRow = false;
            // The span covers this row's cells and not the whole of m_cells, which may be longer
            // from a wider row. Rows therefore differ in width, and a column past the end counts
            // as empty for RowRecords.
            const std::span<std::string> cells(m_cells.data(), m_width);
            // A row of nothing but empty cells is dropped before the sink sees it. Otherwise it
            // would count as a record, or be taken for the first row when headings are looked for.
            if (std::any_of(cells.begin(), cells.end(),
                            [](const std::string& cell) { return !cell.empty(); }) &&
                !m_sink(cells)) {
                stopped = true;
            }
        } else if (name == "c" && m_inCell) {
            EndCell();
        } else if (name == "v") {
            m_inValue = false;
        } else if (name == "is") {
            m_inInline = false;
        } else if (m_inInline) {
            m_item.End(name);
        }
    }

    void Text(std::string_view text) override {
        // Text outside `v` and `is` falls through. A formula's own text in `f` is dropped that
        // way, while its stored result in `v` is kept.
        if (m_inValue) {
            m_value += text;
        } else if (m_inInline) {
            m_item.Text(text);
        }
    }

private:
    void StartCell(const XML_Char** attributes) {
        m_inCell = true;
        m_value.clear();
        m_item.Clear();
        // A cell without a type is a number, as the file format has it.
        m_type = Attribute(attributes, "t").value_or("n");
        // A cell that gives no reference follows the one before it: after "B7" it is column 2. A
        // reference, where there is one, takes precedence.
        m_column = m_nextColumn;
        if (const std::optional<std::string_view> reference = Attribute(attributes, "r")) {
            const std::optional<std::size_t> column = ColumnOfReference(*reference);
            if (!column) {
                failure = "the workbook is damaged: its part " + m_part +
                          " holds the cell reference \"" + std::string(*reference) +
                          "\", which is not one Excel has";
                return;
            }
            m_column = *column;
        } else if (m_column >= kMaxColumns) {
            failure = "the workbook is damaged: a row of its part " + m_part +
                      " holds more cells than Excel has columns";
            return;
        }
        m_nextColumn = m_column + 1;
        // Grows to the widest row so far and does not shrink. The column was checked against
        // kMaxColumns above, so one reference can't ask for more than 16384 strings.
        if (m_cells.size() <= m_column) {
            m_cells.resize(m_column + 1);
        }
        // Cells the row skipped are empty, and so is a cell given twice.
        for (std::size_t k = m_width; k <= m_column; ++k) {
            m_cells[k].clear();
        }
        // The maximum matters when cells come out of order: a B after a D must not cut the row
        // down to two cells.
        m_width = std::max(m_width, m_column + 1);
    }

    void EndCell() {
        m_inCell = false;
        m_inValue = false;
        m_inInline = false;
        std::string& cell = m_cells[m_column];
        if (m_type == "s") {
            std::size_t index = 0;
            const auto [end, error] =
                std::from_chars(m_value.data(), m_value.data() + m_value.size(), index);
            // The whole value must be a number and lie within the table: with 12 strings the last
            // good index is 11, and "12", "3a" and an empty value all fail. An error stops the
            // parse, as a wrong string could pass for a real TIN or name.
            if (m_value.empty() || error != std::errc() || end != m_value.data() + m_value.size() ||
                index >= m_strings.size()) {
                failure = "the workbook is damaged: a cell of its part " + m_part +
                          " refers to shared string \"" + m_value + "\", and the workbook holds " +
                          std::to_string(m_strings.size());
                return;
            }
            cell = m_strings[index];
        } else if (m_type == "inlineStr") {
            cell = std::move(m_item.Take());
        } else if (m_type == "b") {
            cell = m_value.empty() ? "" : (m_value == "0" ? "FALSE" : "TRUE");
        } else if (m_type == "n" && !m_value.empty()) {
            // Stored numbers may be in exponent form, so "1.2345E+8" becomes "123450000". The
            // cell's style is not read: a date stored as a number comes out as that number.
            cell = GeneralNumberText(m_value);
        } else {
            // A formula's text result ("str"), an error value ("e": #N/A), a date
            // written as text ("d"): as they stand.
            UndoCharacterEscapes(m_value);
            cell = m_value;
        }
    }

    const SharedStrings& m_strings;
    // Used in messages only.
    std::string m_part;
    const WorkbookRowSink& m_sink;
    std::vector<std::string> m_cells;
    // Cells at or past this index are left over from earlier rows and must not be read.
    std::size_t m_width = 0;  // cells of the row so far
    std::size_t m_nextColumn = 0;
    std::size_t m_column = 0;
    std::string m_type;
    std::string m_value;
    StringItem m_item;
    bool m_inRow = false;
    bool m_inCell = false;
    bool m_inValue = false;
    bool m_inInline = false;
};

}  // namespace

Expected<ListFileKind> SniffListFile(const std::filesystem::path& path) {
    // A pipe or a device can't be read twice: its text is all the list can be.
    if (platform::TypeOf(path) != std::filesystem::file_type::regular) {
        // Reading even the first bytes here would take them from the reader that opens the path
        // next.
        return ListFileKind::kText;
    }
    const platform::File file(platform::OpenFileStream(path, "rb"));
    if (!file) {
        return ReadError(path, SystemReason(errno));
    }
    std::array<char, 8> start{};
    int failure = 0;
    const std::size_t got = platform::ReadFromFile(file.get(), start.data(), start.size(), failure);
    if (failure != 0) {
        return ReadError(path, SystemReason(failure));
    }
    const std::string_view head(start.data(), got);
    // Compared in full, so a file of fewer than eight bytes can't match. The zip signatures below
    // are tested as prefixes, which a short file fails just as well and so counts as text.
    if (head == kCompoundFileSignature) {
        return HoldsEncryptedPackage(file.get()) ? ListFileKind::kEncryptedWorkbook
                                                 : ListFileKind::kLegacyWorkbook;
    }
    if (!head.starts_with(kZipSignature) && !head.starts_with(kEmptyZipSignature)) {
        return ListFileKind::kText;
    }
    std::optional<ZipPackage> package = ZipPackage::Open(path);
    if (!package) {
        return ListFileKind::kDamagedZip;
    }
    // Many formats are zip archives, so the signature alone does not make a workbook. The
    // workbook's main part has to be in the directory.
    return package->Contains(kWorkbookPart) ? ListFileKind::kWorkbook : ListFileKind::kOtherZip;
}

Error UnreadableListError(const std::filesystem::path& path, ListFileKind kind) {
    switch (kind) {
        case ListFileKind::kLegacyWorkbook:
            return ReadError(
                path, "it is an Excel 97-2003 workbook. Save it as .xlsx or CSV and review that");
        case ListFileKind::kEncryptedWorkbook:
            return ReadError(
                path,
                "it is an encrypted Excel workbook. Save it without a password and review "
                "that");
        case ListFileKind::kDamagedZip:
            return ReadError(path,
                             "it starts as an Excel workbook or a zip archive does, but its zip "
                             "directory is missing or damaged");
        // Of the kinds SniffListFile gives, this leaves kOtherZip: ReadTinList deals with text and
        // workbooks before it asks for an error.
        default:
            return ReadError(path, "it is a zip archive that holds no Excel workbook");
    }
}

Expected<std::string> ReadFirstSheet(const std::filesystem::path& path, const WorkbookRowSink& row,
                                     const SheetProgress& progress) {
    std::optional<ZipPackage> package = ZipPackage::Open(path);
    if (!package) {
        return UnreadableListError(path, ListFileKind::kDamagedZip);
    }
    WorkbookHandler workbook;
    if (std::optional<std::string> failure = ParsePart(*package, kWorkbookPart, workbook)) {
        return ReadError(path, *failure);
    }
    if (!workbook.found) {
        return ReadError(path, "the workbook holds no sheet");
    }
    RelationsHandler relations(workbook.relationship);
    if (std::optional<std::string> failure =
            ParsePart(*package, kWorkbookRelationsPart, relations)) {
        return ReadError(path, *failure);
    }
    if (relations.sheetPart.empty()) {
        return ReadError(path,
                         "the workbook is damaged: it does not say which part holds its sheet \"" +
                             workbook.sheetName + "\"");
    }

    SharedStrings strings;
    std::string stringsPart = relations.sharedStringsPart;
    // Falls back on the usual name when no relationship points to the strings. With neither, the
    // table stays empty, which is no error until a cell refers to a string.
    if (stringsPart.empty() && package->Contains(kSharedStringsPart)) {
        stringsPart = kSharedStringsPart;
    }
    if (!stringsPart.empty()) {
        SharedStringsHandler handler(strings);
        if (std::optional<std::string> failure = ParsePart(*package, stringsPart, handler)) {
            return ReadError(path, *failure);
        }
    }

    SheetHandler sheet(strings, relations.sheetPart, row);
    // Zero stands for a size that the package doesn't give, and `progress` receives it as the
    // total.
    const std::uint64_t sheetSize = package->PartSize(relations.sheetPart).value_or(0);
    std::uint64_t sheetBytesRead = 0;
    const auto onPiece = [&](std::size_t bytes) {
        sheetBytesRead += bytes;
        if (progress) {
            progress(sheetBytesRead, sheetSize);
        }
    };
    if (std::optional<std::string> failure =
            ParsePart(*package, relations.sheetPart, sheet, onPiece)) {
        return ReadError(path, *failure);
    }
    // Also reached when the sink stopped the read, since ParsePart reports no failure then. A
    // caller whose sink can stop must check its own flags before it trusts the result, as
    // ReadWorkbookList does.
    return workbook.sheetName;
}

}  // namespace orrindale
