// The columns of a spreadsheet's rows (comma- or tab-separated text, or a
// workbook's sheet): found by the headings in a first row, or taken by
// position (type, TIN, name, account number).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orrindale {

// The cells that hold a record's fields. A heading is the first row's cell as
// it was written, for the report.
struct ListColumns {
    struct Column {
        std::size_t index = 0;
        std::string heading;
    };
    std::optional<Column> type;  // none: each type is taken from how its TIN is written
    Column tin;
    Column name;
    std::optional<Column> account;
};

// What a first row of cells says about the list.
struct HeadingRow {
    bool isHeadings = false;
    // The columns to read, when the headings name both a TIN and a name
    // column; by position otherwise.
    std::optional<ListColumns> columns;
};

// Whether `cells` are column headings: when at least two of them name a
// column ("Tax ID", "Vendor Name", "Type"...), or when the type field (cell
// 0) is not "1", "2" or "3" and the TIN field (cell 1) holds a letter and no
// digit. Cells are compared in lower case with all but letters and digits
// dropped, and the first cell that names a kind of column is the one used.
HeadingRow ReadHeadingRow(std::span<const std::string> cells);

// The TIN type that the form of `tin` tells: "1" for an EIN written
// NN-NNNNNNN, "2" for an SSN written NNN-NN-NNNN, "3" (either) otherwise.
std::string_view TypeFromTinForm(std::string_view tin);

// The report's line that says which columns were read: "Columns used: TIN
// from "Tax ID", name from "Vendor Name", ...".
std::string ColumnsUsedLine(const ListColumns& columns);

}  // namespace orrindale
