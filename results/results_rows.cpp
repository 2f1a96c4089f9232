// Type words, result code meanings, account numbers, cell text and the
// Summary's counts for the results workbook.
#include "results_rows.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "user_input/encoding.h"
#include "user_input/fields.h"

namespace orrindale::results {
namespace {

struct TinType {
    std::string_view type;
    std::string_view word;
};

constexpr std::array<TinType, 3> kTinTypes = {{
    {"1", "EIN"},
    {"2", "SSN"},
    {"3", "UNKNOWN"},
}};

// The service's result codes, word for word as the IRS publishes them, and
// what the payer does about each.
constexpr std::array<ResultCodeMeaning, 9> kResultCodes = {{
    {"0: TIN and Name combination matches IRS records.", ResultFill::kGreen,
     "Nothing: the name and TIN match.", false},
    {"1: TIN was missing or TIN not 9-digit numeric.", ResultFill::kRed,
     "Get the payee's TIN from their Form W-9 and check it again.", true},
    {"2: TIN entered is not currently issued.", ResultFill::kRed,
     "Ask the payee for a new Form W-9: the IRS has not issued this TIN.", true},
    {"3: TIN and Name combination does not match IRS records.", ResultFill::kRed,
     "Ask the payee for a Form W-9 with the name exactly as the IRS has it for this TIN (for a "
     "business, the name on its EIN letter).",
     true},
    {"4: Invalid TIN Matching request (i.e., contains alphas, special characters)",
     ResultFill::kRed,
     "Correct the record (a 9-digit TIN; a name of letters, digits, spaces, & and -) and check it "
     "again.",
     true},
    {"5: Duplicate TIN Matching request.", ResultFill::kRed,
     "Nothing new: this TIN and name were sent twice; the first answer stands.", true},
    {"6: TIN and Name combination matches IRS SSN records.", ResultFill::kYellow,
     "Report this TIN as an SSN.", false},
    {"7: TIN and Name combination matches IRS EIN records.", ResultFill::kYellow,
     "Report this TIN as an EIN.", false},
    {"8: TIN and Name combination matches IRS SSN and EIN records.", ResultFill::kYellow,
     "Ask the payee whether to report this TIN as an SSN or an EIN.", true},
}};

// Control characters (C0, DEL, C1) show as nothing or as boxes, and most of
// them may not appear in a workbook at all; U+FFFE and U+FFFF may not.
bool BelongsInCell(char32_t codePoint) {
    if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F)) {
        return false;
    }
    return codePoint != 0xFFFE && codePoint != 0xFFFF;
}

// True when `text` may hold a character that CellText changes or removes: a
// C0 control, DEL, the lead byte of a C1 control (U+0080 to U+009F) or of
// U+FFFE and U+FFFF.
bool MayNeedCleaning(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || byte == 0xC2 || byte == 0xEF) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string_view TinTypeWord(std::string_view type) {
    for (const TinType& known : kTinTypes) {
        if (type == known.type) {
            return known.word;
        }
    }
    return {};
}

ResultCodeMeaning DescribeResultCode(std::string_view code) {
    if (code.size() == 1 && code[0] >= '0' && code[0] <= '8') {
        return kResultCodes[static_cast<std::size_t>(code[0] - '0')];
    }
    return {};
}

const ResultCodeMeaning& MeaningOfCode(std::uint8_t code) {
    return kResultCodes[code];
}

std::string_view ResultAccountNumber(std::string_view line) {
    constexpr char kSeparator = ';';
    std::size_t third = std::string_view::npos;
    for (int k = 0; k < 3; ++k) {
        third = line.find(kSeparator, third + 1);
        if (third == std::string_view::npos) {
            return {};
        }
    }
    const std::size_t last = line.rfind(kSeparator);
    return last == third ? std::string_view() : line.substr(third + 1, last - third - 1);
}

std::string CellText(std::string_view text) {
    // Most text is short and clean; UTF-16 units never outnumber bytes.
    if (text.size() <= kMaxCellCharacters && !MayNeedCleaning(text)) {
        return std::string(text);
    }
    std::string cell;
    cell.reserve(text.size());
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Char c = DecodeUtf8At(text, i);
        const std::string_view sequence = text.substr(i, c.length);
        i += c.length;
        const char32_t codePoint = c.codePoint;
        // A tab would separate words, so a space keeps them apart.
        const bool tab = codePoint == U'\t';
        if (!tab && !BelongsInCell(codePoint)) {
            continue;
        }
        units += codePoint >= 0x10000 ? 2 : 1;
        if (units > kMaxCellCharacters) {
            break;
        }
        cell.append(tab ? std::string_view(" ") : sequence);
    }
    return cell;
}

std::string_view ShownCellText(std::string_view text, std::string& scratch) {
    if (text.size() <= kMaxCellCharacters && !MayNeedCleaning(text) && IsValidUtf8(text)) {
        return text;
    }
    scratch = CellText(ToUtf8(text));
    return scratch;
}

namespace {

// The semicolons of a results line, found in one scan: the first three, the
// last, and how many there are; and whether the line is plain printable
// ASCII, which needs neither decoding nor cleaning.
struct LineSeparators {
    static constexpr std::size_t kNone = std::string_view::npos;
    std::array<std::size_t, 3> first = {kNone, kNone, kNone};
    std::size_t last = kNone;
    std::size_t count = 0;
    bool plain = true;
};

LineSeparators FindLineSeparators(std::string_view line) {
    LineSeparators found;
    unsigned char all = 0;  // the high bit of any byte past ASCII
    bool control = false;
    for (std::size_t at = 0; at < line.size(); ++at) {
        const auto byte = static_cast<unsigned char>(line[at]);
        all |= byte;
        control = control || byte < 0x20 || byte == 0x7F;
        if (byte == ';') {
            if (found.count < found.first.size()) {
                found.first[found.count] = at;
            }
            found.last = at;
            ++found.count;
        }
    }
    found.plain = (all & 0x80) == 0 && !control;
    return found;
}

// The row of a plain ASCII line, its fields cut where the field operations
// cut them: the TIN as SplitInputLine gives it (a semicolon in the first
// position is the type, never a separator), the name as ResultNameIn gives
// it, the code as ResultCodeIn and the account number as
// ResultAccountNumber.
ResultRow PlainResultRow(std::string_view line, const LineSeparators& at) {
    constexpr std::size_t kNone = LineSeparators::kNone;
    const std::size_t skip = at.count > 0 && at.first[0] == 0 ? 1 : 0;
    const std::size_t tinOpen = at.first[skip];
    const std::size_t tinClose = at.first[skip + 1];
    std::string_view tin;
    if (tinOpen != kNone && tinClose != kNone) {
        tin = line.substr(tinOpen + 1, tinClose - tinOpen - 1);
    }
    std::string_view name;
    std::string_view code;
    std::string_view account;
    if (at.count == 1) {
        // ResultNameIn's third search starts over and finds the first
        // semicolon again: the name is what stands before it.
        name = line.substr(0, at.first[0]);
    } else if (at.count >= 3) {
        name = line.substr(at.first[1] + 1, at.first[2] - at.first[1] - 1);
        code = line.substr(at.last + 1);
        if (at.last != at.first[2]) {
            account = line.substr(at.first[2] + 1, at.last - at.first[2] - 1);
        }
    }
    const ResultCodeMeaning meaning = DescribeResultCode(code);
    // Shorter than a cell's most, and clean: taken as they stand.
    const auto cell = [](std::string_view text) {
        return text.size() <= kMaxCellCharacters ? std::string(text) : CellText(text);
    };
    return ResultRow{
        .typeWord = TinTypeWord(line.substr(0, std::min<std::size_t>(1, line.size()))),
        .tin = cell(tin),
        .name = cell(name),
        .resultText = meaning.text,
        .fill = meaning.fill,
        .account = cell(account),
        .code = meaning.text.empty()
                    ? std::nullopt
                    : std::optional<std::uint8_t>(static_cast<std::uint8_t>(code[0] - '0')),
    };
}

}  // namespace

ResultRow MakeResultRow(std::string_view line) {
    // The usual line, plain ASCII, is cut into its cells in one scan, where
    // it lies.
    const LineSeparators separators = FindLineSeparators(line);
    if (separators.plain && !line.empty()) {
        return PlainResultRow(line, separators);
    }
    const std::string text = ToUtf8(line);
    const std::string code = ExtractResultCode(text);
    const ResultCodeMeaning meaning = DescribeResultCode(code);
    return ResultRow{
        .typeWord = TinTypeWord(ExtractTinType(text)),
        .tin = CellText(ExtractTin(text)),
        .name = CellText(ExtractResultName(text)),
        .resultText = meaning.text,
        .fill = meaning.fill,
        .account = CellText(ResultAccountNumber(text)),
        .code = meaning.text.empty()
                    ? std::nullopt
                    : std::optional<std::uint8_t>(static_cast<std::uint8_t>(code[0] - '0')),
    };
}

void ResultTally::Add(const ResultRow& row) {
    if (row.code) {
        ++byCode[*row.code];
    } else {
        ++withoutCode;
    }
}

std::uint64_t ResultTally::Total() const {
    std::uint64_t total = withoutCode;
    for (const std::uint64_t count : byCode) {
        total += count;
    }
    return total;
}

std::array<SummaryRow, kResultCodeCount + 2> MakeSummaryRows(const ResultTally& tally) {
    const std::uint64_t total = tally.Total();
    // A file of no lines has no shares to speak of: 0, not a division by zero.
    const auto share = [total](std::uint64_t records) {
        return total == 0 ? 0.0 : static_cast<double>(records) / static_cast<double>(total);
    };
    std::array<SummaryRow, kResultCodeCount + 2> rows;
    for (std::size_t code = 0; code < kResultCodeCount; ++code) {
        const std::uint64_t records = tally.byCode[code];
        rows[code] = {kResultCodes[code].text, kResultCodes[code].fill, kResultCodes[code].action,
                      records, share(records)};
    }
    rows[kResultCodeCount] = {"No valid result code", ResultFill::kNone, "", tally.withoutCode,
                              share(tally.withoutCode)};
    rows[kResultCodeCount + 1] = {"Total", ResultFill::kNone, "", total, share(total)};
    return rows;
}

}  // namespace orrindale::results
