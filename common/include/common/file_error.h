// Plain-word errors for files that can't be read or written, naming the file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "common/error.h"

namespace orrindale {

// A path as text for messages and reports (UTF-8 on every platform).
std::string PathText(const std::filesystem::path& path);

// The path that `text` spells, the inverse of PathText. On Windows `text` is
// read as UTF-8, or as Windows-1252 when it is not valid UTF-8; on POSIX its
// bytes are the name. Never throws for malformed text.
std::filesystem::path PathFromText(std::string_view text);

// The path in double quotes, for messages.
std::string Quoted(const std::filesystem::path& path);

// The system's description of an errno value, starting in lower case so that
// it reads well after a colon ("no such file or directory").
std::string SystemReason(int errnoValue);
std::string SystemReason(const std::error_code& error);

// "Could not read "<path>": <reason>."
Error ReadError(const std::filesystem::path& path, std::string_view reason);

// "Could not write "<path>": <reason>."
Error WriteError(const std::filesystem::path& path, std::string_view reason);

// "Not enough memory to <job> <path>." for a job ("review", "convert") whose
// memory ran out; it has written nothing.
Error OutOfMemoryError(std::string_view job, const std::filesystem::path& path);

}  // namespace orrindale
