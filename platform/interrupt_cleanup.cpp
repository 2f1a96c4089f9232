// Part of the platform seam (platform.h): the Ctrl-C and signal handlers of
// Windows and POSIX, and the list of files to delete on an interrupt, kept so
// that a handler can walk it: a list of slots linked once and never unlinked,
// each an atomic pointer to a path, so nothing in the handler allocates or
// locks. Emptied slots are taken again, so the list grows only to the most
// files a job held at once.
#include "platform/interrupt_cleanup.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <utility>

#include "platform/platform.h"

#ifdef _WIN32
#include "platform/windows_api.h"
#else
#include <unistd.h>
#endif

namespace orrindale {

#ifdef _WIN32
using NativeChar = wchar_t;
#else
using NativeChar = char;
#endif

struct CleanupSlot {
    // A path in the system's own form, so the handler can pass it on unchanged.
    std::atomic<NativeChar*> path{nullptr};
    CleanupSlot* next = nullptr;  // set before the slot is linked, never after
};

namespace {

std::atomic<CleanupSlot*> g_slots{nullptr};
// Set once a handler has started: a path it may be reading is then never freed.
std::atomic<bool> g_cleaningUp{false};
// How many InterruptHolds live, and the request that came while one did (0: none).
std::atomic<int> g_holds{0};
std::atomic<int> g_pendingRequest{0};
// The console code page to put back as the process ends; 0 when none.
std::atomic<unsigned> g_consoleCodePage{0};

// Deletes the file at `path` with the one call that a handler may make.
void DeleteInHandler(const NativeChar* path);

void RemoveRegisteredFiles() {
    g_cleaningUp.store(true);
    for (CleanupSlot* slot = g_slots.load(); slot != nullptr; slot = slot->next) {
        if (const NativeChar* path = slot->path.load()) {
            DeleteInHandler(path);
        }
    }
}

#ifdef _WIN32

void DeleteInHandler(const NativeChar* path) {
    DeleteFileW(path);
}

void RestoreConsoleCodePage() {
    if (const unsigned codePage = g_consoleCodePage.load()) {
        SetConsoleOutputCP(codePage);
    }
}

[[noreturn]] void EndAfterHold(int) {
    RemoveRegisteredFiles();
    RestoreConsoleCodePage();
    ExitProcess(STATUS_CONTROL_C_EXIT);
}

// Runs on a thread of its own. Returning lets the default handler end the
// process (and closing the console ends it whatever we return), so a commit
// under way is waited for here.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    // CTRL_C_EVENT is 0, which g_pendingRequest keeps for "none": one more
    // tells every event from no request.
    g_pendingRequest.store(static_cast<int>(event) + 1);
    while (g_holds.load() > 0) {
        Sleep(10);
    }
    RemoveRegisteredFiles();
    RestoreConsoleCodePage();
    return FALSE;
}

}  // namespace

void RemoveTemporaryFilesOnInterrupt() {
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

#else

void DeleteInHandler(const NativeChar* path) {
    unlink(path);
}

// In a handler, the signal raised again is blocked until the handler
// returns, and then ends the process; elsewhere it ends it at once.
void RemoveFilesAndRaise(int signalNumber) {
    RemoveRegisteredFiles();
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

[[noreturn]] void EndAfterHold(int signalNumber) {
    RemoveFilesAndRaise(signalNumber);
    _exit(128 + signalNumber);  // the thread blocks the signal: end all the same
}

void OnTerminatingSignal(int signalNumber) {
    if (g_holds.load() > 0) {
        g_pendingRequest.store(signalNumber);
        return;
    }
    RemoveFilesAndRaise(signalNumber);
}

void InstallUnlessIgnored(int signalNumber) {
    struct sigaction current {};
    if (sigaction(signalNumber, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
        return;
    }
    struct sigaction handler {};
    handler.sa_handler = OnTerminatingSignal;
    sigemptyset(&handler.sa_mask);
    sigaction(signalNumber, &handler, nullptr);
}

}  // namespace

void RemoveTemporaryFilesOnInterrupt() {
    InstallUnlessIgnored(SIGINT);
    InstallUnlessIgnored(SIGTERM);
    InstallUnlessIgnored(SIGHUP);
}

#endif

void RestoreConsoleCodePageOnInterrupt(unsigned codePage) {
    g_consoleCodePage.store(codePage);
}

CleanupRegistration::CleanupRegistration(const std::filesystem::path& path) {
    // The handler hands the path to the system as it is: a long one in the
    // form Windows takes at any length.
    const std::filesystem::path systemPath = platform::PathForSystemCalls(path);
    const auto& native = systemPath.native();
    auto* copy = new NativeChar[native.size() + 1];
    std::memcpy(copy, native.c_str(), (native.size() + 1) * sizeof(NativeChar));
    for (CleanupSlot* slot = g_slots.load(); slot != nullptr; slot = slot->next) {
        NativeChar* empty = nullptr;
        if (slot->path.compare_exchange_strong(empty, copy)) {
            m_slot = slot;
            return;
        }
    }
    auto* fresh = new CleanupSlot;
    fresh->path.store(copy);
    fresh->next = g_slots.load();
    while (!g_slots.compare_exchange_weak(fresh->next, fresh)) {
    }
    m_slot = fresh;
}

CleanupRegistration::CleanupRegistration(CleanupRegistration&& other) noexcept
    : m_slot(std::exchange(other.m_slot, nullptr)) {}

CleanupRegistration& CleanupRegistration::operator=(CleanupRegistration&& other) noexcept {
    if (this != &other) {
        Unregister();
        m_slot = std::exchange(other.m_slot, nullptr);
    }
    return *this;
}

CleanupRegistration::~CleanupRegistration() {
    Unregister();
}

void CleanupRegistration::Unregister() noexcept {
    if (m_slot == nullptr) {
        return;
    }
    NativeChar* path = m_slot->path.exchange(nullptr);
    m_slot = nullptr;
    // Checked after the slot is emptied: a handler that started before may
    // still be reading the path, one that starts after can't find it.
    if (!g_cleaningUp.load()) {
        delete[] path;
    }
}

InterruptHold::InterruptHold() {
    g_holds.fetch_add(1);
}

InterruptHold::~InterruptHold() {
    if (g_holds.fetch_sub(1) == 1) {
        if (const int request = g_pendingRequest.exchange(0)) {
            EndAfterHold(request);
        }
    }
}

}  // namespace orrindale
