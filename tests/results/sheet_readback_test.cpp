// The read-back of a written workbook: the sheet's XML tallied in pieces of any
// size, packages that were cut short or altered after they were written, and
// parts that were cut short before they were packed.
#include "sheet_readback.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <zip.h>
#include <zlib.h>

#include "support/temp_dir.h"
#include "user_input/zip_package.h"
#include "xlsx_workbook.h"

namespace orrindale::results {

void PrintTo(const SheetTally& tally, std::ostream* out) {
    *out << "{rows " << tally.rows << ", cells " << tally.cells << ", text bytes "
         << tally.textBytes << ", last row " << tally.lastRowNumber << "}";
}

namespace {

using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WriteBytes;

constexpr std::string_view kSheetEntry = "xl/worksheets/sheet1.xml";

// The tally of worksheet `number` (from 1) of the .xlsx at `file`; nullopt
// when it can't be read back or has no such sheet.
std::optional<SheetTally> ReadBackSheet(const std::filesystem::path& file, std::size_t number) {
    const std::optional<std::vector<SheetTally>> sheets = ReadBackSheets(file);
    if (!sheets || sheets->size() < number) {
        return std::nullopt;
    }
    return (*sheets)[number - 1];
}

// A sheet as the library writes one with the features a workbook may come to
// use: frozen panes, widths, an autofilter, print settings, header text with
// escapes outside any cell, row breaks and a formatted empty row.
const std::string kSheet =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<dimension ref=\"A1:D9\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\">"
    "<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"
    "<selection pane=\"bottomLeft\"/></sheetView></sheetViews>"
    "<cols><col min=\"1\" max=\"1\" width=\"5.7109375\" customWidth=\"1\"/></cols><sheetData>"
    "<row r=\"1\" spans=\"1:4\"><c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t>TYPE</t></is></c>"
    "<c r=\"B1\" s=\"1\" t=\"inlineStr\"><is><t>TIN</t></is></c></row>"
    "<row r=\"2\" spans=\"1:4\"><c r=\"C2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">"
    " A &amp; &lt;B&gt; \"C\" </t></is></c></row>"
    "<row r=\"7\" ht=\"30\" customHeight=\"1\"/>"
    "<row r=\"9\"><c r=\"D9\" t=\"inlineStr\"><is><t>_x005F_x0041_</t></is></c></row>"
    "</sheetData><autoFilter ref=\"A1:D9\"/>"
    "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
    "footer=\"0.3\"/><pageSetup orientation=\"landscape\"/>"
    "<headerFooter><oddHeader>&amp;CResults &lt;t&gt;</oddHeader></headerFooter>"
    "<rowBreaks count=\"1\" manualBreakCount=\"1\"><brk id=\"2\" max=\"16383\" man=\"1\"/>"
    "</rowBreaks></worksheet>";

// 4 + 3 + 13 + 13 bytes of cell text.
constexpr SheetTally kSheetTally{.rows = 4, .cells = 4, .textBytes = 33, .lastRowNumber = 9};

std::optional<SheetTally> Scan(std::string_view xml, std::size_t pieceSize) {
    SheetXmlScanner scanner;
    for (std::size_t at = 0; at < xml.size(); at += pieceSize) {
        scanner.Feed(xml.substr(at, pieceSize));
    }
    return scanner.Finish();
}

TEST(SheetXmlScanner, TalliesTheSheetWhereverThePiecesBreak) {
    for (std::size_t pieceSize = 1; pieceSize <= kSheet.size(); ++pieceSize) {
        SCOPED_TRACE("pieces of " + std::to_string(pieceSize));
        ASSERT_EQ(Scan(kSheet, pieceSize), kSheetTally);
    }
    EXPECT_EQ(Scan(kSheet + "\n", 7), kSheetTally);
}

TEST(SheetXmlScanner, RefusesXmlThatIsNotOneWholeSheet) {
    const auto replaced = [](std::string_view from, std::string_view to) {
        std::string xml = kSheet;
        xml.replace(xml.find(from), from.size(), to);
        return xml;
    };
    const std::size_t lastRow = kSheet.find("<row r=\"9\">");
    const std::size_t rowsEnd = kSheet.find("</sheetData>");
    const struct {
        const char* name;
        std::string xml;
    } cases[] = {
        {"nothing", ""},
        {"cut before the end", kSheet.substr(0, kSheet.size() - 1)},
        {"cut inside the last row",
         kSheet.substr(0, kSheet.find("_x0041_")) + kSheet.substr(rowsEnd)},
        {"cut between the cells of a row",
         kSheet.substr(0, kSheet.find("<c r=\"B1\"")) + kSheet.substr(rowsEnd)},
        {"cut inside an escape", kSheet.substr(0, kSheet.find("amp;")) + kSheet.substr(rowsEnd)},
        {"cut inside a row number", kSheet.substr(0, lastRow + 9) + kSheet.substr(rowsEnd)},
        {"something after the end", kSheet + "<row r=\"10\"></row>"},
        {"text after the end", kSheet + "x"},
        {"rows out of order", replaced("<row r=\"7\"", "<row r=\"1\"")},
        {"a row twice", replaced("<row r=\"9\"", "<row r=\"7\"")},
        {"a row without a number", replaced("<row r=\"9\"", "<row spans=\"1:4\"")},
        {"a row number that is not one", replaced("<row r=\"9\"", "<row r=\"9x\"")},
        {"a row inside a row", replaced("</row><row r=\"2\"", "<row r=\"2\"")},
        {"a row closed twice", replaced("</row><row r=\"2\"", "</row></row><row r=\"2\"")},
        {"a cell outside a row", replaced("</sheetData>", "<c r=\"A10\"/></sheetData>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Scan(c.xml, 64), std::nullopt);
        EXPECT_EQ(Scan(c.xml, c.xml.size() + 1), std::nullopt);
    }
}

// Writes a workbook of `rows` rows beside the tests and gives what its sheet
// must hold.
SheetTally WriteWorkbook(const TempDir& dir, std::uint32_t rows) {
    Expected<XlsxWorkbook> book =
        XlsxWorkbook::Create({dir / "book.xlsx", dir.path(), dir / "book.xlsx", "Sheet"});
    SheetTally written;
    if (!book) {
        ADD_FAILURE() << book.error().message;
        return written;
    }
    for (std::uint32_t row = 0; row < rows; ++row) {
        // Escapes of every length, so that the pieces break inside them.
        const std::string text = "PAYEE " + std::to_string(row) + std::string(row % 7, '&') +
                                 std::string(row % 5, '<') + "\"";
        EXPECT_TRUE(book->WriteText(row, 1, text));
        EXPECT_TRUE(book->WriteText(row, 3, std::to_string(row)));
        written.rows += 1;
        written.cells += 2;
        written.textBytes += text.size() + std::to_string(row).size();
    }
    written.lastRowNumber = rows;
    EXPECT_TRUE(book->Close());
    return written;
}

std::uint32_t ReadLittleEndian(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t k = 4; k > 0; --k) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + k - 1]);
    }
    return value;
}

TEST(ReadBackSheet, TalliesAWrittenWorkbookAndRefusesOneThatWasAltered) {
    TempDir dir;
    const SheetTally written = WriteWorkbook(dir, 20000);
    ASSERT_EQ(ReadBackSheet(dir / "book.xlsx", 1), written);
    EXPECT_EQ(ReadBackSheet(dir / "book.xlsx", 2), std::nullopt);
    EXPECT_EQ(ReadBackSheet(dir / "missing.xlsx", 1), std::nullopt);

    // The name stands first in the sheet's local header, then in its entry
    // in the central directory.
    const std::string good = ReadBytes(dir / "book.xlsx");
    const std::size_t localName = good.find(kSheetEntry);
    const std::size_t entry = good.find(kSheetEntry, localName + 1) - 46;
    const std::size_t packedSize = ReadLittleEndian(good, entry + 20);
    ASSERT_GT(packedSize, 100000U);  // more than one piece
    const std::size_t workbookEntry = good.rfind("xl/workbook.xml") - 46;
    const std::size_t endRecord = good.size() - 22;
    const auto changed = [&](std::size_t at, std::string_view bytes) {
        std::string altered = good;
        altered.replace(at, bytes.size(), bytes);
        return altered;
    };
    const auto flipped = [&](std::size_t at) {
        return changed(at, std::string(1, static_cast<char>(good[at] ^ 1)));
    };
    const std::size_t sheetData = localName + kSheetEntry.size();
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"an empty file", ""},
        {"cut by one byte", good.substr(0, good.size() - 1)},
        {"cut inside the directory", good.substr(0, endRecord - 10)},
        {"cut to half", good.substr(0, good.size() / 2)},
        {"a byte in the middle of the sheet changed", flipped(sheetData + packedSize / 2)},
        {"the last byte of the sheet changed", flipped(sheetData + packedSize - 1)},
        {"the sheet's CRC-32 changed", flipped(entry + 16)},
        {"the sheet's packed size changed", flipped(entry + 20)},
        {"the sheet's size changed", flipped(entry + 24)},
        {"the sheet renamed", changed(entry + 46 + kSheetEntry.size() - 5, "2")},
        {"another part emptied", changed(workbookEntry + 24, std::string(4, '\0'))},
        {"another part overlapping the next", changed(workbookEntry + 23, "\x7F")},
        {"the directory moved", flipped(endRecord + 16)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes == good);  // not EXPECT_NE: it would print both packages
        WriteBytes(dir / "altered.xlsx", c.bytes);
        EXPECT_EQ(ReadBackSheet(dir / "altered.xlsx", 1), std::nullopt);
    }
}

// The package `from` written again to `to`, every part deflated afresh as
// the library would pack it, but with the last `cut` bytes of the part
// `shortened` left out: a scratch file that the disk cut short gives such a
// part, whose size and CRC-32 agree with the directory all the same. The
// bytes are cut from the last that is not white space.
void Repack(const std::filesystem::path& from, const std::filesystem::path& to,
            std::string_view shortened, std::size_t cut) {
    std::optional<ZipPackage> package = ZipPackage::Open(from);
    ASSERT_TRUE(package.has_value());
    const std::optional<std::vector<ZipPackage::Part>> parts = package->Parts();
    ASSERT_TRUE(parts.has_value());
    zipFile zip = zipOpen64(to.string().c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const ZipPackage::Part& part : *parts) {
        std::string bytes;
        ASSERT_EQ(package->ReadPart(part.name,
                                    [&bytes](std::string_view piece) {
                                        bytes.append(piece);
                                        return true;
                                    }),
                  ZipPackage::ReadResult::kWhole);
        if (part.name == shortened) {
            // A cut of the white space after the last tag alone leaves the
            // document whole; the cuts go into the tags.
            bytes.erase(bytes.find_last_not_of(" \r\n") + 1);
            bytes.resize(bytes.size() - cut);
        }
        ASSERT_EQ(zipOpenNewFileInZip64(zip, part.name.c_str(), nullptr, nullptr, 0, nullptr, 0,
                                        nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())),
                  ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// Every part of the package is checked, not the worksheets alone: whichever
// part a full disk cut short before it was packed, by a byte or by more, the
// workbook is refused.
TEST(ReadBackSheet, APartCutShortBeforeItWasPackedIsFoundWhicheverItIs) {
    TempDir dir;
    const SheetTally written = WriteWorkbook(dir, 200);
    Repack(dir / "book.xlsx", dir / "whole.xlsx", "", 0);
    ASSERT_EQ(ReadBackSheets(dir / "whole.xlsx"), std::vector<SheetTally>{written});

    std::optional<ZipPackage> package = ZipPackage::Open(dir / "book.xlsx");
    ASSERT_TRUE(package.has_value());
    const std::optional<std::vector<ZipPackage::Part>> parts = package->Parts();
    ASSERT_TRUE(parts.has_value());
    ASSERT_GE(parts->size(), 8U);
    for (const ZipPackage::Part& part : *parts) {
        for (const std::size_t cut : {std::size_t{1}, std::size_t{9}, part.size / 2}) {
            SCOPED_TRACE(part.name + " less " + std::to_string(cut) + " bytes");
            Repack(dir / "book.xlsx", dir / "cut.xlsx", part.name, cut);
            EXPECT_EQ(ReadBackSheets(dir / "cut.xlsx"), std::nullopt);
        }
    }
}

}  // namespace
}  // namespace orrindale::results
