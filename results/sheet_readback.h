// Reading a written workbook back out of its zip package, to prove that every
// part, and every row of every sheet, reached the disk. Each part is inflated
// once as a stream and checked as it goes, so a sheet of a million rows costs
// a pass, not its size in memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orrindale::results {

// What a worksheet holds, as its XML tells it.
struct SheetTally {
    std::uint64_t rows = 0;           // <row> elements
    std::uint64_t cells = 0;          // <c> elements
    std::uint64_t textBytes = 0;      // bytes of the cells' inline text, XML escapes undone
    std::uint64_t lastRowNumber = 0;  // the number of the last row (from 1); 0 without rows

    bool operator==(const SheetTally&) const = default;
};

// Tallies a worksheet's XML as written by the spreadsheet library, fed in
// pieces of any size; it holds only a tag or an escape that a piece cut short.
class SheetXmlScanner {
public:
    void Feed(std::string_view piece);

    // The tally, when the XML fed was one whole worksheet: it ended with
    // </worksheet>, every row was closed, and rows came in order.
    std::optional<SheetTally> Finish() const;

private:
    std::size_t Scan(std::string_view xml);
    std::size_t CountText(std::string_view text, bool complete);
    std::size_t Tag(std::string_view xml);
    std::size_t InlineTextCell(std::string_view xml);
    void Row(std::string_view tag);
    void FailUnless(bool condition);

    SheetTally m_tally;
    std::string m_heldOver;  // a tag or an escape that the last piece cut short
    bool m_inRow = false;
    bool m_inText = false;
    bool m_ended = false;  // the last thing seen was </worksheet>
    bool m_broken = false;
};

// Reads every part of the .xlsx at `file` once, and gives the tallies of its
// worksheets, "xl/worksheets/sheet1.xml" first. Gives nullopt when the
// package can't be the whole of what was written: no end record, a central
// directory or a part that lies outside the file or holds nothing, a part
// whose inflated bytes are not of the size and CRC-32 the directory records,
// an XML part that does not end with the end tag of its first element (one
// that the disk cut short), worksheets not numbered 1, 2, 3 and on, or a
// worksheet's XML that does not end with </worksheet>, leaves a row open or
// numbers its rows out of order. The parts are read in the order they lie in
// the file, each inflated once, whatever sheets the workbook holds.
// `progress`, when given, is told as the reading goes how many inflated bytes
// are read of how many the parts hold; false from it stops the reading
// (nullopt as well).
std::optional<std::vector<SheetTally>> ReadBackSheets(
    const std::filesystem::path& file,
    const std::function<bool(std::uint64_t done, std::uint64_t total)>& progress = {});

}  // namespace orrindale::results
