// The wording of file errors: the file named in quotes, the reason, and what to do.
#include "base/file_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace orrindale {
namespace {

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
