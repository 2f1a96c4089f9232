// Paths as text and back: what the command line and the messages see of a
// file's name; and the wording of file errors.
#include "common/file_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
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

TEST(FileErrors, NameTheFileQuotedAndEndWithWhatToDo) {
    const std::filesystem::path file = "lists/payees.txt";
    const struct {
        Error error;
        ErrorCode code;
        std::string message;
    } cases[] = {
        {ReadError(file, FromErrno(ENOENT)), ErrorCode::kCannotRead,
         "Could not read \"lists/payees.txt\": no such file or directory. Check the name and "
         "the folder."},
        {WriteError(file, FromErrno(EACCES)), ErrorCode::kCannotWrite,
         "Could not write \"lists/payees.txt\": permission denied. Choose a folder you can "
         "write to, or ask for access."},
        {WriteError(file, FromErrno(ENOSPC)), ErrorCode::kCannotWrite,
         "Could not write \"lists/payees.txt\": no space left on device. Free some space on "
         "that disk and try again."},
        {RemoveError(file, FromErrno(EACCES)), ErrorCode::kCannotWrite,
         "Could not remove \"lists/payees.txt\": permission denied. Choose a folder you can "
         "write to, or ask for access."},
        // A reason of our own takes the next step of its cause, when there is one.
        {WriteError(file, "the lines could not be kept (no space left on device)",
                    FromErrno(ENOSPC)),
         ErrorCode::kCannotWrite,
         "Could not write \"lists/payees.txt\": the lines could not be kept (no space left on "
         "device). Free some space on that disk and try again."},
        {ReadError(file, "it is a folder, not a file"), ErrorCode::kCannotRead,
         "Could not read \"lists/payees.txt\": it is a folder, not a file."},
        {WriteError(file, FromErrno(EIO)), ErrorCode::kCannotWrite,
         "Could not write \"lists/payees.txt\": input/output error."},
        {OutOfMemoryError("review", file), ErrorCode::kOutOfMemory,
         "Not enough memory to review \"lists/payees.txt\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(c.error.code, c.code);
        EXPECT_EQ(c.error.message, c.message);
    }
}

}  // namespace
}  // namespace orrindale
