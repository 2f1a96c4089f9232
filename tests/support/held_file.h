// Test fixtures for files that other programs hold open on Windows: a handle
// opened as such a program opens it, let go when the test says or after a
// while; and the holder program (file_holder.cpp), a process of its own.
#pragma once

#ifdef _WIN32

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <string_view>
#include <thread>

#include "platform/windows_api.h"

namespace orrindale::test_support {

// Sharing modes as holders use them.
inline constexpr DWORD kSharesNothing = 0;
inline constexpr DWORD kSharesReading = FILE_SHARE_READ;  // Excel, most scanners
inline constexpr DWORD kSharesEverything =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;  // indexers, sync clients

// `path` open for reading with `sharing`, as another program would hold it,
// until Release() or the object goes away.
class HeldFile {
public:
    HeldFile(const std::filesystem::path& path, DWORD sharing)
        : m_handle(CreateFileW(path.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    ~HeldFile() {
        if (m_letGo.valid()) {
            m_letGo.wait();
        }
        Release();
    }

    bool IsHeld() const { return m_handle != INVALID_HANDLE_VALUE; }

    void Release() {
        if (m_handle != INVALID_HANDLE_VALUE) {
            CloseHandle(m_handle);
            m_handle = INVALID_HANDLE_VALUE;
        }
    }

    // Lets go of the file after `delay`, from a thread of its own.
    void ReleaseAfter(std::chrono::milliseconds delay) {
        m_letGo = std::async(std::launch::async, [this, delay] {
            std::this_thread::sleep_for(delay);
            Release();
        });
    }

private:
    HANDLE m_handle;
    std::future<void> m_letGo;
};

// The holder program (tests/support/file_holder.cpp), another process that
// holds files as other programs do, started with `arguments`:
//   scan FOLDER MILLISECONDS        as a virus scanner: each file that appears in
//                                   FOLDER, or is written anew, is opened for
//                                   MILLISECONDS sharing reading only;
//   hold FILE MILLISECONDS SHARING  FILE opened for MILLISECONDS, sharing as the
//                                   letters of SHARING say (r, w, d; "-" for none).
// Made once the program says it is at work; ended when the object goes away.
class HolderProgram {
public:
    explicit HolderProgram(const std::wstring& arguments) {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE readEnd = nullptr;
        HANDLE writeEnd = nullptr;
        if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
            return;
        }
        SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
        std::wstring command =
            L"\"" + std::filesystem::path(ORRINDALE_FILE_HOLDER).wstring() + L"\" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = writeEnd;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        PROCESS_INFORMATION process{};
        const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0,
                                            nullptr, nullptr, &startup, &process);
        CloseHandle(writeEnd);
        if (started) {
            CloseHandle(process.hThread);
            m_process = process.hProcess;
            // The program writes one line once it is at work.
            char line[16] = {};
            DWORD got = 0;
            m_working = ReadFile(readEnd, line, sizeof line - 1, &got, nullptr) && got > 0;
        }
        CloseHandle(readEnd);
    }
    HolderProgram(const HolderProgram&) = delete;
    HolderProgram& operator=(const HolderProgram&) = delete;
    ~HolderProgram() { Stop(); }

    bool IsWorking() const { return m_working; }

    // Ends the program, which lets go of everything it holds.
    void Stop() {
        if (m_process != nullptr) {
            TerminateProcess(m_process, 0);
            WaitForSingleObject(m_process, INFINITE);
            CloseHandle(m_process);
            m_process = nullptr;
        }
    }

    static std::wstring Scan(const std::filesystem::path& folder, std::chrono::milliseconds hold) {
        return L"scan \"" + folder.wstring() + L"\" " + std::to_wstring(hold.count());
    }
    static std::wstring Hold(const std::filesystem::path& file, std::chrono::milliseconds hold,
                             std::wstring_view sharing) {
        return L"hold \"" + file.wstring() + L"\" " + std::to_wstring(hold.count()) + L" " +
               std::wstring(sharing);
    }

private:
    HANDLE m_process = nullptr;
    bool m_working = false;
};

}  // namespace orrindale::test_support

#endif
