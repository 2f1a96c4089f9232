// Runs read_workbook.py and parses its records.
#include "workbook_reader.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string_view>
#include <thread>

#include "user_input/encoding.h"
#include "user_input/zip_package.h"

namespace orrindale::test_support {
namespace {

// Undoes the reader's escapes: "-" is empty, \\ \t and \uHHHH.
std::string Unescape(const std::string& field) {
    if (field == "-") {
        return {};
    }
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            out += field[i];
        } else if (field[i + 1] == 't') {
            out += '\t';
            ++i;
        } else if (field[i + 1] == 'u' && i + 5 < field.size()) {
            AppendUtf8(out, static_cast<char32_t>(std::stoul(field.substr(i + 2, 4), nullptr, 16)));
            i += 5;
        } else {
            out += field[i + 1];
            ++i;
        }
    }
    return out;
}

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab = line.find('\t'); tab != std::string::npos;
         tab = line.find('\t', start)) {
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    fields.push_back(line.substr(start));
    return fields;
}

std::string Quoted(const std::filesystem::path& path) {
    return "\"" + path.string() + "\"";
}

// A Windows build run under Wine can't start the host's Python: there
// scripts/build-windows.sh runs a host-side reader
// (scripts/windows/workbook-reader-spool.sh) that answers requests left in the
// folder this variable names. Empty when no such reader runs.
std::filesystem::path SpoolFolder() {
    const char* folder = std::getenv("ORRINDALE_WORKBOOK_SPOOL");
    return folder == nullptr ? std::filesystem::path() : std::filesystem::path(folder);
}

// The reader's output for `file` through the spool: a copy of the workbook as
// NAME.xlsx, then NAME.request; the answer comes back as NAME.out.
bool ReadThroughSpool(const std::filesystem::path& file, std::string& output) {
    const std::filesystem::path spool = SpoolFolder();
    const std::string name =
        std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
        std::to_string(std::random_device{}());
    const std::filesystem::path copy = spool / (name + ".xlsx");
    const std::filesystem::path answer = spool / (name + ".out");
    std::error_code error;
    std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing,
                               error);
    if (error) {
        output = "could not copy the workbook into " + spool.string() + ": " + error.message();
        return false;
    }
    // The request appears whole, by a rename, so the reader never sees half of it.
    { std::ofstream part(spool / (name + ".part")); }
    std::filesystem::rename(spool / (name + ".part"), spool / (name + ".request"), error);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!error && !std::filesystem::exists(answer)) {
        if (std::chrono::steady_clock::now() > deadline) {
            output = "no answer from the workbook reader in " + spool.string();
            std::filesystem::remove(copy, error);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::ifstream in(answer, std::ios::binary);
    output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    in.close();
    std::filesystem::remove(answer, error);
    std::filesystem::remove(copy, error);
    return true;
}

}  // namespace

std::array<std::string, 4> SeenSheet::Texts(int row) const {
    std::array<std::string, 4> texts;
    for (int column = 1; column <= 4; ++column) {
        texts[static_cast<std::size_t>(column - 1)] = At(row, column).text;
    }
    return texts;
}

SeenCell SeenSheet::At(int row, int column) const {
    const auto found = cells.find({row, column});
    return found == cells.end() ? SeenCell{} : found->second;
}

SeenSheet SeenWorkbook::Sheet(const std::string& sheetName) const {
    for (const SeenSheet& sheet : sheets) {
        if (sheet.name == sheetName) {
            return sheet;
        }
    }
    return {};
}

bool CanReadWorkbooks() {
    return !std::string_view(ORRINDALE_TEST_PYTHON).empty() || !SpoolFolder().empty();
}

SeenWorkbook ReadWorkbook(const std::filesystem::path& file) {
    SeenWorkbook book;
    if (!CanReadWorkbooks()) {
        book.error = "no workbook reader in this build";
        return book;
    }
    std::string output;
    if (std::string_view(ORRINDALE_TEST_PYTHON).empty()) {
        if (!ReadThroughSpool(file, output)) {
            book.error = output;
            return book;
        }
    } else {
        const std::string command = Quoted(ORRINDALE_TEST_PYTHON) + " " +
                                    Quoted(ORRINDALE_WORKBOOK_READER) + " " + Quoted(file) +
                                    " 2>&1";
        struct PipeCloser {
            void operator()(std::FILE* pipe) const { pclose(pipe); }
        };
        std::unique_ptr<std::FILE, PipeCloser> pipe(popen(command.c_str(), "r"));
        if (!pipe) {
            book.error = "could not run " + command;
            return book;
        }
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) {
            output.append(buffer, got);
        }
    }

    std::istringstream lines(output);
    SeenSheet* sheet = nullptr;  // the one the records are about
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> fields = SplitTabs(line);
        const std::string& kind = fields[0];
        if (kind == "sheets") {
            for (std::size_t k = 1; k < fields.size(); ++k) {
                book.sheetNames.push_back(Unescape(fields[k]));
            }
        } else if (kind == "active" && fields.size() == 2) {
            book.activeSheet = Unescape(fields[1]);
        } else if (kind == "sheet" && fields.size() == 2) {
            sheet = &book.sheets.emplace_back();
            sheet->name = Unescape(fields[1]);
        } else if (sheet == nullptr) {
            book.error += line + "\n";
        } else if (kind == "width" && fields.size() == 3) {
            sheet->columnWidths[fields[1]] = std::stod(fields[2]);
        } else if (kind == "lastrow" && fields.size() == 2) {
            sheet->lastRow = std::stoi(fields[1]);
        } else if (kind == "freeze" && fields.size() == 2) {
            sheet->freezePanes = fields[1];
        } else if (kind == "filter" && fields.size() == 2) {
            sheet->autoFilter = fields[1];
        } else if (kind == "print" && fields.size() == 6) {
            sheet->print = SeenPrint{
                .orientation = Unescape(fields[1]),
                .fitToPage = fields[2] == "1",
                .pagesWide = std::stoi(fields[3]),
                .pagesTall = std::stoi(fields[4]),
                .titleRows = Unescape(fields[5]),
            };
        } else if (kind == "chart" && fields.size() == 7) {
            SeenChart chart{
                .kind = fields[1],
                .corner = fields[2],
                .title = Unescape(fields[3]),
                .labels = Unescape(fields[4]),
                .values = Unescape(fields[5]),
                .colors = {},
            };
            const std::string colors = Unescape(fields[6]);
            for (std::size_t start = 0; !colors.empty() && start <= colors.size();) {
                const std::size_t comma = std::min(colors.find(',', start), colors.size());
                chart.colors.push_back(colors.substr(start, comma - start));
                start = comma + 1;
            }
            sheet->charts.push_back(std::move(chart));
        } else if (kind == "cell" && fields.size() == 10) {
            sheet->cells[{std::stoi(fields[1]), std::stoi(fields[2])}] = SeenCell{
                .text = Unescape(fields[9]),
                .type = fields[3],
                .bold = fields[4] == "1",
                .fontColor = Unescape(fields[5]),
                .fill = Unescape(fields[6]),
                .fillColor = Unescape(fields[7]),
                .numberFormat = Unescape(fields[8]),
            };
        } else {
            // The reader's own complaint, or a traceback.
            book.error += line + "\n";
        }
    }
    if (!book.sheets.empty()) {
        static_cast<SeenSheet&>(book) = book.sheets.front();
    }
    return book;
}

std::string ReadPackagePart(const std::filesystem::path& file, std::string_view entry) {
    std::optional<ZipPackage> package = ZipPackage::Open(file);
    std::string text;
    if (!package || package->ReadPart(entry, [&text](std::string_view piece) {
            text.append(piece);
            return true;
        }) != ZipPackage::ReadResult::kWhole) {
        return {};
    }
    return text;
}

std::string XmlElement(std::string_view xml, std::string_view name) {
    const std::string open = "<" + std::string(name);
    for (std::size_t at = xml.find(open); at != std::string_view::npos;
         at = xml.find(open, at + 1)) {
        const char next = at + open.size() < xml.size() ? xml[at + open.size()] : '\0';
        if (next != ' ' && next != '>' && next != '/') {
            continue;  // a longer name that starts alike
        }
        const std::size_t tagEnd = xml.find('>', at);
        if (tagEnd == std::string_view::npos) {
            return {};
        }
        if (xml[tagEnd - 1] == '/') {
            return std::string(xml.substr(at, tagEnd + 1 - at));
        }
        const std::string close = "</" + std::string(name) + ">";
        const std::size_t end = xml.find(close, tagEnd);
        return end == std::string_view::npos ? std::string()
                                             : std::string(xml.substr(at, end + close.size() - at));
    }
    return {};
}

}  // namespace orrindale::test_support
