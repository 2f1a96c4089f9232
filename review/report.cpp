// The report's lines, its header with the date and how the list was read, and
// its footer with the totals.
#include "report.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>

#include "base/orrindale_config.h"
#include "platform/platform.h"
#include "ready_files.h"
#include "safe_output/output_names.h"
#include "user_input/tin_list.h"

namespace orrindale::review {
namespace {

// "commas", as the header names a separator.
std::string_view SeparatorsName(ListSeparator separator) {
    switch (separator) {
        case ListSeparator::kSemicolon:
            return "semicolons";
        case ListSeparator::kComma:
            return "commas";
        case ListSeparator::kTab:
            return "tabs";
    }
    // Reached by a value that matches none of the cases, which is then named by an empty text.
    return {};
}

}  // namespace

void Report::WriteLineWithPosition(std::string_view format, std::size_t position) {
    // Only the first marker is replaced, and other percent signs stay as they are. In "Line %i is
    // blank" the marker is at 5, so "Line " and the text from 7 on surround the number.
    const std::size_t marker = format.find("%i");
    if (marker == std::string_view::npos) {
        WriteLine(format);
        return;
    }
    WriteLine(format.substr(0, marker), position, format.substr(marker + 2));
}

void Report::WriteLinesHighestFirst(std::string_view format,
                                    const std::vector<std::size_t>& positions) {
    // Positions 3 and 8 give the line for 8 and then the one for 3. The order comes from walking
    // backwards, not from sorting.
    for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
        WriteLineWithPosition(format, *it);
    }
}

void Report::Flush() {
    // Without a sink there is nothing to do, as WriteLine has already moved each line to m_text.
    // The sink is not called for an empty block, and must use the view during the call, since the
    // same block is filled again.
    if (m_sink && m_used > 0) {
        m_sink(std::string_view(m_block.get(), m_used));
        m_used = 0;
    }
}

void Report::Grow(std::size_t bytes) {
    // WriteLine flushes once 65,536 bytes are reached, so at most 65,535 wait when a line starts.
    // The capacity of 69,632 then leaves at least 4,097 for that line, and most growth is avoided.
    // A longer need sets its own size: 100 bytes used and 80,000 more give 80,100.
    const std::size_t capacity = std::max(kBlockSize + 4096, m_used + bytes);
    auto block = std::make_unique_for_overwrite<char[]>(capacity);
    // On the first call m_block is still null and there is nothing to carry over. The new block is
    // not initialised, so just the first m_used bytes have a meaning.
    if (m_used > 0) {
        std::memcpy(block.get(), m_block.get(), m_used);
    }
    m_block = std::move(block);
    m_capacity = capacity;
}

std::string MakeReportDate(const std::tm& date) {
    char text[16];
    // Eight characters and the terminating zero fit in `text`; the returned length leaves out the
    // zero.
    const std::size_t length = std::strftime(text, sizeof text, "%m/%d/%y", &date);
    return std::string(text, length);
}

std::string MakeReportDate() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    const std::tm local = platform::LocalTime(now);
    return MakeReportDate(local);
}

void WriteReportHeader(Report& report, std::string_view reportDate, std::string_view reviewedPath,
                       const ListLayout& layout) {
    report.WriteLine("Today's Date: ", reportDate);
    report.WriteLine("File being reviewed: ", reviewedPath);
    // The sheet is tested first, so a workbook gets no sentence about separators. A list separated
    // by semicolons gets none either.
    if (layout.sheetName) {
        report.WriteLine("Read from the Excel workbook, sheet \"", *layout.sheetName, "\".");
    } else if (layout.separator == ListSeparator::kComma) {
        report.WriteLine("Read as comma-separated values.");
    } else if (layout.separator == ListSeparator::kTab) {
        report.WriteLine("Read as tab-separated values.");
    }
    // The line on the columns used takes the place of the one on a skipped heading, so at most one
    // of the two appears.
    if (layout.columns) {
        report.WriteLine(ColumnsUsedLine(*layout.columns));
    } else if (layout.headingSkipped) {
        report.WriteLine(layout.sheetName
                             ? "The first row holds column headings and was skipped."
                             : "The first line holds column headings and was skipped.");
    }
    for (const ForeignSeparatorLine& line : layout.foreignSeparatorLines) {
        report.WriteLine("Line ", line.position, " uses ", SeparatorsName(line.separator), ", not ",
                         SeparatorsName(layout.separator), ", and could not be read as fields.");
    }
    report.WriteLine();
}

void WriteReportFooter(Report& report, std::int64_t totalRows, const TinCounters& counters,
                       std::size_t recordsLeft, std::int64_t recordsPerFile) {
    const std::string_view site = config::kSiteAddress;
    // The same function sets the number of parts in WriteReadyFiles, so the report agrees with the
    // files as long as both get the same record count and `recordsPerFile`.
    const std::int64_t readyFiles = ReadyFileCount(recordsLeft, recordsPerFile);
    report.WriteLine();
    if (recordsLeft == 0) {
        report.WriteLine(
            "No record is left to upload: every one was removed for the reasons above.");
    } else {
        report.WriteLine(
            "All of the errors listed above have been corrected.  The new file 'Ready for");
        report.WriteLine("TIN Match.txt' is all set to upload.");
    }
    // 250 records at 100 a file are reported as 3 files, with the first and last names given. With
    // no record left the count is 1, so this paragraph does not follow the one saying that nothing
    // is left.
    if (readyFiles > 1) {
        report.WriteLine("The list is longer than one upload takes: it was written as ", readyFiles,
                         " files of at most ", recordsPerFile, " records, ", ReadyFileName(1),
                         " to ", ReadyFileName(readyFiles), ".");
    }
    report.WriteLine();
    report.WriteLine("Total rows: ", totalRows, ", TIN too long = ", counters.tinTooLong,
                     ", TIN too short = ", counters.tinTooShort);
    report.WriteLine();
    report.WriteLine("Visit us on the web at ", site, ".  Learn more about TIN matching here");
    report.WriteLine(site, "/services/tin_matching.htm");
    report.WriteLine(site, "/learning_center/tin_matching/index.htm");
}

}  // namespace orrindale::review
