// The fixed parts of a review's report, as a test expects them byte for byte.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/orrindale_config.h"
#include "report.h"
#include "support/temp_dir.h"

namespace orrindale::review::report_text {

// The lines, each ended by CR LF.
inline std::string CrLf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

// The footer after `closing`, its first lines.
inline std::string FooterAfter(std::vector<std::string> lines, int totalRows, int tooLong,
                               int tooShort) {
    const std::string site = config::kSiteAddress;
    lines.insert(lines.begin(), "");
    for (const std::string& line :
         {std::string(),
          "Total rows: " + std::to_string(totalRows) + ", TIN too long = " +
              std::to_string(tooLong) + ", TIN too short = " + std::to_string(tooShort),
          std::string(), "Visit us on the web at " + site + ".  Learn more about TIN matching here",
          site + "/services/tin_matching.htm", site + "/learning_center/tin_matching/index.htm"}) {
        lines.push_back(line);
    }
    return CrLf(lines);
}

// The footer; `partsLine` is the line on a list written as several ready
// files, empty when there is none.
inline std::string Footer(int totalRows, int tooLong, int tooShort,
                          const std::string& partsLine = "") {
    std::vector<std::string> lines = {
        "All of the errors listed above have been corrected.  The new file 'Ready for",
        "TIN Match.txt' is all set to upload."};
    if (!partsLine.empty()) {
        lines.push_back(partsLine);
    }
    return FooterAfter(lines, totalRows, tooLong, tooShort);
}

// The footer of a review that left no record to upload.
inline std::string NoRecordFooter(int totalRows, int tooLong, int tooShort) {
    return FooterAfter(
        {"No record is left to upload: every one was removed for the reasons above."}, totalRows,
        tooLong, tooShort);
}

inline constexpr std::string_view kStep6Heading =
    "STEP 6. LOOK FOR RECORDS THE SERVICE IS LIKELY TO ANSWER WITH AN ERROR. THEY STAY IN THE "
    "FILE.";

// The report of a list in which no step finds anything.
inline std::string SectionsWithoutFindings() {
    return CrLf({"STEP 1. VERIFY TIN HAS 9 DIGITS. NO DASHES. ONLY DIGITS. AND NOT 000000000.",
                 "",
                 "",
                 "STEP 2. REMOVE DUPLICATE TINS.",
                 "",
                 "No duplicate TINs were found in this list.",
                 "",
                 "STEP 3. VERIFY TIN TYPE IS A 1 OR 2 OR 3.",
                 "",
                 "All TIN types look fine.",
                 "",
                 "STEP 4. REMOVE FOREIGN CHARACTERS FROM NAME. UPDATE NAME.",
                 "",
                 "",
                 "STEP 5. REMOVE BLANK SPACES BEFORE AND AFTER SEMICOLON FROM NAME. UPDATE NAME.",
                 "",
                 "",
                 std::string(kStep6Heading),
                 "",
                 "No such records were found.",
                 ""});
}

// Checks the header's date line and returns the report without it.
inline std::string ReportAfterDate(const std::filesystem::path& reportFile) {
    const std::string report = orrindale::test_support::ReadBytes(reportFile);
    const std::string dateLine = "Today's Date: " + MakeReportDate() + "\r\n";
    EXPECT_EQ(report.substr(0, dateLine.size()), dateLine);
    return report.substr(std::min(dateLine.size(), report.size()));
}

}  // namespace orrindale::review::report_text
