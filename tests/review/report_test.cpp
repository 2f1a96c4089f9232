// The report's date and its line writer.
#include "review/report.h"

#include <gtest/gtest.h>

namespace orrindale::review {
namespace {

TEST(Report, PadTwoDigits) {
    EXPECT_EQ(PadTwoDigits(0), "00");
    EXPECT_EQ(PadTwoDigits(7), "07");
    EXPECT_EQ(PadTwoDigits(9), "09");
    EXPECT_EQ(PadTwoDigits(10), "10");
    EXPECT_EQ(PadTwoDigits(31), "31");
}

TEST(Report, MakeReportDateIsMonthDayTwoDigitYear) {
    std::tm date{};
    date.tm_year = 2024 - 1900;
    date.tm_mon = 2;  // March
    date.tm_mday = 7;
    EXPECT_EQ(MakeReportDate(date), "03/07/24");
    date.tm_year = 2000 - 1900;
    date.tm_mon = 11;
    date.tm_mday = 31;
    EXPECT_EQ(MakeReportDate(date), "12/31/00");
    EXPECT_EQ(MakeReportDate().size(), 8U);
}

TEST(Report, LinesEndInCrLfAndNumbersAreDecimal) {
    Report report;
    report.WriteLine("Line ", std::size_t{12}, " - Name contains a ", ',', ".");
    report.WriteLine();
    report.WriteLineWithPosition("Line %i removed.", 3);
    EXPECT_EQ(report.Text(), "Line 12 - Name contains a ,.\r\n\r\nLine 3 removed.\r\n");
}

}  // namespace
}  // namespace orrindale::review
