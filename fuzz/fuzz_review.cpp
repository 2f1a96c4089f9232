// libFuzzer target for the review: any bytes as a TIN list (text, or an Excel
// workbook: the seeds hold small ones), through the six steps, with both
// outputs rendered in memory and held to the rules the upload puts on the
// ready file.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "fuzz_check.h"
#include "ready_files.h"
#include "report.h"
#include "review_records.h"
#include "scratch_file.h"
#include "user_input/encoding.h"
#include "user_input/tin_list.h"

namespace orrindale::fuzz {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kMaxNameBytes = 70;
constexpr std::string_view kForbiddenNameCharacters = "()[]{}<>,.\\/`~!@#$%^*_+=|:;?'\"";
constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

// Control bytes that no name or account number may hold: C0 but tab to CR,
// which the trimming handles at the ends of a name, and DEL.
bool IsControlByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x08 || (byte >= 0x0E && byte <= 0x1F) || byte == 0x7F;
}

bool IsTin(std::string_view tin) {
    if (tin.size() != 9 || tin == "000000000") {
        return false;
    }
    for (const char c : tin) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

void CheckCleanName(std::string_view name, std::string_view line) {
    Require(name.size() <= kMaxNameBytes, "a name holds at most 70 bytes", line);
    Require(name.find_first_of(kForbiddenNameCharacters) == std::string_view::npos,
            "a name holds no forbidden punctuation", line);
    if (!name.empty()) {
        Require(kWhiteSpace.find(name.front()) == std::string_view::npos &&
                    kWhiteSpace.find(name.back()) == std::string_view::npos,
                "a name has no white space at either end", line);
    }
    for (const char c : name) {
        Require(!IsControlByte(c), "a name holds no control byte", line);
    }
}

// Splits one ready line (without its CR LF) at its semicolons and checks each field.
void CheckReadyLine(std::string_view line, std::unordered_set<std::string_view>& tins) {
    Require(line.find('\n') == std::string_view::npos, "a ready line holds no LF", line);
    std::array<std::string_view, 4> fields;
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = line.find(';', start);
        Require(count < fields.size(), "a ready line holds exactly four fields", line);
        fields[count++] = line.substr(start, end == std::string_view::npos ? end : end - start);
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    Require(count == fields.size(), "a ready line holds exactly four fields", line);
    const auto& [type, tin, name, account] = fields;
    Require(type == "1" || type == "2" || type == "3", "the TIN type is 1, 2 or 3", line);
    Require(IsTin(tin), "the TIN is nine digits and not 000000000", line);
    Require(tins.insert(tin).second, "no TIN is ready twice", line);
    CheckCleanName(name, line);
    for (const char c : account) {
        Require(!IsControlByte(c), "an account number holds no control byte", line);
    }
}

void CheckReadyFile(std::string_view readyFile, std::size_t records) {
    std::unordered_set<std::string_view> tins;
    std::size_t lines = 0;
    std::size_t start = 0;
    while (start < readyFile.size()) {
        const std::size_t end = readyFile.find(kLineEnd, start);
        Require(end != std::string_view::npos, "every ready line ends in CR LF",
                readyFile.substr(start));
        CheckReadyLine(readyFile.substr(start, end - start), tins);
        ++lines;
        start = end + kLineEnd.size();
    }
    Require(lines == records, "the ready file holds one line per record");
}

}  // namespace
}  // namespace orrindale::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orrindale;
    using namespace orrindale::fuzz;
    const ScratchFile file = WriteScratchFile(data, size);
    Expected<TinList> list = ReadTinList(file.path);
    if (!list) {
        return 0;  // refused as the user would be told, e.g. a UTF-16 list
    }
    review::InputList input(std::move(*list));
    review::Report report;
    const std::optional<review::CleaningCounts> counts =
        review::CleanRecords(input, file.path.string(), "03/07/24", report);
    (void)review::FlagRecordsAndEndReport(input, counts->tins, report);
    std::string readyFile;
    review::WriteReadyFile(input.table, 0, input.table.size(),
                           [&readyFile](std::string_view block) { readyFile += block; });

    CheckReadyFile(readyFile, input.table.size());
    // Fields are cut on ASCII separators only, and a long name on a character
    // boundary, so a list in UTF-8 gives a ready file in UTF-8.
    if (IsValidUtf8(file.text)) {
        Require(IsValidUtf8(readyFile), "a list in UTF-8 gives a ready file in UTF-8", readyFile);
    }
    Require(report.Text().ends_with(kLineEnd), "the report ends with CR LF", report.Text());
    return 0;
}
