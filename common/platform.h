// The few file operations whose call differs between Windows and POSIX. Every
// other piece of Orrindale uses the standard library alone.
#pragma once

#include <cstdio>
#include <filesystem>

namespace orrindale::platform {

// std::fopen for a path that may hold characters outside the ANSI code page.
// On failure returns nullptr with errno set.
std::FILE* OpenFile(const std::filesystem::path& path, const char* mode);

// Pushes a file's written data to the disk, so that a rename that follows can't
// leave an empty file behind after a power cut. Returns false with errno set.
bool FlushToDisk(std::FILE* file);

}  // namespace orrindale::platform
