// Entry point of orrindale-cli. On Windows the arguments are taken from the
// system in UTF-16 and passed on in UTF-8: main's own come in the ANSI code
// page, which can't spell every file name ("日本\payees.txt" arrives as
// "??\payees.txt").
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include "platform/windows_api.h"
// after <windows.h>, which it needs
#include <shellapi.h>
#endif

#include "cli.h"
#include "platform/interrupt_cleanup.h"
#include "platform/platform.h"

namespace {

#ifdef _WIN32

std::vector<std::string> Arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return {argv + 1, argv + argc};
    }
    std::vector<std::string> args;
    for (int k = 1; k < count; ++k) {
        args.push_back(orrindale::platform::Utf8FromWide(wide[k]));
    }
    LocalFree(wide);
    return args;
}

// Messages are UTF-8 (they name files), so the console shows them as such
// while the program runs, and gets its own code page back after.
class Utf8Console {
public:
    Utf8Console() : m_saved(GetConsoleOutputCP()) {
        SetConsoleOutputCP(CP_UTF8);
        // Ctrl-C ends the process without this object's destructor.
        orrindale::RestoreConsoleCodePageOnInterrupt(m_saved);
    }
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;
    ~Utf8Console() {
        orrindale::RestoreConsoleCodePageOnInterrupt(0);
        if (m_saved != 0) {
            SetConsoleOutputCP(m_saved);
        }
    }

private:
    UINT m_saved;
};

#else

std::vector<std::string> Arguments(int argc, char** argv) {
    return {argv + 1, argv + argc};
}

struct Utf8Console {};

#endif

}  // namespace

int main(int argc, char** argv) {
    [[maybe_unused]] const Utf8Console console;
    orrindale::RemoveTemporaryFilesOnInterrupt();
    // A terminal that won't say its width is taken for the usual 80.
    const std::optional<int> columns =
        orrindale::platform::IsTerminal(stderr)
            ? std::optional<int>(orrindale::platform::TerminalColumns(stderr).value_or(80))
            : std::nullopt;
    return orrindale::cli::Run(Arguments(argc, argv), std::cout, std::cerr, columns);
}
