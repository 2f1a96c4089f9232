// Paths as text and back: what the command line and the messages see of a
// file's name.
#include "common/file_error.h"

#include <gtest/gtest.h>

#include <string>

namespace orrindale {
namespace {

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
