// The one file per fuzzing process that holds the current input, for the
// readers under test, which take a path rather than bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace orrindale::fuzz {

// Writes `data` to this process's input file and returns its path, the same
// path on every call. The file sits in a folder of its own, under $TMPDIR when
// that is set, else on tmpfs (/dev/shm) when the system has it, so an iteration
// costs no disk write; the folder goes when the process exits normally. Aborts
// when the file can't be written, since every later finding would be void.
const std::filesystem::path& WriteScratchFile(const std::uint8_t* data, std::size_t size);

}  // namespace orrindale::fuzz
