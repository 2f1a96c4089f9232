// The folder of a chosen path, for absolute, relative and empty paths.
#include "safe_output/folder.h"

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "support/temp_dir.h"

namespace orrindale {
namespace {

// Runs a test from inside a folder and restores the current directory after.
class InFolder {
public:
    explicit InFolder(const std::filesystem::path& folder)
        : m_saved(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(m_saved); }

private:
    std::filesystem::path m_saved;
};

TEST(FolderOfPath, ResolvesAgainstTheCurrentDirectoryAndDropsTheLastComponent) {
    test_support::TempDir dir;
    std::filesystem::create_directories(dir / "Work" / "Sub");
    InFolder inside(dir / "Work" / "Sub");
    const std::filesystem::path sub = std::filesystem::current_path();
    const std::filesystem::path parent = sub.parent_path();
    // "/" on POSIX; on Windows the root of the current drive ("C:\"), which a
    // path that starts with a separator is taken from.
    const std::filesystem::path root = sub.root_path();

    struct Case {
        std::filesystem::path path;
        std::filesystem::path folder;
    };
    const Case cases[] = {
        {"/Lists/Payees.txt", root / "Lists"},
        {"/Payees.txt", root},
        {"Payees.txt", sub},
        {"", parent},
        {"/Work/", root / "Work"},
        {"/Work//", root / "Work"},
        {"./a/../Payees.txt", sub},
        {"../Payees.txt", parent},
        {"Pay ees .txt", sub},
#ifdef _WIN32
        {"C:\\Payees.txt", "C:\\"},
        {"C:\\Lists\\Payees.txt", "C:\\Lists"},
        {"C:\\Lists\\\\Payees.txt", "C:\\Lists"},
        // A network share: the server and share stay the folder's root.
        {"\\\\server\\share\\Lists\\Payees.txt", "\\\\server\\share\\Lists"},
        {"\\\\server\\share\\Payees.txt", "\\\\server\\share"},
        // Drive-relative ("D:Payees.txt"): the current folder of that drive.
        {sub.root_name() / "Payees.txt", sub},
        {sub.root_name() / "..\\Payees.txt", parent},
#endif
    };
    for (const Case& c : cases) {
        // In the system's own separators: a leading "/" is the current
        // drive's root on Windows, but Wine takes it for its POSIX root.
        const std::filesystem::path path = std::filesystem::path(c.path).make_preferred();
        SCOPED_TRACE("path \"" + path.string() + "\"");
        const Expected<std::filesystem::path> folder = FolderOfPath(path);
        ASSERT_TRUE(folder.has_value()) << folder.error().message;
        EXPECT_EQ(folder->string(), c.folder.string());
    }
}

TEST(FolderOfPath, HasNoLengthLimit) {
    const std::string longName(3000, 'd');
    const Expected<std::filesystem::path> folder =
        FolderOfPath(std::filesystem::path("/" + longName + "/list.txt").make_preferred());
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(folder->string(), (std::filesystem::current_path().root_path() / longName).string());
}

// Windows refuses paths of 260 characters or more unless its long-path
// setting is on, and it is off by default. Wine has no such limit, so what
// the system calls are handed is checked instead.
TEST(PathForSystemCalls, GivesLongPathsInTheFormWindowsTakesAtAnyLength) {
    const std::string longName(250, 'd');
#ifdef _WIN32
    struct Case {
        std::wstring path;
        std::wstring handed;
    };
    const std::wstring wide(longName.begin(), longName.end());
    const std::wstring current = std::filesystem::current_path().wstring();
    const std::wstring currentLong =
        current.starts_with(L"\\\\") ? L"\\\\?\\UNC\\" + current.substr(2) : L"\\\\?\\" + current;
    const Case cases[] = {
        {L"C:\\Lists\\Payees.txt", L"C:\\Lists\\Payees.txt"},
        {L"Payees.txt", L"Payees.txt"},
        {L"C:\\" + wide + L"\\Payees.txt", L"\\\\?\\C:\\" + wide + L"\\Payees.txt"},
        {L"C:/" + wide + L"/./x/../Payees.txt", L"\\\\?\\C:\\" + wide + L"\\Payees.txt"},
        {L"\\\\server\\share\\" + wide, L"\\\\?\\UNC\\server\\share\\" + wide},
        {wide + L"\\Payees.txt", currentLong + L"\\" + wide + L"\\Payees.txt"},
        {L"\\\\?\\C:\\" + wide, L"\\\\?\\C:\\" + wide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::filesystem::path(c.path).string());
        EXPECT_EQ(platform::PathForSystemCalls(c.path).wstring(), c.handed);
    }
#else
    const std::filesystem::path path = "/" + longName + "/Payees.txt";
    EXPECT_EQ(platform::PathForSystemCalls(path), path);
#endif
}

}  // namespace
}  // namespace orrindale
