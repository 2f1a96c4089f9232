// The one file per fuzzing process that holds the current input, for the
// readers under test, which take a path rather than bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace orrindale::fuzz {

// The file as the reader under test gets it.
struct ScratchFile {
    const std::filesystem::path& path;  // the same path on every call
    std::string_view text;              // the input's bytes in the file, after any filler
};

// Writes the input to this process's input file. The file sits in a folder of
// its own, under $TMPDIR when that is set, else on tmpfs (/dev/shm) when the
// system has it, so an iteration costs no disk write; the folder goes when the
// process exits normally. Aborts when the file can't be written, since every
// later finding would be void.
//
// The text reader takes files in 64 KiB blocks, far beyond the inputs the
// fuzzer tries, so an input that starts with the byte 0xFF goes in without its
// first two bytes, behind a line of "x" that ends 1 to 64 bytes (as the second
// byte says) before the first block does: its lines cross into the next block.
// The filler is ASCII, so the file is UTF-8 exactly when `text` is.
ScratchFile WriteScratchFile(const std::uint8_t* data, std::size_t size);

}  // namespace orrindale::fuzz
