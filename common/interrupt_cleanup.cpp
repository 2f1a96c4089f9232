// The list of files to delete on an interrupt, kept so that a signal handler
// can walk it: fixed slots of atomic pointers, nothing that allocates or locks.
#include "common/interrupt_cleanup.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace orrindale {
namespace {

#ifdef _WIN32
using NativeChar = wchar_t;
#else
using NativeChar = char;
#endif

constexpr int kSlots = 64;
// Paths in the system's own form, so the handler can pass them on unchanged.
std::array<std::atomic<NativeChar*>, kSlots> g_registered{};
// Set once a handler has started: a path it may be reading is then never freed.
std::atomic<bool> g_cleaningUp{false};

void RemoveRegisteredFiles() {
    g_cleaningUp.store(true);
    for (std::atomic<NativeChar*>& slot : g_registered) {
        if (const NativeChar* path = slot.load()) {
#ifdef _WIN32
            DeleteFileW(path);
#else
            unlink(path);
#endif
        }
    }
}

#ifdef _WIN32

BOOL WINAPI OnConsoleEvent(DWORD) {
    RemoveRegisteredFiles();
    return FALSE;  // let the default handler end the process
}

#else

void OnTerminatingSignal(int signalNumber) {
    RemoveRegisteredFiles();
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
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

#endif

}  // namespace

void RemoveTemporaryFilesOnInterrupt() {
#ifdef _WIN32
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
    InstallUnlessIgnored(SIGINT);
    InstallUnlessIgnored(SIGTERM);
    InstallUnlessIgnored(SIGHUP);
#endif
}

CleanupRegistration::CleanupRegistration(const std::filesystem::path& path) {
    const auto& native = path.native();
    auto* copy = new NativeChar[native.size() + 1];
    std::memcpy(copy, native.c_str(), (native.size() + 1) * sizeof(NativeChar));
    for (int slot = 0; slot < kSlots; ++slot) {
        NativeChar* empty = nullptr;
        if (g_registered[static_cast<std::size_t>(slot)].compare_exchange_strong(empty, copy)) {
            m_slot = slot;
            return;
        }
    }
    delete[] copy;
}

CleanupRegistration::CleanupRegistration(CleanupRegistration&& other) noexcept
    : m_slot(std::exchange(other.m_slot, -1)) {}

CleanupRegistration& CleanupRegistration::operator=(CleanupRegistration&& other) noexcept {
    if (this != &other) {
        Unregister();
        m_slot = std::exchange(other.m_slot, -1);
    }
    return *this;
}

CleanupRegistration::~CleanupRegistration() {
    Unregister();
}

void CleanupRegistration::Unregister() noexcept {
    if (m_slot < 0) {
        return;
    }
    NativeChar* path = g_registered[static_cast<std::size_t>(m_slot)].exchange(nullptr);
    m_slot = -1;
    // Checked after the slot is emptied: a handler that started before may
    // still be reading the path, one that starts after can't find it.
    if (!g_cleaningUp.load()) {
        delete[] path;
    }
}

}  // namespace orrindale
