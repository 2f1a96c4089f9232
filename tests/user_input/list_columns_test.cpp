// Column headings: which first rows are headings, which columns they name,
// the type told by how a TIN is written, and the report's line about them.
#include "user_input/list_columns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orrindale {
namespace {

TEST(ListColumns, FindsTheColumnsThatAFirstRowNames) {
    const struct {
        std::vector<std::string> cells;
        bool isHeadings;
        std::string columnsUsed;  // empty: the fields are taken by position
    } cases[] = {
        {{"Vendor ID", "Vendor Name", "Address", "Tax ID"},
         true,
         "Columns used: TIN from \"Tax ID\", name from \"Vendor Name\", account number from "
         "\"Vendor ID\", no type column: each type was taken from how its TIN is written."},
        {{"TIN Type", "TIN", "Payee Name", "Account"},
         true,
         "Columns used: type from \"TIN Type\", TIN from \"TIN\", name from \"Payee Name\", "
         "account "
         "number from \"Account\"."},
        // Case, spaces and punctuation don't matter; the first of a kind is used.
        {{"NAME", "e.i.n./s.s.n.", "Legal Name", "Federal Tax-ID #"},
         true,
         "Columns used: TIN from \"e.i.n./s.s.n.\", name from \"NAME\", no type column: each type "
         "was taken from how its TIN is written."},
        {{"Recipient", "Notes", "SSN", "ID Type"},
         true,
         "Columns used: type from \"ID Type\", TIN from \"SSN\", name from \"Recipient\"."},
        // Two named columns but no name column: headings, read by position.
        {{"Type", "TIN", "Payee Address"}, true, ""},
        // One named column, and a TIN field with letters: headings by the older rule.
        {{"Kind", "Taxpayer Number", "Name"}, true, ""},
        {{"Code", "Taxpayer Number", "Whom"}, true, ""},
        // Records, not headings.
        {{"1", "Vendor", "123456789"}, false, ""},
        {{"1", "123456789", "JOHN SMITH"}, false, ""},
        {{"X", "12A456789", "Name"}, false, ""},
        {{"Vendor", "12-3456789"}, false, ""},
        {{}, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.cells));
        const HeadingRow row = ReadHeadingRow(c.cells);
        EXPECT_EQ(row.isHeadings, c.isHeadings);
        EXPECT_EQ(row.columns ? ColumnsUsedLine(*row.columns) : "", c.columnsUsed);
    }
}

TEST(ListColumns, TellsTheTypeFromHowTheTinIsWritten) {
    const struct {
        std::string_view tin;
        std::string_view type;
    } cases[] = {
        {"12-3456789", "1"}, {"123-45-6789", "2"}, {"123456789", "3"},
        {"12-345678", "3"},  {"1-23456789", "3"},  {"123-456-789", "3"},
        {"12 3456789", "3"}, {"AB-CDEFGHI", "3"},  {"123-45-678A", "3"},
        {"", "3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TypeFromTinForm(c.tin), c.type) << c.tin;
    }
}

}  // namespace
}  // namespace orrindale
