// The compact field lists: fields kept as positions in the bytes that a
// list was read into, replaced in place or at the end, and records removed
// in runs.
#include "field_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field_strings.h"
#include "review_table.h"

namespace orrindale::review {
namespace {

ReviewTable TableOfTins(const std::vector<std::string>& tins) {
    ReviewTable table;
    for (std::size_t i = 0; i < tins.size(); ++i) {
        table.fields->Append("1", tins[i], "NAME " + std::to_string(i), "");
    }
    return table;
}

TEST(FieldList, SetShorterInPlaceAndLongerAtTheEnd) {
    ReviewTable table = TableOfTins({"12-34", "1234567", "X"});
    table.tins.Set(0, "1234");
    table.tins.Set(1, "001234567");
    // A text taken from the list itself survives the bytes moving.
    table.tins.Set(2, table.tins[1]);
    EXPECT_EQ(ToStrings(table.tins), (std::vector<std::string>{"1234", "001234567", "001234567"}));
    EXPECT_EQ(ToStrings(table.names), (std::vector<std::string>{"NAME 0", "NAME 1", "NAME 2"}));
}

TEST(FieldList, FieldsOfTheTablesOwnBytesAreKeptWhereTheyLieAndCopiesGoBehind) {
    ReviewTable table;
    FieldBytes& bytes = table.fields->bytes;
    const std::string_view line = "1;123456789;NAME;";
    const std::size_t at = bytes.Append(line);
    const std::string_view held(bytes.data() + at, line.size());
    // Holds the first line's fields, then copies a name from elsewhere with
    // room for nothing more: the block moves, and the fields with it.
    ASSERT_TRUE(table.fields->Append(held.substr(0, 1), held.substr(2, 9), held.substr(12, 4), ""));
    const std::size_t size = bytes.size();
    ASSERT_TRUE(table.fields->Append("2", "987654321", std::string(5000, 'N'), "A-1"));
    EXPECT_EQ(bytes.size(), size + 1 + 9 + 5000 + 3);
    EXPECT_EQ(ToStrings(table.tins), (std::vector<std::string>{"123456789", "987654321"}));
    EXPECT_EQ(table.names[0], "NAME");
    EXPECT_EQ(table.names[1], std::string(5000, 'N'));
    EXPECT_EQ(table.accounts[1], "A-1");
}

TEST(FieldList, RemovingRecordsKeepsTheOthersInOrder) {
    const std::vector<std::string> tins = {"a", "b", "c", "d", "e", "f"};
    const struct {
        std::vector<std::size_t> positions;
        std::vector<std::string> left;
    } cases[] = {
        {{}, {"a", "b", "c", "d", "e", "f"}},
        {{0}, {"b", "c", "d", "e", "f"}},
        {{5}, {"a", "b", "c", "d", "e"}},
        {{4, 1, 2}, {"a", "d", "f"}},
        {{0, 1, 2, 3, 4, 5}, {}},
    };
    for (const auto& c : cases) {
        ReviewTable table = TableOfTins(tins);
        DeleteList deleteList(table.size());
        for (const std::size_t position : c.positions) {
            deleteList.Mark(position);
        }
        RemoveMarkedRecords(table, deleteList);
        EXPECT_EQ(ToStrings(table.tins), c.left);
        EXPECT_EQ(table.fields->tinForms.size(), c.left.size());
        // Each record keeps its own name.
        for (std::size_t i = 0; i < table.size(); ++i) {
            EXPECT_EQ(table.names[i], "NAME " + std::to_string(c.left[i][0] - 'a'));
        }
    }
}

}  // namespace
}  // namespace orrindale::review
