// UTF-8 validation, Windows-1252 decoding, cutting text on character
// boundaries, and the path that a user's text spells.
#include "user_input/encoding.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/file_error.h"
#include "windows_1252.h"

namespace orrindale {
namespace {

TEST(Encoding, RecognisesValidUtf8) {
    struct Case {
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"PLAIN ASCII & CO", true},
        {"JOS\xC3\x89", true},        // É
        {"\xE2\x82\xAC", true},       // €
        {"\xF0\x9F\x98\x80", true},   // an emoji
        {"JOS\xC9", false},           // É in Windows-1252
        {"\xC3", false},              // cut short
        {"\xC0\xAF", false},          // overlong "/"
        {"\xED\xA0\x80", false},      // a surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\xE2\x82", false},          // cut short
        {"\x80", false},              // a lone continuation byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsValidUtf8(c.text), c.valid);
    }
}

TEST(Encoding, DecodesOneCharacterAtATime) {
    struct Case {
        std::string text;
        char32_t codePoint;
        std::size_t length;
        bool valid;
    };
    const Case cases[] = {
        {"A", U'A', 1, true},
        {"\xC3\x89x", 0xC9, 2, true},
        {"\xE2\x82\xAC", 0x20AC, 3, true},
        {"\xF0\x9F\x98\x80", 0x1F600, 4, true},
        // Malformed bytes are one replacement character each, so a walk over
        // them always moves on.
        {"\xC9x", 0xFFFD, 1, false},
        {"\xE2\x82", 0xFFFD, 1, false},
        {"\xED\xA0\x80", 0xFFFD, 1, false},
        {"\x80", 0xFFFD, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Utf8Char decoded = DecodeUtf8At(c.text, 0);
        EXPECT_EQ(decoded.codePoint, c.codePoint);
        EXPECT_EQ(decoded.length, c.length);
        EXPECT_EQ(decoded.valid, c.valid);
    }
}

TEST(Encoding, DecodesWindows1252) {
    EXPECT_EQ(Windows1252ToUtf8("JOS\xC9"), "JOS\xC3\x89");
    EXPECT_EQ(Windows1252ToUtf8("\x80 \x92 \xFF"), "\xE2\x82\xAC \xE2\x80\x99 \xC3\xBF");
    // Bytes without a character keep their number as a code point.
    EXPECT_EQ(Windows1252ToUtf8("\x81"), "\xC2\x81");
    EXPECT_EQ(ToUtf8("JOS\xC3\x89"), "JOS\xC3\x89");
    EXPECT_EQ(ToUtf8("JOS\xC9"), "JOS\xC3\x89");
}

TEST(Encoding, CutsUtf8OnlyBetweenCharacters) {
    const std::string e = "\xC3\xA9";  // é, two bytes
    EXPECT_EQ(CutToBytes("abcdef", 4), "abcd");
    EXPECT_EQ(CutToBytes("abc", 4), "abc");
    EXPECT_EQ(CutToBytes("abc" + e + "x", 4), "abc");      // would split é
    EXPECT_EQ(CutToBytes("abc" + e + "x", 5), "abc" + e);  // é fits whole
    // Not UTF-8: single-byte characters, cut at the limit.
    EXPECT_EQ(CutToBytes("abc\xE9xyz", 4), "abc\xE9");
}

TEST(PathFromText, SpellsTheNameThatPathTextShows) {
    const struct {
        const char* name;
        std::string text;
        std::string shown;  // PathText of the path made from `text`
    } cases[] = {
        {"ASCII", "lists/payees.txt", "lists/payees.txt"},
        {"accents", "Caf\xC3\xA9/payees.txt", "Caf\xC3\xA9/payees.txt"},
        {"beyond one code page", "\xE6\x97\xA5\xE6\x9C\xAC/\xF0\x9F\x98\x80.txt",
         "\xE6\x97\xA5\xE6\x9C\xAC/\xF0\x9F\x98\x80.txt"},
#ifdef _WIN32
        // Not UTF-8: the ANSI code page's bytes, read as Windows-1252.
        {"Windows-1252", "Caf\xE9\x80.txt", "Caf\xC3\xA9\xE2\x82\xAC.txt"},
#else
        // POSIX names are bytes, passed on whatever they hold.
        {"not UTF-8", "Caf\xE9\x80.txt", "Caf\xE9\x80.txt"},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PathText(PathFromText(c.text)), c.shown);
    }
}

}  // namespace
}  // namespace orrindale
