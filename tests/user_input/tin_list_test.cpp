// A TIN list read in blocks into its fields, each field where its line lies,
// and the limit on a line's length.
#include "user_input/tin_list.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/fault_injector.h"
#include "support/temp_dir.h"
#include "user_input/fields.h"

namespace orrindale {
namespace {

using test_support::TempDir;
using test_support::WriteBytes;

// Field `field` (0 to 3: type, TIN, name, account) of record `record`.
std::string_view FieldOf(const ListFields& fields, std::size_t record, std::size_t field) {
    const FieldSlot& slot = fields.records[record][field];
    return {fields.bytes.data() + slot.offset, slot.length};
}

// A semicolon list of some 600 KB whose `lines` end in LF, CR LF or CR, one of
// them at every 4 KiB with its CR and its LF on either side of the boundary.
std::string ListOfManyBlocks(std::vector<std::string>& lines) {
    std::string list;
    const char* const ends[] = {"\r\n", "\n", "\r"};
    for (int i = 0; list.size() < 600000; ++i) {
        const std::string number = std::to_string(i);
        std::string line = i % 5 == 0   ? "2NO SEPARATOR " + number
                           : i % 5 == 1 ? "1;12-34567" + number + ";DASHED " + number
                           : i % 5 == 2 ? "1;123456789;NAME " + number + ";A;B;" + number
                                        : "3;987654321;PAYEE " + number + ";ACCT" + number;
        std::string end = ends[i % 3];
        const std::size_t blockEnd = (list.size() / 4096 + 1) * 4096;
        if (list.size() + line.size() + 2 > blockEnd && blockEnd - list.size() > 16) {
            // Its CR is the last byte of one block, its LF the first of the next.
            line = "3;123456789;" + std::string(blockEnd - 1 - list.size() - 12, 'P');
            end = "\r\n";
        }
        list += line + end;
        lines.push_back(line);
    }
    return list;
}

// A list is read in blocks, and its lines are split where they lie. Lines cut
// by the end of a block, a CR LF cut between its CR and its LF (one at every
// 4 KiB, where blocks end), and fields that are copies rather than parts of
// their line (a name read without a TIN, an account number that loses its
// semicolons) give each record what its line alone gives.
TEST(ReadTinList, AListOfManyBlocksGivesEachLineItsOwnFields) {
    std::vector<std::string> lines;
    const std::string list = ListOfManyBlocks(lines);
    TempDir dir;
    WriteBytes(dir / "list.txt", list);
    const Expected<TinList> read = ReadTinList(dir / "list.txt");
    ASSERT_TRUE(read.has_value()) << read.error().message;
    ASSERT_EQ(read->fields->size(), lines.size());
    std::string scratch;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const InputFields fields = SplitInputLine(lines[i], scratch);
        SCOPED_TRACE(lines[i]);
        ASSERT_EQ(FieldOf(*read->fields, i, 0), fields.type);
        ASSERT_EQ(FieldOf(*read->fields, i, 1), fields.tin);
        ASSERT_EQ(FieldOf(*read->fields, i, 2), fields.name);
        ASSERT_EQ(FieldOf(*read->fields, i, 3), fields.account);
    }
}

TEST(ReadTinList, StopsAtALineLongerThanAReviewCanHold) {
    TempDir dir;
    WriteBytes(dir / "list.txt", "1;123456789;A;\n2;987654321;" + std::string(100, 'N') + "\n" +
                                     "3;111111111;NEVER READ;\n");
    const Expected<TinList> list = ReadTinList(dir / "list.txt", 64);
    ASSERT_FALSE(list.has_value());
    EXPECT_EQ(list.error().code, ErrorCode::kTooLarge);
    EXPECT_EQ(list.error().message, "\"" + (dir / "list.txt").string() +
                                        "\" holds more text than one review can take. Split "
                                        "the list into smaller files.");
    EXPECT_TRUE(ReadTinList(dir / "list.txt", 200).has_value());
}

// A pipe or a network share may hand a list over a few bytes at a time; the
// records are the same as from one read of the whole file, wherever the
// pieces cut a line, a CR LF or a quoted field.
TEST(ReadTinList, AListHandedOverInShortPiecesGivesTheSameRecords) {
    std::vector<std::string> lines;
    const std::string csv =
        "Vendor,Tax ID,Name,Account\r\n"
        "1,12-3456789,\"ACME, INC.\",A-1\r\n"
        "2,\"123-45-6789\",\"SMITH\r\nJOHN\",B;2\n"
        "3,987654321,PLAIN;NAME,\r"
        "1;123456789;SEMICOLON LINE\r\n";
    const struct {
        const char* name;
        std::string list;
    } cases[] = {{"semicolons", ListOfManyBlocks(lines)}, {"commas", csv}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteBytes(dir / "list.txt", c.list);
        const Expected<TinList> whole = ReadTinList(dir / "list.txt");
        ASSERT_TRUE(whole.has_value()) << whole.error().message;
        Expected<TinList> pieces = Error{};
        {
            test_support::ScopedFaultInjector shortReads(
                [](platform::FileOperation operation, const std::filesystem::path&) {
                    return operation == platform::FileOperation::kRead ? platform::Fault::Short(7)
                                                                       : platform::Fault();
                });
            pieces = ReadTinList(dir / "list.txt");
        }
        ASSERT_TRUE(pieces.has_value()) << pieces.error().message;
        ASSERT_EQ(pieces->fields->size(), whole->fields->size());
        for (std::size_t i = 0; i < whole->fields->size(); ++i) {
            for (std::size_t field = 0; field < ListFields::kFields; ++field) {
                ASSERT_EQ(FieldOf(*pieces->fields, i, field), FieldOf(*whole->fields, i, field))
                    << "record " << i << ", field " << field;
            }
        }
        EXPECT_EQ(pieces->layout.totalRows, whole->layout.totalRows);
        EXPECT_EQ(pieces->layout.separator, whole->layout.separator);
        EXPECT_EQ(pieces->layout.headingSkipped, whole->layout.headingSkipped);
        EXPECT_EQ(pieces->layout.foreignSeparatorLines.size(),
                  whole->layout.foreignSeparatorLines.size());
    }
}

}  // namespace
}  // namespace orrindale
