// Lists kept in workbooks: the kinds of file told apart by their content, the
// first sheet of workbooks as LibreOffice and libxlsxwriter save them, and
// the workbooks refused with what was wrong.
#include "user_input/workbook_reader.h"

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/zip_builder.h"
#include "workbook_numbers.h"

namespace orrindale {
namespace {

using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WriteBytes;
using test_support::WriteZip;
using test_support::ZipParts;
using Rows = std::vector<std::vector<std::string>>;

constexpr std::string_view kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Besides being the namespace of the r: prefix, this is the stem of each relationship Type below,
// which appends "/styles", "/worksheet" or "/sharedStrings" to it.
constexpr std::string_view kRelationships =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The parts of a workbook in the form LibreOffice Calc saves one: a sheet list
// whose first sheet is not the first part, relationships with the styles
// first, shared strings with xml:space, cells with styles, formulas with
// aca="false", and empty styled cells.
ZipParts LibreOfficeWorkbook(const std::string& firstSheet) {
    // The leading space matters: this text is appended directly after r="1" and the like in each
    // row tag, and the tag is closed by the text that follows it.
    const std::string rowAttributes =
        " customFormat=\"false\" ht=\"12.8\" hidden=\"false\" customHeight=\"false\" "
        "outlineLevel=\"0\" collapsed=\"false\"";
    // Both sheets open with this text, which leaves worksheet and sheetData open for sheetEnd to
    // close. The dimension A1:E7 fits the payees; the notes sheet carries it too, though it fills
    // A1 alone.
    const std::string sheetStart =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" +
        std::string(kMain) + "\" xmlns:r=\"" + std::string(kRelationships) +
        "\"><sheetPr filterMode=\"false\"><pageSetUpPr fitToPage=\"false\"/></sheetPr>"
        "<dimension ref=\"A1:E7\"/><sheetViews><sheetView showFormulas=\"false\" "
        "tabSelected=\"true\" workbookViewId=\"0\"><selection pane=\"topLeft\" "
        "activeCell=\"A1\" sqref=\"A1\"/></sheetView></sheetViews><sheetFormatPr "
        "defaultColWidth=\"11.53515625\" defaultRowHeight=\"12.8\"></sheetFormatPr>"
        "<cols><col collapsed=\"false\" customWidth=\"true\" hidden=\"false\" "
        "outlineLevel=\"0\" max=\"4\" min=\"1\" style=\"0\" width=\"14\"/></cols><sheetData>";
    // Closes what sheetStart opened, so the rows have to stand between the two for the part to be
    // well-formed. The header text holds escaped ampersands and quotes outside the cells, and none
    // of it may turn up in the rows read.
    const std::string sheetEnd =
        "</sheetData><printOptions headings=\"false\" gridLines=\"false\"/><pageMargins "
        "left=\"0.7875\" right=\"0.7875\" top=\"1.05277777777778\" bottom=\"1.05277777777778\" "
        "header=\"0.7875\" footer=\"0.7875\"/><headerFooter differentFirst=\"false\" "
        "differentOddEven=\"false\"><oddHeader>&amp;C&amp;\"Times New Roman,Regular\"&amp;12&amp;A"
        "</oddHeader></headerFooter></worksheet>";
    // Cells with t="s" hold a zero-based index into the shared strings: 0 to 3 are the headings, 4
    // is V001, 5 the name in two runs, 6 the name with the escaped apostrophe. Formula cells keep
    // their last result in v beside the formula, so D5 has to read as 12345679 and not as D2+1.
    // Row 7 starts at column B, so its place in the row can come only from the cell reference.
    const std::string payees =
        sheetStart + "<row r=\"1\"" + rowAttributes +
        "><c r=\"A1\" s=\"0\" t=\"s\"><v>0</v></c><c r=\"B1\" s=\"0\" t=\"s\"><v>1</v></c>"
        "<c r=\"C1\" s=\"0\" t=\"s\"><v>2</v></c><c r=\"D1\" s=\"0\" t=\"s\"><v>3</v></c></row>"
        "<row r=\"2\"" +
        rowAttributes +
        "><c r=\"A2\" s=\"0\" t=\"s\"><v>4</v></c><c r=\"B2\" s=\"0\" t=\"s\"><v>5</v></c>"
        "<c r=\"C2\" s=\"1\"/><c r=\"D2\" s=\"0\" t=\"n\"><v>12345678</v></c></row>"
        "<row r=\"3\"" +
        rowAttributes +
        "><c r=\"C3\" s=\"1\"/></row>"
        "<row r=\"5\"" +
        rowAttributes +
        "><c r=\"A5\" s=\"0\" t=\"n\"><v>1002.5</v></c><c r=\"B5\" s=\"0\" t=\"str\">"
        "<f aca=\"false\">UPPER(&quot;Acme &amp; Sons&quot;)</f><v>ACME &amp; SONS</v></c>"
        "<c r=\"D5\" s=\"0\" t=\"n\"><f aca=\"false\">D2+1</f><v>12345679</v></c>"
        "<c r=\"E5\" s=\"0\" t=\"b\"><v>1</v></c></row>"
        "<row r=\"7\"" +
        rowAttributes +
        "><c r=\"B7\" s=\"0\" t=\"s\"><v>6</v></c><c r=\"D7\" s=\"0\" t=\"e\">"
        "<f aca=\"false\">NA()</f><v>#N/A</v></c><c r=\"E7\" s=\"0\" t=\"b\"><v>0</v></c></row>" +
        sheetEnd;
    // The single cell points at shared string 7, "Notes only", which the payees sheet does not
    // use. A reader that took sheet1.xml for the first sheet would return this one row and fail
    // the comparison.
    const std::string notes = sheetStart + "<row r=\"1\"" + rowAttributes +
                              "><c r=\"A1\" s=\"0\" t=\"s\"><v>7</v></c></row>" + sheetEnd;
    // The first sheet is found in two steps: the sheet list names firstSheet with r:id rId3, and
    // the relationships lead rId3 to worksheets/sheet2.xml. Neither the sheetId (2) nor the part's
    // number gives the order. firstSheet goes into an XML attribute as it stands, so it must hold
    // no character that needs escaping. The shared strings number eight, 0 to 7, which makes 8 the
    // lowest index that refers to nothing; a damage test below relies on that.
    return {
        {"mimetype", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"xl/workbook.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<workbook xmlns=\"" +
             std::string(kMain) + "\" xmlns:r=\"" + std::string(kRelationships) +
             "\"><fileVersion appName=\"Calc\"/><workbookPr backupFile=\"false\" "
             "showObjects=\"all\" date1904=\"false\"/><workbookProtection/><bookViews>"
             "<workbookView activeTab=\"0\"/></bookViews><sheets><sheet name=\"" +
             firstSheet +
             "\" sheetId=\"2\" state=\"visible\" r:id=\"rId3\"/><sheet name=\"Notes\" "
             "sheetId=\"1\" state=\"visible\" r:id=\"rId2\"/></sheets><calcPr "
             "iterateCount=\"100\" refMode=\"A1\" iterate=\"false\" iterateDelta=\"0.001\"/>"
             "</workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
         "Id=\"rId1\" Type=\"" +
             std::string(kRelationships) +
             "/styles\" Target=\"styles.xml\"/>"
             "<Relationship Id=\"rId2\" Type=\"" +
             std::string(kRelationships) +
             "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId3\" Type=\"" +
             std::string(kRelationships) +
             "/worksheet\" Target=\"worksheets/sheet2.xml\"/>"
             "<Relationship Id=\"rId4\" Type=\"" +
             std::string(kRelationships) +
             "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
        {"xl/sharedStrings.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst xmlns=\"" +
             std::string(kMain) +
             "\" count=\"8\" uniqueCount=\"8\"><si><t xml:space=\"preserve\">Vendor ID</t></si>"
             "<si><t xml:space=\"preserve\">Vendor Name</t></si><si><t "
             "xml:space=\"preserve\">Address</t></si><si><t xml:space=\"preserve\">Tax ID</t></si>"
             "<si><t xml:space=\"preserve\">V001</t></si><si><r><rPr><b val=\"true\"/></rPr><t "
             "xml:space=\"preserve\">NORTHWIND </t></r><r><t>Café</t></r><rPh sb=\"0\" eb=\"1\">"
             "<t>ノ</t></rPh></si><si><t xml:space=\"preserve\"> O_x0027_BRIEN &lt;LLC&gt;</t></si>"
             "<si><t>Notes only</t></si></sst>"},
        {"xl/worksheets/sheet1.xml", notes},
        {"xl/worksheets/sheet2.xml", payees},
        {"xl/styles.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"" +
                              std::string(kMain) + "\"/>"},
    };
}

// Gathers what ReadFirstSheet hands over row by row into one table that a test can compare whole.
// On failure the error is returned, rows already gathered are dropped and sheetName is left
// untouched; on success sheetName, if given, receives the name of the sheet.
Expected<Rows> ReadRows(const std::filesystem::path& path, std::string* sheetName = nullptr) {
    Rows rows;
    // The cells are copied into strings of the table's own, so the result does not depend on what
    // becomes of the span after the call. Returning true asks for the next row; the last test
    // returns false to end the reading.
    Expected<std::string> sheet = ReadFirstSheet(path, [&rows](std::span<std::string> cells) {
        rows.emplace_back(cells.begin(), cells.end());
        return true;
    });
    if (!sheet) {
        return sheet.error();
    }
    if (sheetName != nullptr) {
        *sheetName = *sheet;
    }
    return rows;
}

TEST(WorkbookReader, ReadsTheFirstSheetOfALibreOfficeWorkbook) {
    TempDir dir;
    ASSERT_TRUE(WriteZip(dir / "payees.xlsx", LibreOfficeWorkbook("Payees")));
    EXPECT_EQ(SniffListFile(dir / "payees.xlsx").value(), ListFileKind::kWorkbook);
    std::string sheet;
    const Expected<Rows> rows = ReadRows(dir / "payees.xlsx", &sheet);
    ASSERT_TRUE(rows) << rows.error().message;
    EXPECT_EQ(sheet, "Payees");
    // Row 3 holds only an empty cell and rows 4 and 6 are missing: no rows.
    // Cells a row lacks are empty; the phonetic guide is no part of the text.
    const Rows expected = {
        {"Vendor ID", "Vendor Name", "Address", "Tax ID"},
        {"V001", "NORTHWIND Café", "", "12345678"},
        {"1002.5", "ACME & SONS", "", "12345679", "TRUE"},
        {"", " O'BRIEN <LLC>", "", "#N/A", "FALSE"},
    };
    // The comparison covers the length of each row as well: rows are not padded to a common width.
    // The first two end at column D with four cells, the last two reach column E with five.
    EXPECT_EQ(*rows, expected);
}

TEST(WorkbookReader, ReadsAWorkbookThatLibxlsxwriterWrote) {
    TempDir dir;
    // Both of the library's ways with strings: shared, and inline in the
    // sheet when it writes in constant memory.
    for (const bool constantMemory : {false, true}) {
        SCOPED_TRACE(constantMemory ? "inline strings" : "shared strings");
        // Both passes write to this one path, so the second workbook takes the place of the first,
        // which has been read by then.
        const std::string path = (dir / "written.xlsx").string();
        // Value-initialised, so that an option not set below is zero or null instead of whatever
        // the stack held.
        lxw_workbook_options options{};
        options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
        options.tmpdir = nullptr;
        lxw_workbook* book = workbook_new_opt(path.c_str(), &options);
        ASSERT_NE(book, nullptr);
        lxw_worksheet* sheet = workbook_add_worksheet(book, "List");
        // Rows and columns count from zero here, so (1, 1) is B2. The cells are written from the
        // top row down, which constant memory mode requires, since the library keeps only the
        // current row there. Row index 2 is skipped, and the expected rows show no empty row in
        // its place.
        worksheet_write_string(sheet, 0, 0, "Type", nullptr);
        worksheet_write_string(sheet, 0, 1, "TIN", nullptr);
        worksheet_write_string(sheet, 0, 2, "Payee", nullptr);
        worksheet_write_number(sheet, 1, 0, 2, nullptr);
        worksheet_write_number(sheet, 1, 1, 12345678, nullptr);
        worksheet_write_string(sheet, 1, 2, "JOHN SMITH", nullptr);
        worksheet_write_number(sheet, 3, 0, 1, nullptr);
        // The library does not calculate formulas, so the result is supplied by hand: B2 holds
        // 12345678, and ten times that is 123456780. The reader is expected to return this stored
        // result.
        worksheet_write_formula_num(sheet, 3, 1, "=B2*10", nullptr, 123456780);
        worksheet_write_number(sheet, 3, 3, 98765432101234.0, nullptr);
        worksheet_write_boolean(sheet, 4, 2, 0, nullptr);
        // In doubles this sum comes out slightly above 0.3, yet the text expected is 0.3, as a
        // person would see it in the cell.
        worksheet_write_number(sheet, 4, 3, 0.1 + 0.2, nullptr);
        // The file is written out and the book freed here, so the reading must come after this
        // call, and neither book nor sheet may be used from here on.
        ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);

        const Expected<Rows> rows = ReadRows(path);
        ASSERT_TRUE(rows) << rows.error().message;
        const Rows expected = {
            {"Type", "TIN", "Payee"},
            {"2", "12345678", "JOHN SMITH"},
            {"1", "123456780", "", "98765432101234"},
            {"", "", "FALSE", "0.3"},
        };
        EXPECT_EQ(*rows, expected);
    }
}

TEST(WorkbookReader, WritesNumbersAsAGeneralCellShowsThem) {
    // Whole numbers come out in full, without an exponent: 1.23456789E+8 becomes 123456789, and
    // 1E+20 a one with twenty zeros. An integer of 18 digits is beyond what a double holds
    // exactly: the nearest double to 123456789012345678 is 123456789012345680, and that is what is
    // shown. Negative zero loses its sign, and text that is no number comes back unchanged.
    const struct {
        std::string_view stored;
        std::string_view shown;
    } cases[] = {
        {"123456789", "123456789"},
        {"12345678", "12345678"},
        {"1.23456789E+8", "123456789"},
        {"123456789012345678", "123456789012345680"},
        {"1E+20", "100000000000000000000"},
        {"-0", "0"},
        {"1002.5", "1002.5"},
        {"0.30000000000000004", "0.3"},
        {"-7", "-7"},
        {"abc", "abc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GeneralNumberText(c.stored), c.shown) << c.stored;
    }
}

TEST(WorkbookReader, TellsListsApartByTheirContent) {
    TempDir dir;
    const std::string compoundFile = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + std::string(600, '\0');
    std::string encrypted = compoundFile;
    const std::string_view streamName = "E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0";
    encrypted.replace(500, streamName.size(), streamName);
    ASSERT_TRUE(WriteZip(dir / "other.zip", {{"readme.txt", "not a workbook"}}));
    ASSERT_TRUE(WriteZip(dir / "good.zip", LibreOfficeWorkbook("Payees")));
    // Used twice below: whole, under a .txt name, and without its last 30 bytes. A zip's closing
    // record stands at the end of the file and takes 22 bytes when it has no comment, so that cut
    // removes it while the start still looks like a zip.
    const std::string good = ReadBytes(dir / "good.zip");
    // Several names contradict the bytes on purpose: workbook.txt is a workbook and named.xlsx is
    // text, its two letters PK being too short for a zip signature of four bytes.
    const struct {
        std::string name;
        std::string bytes;
        ListFileKind kind;
        // Empty for the kinds that can be read as a list; the loop then does not ask for an error
        // text.
        std::string message;  // after "Could not read "PATH": "
    } cases[] = {
        {"list.xls", compoundFile, ListFileKind::kLegacyWorkbook,
         "it is an Excel 97-2003 workbook. Save it as .xlsx or CSV and review that."},
        {"locked.xlsx", encrypted, ListFileKind::kEncryptedWorkbook,
         "it is an encrypted Excel workbook. Save it without a password and review that."},
        {"archive.xlsx", ReadBytes(dir / "other.zip"), ListFileKind::kOtherZip,
         "it is a zip archive that holds no Excel workbook."},
        {"cut.xlsx", good.substr(0, good.size() - 30), ListFileKind::kDamagedZip,
         "it starts as an Excel workbook or a zip archive does, but its zip directory is missing "
         "or damaged."},
        {"list.txt", "1;123456789;JOHN SMITH;\r\n", ListFileKind::kText, ""},
        {"named.xlsx", "PK", ListFileKind::kText, ""},
        {"workbook.txt", good, ListFileKind::kWorkbook, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir / c.name, c.bytes);
        EXPECT_EQ(SniffListFile(dir / c.name).value(), c.kind);
        if (!c.message.empty()) {
            EXPECT_EQ(UnreadableListError(dir / c.name, c.kind).message,
                      "Could not read \"" + (dir / c.name).string() + "\": " + c.message);
        }
    }
}

// Replaces the part `name` of `parts` by `content`.
ZipParts WithPart(ZipParts parts, std::string_view name, std::string content) {
    // Takes the parts by value, so the caller's workbook stays whole and can serve the next case.
    // The content is moved into the matching part, so a name should occur once at most; a name
    // that matches nothing returns the parts unchanged, without a complaint.
    for (auto& [partName, partContent] : parts) {
        if (partName == name) {
            partContent = std::move(content);
        }
    }
    return parts;
}

TEST(WorkbookReader, RefusesADamagedWorkbookSayingWhatIsWrong) {
    TempDir dir;
    const ZipParts good = LibreOfficeWorkbook("Payees");
    // The relationships still lead to sheet2.xml after its part is removed, so the reader finds
    // the name of the sheet and then no part behind it.
    ZipParts withoutSheet = good;
    std::erase_if(withoutSheet,
                  [](const auto& part) { return part.first.ends_with("sheet2.xml"); });
    ASSERT_TRUE(WriteZip(dir / "good.xlsx", good));
    // A byte in the middle of the deflated sheet, the last part but one.
    std::string flipped = ReadBytes(dir / "good.xlsx");
    // The first occurrence is the one in the part's local header, directly before its data; the
    // zip directory at the end of the file repeats the name later.
    const std::size_t sheetName = flipped.find("xl/worksheets/sheet2.xml");
    // 24 is the length of the part's name, so this lands some 200 bytes past the header, inside
    // the packed data. The exclusive or flips a single bit, so the byte is sure to change whatever
    // it was, while the file keeps its length and its directory.
    flipped[sheetName + 24 + 200] = static_cast<char>(flipped[sheetName + 24 + 200] ^ 0x10);

    const std::string sheet = "xl/worksheets/sheet2.xml";
    // Two cases sit just past a limit. Shared string 8 is one beyond the last index, 7, of the
    // eight strings held. XFE is the column after XFD, the last of Excel's 16,384.
    const struct {
        std::string name;
        ZipParts parts;  // written unless `bytes` is given
        // Given only where the damage lies in the finished zip and cannot be expressed as parts;
        // empty means that the parts are to be written.
        std::string bytes;
        // Only the middle of the message: the check below puts the path before it and the full
        // stop after it.
        std::string reason;
    } cases[] = {
        {"no sheet part", withoutSheet, "",
         "the workbook is damaged: it lacks its part xl/worksheets/sheet2.xml"},
        {"a sheet cut short", WithPart(good, sheet, "<worksheet><sheetData><row r=\"1\">"), "",
         "the workbook is damaged: its part xl/worksheets/sheet2.xml is not well-formed XML "
         "(line 1: no element found)"},
        {"a shared string that is not there",
         WithPart(
             good, sheet,
             "<worksheet><sheetData><row><c t=\"s\"><v>8</v></c></row></sheetData></worksheet>"),
         "",
         "the workbook is damaged: a cell of its part xl/worksheets/sheet2.xml refers to shared "
         "string \"8\", and the workbook holds 8"},
        {"a reference beyond the last column",
         WithPart(good, sheet,
                  "<worksheet><sheetData><row><c r=\"XFE1\"><v>1</v></c></row></sheetData>"
                  "</worksheet>"),
         "",
         "the workbook is damaged: its part xl/worksheets/sheet2.xml holds the cell reference "
         "\"XFE1\", which is not one Excel has"},
        {"no sheet", WithPart(good, "xl/workbook.xml", "<workbook><sheets/></workbook>"), "",
         "the workbook holds no sheet"},
        {"a flipped byte",
         {},
         flipped,
         "the workbook is damaged: its part xl/worksheets/sheet2.xml does not unpack to the size "
         "and CRC-32 that its zip directory records"},
        // 32 MiB of blanks, packed into some 32 KiB: refused before a byte is parsed.
        {"a sheet that unpacks to far more than its packed size",
         WithPart(
             good, sheet,
             "<worksheet><sheetData>" + std::string(32 << 20, ' ') + "</sheetData></worksheet>"),
         "",
         "the workbook is damaged: its part xl/worksheets/sheet2.xml would unpack to more than "
         "any list holds (over 2 GiB, or over 1,000 times its packed size)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = dir / "damaged.xlsx";
        // Each case uses the same path, so the file of the case before is removed first and cannot
        // be read in place of this one.
        std::filesystem::remove(path);
        if (c.bytes.empty()) {
            ASSERT_TRUE(WriteZip(path, c.parts));
        } else {
            WriteBytes(path, c.bytes);
        }
        const Expected<Rows> rows = ReadRows(path);
        // This ends the test if the workbook was accepted, since the lines below ask for an error
        // that would not exist.
        ASSERT_FALSE(rows);
        EXPECT_EQ(rows.error().code, ErrorCode::kCannotRead);
        EXPECT_EQ(rows.error().message,
                  "Could not read \"" + path.string() + "\": " + c.reason + ".");
    }
}

TEST(WorkbookReader, StopsWhenTheRowsAreRefused) {
    TempDir dir;
    ASSERT_TRUE(WriteZip(dir / "payees.xlsx", LibreOfficeWorkbook("Payees")));
    int rows = 0;
    // Refuses the very first row. The sheet has four rows to give, so a reader that ignored the
    // answer would bring the count to 4.
    const Expected<std::string> sheet = ReadFirstSheet(dir / "payees.xlsx", [&rows](auto) {
        ++rows;
        return false;
    });
    // A stop that the receiver of the rows asked for does not count as a failure to read: the
    // result still holds a value, not an error.
    ASSERT_TRUE(sheet);
    EXPECT_EQ(rows, 1);
}

}  // namespace
}  // namespace orrindale
