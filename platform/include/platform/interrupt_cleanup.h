// Temporary files must not outlive an interrupted run: Ctrl-C or a request to
// terminate deletes them before the process ends. While a job puts its
// outputs in place, the same requests wait until it is done.
#pragma once

#include <filesystem>

namespace orrindale {

struct CleanupSlot;

// Installs the handlers (SIGINT, SIGTERM and SIGHUP; on Windows, Ctrl-C,
// Ctrl-Break and closing the console) that delete every registered file and
// then end the process as the signal would have. A signal the process was
// started to ignore stays ignored. Call once, at start-up.
void RemoveTemporaryFilesOnInterrupt();

// The console's output code page that an interrupt puts back before the
// process ends, on Windows: the command line shows its messages in UTF-8
// while it runs, and the console must not stay in UTF-8 after a Ctrl-C.
// 0 puts nothing back. Nothing to do on POSIX.
void RestoreConsoleCodePageOnInterrupt(unsigned codePage);

// Keeps `path` on the list of files to delete on an interrupt while the object
// lives. Movable, not copyable. The list holds any number of files. Register a
// file before creating it: a signal between its creation and its registration
// would otherwise leave it behind.
class CleanupRegistration {
public:
    CleanupRegistration() = default;
    explicit CleanupRegistration(const std::filesystem::path& path);
    CleanupRegistration(CleanupRegistration&& other) noexcept;
    CleanupRegistration& operator=(CleanupRegistration&& other) noexcept;
    CleanupRegistration(const CleanupRegistration&) = delete;
    CleanupRegistration& operator=(const CleanupRegistration&) = delete;
    ~CleanupRegistration();

private:
    void Unregister() noexcept;
    CleanupSlot* m_slot = nullptr;
};

// While an object lives, the requests that the handlers above catch wait: a
// commit that has begun to replace files is never cut short by them, so the
// folder holds the complete set of new files when the process ends. When the
// last hold goes, a request that came meanwhile deletes the registered files
// and ends the process, as it would have at once. Holds may nest.
class InterruptHold {
public:
    InterruptHold();
    InterruptHold(const InterruptHold&) = delete;
    InterruptHold& operator=(const InterruptHold&) = delete;
    ~InterruptHold();
};

}  // namespace orrindale
