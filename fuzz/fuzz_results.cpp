// libFuzzer target for the results rows: any bytes as the service's results
// file, read line by line as the conversion reads it, with every cell text
// held to what a workbook cell may take.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "results_rows.h"
#include "scratch_file.h"
#include "user_input/encoding.h"
#include "user_input/text_reader.h"

namespace orrindale::fuzz {
namespace {

using results::ResultFill;
using results::ResultRow;

// Checks one cell's text, which must already be valid UTF-8: no control
// character (C0, tab included, DEL, C1), neither of the noncharacters U+FFFE
// and U+FFFF, and no more UTF-16 units than a cell takes.
void CheckCellText(std::string_view text, std::string_view line) {
    Require(IsValidUtf8(text), "a cell holds valid UTF-8", line);
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t codePoint = length == 1 ? lead : lead & (0x7FU >> length);
        for (std::size_t k = 1; k < length; ++k) {
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3FU);
        }
        i += length;
        Require(codePoint >= 0x20 && (codePoint < 0x7F || codePoint > 0x9F),
                "a cell holds no control character", line);
        Require(codePoint != 0xFFFE && codePoint != 0xFFFF, "a cell holds no U+FFFE or U+FFFF",
                line);
        units += codePoint >= 0x10000 ? 2 : 1;
    }
    Require(units <= results::kMaxCellCharacters, "a cell holds at most 32767 UTF-16 units", line);
}

void CheckRow(const ResultRow& row, std::string_view line) {
    CheckCellText(row.typeWord, line);
    CheckCellText(row.tin, line);
    CheckCellText(row.name, line);
    CheckCellText(row.resultText, line);
    Require((row.fill == ResultFill::kNone) == row.resultText.empty(),
            "the result cell has a fill exactly when it has a text", line);
}

}  // namespace
}  // namespace orrindale::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orrindale;
    const fuzz::ScratchFile file = fuzz::WriteScratchFile(data, size);
    Expected<TextFileReader> reader = TextFileReader::Open(file.path);
    if (!reader) {
        return 0;  // refused as the user would be told, e.g. a UTF-16 file
    }
    std::string line;
    while (reader->ReadLine(line)) {
        fuzz::CheckRow(results::MakeResultRow(line), line);
    }
    fuzz::Require(!reader->Failure(), "a file on tmpfs reads without failure");
    return 0;
}
