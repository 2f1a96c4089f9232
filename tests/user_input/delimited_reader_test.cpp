// Comma- and tab-separated records: which separator a first line means, and
// the fields of quoted, multi-line, short and long records.
#include "user_input/delimited_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "record_start.h"
#include "support/temp_dir.h"

namespace orrindale {
namespace {

using test_support::TempDir;
using test_support::WriteBytes;

// The expectations fix an order of preference among separators outside quotes: a semicolon beats a
// comma ("1,123456789;A,B" is a semicolon list), and a tab beats a comma ("ACME SUPPLY, INC." in a
// tab-separated line). A line with none of the three outside quotes, the empty line included,
// falls back to the semicolon.
TEST(DelimitedReader, TheFirstLineDecidesTheSeparatorFromWhatStandsOutsideQuotes) {
    struct Case {
        const char* line;
        ListSeparator separator;
    };
    for (const Case& c : {
             Case{"1;123456789;A", ListSeparator::kSemicolon},
             Case{"1,123456789;A,B", ListSeparator::kSemicolon},
             Case{"1,123456789,A", ListSeparator::kComma},
             Case{"1,123456789,\"A, B\"", ListSeparator::kComma},
             // A separator inside quotes says nothing of the list.
             Case{"1,\"123456789\",\"SMITH; JOHN\"", ListSeparator::kComma},
             Case{"1\t\"123456789\"\t\"SMITH; JOHN\"", ListSeparator::kTab},
             Case{"1\t123456789\t\"A, B\"", ListSeparator::kTab},
             Case{"\"A, B\"", ListSeparator::kSemicolon},
             // Excel leaves a comma in a tab-separated name unquoted.
             Case{"1\t12-3456789\tACME SUPPLY, INC.", ListSeparator::kTab},
             Case{"1\t123456789\tA", ListSeparator::kTab},
             Case{"1 123456789 A", ListSeparator::kSemicolon},
             Case{"", ListSeparator::kSemicolon},
         }) {
        // The cases share the same check, so a failure would point at the same source line for
        // each of them; the trace adds the text that failed.
        SCOPED_TRACE(c.line);
        EXPECT_EQ(DetectListSeparator(c.line), c.separator);
    }
}

// Tabs alone are blank even though a tab can be a list's separator, so "\t\t\t" is no record of
// empty fields. A lone comma or semicolon is enough to make a line count as filled.
TEST(DelimitedReader, BlankLinesHoldNothingButWhiteSpace) {
    for (const char* line : {"", " ", "   \t ", "\t\t\t", " \v\f"}) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(IsBlankLine(line));
    }
    for (const char* line : {".", "  1", "\t,\t", ";"}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(IsBlankLine(line));
    }
}

// The type must be the whole first field, with 1, 2 and 3 accepted and 4 refused. The TIN may be
// quoted and may carry dashes as 12-3456789 or 123-45-6789, but counting digits is not enough:
// "-12345678-9" has nine and is refused. A blank before the TIN also refuses the line, while a
// missing third field does not.
TEST(DelimitedReader, ALineThatStartsLikeARecordHasATypeAndANineDigitTin) {
    struct Case {
        const char* line;
        ListSeparator separator;
        bool startsLikeARecord;
    };
    for (const Case& c : {
             Case{"2,222222222,BETA", ListSeparator::kComma, true},
             Case{"3,333333333", ListSeparator::kComma, true},
             Case{"1,12-3456789,ACME", ListSeparator::kComma, true},
             Case{"2\t123-45-6789\tJONES", ListSeparator::kTab, true},
             Case{"1,\"123456789\",A", ListSeparator::kComma, true},
             Case{"4,123456789,A", ListSeparator::kComma, false},
             Case{"1,12345678,A", ListSeparator::kComma, false},
             Case{"1,1234567890,A", ListSeparator::kComma, false},
             Case{"1,12345678A,A", ListSeparator::kComma, false},
             Case{"1,-12345678-9,A", ListSeparator::kComma, false},
             Case{"1\t123456789\tA", ListSeparator::kComma, false},
             Case{"1, 123456789,A", ListSeparator::kComma, false},
             Case{"EAST DIVISION\",A-102", ListSeparator::kComma, false},
             Case{"1,", ListSeparator::kComma, false},
         }) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(StartsLikeARecord(c.line, c.separator), c.startsLikeARecord);
    }
}

// With several foreign separators present, the semicolon is named before the comma and the comma
// before the tab: "1\t123456789\tA, B" in a semicolon list gives the comma. That differs from the
// first-line test, where the tab wins over the comma. Nothing is named if the list's own separator
// stands outside quotes, or if no separator does.
TEST(DelimitedReader, AForeignSeparatorIsNamedOnlyWhenTheListsOwnIsMissing) {
    struct Case {
        const char* line;
        ListSeparator own;
        std::optional<ListSeparator> foreign;
    };
    for (const Case& c : {
             Case{"1,123456789,A", ListSeparator::kSemicolon, ListSeparator::kComma},
             Case{"1\t123456789\tA, B", ListSeparator::kSemicolon, ListSeparator::kComma},
             Case{"1\t123456789\tA", ListSeparator::kSemicolon, ListSeparator::kTab},
             Case{"1;123456789;A, B", ListSeparator::kSemicolon, std::nullopt},
             Case{"1,\"123456789\",\"A; B\"", ListSeparator::kSemicolon, ListSeparator::kComma},
             Case{"1;123456789;A", ListSeparator::kComma, ListSeparator::kSemicolon},
             Case{"1\t123456789\tA; B", ListSeparator::kComma, ListSeparator::kSemicolon},
             Case{"1\t123456789\tA", ListSeparator::kComma, ListSeparator::kTab},
             Case{"\"A, B; C\"", ListSeparator::kComma, std::nullopt},
             Case{"1,123456789;A", ListSeparator::kTab, ListSeparator::kSemicolon},
             Case{"1,123456789,A", ListSeparator::kTab, ListSeparator::kComma},
             Case{"JOHN SMITH", ListSeparator::kTab, std::nullopt},
         }) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ForeignSeparator(FindSeparatorsOutsideQuotes(c.line), c.own), c.foreign);
    }
}

// Every record of `bytes` (read from a file) as its first three fields.
std::vector<std::vector<std::string>> ReadRecords(const std::string& bytes,
                                                  ListSeparator separator) {
    // Declared before the reader, so destroyed after it: the folder is removed only once the
    // objects reading from it are gone.
    TempDir dir;
    WriteBytes(dir / "list.csv", bytes);
    Expected<TextFileReader> lines = TextFileReader::Open(dir / "list.csv");
    EXPECT_TRUE(lines.has_value());
    std::string first;
    std::uint64_t number = 0;
    do {
        if (!lines->ReadLine(first)) {
            return {};
        }
        ++number;
    } while (first.empty());
    DelimitedRecordReader reader(*lines, separator, first, number);
    std::vector<std::vector<std::string>> records;
    std::array<std::string, 3> fields;
    while (reader.ReadRecord(fields)) {
        // The strings are copied out because the next ReadRecord fills the same array again.
        records.emplace_back(fields.begin(), fields.end());
    }
    // ReadRecord also returns false when a quote is still open at the end, so this tells a list
    // read to its end from one that stopped short.
    EXPECT_FALSE(reader.UnclosedQuoteLine().has_value());
    return records;
}

// One input with its expected records, each exactly three fields long because ReadRecords reads
// into an array of three.
struct RecordsCase {
    const char* name;
    std::string bytes;
    std::vector<std::vector<std::string>> records;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RecordsCase. Without it a failing case would be shown as the raw bytes of the struct, not by its
// name.
void PrintTo(const RecordsCase& c, std::ostream* os) {
    *os << c.name;
}

class DelimitedReaderComma : public ::testing::TestWithParam<RecordsCase> {};

TEST_P(DelimitedReaderComma, ReadsTheFields) {
    EXPECT_EQ(ReadRecords(GetParam().bytes, ListSeparator::kComma), GetParam().records);
}

// A quote opens a quoted field only as the field's very first character: in `1, "A,B"` the blank
// comes first, so the comma splits the field in two. Inside quotes "\n", "\r\n" and a lone "\r"
// each become one space, hence two spaces for an empty line. Fields past the third are still
// parsed for quotes; otherwise the break in "5,\n6" would start a false record.
INSTANTIATE_TEST_SUITE_P(
    Fields, DelimitedReaderComma,
    ::testing::Values(
        RecordsCase{"Plain", "1,2,A\r\n3,4,B\r\n", {{"1", "2", "A"}, {"3", "4", "B"}}},
        RecordsCase{"QuotedSeparator", "1,2,\"SMITH, JOHN\"\n", {{"1", "2", "SMITH, JOHN"}}},
        RecordsCase{
            "DoubledQuotes", "1,2,\"O\"\"BRIEN \"\"MO\"\"\"\n", {{"1", "2", "O\"BRIEN \"MO\""}}},
        RecordsCase{"EmptyQuoted", "\"\",\"\"\"\",x\n", {{"", "\"", "x"}}},
        RecordsCase{"LineBreaksInsideBecomeSpaces",
                    "1,\"A\nB\r\nC\rD\",x\r\n2,y,z\r\n",
                    {{"1", "A B C D", "x"}, {"2", "y", "z"}}},
        RecordsCase{"EmptyLinesInsideAreLineBreaksToo", "1,\"A\n\nB\",x\n", {{"1", "A  B", "x"}}},
        RecordsCase{
            "QuoteAtALineEndCloses", "1,2,\"A\"\n\"B\",3\n", {{"1", "2", "A"}, {"B", "3", ""}}},
        RecordsCase{
            "TextAfterTheClosingQuoteIsKept", "1,\"A\" JR \"X\",3\n", {{"1", "A JR \"X\"", "3"}}},
        RecordsCase{
            "QuoteInsideAnUnquotedFieldIsText", "1,A \"B\" C,3\n", {{"1", "A \"B\" C", "3"}}},
        RecordsCase{"LeadingBlankMeansUnquoted", "1, \"A,B\"\n", {{"1", " \"A", "B\""}}},
        RecordsCase{"ShortRecordsGetEmptyFields",
                    "1\n1,2\n,\n",
                    {{"1", "", ""}, {"1", "2", ""}, {"", "", ""}}},
        RecordsCase{"FurtherFieldsAreReadPast",
                    "1,2,3,4,\"5,\n6\",7\n8,9,10\n",
                    {{"1", "2", "3"}, {"8", "9", "10"}}},
        RecordsCase{"EmptyLinesBetweenRecordsAreSkipped",
                    "\n\n1,2,3\n\n\r\n4,5,6",
                    {{"1", "2", "3"}, {"4", "5", "6"}}},
        RecordsCase{"TabsAreTextInACommaList", "1\t2,3\n", {{"1\t2", "3", ""}}}));

TEST(DelimitedReader, TabSeparatedFieldsQuoteTheSameWay) {
    EXPECT_EQ(ReadRecords("1\t\"A\tB, C\"\t\"X\nY\"\n2\t,\t\n", ListSeparator::kTab),
              (std::vector<std::vector<std::string>>{{"1", "A\tB, C", "X Y"}, {"2", ",", ""}}));
}

TEST(DelimitedReader, AQuoteStillOpenAtTheEndNamesTheLineItOpenedOn) {
    TempDir dir;
    WriteBytes(dir / "list.csv", "1,2,3\n\n4,\"A\n5,6,7\n");
    Expected<TextFileReader> lines = TextFileReader::Open(dir / "list.csv");
    ASSERT_TRUE(lines.has_value());
    DelimitedRecordReader reader(*lines, ListSeparator::kComma, "0,0,0", 0);
    std::array<std::string, 3> fields;
    std::vector<std::string> firstFields;
    while (reader.ReadRecord(fields)) {
        firstFields.push_back(fields[0]);
    }
    EXPECT_EQ(firstFields, (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(reader.UnclosedQuoteLine(), std::optional<std::uint64_t>(3));
    EXPECT_FALSE(reader.ReadRecord(fields));
}

// A line that starts like a record while a quote is open stops the reading, whether the quote
// closes later (the first two cases) or not at all (the tab case). The record that holds the quote
// is not returned, so `types` lists only those before it.
TEST(DelimitedReader, AQuoteThatRunsOnIntoARecordEndsTheReadingNamingBothLines) {
    struct Case {
        const char* name;
        std::string bytes;
        ListSeparator separator;
        std::vector<std::string> types;  // of the records read before the stop
        DelimitedRecordReader::RunOn runOn;
    };
    const Case cases[] = {
        // The stray quote of "ACME closes two lines later, on GAMMA's line.
        {"comma",
         "1,111111111,\"ACME\n2,222222222,BETA\n3,333333333,GAMMA\"\n",
         ListSeparator::kComma,
         {},
         {1, 2}},
        // A line of the name's own comes first; the record after it stops the reading.
        {"after a name's line",
         "1,111111111,A\r\n\r\n2,123456789,\"ACME\r\nEAST DIVISION\r\n1,12-3456789,B\"\r\n",
         ListSeparator::kComma,
         {"1"},
         {3, 5}},
        {"tab", "1\t111111111\t\"ACME\n2\t222-22-2222\tBETA\n", ListSeparator::kTab, {}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteBytes(dir / "list.csv", c.bytes);
        Expected<TextFileReader> lines = TextFileReader::Open(dir / "list.csv");
        ASSERT_TRUE(lines.has_value());
        std::string first;
        ASSERT_TRUE(lines->ReadLine(first));
        DelimitedRecordReader reader(*lines, c.separator, first, 1);
        std::array<std::string, 3> fields;
        std::vector<std::string> types;
        while (reader.ReadRecord(fields)) {
            types.push_back(fields[0]);
        }
        EXPECT_EQ(types, c.types);
        // Fatal on purpose, since the next lines dereference the optional.
        ASSERT_TRUE(reader.RunOnQuote().has_value());
        EXPECT_EQ(reader.RunOnQuote()->openedOn, c.runOn.openedOn);
        EXPECT_EQ(reader.RunOnQuote()->recordLine, c.runOn.recordLine);
        // A run-on quote is not reported as an unclosed one too, even in the tab case, where the
        // file ends without a closing quote.
        EXPECT_FALSE(reader.UnclosedQuoteLine().has_value());
        EXPECT_FALSE(reader.ReadRecord(fields));
    }
}

TEST(DelimitedReader, ARecordReadAsOneFieldTellsWhichOtherSeparatorItHolds) {
    TempDir dir;
    WriteBytes(dir / "list.csv", "1,2,3\n1;2;3\n1\t2\t3\n\"A;B\"\n\"A\"x;y\nNAME\n\"A\nB;C\"\n");
    Expected<TextFileReader> lines = TextFileReader::Open(dir / "list.csv");
    ASSERT_TRUE(lines.has_value());
    std::string first;
    ASSERT_TRUE(lines->ReadLine(first));
    DelimitedRecordReader reader(*lines, ListSeparator::kComma, first, 1);
    std::array<std::string, 3> fields;
    std::vector<std::optional<ListSeparator>> foreign;
    while (reader.ReadRecord(fields)) {
        // Asked after each ReadRecord, since the answer is about the record just read. In `"A"x;y`
        // the semicolon follows the closing quote and counts; in "A\nB;C" it is on the second line
        // but still inside the quotes, so it does not.
        foreign.push_back(reader.ForeignSeparatorOfRecord());
    }
    EXPECT_EQ(foreign, (std::vector<std::optional<ListSeparator>>{
                           std::nullopt, ListSeparator::kSemicolon, ListSeparator::kTab,
                           std::nullopt, ListSeparator::kSemicolon, std::nullopt, std::nullopt}));
}

// The first record spans two lines of 43 characters each. One line alone fits the limit of 60, and
// only joining the second passes it, so the check has to cover the whole record and not single
// lines. Under 200 both records are read; under 60 none is, not even the short "4,5,6" that
// follows.
TEST(DelimitedReader, ARecordPastItsLimitEndsTheReading) {
    TempDir dir;
    WriteBytes(dir / "list.csv",
               "1,\"" + std::string(40, 'a') + "\n" + std::string(40, 'b') + "\",3\n4,5,6\n");
    for (const std::size_t limit : {std::size_t{60}, std::size_t{200}}) {
        SCOPED_TRACE(limit);
        // Opened anew for each limit, because the pass before has already read lines from its own
        // reader.
        Expected<TextFileReader> lines = TextFileReader::Open(dir / "list.csv");
        ASSERT_TRUE(lines.has_value());
        std::string first;
        ASSERT_TRUE(lines->ReadLine(first));
        DelimitedRecordReader reader(*lines, ListSeparator::kComma, first, 1);
        reader.LimitRecordLength(limit);
        std::array<std::string, 3> fields;
        int records = 0;
        while (reader.ReadRecord(fields)) {
            ++records;
        }
        EXPECT_EQ(reader.RecordTooLong(), limit == 60);
        EXPECT_EQ(records, limit == 60 ? 0 : 2);
    }
}

}  // namespace
}  // namespace orrindale
