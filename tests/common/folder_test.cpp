// The folder of a chosen path, for absolute, relative and empty paths.
#include "common/folder.h"

#include <gtest/gtest.h>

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
    testing::TempDir dir;
    std::filesystem::create_directories(dir / "Work" / "Sub");
    InFolder inside(dir / "Work" / "Sub");
    const std::filesystem::path sub = std::filesystem::current_path();
    const std::filesystem::path parent = sub.parent_path();

    struct Case {
        std::filesystem::path path;
        std::filesystem::path folder;
    };
    const Case cases[] = {
        {"/Lists/Payees.txt", "/Lists"},
        {"/Payees.txt", "/"},
        {"Payees.txt", sub},
        {"", parent},
        {"/Work/", "/Work"},
        {"/Work//", "/Work"},
        {"./a/../Payees.txt", sub},
        {"../Payees.txt", parent},
        {"Pay ees .txt", sub},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("path \"" + c.path.string() + "\"");
        const Expected<std::filesystem::path> folder = FolderOfPath(c.path);
        ASSERT_TRUE(folder.has_value()) << folder.error().message;
        EXPECT_EQ(folder->string(), c.folder.string());
    }
}

TEST(FolderOfPath, HasNoLengthLimit) {
    const std::string longFolder = "/" + std::string(3000, 'd');
    const Expected<std::filesystem::path> folder = FolderOfPath(longFolder + "/list.txt");
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(folder->string(), longFolder);
}

}  // namespace
}  // namespace orrindale
