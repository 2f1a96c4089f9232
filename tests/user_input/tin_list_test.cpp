// A TIN list read in blocks into its fields, each field where its line lies,
// and the limit on a line's length.
#include "user_input/tin_list.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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

// A list is read in blocks, and its lines are split where they lie. Lines cut
// by the end of a block, a CR LF cut between its CR and its LF (one at every
// 4 KiB, where blocks end), and fields that are copies rather than parts of
// their line (a name read without a TIN, an account number that loses its
// semicolons) give each record what its line alone gives.
TEST(ReadTinList, AListOfManyBlocksGivesEachLineItsOwnFields) {
    std::string list;
    std::vector<std::string> lines;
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

}  // namespace
}  // namespace orrindale
