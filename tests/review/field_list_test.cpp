// The compact field lists: replacing fields in place or at the end, and
// removing runs of positions.
#include "review/field_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field_strings.h"

namespace orrindale::review {
namespace {

FieldList ListOf(const std::vector<std::string>& fields) {
    FieldList list;
    for (const std::string& field : fields) {
        list.Append(field);
    }
    return list;
}

TEST(FieldList, SetShorterInPlaceAndLongerAtTheEnd) {
    FieldList list = ListOf({"12-34", "1234567", "X"});
    list.Set(0, "1234");
    list.Set(1, "001234567");
    // A text taken from the list itself survives the buffer moving.
    list.Set(2, list[1]);
    EXPECT_EQ(ToStrings(list), (std::vector<std::string>{"1234", "001234567", "001234567"}));
}

TEST(FieldList, RemoveKeepsTheOthersInOrder) {
    const std::vector<std::string> fields = {"a", "b", "c", "d", "e", "f"};
    const struct {
        std::vector<std::size_t> positions;
        std::vector<std::string> left;
    } cases[] = {
        {{}, {"a", "b", "c", "d", "e", "f"}},
        {{0}, {"b", "c", "d", "e", "f"}},
        {{5}, {"a", "b", "c", "d", "e"}},
        {{1, 2, 4}, {"a", "d", "f"}},
        {{0, 1, 2, 3, 4, 5}, {}},
    };
    for (const auto& c : cases) {
        FieldList list = ListOf(fields);
        list.Remove(c.positions);
        EXPECT_EQ(ToStrings(list), c.left);
    }
}

}  // namespace
}  // namespace orrindale::review
