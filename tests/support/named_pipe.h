// A named pipe that another thread fills with a text and then closes, as a
// program that writes its results into a pipe would: a FIFO in a folder on
// POSIX, a pipe in Windows' own pipe namespace (\\.\pipe\...) on Windows.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <thread>

#ifdef _WIN32
#include "platform/windows_api.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#endif

namespace orrindale::test_support {

class NamedPipe {
public:
    // Makes the pipe (in `folder` on POSIX) and starts the thread that writes
    // `text` once a reader has opened it. Keep `text` within a pipe's buffer
    // (a few KiB), so that a reader that stops early never leaves the writer
    // stuck. False from Made() when the pipe could not be made.
    NamedPipe(const std::filesystem::path& folder, std::string text) : m_text(std::move(text)) {
#ifdef _WIN32
        (void)folder;
        std::random_device entropy;
        m_path = L"\\\\.\\pipe\\orrindale-test-" + std::to_wstring(entropy()) +
                 std::to_wstring(entropy());
        m_server =
            CreateNamedPipeW(m_path.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                             64 * 1024, 64 * 1024, 0, nullptr);
        if (m_server == INVALID_HANDLE_VALUE) {
            return;
        }
        m_writer = std::thread([this] {
            while (ConnectNamedPipe(m_server, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) {
                DWORD written = 0;
                // The flush waits until the reader has taken every byte:
                // closing the server's end earlier would throw away what is
                // unread.
                if (WriteFile(m_server, m_text.data(), static_cast<DWORD>(m_text.size()), &written,
                              nullptr) &&
                    FlushFileBuffers(m_server)) {
                    break;
                }
                // A client that went before reading it all (one that only
                // asked what the path is): the text goes to the next one.
                DisconnectNamedPipe(m_server);
            }
            CloseHandle(m_server);
        });
#else
        m_path = folder / "results.pipe";
        if (mkfifo(m_path.c_str(), 0600) != 0) {
            return;
        }
        m_writer = std::thread([this] {
            std::ofstream out(m_path, std::ios::binary);
            out << m_text;
        });
#endif
    }

    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;

    // Waits for the writer, first standing in for a reader that never came.
    ~NamedPipe() {
        if (!m_writer.joinable()) {
            return;
        }
#ifdef _WIN32
        HANDLE reader = CreateFileW(m_path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (reader != INVALID_HANDLE_VALUE) {
            char buffer[4096];
            DWORD got = 0;
            while (ReadFile(reader, buffer, sizeof buffer, &got, nullptr) && got > 0) {
            }
            CloseHandle(reader);
        }
        m_writer.join();
#else
        // Held open until the writer is done: writing into a pipe that no one
        // has open would end the process.
        const int reader = open(m_path.c_str(), O_RDONLY | O_NONBLOCK);
        m_writer.join();
        if (reader >= 0) {
            close(reader);
        }
#endif
    }

    bool Made() const {
        return m_writer.joinable();
    }
    const std::filesystem::path& path() const {
        return m_path;
    }

private:
    std::filesystem::path m_path;
    std::string m_text;
    std::thread m_writer;
#ifdef _WIN32
    HANDLE m_server = INVALID_HANDLE_VALUE;
#endif
};

}  // namespace orrindale::test_support
