// Temporary files must not outlive an interrupted run: Ctrl-C or a request to
// terminate deletes them before the process ends.
#pragma once

#include <filesystem>

namespace orrindale {

// Installs the handlers (SIGINT and SIGTERM; on Windows, Ctrl-C, Ctrl-Break
// and closing the console) that delete every registered file and then end the
// process as the signal would have. A signal the process was started to
// ignore stays ignored. Call once, at start-up.
void RemoveTemporaryFilesOnInterrupt();

// Keeps `path` on the list of files to delete on an interrupt while the object
// lives. Movable, not copyable. Holds up to a few dozen files at once; past
// that a file is left to the next run's clean-up of stale temporary files.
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
    int m_slot = -1;
};

}  // namespace orrindale
