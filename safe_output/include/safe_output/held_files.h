// Waiting for files that other programs hold open. On a Windows desktop
// something nearly always opens a new file for a moment (a virus scanner, an
// indexer, a backup or sync client), and Excel holds the files it shows for as
// long as they are open: each rename, link and removal that a job makes waits
// a little for such a holder before it gives up, and then says who holds what.
// On POSIX nothing holds a file that way, and nothing here ever waits.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

#include "base/error.h"
#include "base/job_progress.h"

namespace orrindale {

// A wait for a held file: a first pause of kFirstHeldPause, each pause twice
// the last up to kLongestHeldPause, for kHeldPatience (job_progress.h) in
// all. Virus scanners let go within a second or so; Excel does not let go
// until the user says.
inline constexpr std::chrono::milliseconds kFirstHeldPause{50};
inline constexpr std::chrono::milliseconds kLongestHeldPause{1000};
// A temporary file or kept copy that can't be removed harms nothing: its
// removal waits less, and the next job in the folder removes it.
inline constexpr std::chrono::milliseconds kLeftoverPatience{2000};

// Calls `heldFile` until it names no file (an empty path), pausing between
// calls as above for up to `patience` in all. Returns the file it named
// last: empty when the wait ended with nothing held.
std::filesystem::path WaitWhileHeld(const std::function<std::filesystem::path()>& heldFile,
                                    const HeldFileWatch& watch, std::chrono::milliseconds patience);

// Runs `operation`, a change to `file` (for a rename, `file` is the one put
// in place of `other`), and runs it again after growing pauses while it fails
// because another program holds one of them (platform::IsFileInUse), for up
// to `patience` in all (the watch's own when not given). Returns its last
// outcome.
std::error_code RetryWhileHeld(const std::function<std::error_code()>& operation,
                               const std::filesystem::path& file,
                               const std::filesystem::path& other, const HeldFileWatch& watch,
                               std::optional<std::chrono::milliseconds> patience = std::nullopt);

// Of the two files of a change that failed because a file is held (`file`
// put in place of `other`, or `file` alone when `other` is empty), the one
// that is held: `file` when it is held without delete sharing, else `other`.
std::filesystem::path HeldFileOf(const std::filesystem::path& file,
                                 const std::filesystem::path& other);

// Why the held file `held` can't be changed, for the error that ends a job:
// for a temporary file of Orrindale's own (or a kept copy of an earlier
// output), "Orrindale's temporary file "…" is held by another program, perhaps
// a virus scanner or a sync client"; for any other file, "it is open in <the
// program the system names, or another program>".
std::string HeldReason(const std::filesystem::path& held);

// Whether `held` is one of Orrindale's temporary files or kept copies.
bool IsOurTemporaryFile(const std::filesystem::path& held);

// The error for a change of `target` (a file put in its place, or its
// removal when `removal`) that the held file `held` stopped after the whole
// wait, with nothing changed: "Could not write "<target>": it is open in
// Microsoft Excel. Close it there and try again; the earlier file is
// unchanged.", or for a temporary file its reason and "Try again in a moment."
Error HeldFileError(const std::filesystem::path& target, const std::filesystem::path& held,
                    bool removal);

}  // namespace orrindale
