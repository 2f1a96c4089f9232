// Writes a TIN list of N records with the mix of faults a real payee file has:
// dashed and spaced TINs, short and bad TINs, duplicates, bad TIN types,
// punctuation in names, long names, padded names and account numbers. With
// --csv the list is written as Excel saves comma-separated values: a heading
// row, and names that hold a comma in quotes. With --xlsx it is an Excel
// workbook of the same columns, with shared strings, a TIN that is all
// digits typed as a number, and the type as a number, as a payer's sheet has
// them.
//   make_tin_list RECORDS OUTPUT [--csv | --xlsx]
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

namespace {

const char* const kFirst[] = {"JOHN",     "MARY", "ROBERT",    "LINDA",   "JAMES",
                              "PATRICIA", "ACME", "NORTHWIND", "O'BRIEN", "SMITH & SONS"};
const char* const kLast[] = {"SMITH",  "JOHNSON",    "WILLIAMS",       "BROWN, JR.",   "JONES",
                             "GARCIA", "SUPPLY CO.", "TRADING (EAST)", "MILLER-DAVIS", "WILSON"};

std::string NineDigits(std::mt19937& random) {
    std::uniform_int_distribution<int> digits(100000000, 999999999);
    return std::to_string(digits(random));
}

struct Record {
    std::string type;
    std::string tin;
    std::string name;
    std::string account;
};

Record MakeRecord(std::mt19937& random, const std::string& previousTin) {
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<std::size_t> pick(0, 9);
    std::string type(1, "123"[pick(random) % 3]);
    std::string tin = NineDigits(random);
    std::string name = std::string(kFirst[pick(random)]) + " " + kLast[pick(random)];
    std::string account;

    const int roll = percent(random);
    if (roll < 10) {
        tin = tin.substr(0, 2) + "-" + tin.substr(2);  // EIN written with a dash
    } else if (roll < 15) {
        tin = tin.substr(0, 3) + " " + tin.substr(3, 2) + " " + tin.substr(5);
    } else if (roll < 18) {
        tin = tin.substr(0, 7);  // lost its leading zeros in a spreadsheet
    } else if (roll < 19) {
        tin += "0";
    } else if (roll < 20) {
        tin[4] = 'O';
    } else if (roll < 22 && !previousTin.empty()) {
        tin = previousTin;
    } else if (roll < 23) {
        type = "4";
    }
    if (percent(random) < 3) {
        name += " HOLDINGS INTERNATIONAL INCORPORATED OF THE GREATER METROPOLITAN AREA";
    }
    if (percent(random) < 5) {
        name = "  " + name + " ";
    }
    if (percent(random) < 30) {
        account = "ACCT" + std::to_string(percent(random) * 1000 + percent(random));
    }
    return {type, tin, name, account};
}

std::string CsvQuoted(const std::string& field) {
    if (field.find_first_of(",\"") == std::string::npos) {
        return field;
    }
    std::string quoted = "\"";
    for (const char c : field) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

bool IsDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Writes the workbook with a shared string table, as Excel saves one (the
// library's constant-memory mode would write inline strings instead).
int WriteWorkbook(long records, const char* path) {
    lxw_workbook* book = workbook_new(path);
    if (book == nullptr) {
        return 1;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Payees");
    const char* headings[] = {"Type", "TIN", "Name", "Account"};
    for (lxw_col_t col = 0; col < 4; ++col) {
        worksheet_write_string(sheet, 0, col, headings[col], nullptr);
    }
    std::mt19937 random(20261215);  // the same records as the text lists
    std::string previousTin;
    for (long i = 0; i < records; ++i) {
        const Record record = MakeRecord(random, previousTin);
        previousTin = record.tin;
        const auto row = static_cast<lxw_row_t>(i + 1);
        if (IsDigits(record.type)) {
            worksheet_write_number(sheet, row, 0, std::stod(record.type), nullptr);
        } else {
            worksheet_write_string(sheet, row, 0, record.type.c_str(), nullptr);
        }
        if (IsDigits(record.tin)) {
            worksheet_write_number(sheet, row, 1, std::stod(record.tin), nullptr);
        } else {
            worksheet_write_string(sheet, row, 1, record.tin.c_str(), nullptr);
        }
        worksheet_write_string(sheet, row, 2, record.name.c_str(), nullptr);
        if (!record.account.empty()) {
            worksheet_write_string(sheet, row, 3, record.account.c_str(), nullptr);
        }
    }
    return workbook_close(book) == LXW_NO_ERROR ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string format = argc == 4 ? argv[3] : "";
    const bool csv = format == "--csv";
    if (argc != 3 && !csv && format != "--xlsx") {
        std::cerr << "usage: make_tin_list RECORDS OUTPUT [--csv | --xlsx]\n";
        return 2;
    }
    const long records = std::strtol(argv[1], nullptr, 10);
    if (format == "--xlsx") {
        return WriteWorkbook(records, argv[2]);
    }
    std::ofstream out(argv[2], std::ios::binary);
    std::mt19937 random(20261215);  // fixed, so every run measures the same list
    std::string previousTin;
    if (csv) {
        out << "Type,TIN,Name,Account\r\n";
    }
    for (long i = 0; i < records; ++i) {
        const Record record = MakeRecord(random, previousTin);
        previousTin = record.tin;
        if (csv) {
            out << record.type << ',' << record.tin << ',' << CsvQuoted(record.name) << ','
                << record.account << "\r\n";
        } else {
            out << record.type << ';' << record.tin << ';' << record.name << ';' << record.account
                << "\r\n";
        }
    }
    return out ? 0 : 1;
}
