// Plain-word errors for files that can't be read or written, naming the file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "base/error.h"

namespace orrindale {

// A path as text for messages and reports (UTF-8 on every platform); the
// path a user's text spells is PathFromText (user_input/encoding.h).
std::string PathText(const std::filesystem::path& path);

// The path in double quotes, for messages.
std::string Quoted(const std::filesystem::path& path);

// The system's description of an errno value, starting in lower case so that
// it reads well after a colon ("no such file or directory").
std::string SystemReason(int errnoValue);
std::string SystemReason(const std::error_code& error);

// The errno value as an error code, for the errors below.
std::error_code FromErrno(int errnoValue);

// What a user can do about the failures met most: "Check the name and the
// folder." for a missing file or folder, "Choose a folder you can write to,
// or ask for access." for a permission denied, "Free some space on that disk
// and try again." for a full disk; "" for any other cause, and for none.
std::string_view NextStep(const std::error_code& cause);

// "Could not <verb> "<path>": <reason>." and, when `cause` has one, its
// NextStep: the words of every error about a file or folder.
Error FileError(ErrorCode code, std::string_view verb, const std::filesystem::path& path,
                std::string_view reason, const std::error_code& cause = {});

// "Could not read "<path>": <reason>." and, when `cause` has one, its NextStep.
Error ReadError(const std::filesystem::path& path, std::string_view reason,
                const std::error_code& cause = {});
// The same with the system's words for `cause` as the reason.
Error ReadError(const std::filesystem::path& path, const std::error_code& cause);

// "Could not write "<path>": <reason>." and the NextStep of `cause`.
Error WriteError(const std::filesystem::path& path, std::string_view reason,
                 const std::error_code& cause = {});
Error WriteError(const std::filesystem::path& path, const std::error_code& cause);

// "Could not remove "<path>": <reason>." and the NextStep of `cause`, for a
// file that a job deletes (kCannotWrite).
Error RemoveError(const std::filesystem::path& path, std::string_view reason,
                  const std::error_code& cause = {});
Error RemoveError(const std::filesystem::path& path, const std::error_code& cause);

// "Not enough memory to <job> "<path>"." for a job ("review", "convert") whose
// memory ran out; it has written nothing.
Error OutOfMemoryError(std::string_view job, const std::filesystem::path& path);

}  // namespace orrindale
