// The report's date and its line writer.
#include "report.h"

#include <gtest/gtest.h>

namespace orrindale::review {
namespace {

TEST(Report, MakeReportDateIsMonthDayTwoDigitYear) {
    struct Case {
        int year;
        int month;  // 1 to 12
        int day;
        const char* expected;
    };
    for (const Case& c : {Case{2024, 3, 7, "03/07/24"}, Case{2000, 12, 31, "12/31/00"},
                          Case{1999, 10, 1, "10/01/99"}, Case{2105, 1, 10, "01/10/05"}}) {
        std::tm date{};
        date.tm_year = c.year - 1900;
        date.tm_mon = c.month - 1;
        date.tm_mday = c.day;
        EXPECT_EQ(MakeReportDate(date), c.expected) << c.year << "-" << c.month << "-" << c.day;
    }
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
