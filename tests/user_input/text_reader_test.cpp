// Line reading: line ends, byte order marks, UTF-16, long lines, the size of
// the file and unreadable files.
#include "user_input/text_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/sparse_file.h"
#include "support/temp_dir.h"

namespace orrindale {
namespace {

using test_support::TempDir;
using test_support::WriteBytes;

// A file that can't be opened is a non-fatal failure here, and the result is then an empty list,
// so the calling test goes on to its own comparison.
std::vector<std::string> ReadAllLines(const std::filesystem::path& path) {
    Expected<TextFileReader> reader = TextFileReader::Open(path);
    // error() is asked for only when there is no reader, since an Expected that holds a value has
    // no error to give.
    EXPECT_TRUE(reader.has_value()) << (reader ? "" : reader.error().message);
    std::vector<std::string> lines;
    std::string line;
    while (reader && reader->ReadLine(line)) {
        lines.push_back(line);
    }
    return lines;
}

// bytes is a std::string rather than a C string because some cases hold NULs. name also becomes
// part of the test's name, so it must be unique and made of letters and digits.
struct LinesCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

// gtest finds this function by argument-dependent lookup, so it must stay in the namespace of
// LinesCase. It keeps failure output to the case's name instead of a dump of the object's raw
// bytes.
void PrintTo(const LinesCase& c, std::ostream* os) {
    *os << c.name;
}

class TextReaderLines : public ::testing::TestWithParam<LinesCase> {};

// Each parameter runs as a test of its own with its own folder, so no case sees the file of
// another.
TEST_P(TextReaderLines, SplitsAsWritten) {
    TempDir dir;
    WriteBytes(dir / "list.txt", GetParam().bytes);
    EXPECT_EQ(ReadAllLines(dir / "list.txt"), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    LineEnds, TextReaderLines,
    ::testing::Values(LinesCase{"Empty", "", {}}, LinesCase{"LfEnded", "a\nb\n", {"a", "b"}},
                      LinesCase{"CrLfEnded", "a\r\nb\r\n", {"a", "b"}},
                      LinesCase{"LastLineWithoutLineEnd", "a\nb", {"a", "b"}},
                      LinesCase{"EmptyLinesKept", "a\n\n\r\nb\n", {"a", "", "", "b"}},
                      LinesCase{"LoneCrEndsALine", "a\rb\n", {"a", "b"}},
                      LinesCase{"ClassicMacLineEnds", "1;2;A\r1;3;B\r", {"1;2;A", "1;3;B"}},
                      LinesCase{"CrCrIsAnEmptyLine", "a\r\rb", {"a", "", "b"}},
                      LinesCase{"CrCrLfIsAnEmptyLine", "a\r\r\nb", {"a", "", "b"}},
                      LinesCase{"LfCrIsTwoLineEnds", "a\n\rb", {"a", "", "b"}},
                      LinesCase{"CrEndingTheFile", "a\r", {"a"}},
                      LinesCase{"AllThreeMixed", "a\nb\r\nc\rd", {"a", "b", "c", "d"}},
                      // The first block is 64 KiB: its last byte is a CR.
                      LinesCase{"CrLfAcrossTwoBlocks",
                                std::string(65535, 'x') + "\r\nb\r\n",
                                {std::string(65535, 'x'), "b"}},
                      LinesCase{"CrCrAcrossTwoBlocks",
                                std::string(65535, 'x') + "\r\rb",
                                {std::string(65535, 'x'), "", "b"}},
                      LinesCase{"CrEndingTheFirstBlockAndTheFile",
                                std::string(65535, 'x') + "\r",
                                {std::string(65535, 'x')}},
                      // A line of NULs is no UTF-16; it is read as it stands.
                      LinesCase{"NulsOnly", std::string(6, '\0') + "\n", {std::string(6, '\0')}},
                      LinesCase{"NulsAfterTheFirstLine",
                                "1;2\n" + std::string("A\0B\0", 4),
                                {"1;2", std::string("A\0B\0", 4)}},
                      LinesCase{"Utf8BomSkipped",
                                "\xEF\xBB\xBF"
                                "1;2\n",
                                {"1;2"}},
                      LinesCase{"Utf8BomOnly", "\xEF\xBB\xBF", {}},
                      LinesCase{"BomLaterIsData", "x\n\xEF\xBB\xBFy\n", {"x", "\xEF\xBB\xBFy"}}),
    [](const auto& test) { return std::string(test.param.name); });

// The long line is more than three times the 64 KiB of the first block (3 * 65536 = 196608), so it
// has to be put together from several reads. The short lines around it show that neither its start
// nor its CR LF disturbs its neighbours.
TEST(TextReader, ReadsLinesLongerThanItsBufferWhole) {
    TempDir dir;
    const std::string longLine(200000, 'x');
    WriteBytes(dir / "long.txt", "a\n" + longLine + "\r\nb\n");
    EXPECT_EQ(ReadAllLines(dir / "long.txt"), (std::vector<std::string>{"a", longLine, "b"}));
}

TEST(TextReader, RefusesUtf16WithOrWithoutAByteOrderMark) {
    // The lengths are given because a C string would end at the first NUL. The literals are split
    // so that a digit after an escape isn't read as part of it: "\0" followed directly by "1"
    // would be the single character \01.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"little-endian mark", std::string("\xFF\xFE"
                                           "1\0;\0",
                                           6)},
        {"big-endian mark", std::string("\xFE\xFF"
                                        "\0"
                                        "1\0;",
                                        6)},
        {"little-endian", std::string("1\0;\0"
                                      "1\0\r\0\n\0"
                                      "2\0",
                                      12)},
        {"big-endian", std::string("\0"
                                   "1\0;\0"
                                   "1\0\r\0\n\0"
                                   "2",
                                   12)},
        {"little-endian, one character", std::string("A\0", 2)},
        {"big-endian, one character and a line end", std::string("\0"
                                                                 "A\0\n",
                                                                 4)},
        {"little-endian after a UTF-8 mark", std::string("\xEF\xBB\xBF"
                                                         "A\0B\0",
                                                         7)},
        // Only the first 64 KiB of a first line that long are looked at.
        {"little-endian, a long first line",
         [] {
             std::string text;
             // This makes 40000 * 2 = 80000 bytes without a line end, more than the first 64 KiB,
             // so the encoding must be told before any end of the line is found.
             for (int i = 0; i < 40000; ++i) {
                 text += std::string("x\0", 2);
             }
             return text;
         }()},
    };
    // All cases use the same folder and file name, because the message names the file and could
    // not be equal across cases otherwise.
    TempDir dir;
    std::string firstMessage;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(dir / "wide.txt", c.bytes);
        Expected<TextFileReader> reader = TextFileReader::Open(dir / "wide.txt");
        ASSERT_FALSE(reader.has_value());
        EXPECT_EQ(reader.error().code, ErrorCode::kUnsupportedEncoding);
        EXPECT_NE(reader.error().message.find("ANSI or UTF-8"), std::string::npos);
        EXPECT_NE(reader.error().message.find("wide.txt"), std::string::npos);
        // One message whether the file has a mark or not.
        firstMessage = firstMessage.empty() ? reader.error().message : firstMessage;
        // The first case compares its message with itself; each later one is compared with that
        // first message.
        EXPECT_EQ(reader.error().message, firstMessage);
    }
}

// NULs alone don't make UTF-16; they must fall on the same side of each pair. In "A\0BC" the
// second pair has none, in "\0AB\0" the sides differ, and a single byte is no pair at all.
TEST(TextReader, AnOddNulInTheFirstLineIsNoUtf16) {
    TempDir dir;
    for (const std::string& bytes : {std::string("A\0BC\n", 5), std::string("\0AB\0\n", 5),
                                     std::string("A", 1), std::string("\0", 1)}) {
        SCOPED_TRACE(::testing::PrintToString(bytes));
        WriteBytes(dir / "list.txt", bytes);
        EXPECT_TRUE(TextFileReader::Open(dir / "list.txt").has_value());
    }
}

TEST(TextReader, StopsAtALineLongerThanTheLimit) {
    TempDir dir;
    WriteBytes(dir / "list.txt", "0123456789\n" + std::string(200000, 'x') + "\nafter\n");
    // A limit of 10 is exactly the length of the first line, which must still be returned. A limit
    // of 100000 is larger than the first block, so the long line is found to be too long only
    // after more than one read.
    for (const std::size_t limit : {std::size_t{10}, std::size_t{100000}}) {
        SCOPED_TRACE(limit);
        Expected<TextFileReader> reader = TextFileReader::Open(dir / "list.txt");
        ASSERT_TRUE(reader.has_value());
        reader->LimitLineLength(limit);
        std::string line;
        ASSERT_TRUE(reader->ReadLine(line));
        EXPECT_EQ(line, "0123456789");
        EXPECT_FALSE(reader->ReadLine(line));
        // ReadLine returns false at the end of the file, at a line that is too long and after a
        // failed read. LineTooLong and Failure tell these apart, so a caller has to ask them
        // before it takes false for the end.
        EXPECT_TRUE(reader->LineTooLong());
        EXPECT_FALSE(reader->Failure().has_value());
        // It stays stopped: the lines after it are not read.
        EXPECT_FALSE(reader->ReadLine(line));
    }
}

TEST(TextReader, KnowsTheSizeOfARegularFileOnly) {
    TempDir dir;
    WriteBytes(dir / "list.txt", "1;123456789;A\n");
    Expected<TextFileReader> file = TextFileReader::Open(dir / "list.txt");
    ASSERT_TRUE(file.has_value());
    // The 13 characters of the line and its LF make 14 bytes.
    EXPECT_EQ(file->RegularFileSize(), std::optional<std::uintmax_t>(14));
#ifdef _WIN32
    Expected<TextFileReader> device = TextFileReader::Open("NUL");
#else
    Expected<TextFileReader> device = TextFileReader::Open("/dev/null");
#endif
    ASSERT_TRUE(device.has_value());
    // A device opens like a file but has no size to tell. The answer must be no value rather than
    // 0, which would look like an empty file.
    EXPECT_EQ(device->RegularFileSize(), std::nullopt);
}

// A size cut to 32 bits (Windows' `long`) would be negative past 2 GiB and
// small again past 4 GiB; a list that size must be seen for what it is.
TEST(TextReader, KnowsTheSizeOfAListPastTwoAndFourGiB) {
    TempDir dir;
    // This is 6 GiB and 7 bytes, 6442450951. Its low 32 bits give 2147483655 unsigned or
    // -2147483641 signed, so a cut at either type shows up as a wrong size.
    constexpr std::uint64_t kSize = (std::uint64_t{1} << 32) + (std::uint64_t{1} << 31) + 7;
    // An empty string means that the file was made; otherwise it holds the reason. Not being able
    // to make one says nothing about the reader, so the test is skipped, not failed.
    if (const std::string failure =
            test_support::MakeSparseFile(dir / "list.txt", "1;123456789;A\n", kSize);
        !failure.empty()) {
        GTEST_SKIP() << "No sparse file in " << dir.path() << ": " << failure;
    }
    Expected<TextFileReader> file = TextFileReader::Open(dir / "list.txt");
    ASSERT_TRUE(file.has_value()) << file.error().message;
    EXPECT_EQ(file->RegularFileSize(), std::optional<std::uintmax_t>(kSize));
    std::string line;
    ASSERT_TRUE(file->ReadLine(line));
    EXPECT_EQ(line, "1;123456789;A");
}

TEST(TextReader, MissingFileAndFolderAreReadErrorsNamingThePath) {
    TempDir dir;
    // On POSIX systems a folder can be opened for reading, and the error comes only with the first
    // read. Open must report it all the same, so that callers needn't wait for ReadLine to learn
    // of it.
    for (const auto& path : {dir / "missing.txt", dir.path()}) {
        Expected<TextFileReader> reader = TextFileReader::Open(path);
        ASSERT_FALSE(reader.has_value());
        EXPECT_EQ(reader.error().code, ErrorCode::kCannotRead);
        EXPECT_NE(reader.error().message.find(path.string()), std::string::npos)
            << reader.error().message;
    }
}

// A source that hands out `bytes` at most `piece` bytes a read, then fails
// with `failure` (0: ends cleanly).
TextFileReader::ByteSource Pieces(std::string bytes, std::size_t piece, int failure = 0) {
    // The function owns its bytes and keeps its place in `at`, which is why the lambda is mutable.
    // A copy of it would go on from its own place.
    return [bytes = std::move(bytes), piece, failure, at = std::size_t{0}](
               char* buffer, std::size_t size, int& failed) mutable {
        // At the end of the bytes the count is 0, and copy() accepts a position equal to the size,
        // so further calls keep returning 0.
        const std::size_t count = std::min({piece, size, bytes.size() - at});
        bytes.copy(buffer, count, at);
        at += count;
        // The failure is given only with a count of 0, so the bytes before it have all been handed
        // over by then.
        failed = count == 0 ? failure : 0;
        return count;
    };
}

// The number is put in the message so that a test can see that the source's own failure code
// arrived here unchanged.
Error WorkingCopyError(int failure) {
    return {ErrorCode::kCannotRead, "working copy failed: " + std::to_string(failure)};
}

// Takes the reader by reference, so that the caller can still ask it for its failure and its byte
// count after the last line.
std::vector<std::string> ReadAllLines(TextFileReader& reader) {
    std::vector<std::string> lines;
    std::string line;
    while (reader.ReadLine(line)) {
        lines.push_back(line);
    }
    return lines;
}

// Our own working copies are read as they were written: a byte order mark or
// NULs there are data, and pieces of any size join up into the same lines.
TEST(TextReader, ASourcesBytesAreLinesAsTheyStand) {
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t piece;
        std::vector<std::string> lines;
    };
    // In pieces of at most 4096 bytes, the 200005 bytes of the long case take at least 49 reads.
    const std::string longLine(200000, 'x');
    for (const Case& c : {
             Case{"byte order mark kept",
                  "\xEF\xBB\xBF"
                  "a\n",
                  64,
                  {"\xEF\xBB\xBF"
                   "a"}},
             Case{"UTF-16 shape kept", std::string("a\0b\0\n", 5), 64, {std::string("a\0b\0", 4)}},
             Case{"line ends split across pieces",
                  "a\r\nb\r\rc\n\nd",
                  1,
                  {"a", "b", "", "c", "", "d"}},
             Case{"long line in small pieces",
                  "a\n" + longLine + "\nb\n",
                  4096,
                  {"a", longLine, "b"}},
             Case{"nothing", "", 64, {}},
         }) {
        SCOPED_TRACE(c.name);
        TextFileReader reader =
            TextFileReader::FromSource(Pieces(c.bytes, c.piece), WorkingCopyError);
        EXPECT_EQ(ReadAllLines(reader), c.lines);
        EXPECT_FALSE(reader.Failure().has_value());
        // The count covers line ends and a byte order mark too, not just the text returned:
        // "a\r\nb\r\rc\n\nd" counts 10 bytes for 4 characters of text.
        EXPECT_EQ(reader.BytesRead(), c.bytes.size());
        EXPECT_FALSE(reader.RegularFileSize().has_value());
    }
}

TEST(TextReader, ASourcesFailedReadIsToldAsTheSourceSays) {
    // The first read hands over all three bytes without an error; the second returns 0 with EIO.
    // At a clean end, "b" would have been returned as a last line without a line end.
    TextFileReader reader = TextFileReader::FromSource(Pieces("a\nb", 64, EIO), WorkingCopyError);
    // "b" is cut short by the failure: no line, only the error.
    EXPECT_EQ(ReadAllLines(reader), std::vector<std::string>{"a"});
    ASSERT_TRUE(reader.Failure().has_value());
    EXPECT_EQ(reader.Failure()->message, WorkingCopyError(EIO).message);
    std::string line;
    EXPECT_FALSE(reader.ReadLine(line)) << "no line after a failure";
}

}  // namespace
}  // namespace orrindale
