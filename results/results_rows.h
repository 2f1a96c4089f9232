// The rows of the results workbook as the user will see them: one line of the
// service's results file becomes the TIN type word, the TIN, the name, the
// result code's meaning with the fill that shows the outcome, and the account
// number that links the answer back to the payer's records; the Summary's
// rows count the lines by result code.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orrindale::results {

// The most characters a cell holds, counted as the spreadsheet counts them (in
// UTF-16 units, so a character outside the Basic Multilingual Plane counts 2).
inline constexpr std::size_t kMaxCellCharacters = 32767;

// The most data lines a worksheet holds below its header row.
inline constexpr std::size_t kMaxDataRows = 1048575;

// The fill of the result cell: green for a match, red for a mismatch or an
// invalid request, yellow for a match against one kind of record only.
enum class ResultFill { kNone, kGreen, kRed, kYellow };

// The type word and the result text are fixed texts of this unit, so they are
// views that stay valid for the whole program.
struct ResultRow {
    std::string_view typeWord;    // column A: "EIN", "SSN", "UNKNOWN", or "" for any other type
    std::string tin;              // column B, as text, leading zeros kept
    std::string name;             // column C
    std::string_view resultText;  // column D: the code's meaning, or "" for an unknown code
    ResultFill fill = ResultFill::kNone;  // of column D; kNone exactly when resultText is ""
    std::string account;                  // column E: the account number, "" without one
    std::optional<std::uint8_t> code;     // 0 to 8; none exactly when resultText is ""

    bool operator==(const ResultRow&) const = default;
};

// The word for a TIN type: "1" EIN, "2" SSN, "3" UNKNOWN. The type is compared
// as whole text, so anything else (" 1", "4", "") gives "".
std::string_view TinTypeWord(std::string_view type);

// The service's result codes, "0" to "8".
inline constexpr std::size_t kResultCodeCount = 9;

struct ResultCodeMeaning {
    std::string_view text;
    ResultFill fill = ResultFill::kNone;
    std::string_view action;     // what the payer does about such a record
    bool needsFollowUp = false;  // the action asks something of the payer: codes 1 to 5 and 8
};

// The meaning of one of the service's nine result codes "0" to "8", compared
// as whole text without trimming (" 0", "00" and "9" are unknown). An unknown
// code gives empty texts and kNone.
ResultCodeMeaning DescribeResultCode(std::string_view code);

// The meaning of the code `code`, from 0 to 8.
const ResultCodeMeaning& MeaningOfCode(std::uint8_t code);

// The account number of a results line as the service returns it: the text
// between the line's third separator and its last one, separators inside it
// kept ("1;123456789;NAME;A-7;0" gives "A-7"). "" for a line of fewer than
// four separators, which carries none.
std::string_view ResultAccountNumber(std::string_view line);

// `text` (valid UTF-8) made fit for a cell: a tab becomes a space, other
// control characters (C0, DEL, C1) are removed, as are U+FFFE and U+FFFF,
// which no workbook may hold; then it is cut to kMaxCellCharacters on a
// character boundary. The result is valid UTF-8 without control characters.
std::string CellText(std::string_view text);

// `text` as a cell shows it: read as MakeResultRow reads a line (UTF-8 as it
// is, anything else as Windows-1252), then CellText. Gives `text` itself when
// that changes nothing, otherwise the cell's text made in `scratch`.
std::string_view ShownCellText(std::string_view text, std::string& scratch);

// The row for one line of the results file, without its line end. The line may
// hold any bytes: a line that is valid UTF-8 is taken as it is, any other line
// is read as Windows-1252. Never fails; unknown types and codes leave their
// cells empty.
ResultRow MakeResultRow(std::string_view line);

// A line-to-row step: MakeResultRow, or a test's stand-in for it.
using RowMaker = ResultRow (*)(std::string_view line);

// The lines of one results file counted by result code, for the Summary.
struct ResultTally {
    std::array<std::uint64_t, kResultCodeCount> byCode{};
    std::uint64_t withoutCode = 0;  // lines with no valid code, empty lines among them

    void Add(const ResultRow& row);
    std::uint64_t Total() const;
};

// One row of the Summary below its headers.
struct SummaryRow {
    std::string_view label;  // a code's meaning, "No valid result code" or "Total"
    ResultFill fill = ResultFill::kNone;
    std::string_view action;  // the code's; "" for the last two rows
    std::uint64_t records = 0;
    double share = 0;  // of all lines, from 0 to 1; 0 for every row when there are none

    bool operator==(const SummaryRow&) const = default;
};

// Rows 2 to 12 of the Summary: the nine codes in order, the lines without a
// valid code, and the total.
std::array<SummaryRow, kResultCodeCount + 2> MakeSummaryRows(const ResultTally& tally);

}  // namespace orrindale::results
