// Column headings: the names a payer's export gives its columns, and the
// records' fields taken from the cells under them.
#include "user_input/list_columns.h"

#include <algorithm>
#include <array>

#include "user_input/list_fields.h"

namespace orrindale {
namespace {

// The first four values double as indexes into the array in ReadHeadingRow, whose parts are then
// unpacked as type, TIN, name and account. A new kind or another order here needs the same change
// there, and kNone must stay past the indexed ones.
enum class ColumnKind { kType, kTin, kName, kAccount, kNone };

struct KnownHeading {
    std::string_view name;
    ColumnKind kind;
};

// Headings as accounting systems and spreadsheets write them, in lower case
// with everything but letters and digits dropped ("Tax ID #" is "taxid").
constexpr KnownHeading kKnownHeadings[] = {
    {"type", ColumnKind::kType},
    {"tintype", ColumnKind::kType},
    {"idtype", ColumnKind::kType},
    {"taxidtype", ColumnKind::kType},
    {"taxpayeridtype", ColumnKind::kType},
    {"tin", ColumnKind::kTin},
    {"taxid", ColumnKind::kTin},
    {"taxidnumber", ColumnKind::kTin},
    {"taxidno", ColumnKind::kTin},
    {"taxpayerid", ColumnKind::kTin},
    {"taxpayeridnumber", ColumnKind::kTin},
    {"taxpayeridentificationnumber", ColumnKind::kTin},
    {"tinnumber", ColumnKind::kTin},
    {"federalid", ColumnKind::kTin},
    {"federaltaxid", ColumnKind::kTin},
    {"fein", ColumnKind::kTin},
    {"ein", ColumnKind::kTin},
    {"ssn", ColumnKind::kTin},
    {"einssn", ColumnKind::kTin},
    {"ssnein", ColumnKind::kTin},
    {"name", ColumnKind::kName},
    {"payee", ColumnKind::kName},
    {"payeename", ColumnKind::kName},
    {"vendor", ColumnKind::kName},
    {"vendorname", ColumnKind::kName},
    {"legalname", ColumnKind::kName},
    {"company", ColumnKind::kName},
    {"companyname", ColumnKind::kName},
    {"recipient", ColumnKind::kName},
    {"recipientname", ColumnKind::kName},
    {"tinname", ColumnKind::kName},
    {"fullname", ColumnKind::kName},
    {"account", ColumnKind::kAccount},
    {"accountnumber", ColumnKind::kAccount},
    {"accountno", ColumnKind::kAccount},
    {"acct", ColumnKind::kAccount},
    {"acctno", ColumnKind::kAccount},
    {"vendorid", ColumnKind::kAccount},
    {"vendorno", ColumnKind::kAccount},
    {"vendornumber", ColumnKind::kAccount},
    {"payeeid", ColumnKind::kAccount},
    {"reference", ColumnKind::kAccount},
    {"referenceno", ColumnKind::kAccount},
    {"id", ColumnKind::kAccount},
};

// The longest known heading; a longer cell names no column.
constexpr std::size_t kLongestHeading = 28;

// Plain range checks do not depend on the locale, and a byte of a multi-byte UTF-8 character fails
// them whether char is signed or not.
bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// Folds the cell to the table's spelling and looks for that whole key: "Vendor Name" becomes
// "vendorname" and is a name, while "Vendor Name 2" becomes "vendorname2" and is kNone. So is an
// empty cell.
ColumnKind KindOfHeading(std::string_view cell) {
    std::string key;
    for (const char c : cell) {
        if (IsAsciiLetter(c) || IsAsciiDigit(c)) {
            // Tested before the character is added, so a key of exactly 28 characters still
            // reaches the table; the 29th letter or digit ends the work on a long cell.
            if (key.size() == kLongestHeading) {
                return ColumnKind::kNone;
            }
            key += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    for (const KnownHeading& known : kKnownHeadings) {
        if (known.name == key) {
            return known.kind;
        }
    }
    return ColumnKind::kNone;
}

// Column headings by the older rule: the TIN field holds a letter and no digit
// ("TIN", "Taxpayer ID"), and the type field is no TIN type. A TIN with a
// letter among digits is a bad TIN, which step 1 reports.
bool IsHeadingByFields(std::span<const std::string> cells) {
    // A row of fewer than two cells has an empty TIN here, which holds no letter, so it is not
    // taken for headings.
    const std::string_view type = cells.empty() ? "" : std::string_view(cells[0]);
    const std::string_view tin = cells.size() < 2 ? "" : std::string_view(cells[1]);
    if (type == "1" || type == "2" || type == "3") {
        return false;
    }
    return std::none_of(tin.begin(), tin.end(), IsAsciiDigit) &&
           std::any_of(tin.begin(), tin.end(), IsAsciiLetter);
}

}  // namespace

HeadingRow ReadHeadingRow(std::span<const std::string> cells) {
    // One slot a kind, empty until a heading of that kind turns up.
    std::array<std::optional<ListColumns::Column>, 4> found;
    int named = 0;
    for (std::size_t index = 0; index < cells.size(); ++index) {
        const ColumnKind kind = KindOfHeading(cells[index]);
        if (kind == ColumnKind::kNone) {
            continue;
        }
        // Counts repeats of a kind too: "Name" and "Vendor" make two, enough for a heading row
        // though no TIN column is found.
        ++named;
        auto& column = found[static_cast<std::size_t>(kind)];
        // The leftmost column of a kind wins; a later "EIN" does not replace an earlier "Tax ID".
        if (!column) {
            column = ListColumns::Column{index, cells[index]};
        }
    }
    HeadingRow row;
    // One known name isn't enough by itself, since a record's cell may happen to read "Company";
    // the older rule then decides.
    row.isHeadings = named >= 2 || IsHeadingByFields(cells);
    const auto& [type, tin, name, account] = found;
    // A heading row may come back without columns: type and account may be absent, TIN and name
    // may not.
    if (row.isHeadings && tin && name) {
        row.columns = ListColumns{type, *tin, *name, account};
    }
    return row;
}

// "12-3456789" gives "1" and "123-45-6789" gives "2"; nine digits without dashes fit neither form
// and give "3". The views are of string literals, so they outlive the call.
std::string_view TypeFromTinForm(std::string_view tin) {
    switch (FormOfTin(tin)) {
        case TinForm::kEin:
            return "1";
        case TinForm::kSsn:
            return "2";
        case TinForm::kOther:
            break;
    }
    return "3";
}

std::string ColumnsUsedLine(const ListColumns& columns) {
    const auto from = [](std::string_view what, const ListColumns::Column& column) {
        return std::string(what) + " from \"" + column.heading + "\"";
    };
    std::string line = "Columns used: ";
    if (columns.type) {
        line += from("type", *columns.type) + ", ";
    }
    line += from("TIN", columns.tin) + ", " + from("name", columns.name);
    if (columns.account) {
        line += ", " + from("account number", *columns.account);
    }
    // Ends the sentence either way, and without a type column also tells the reader where the
    // types came from.
    line +=
        columns.type ? "." : ", no type column: each type was taken from how its TIN is written.";
    return line;
}

}  // namespace orrindale
