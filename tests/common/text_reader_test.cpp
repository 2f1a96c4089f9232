// Line reading: line ends, byte order marks, long lines and unreadable files.
#include "common/text_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace orrindale {
namespace {

using testing::TempDir;
using testing::WriteBytes;

std::vector<std::string> ReadAllLines(const std::filesystem::path& path) {
    Expected<TextFileReader> reader = TextFileReader::Open(path);
    EXPECT_TRUE(reader.has_value()) << (reader ? "" : reader.error().message);
    std::vector<std::string> lines;
    std::string line;
    while (reader && reader->ReadLine(line)) {
        lines.push_back(line);
    }
    return lines;
}

struct LinesCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

void PrintTo(const LinesCase& c, std::ostream* os) {
    *os << c.name;
}

class TextReaderLines : public ::testing::TestWithParam<LinesCase> {};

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
                      LinesCase{"LoneCrInsideLineKept", "a\rb\n", {"a\rb"}},
                      LinesCase{"CrEndingTheFile", "a\r", {"a"}},
                      LinesCase{"Utf8BomSkipped",
                                "\xEF\xBB\xBF"
                                "1;2\n",
                                {"1;2"}},
                      LinesCase{"Utf8BomOnly", "\xEF\xBB\xBF", {}},
                      LinesCase{"BomLaterIsData", "x\n\xEF\xBB\xBFy\n", {"x", "\xEF\xBB\xBFy"}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(TextReader, ReadsLinesLongerThanItsBufferWhole) {
    TempDir dir;
    const std::string longLine(200000, 'x');
    WriteBytes(dir / "long.txt", "a\n" + longLine + "\r\nb\n");
    EXPECT_EQ(ReadAllLines(dir / "long.txt"), (std::vector<std::string>{"a", longLine, "b"}));
}

TEST(TextReader, RefusesUtf16WithAPlainReason) {
    TempDir dir;
    for (const std::string bom : {"\xFF\xFE", "\xFE\xFF"}) {
        WriteBytes(dir / "wide.txt", bom + std::string("1\0;\0", 4));
        Expected<TextFileReader> reader = TextFileReader::Open(dir / "wide.txt");
        ASSERT_FALSE(reader.has_value());
        EXPECT_EQ(reader.error().code, ErrorCode::kUnsupportedEncoding);
        EXPECT_NE(reader.error().message.find("ANSI or UTF-8"), std::string::npos);
        EXPECT_NE(reader.error().message.find("wide.txt"), std::string::npos);
    }
}

TEST(TextReader, MissingFileAndFolderAreReadErrorsNamingThePath) {
    TempDir dir;
    for (const auto& path : {dir / "missing.txt", dir.path()}) {
        Expected<TextFileReader> reader = TextFileReader::Open(path);
        ASSERT_FALSE(reader.has_value());
        EXPECT_EQ(reader.error().code, ErrorCode::kCannotRead);
        EXPECT_NE(reader.error().message.find(path.string()), std::string::npos)
            << reader.error().message;
    }
}

}  // namespace
}  // namespace orrindale
