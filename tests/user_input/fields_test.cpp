// Field access on well-formed and malformed record lines.
#include "user_input/fields.h"

#include <gtest/gtest.h>

#include <string>

namespace orrindale {
namespace {

// One line with the value each extractor must give. The type and TIN are checked twice, through
// their own functions and through SplitInputLine, so the two ways can't drift apart.
struct FieldsCase {
    std::string line;
    std::string type;
    std::string tin;
    std::string name;
    std::string account;
    std::string resultName;
    std::string resultCode;
};

TEST(Fields, ExtractEveryFieldOfWellFormedAndMalformedLines) {
    // The count constructor is needed here: std::string("\0") would stop at the NUL and be empty.
    const std::string nul(1, '\0');
    const FieldsCase cases[] = {
        // line                               type tin          name          account   result name
        // code
        {"1;123456789;JOHN SMITH;", "1", "123456789", "JOHN SMITH", "", "JOHN SMITH", ""},
        {"1;123456789;JOHN SMITH", "1", "123456789", "JOHN SMITH", "", "", ""},
        {"1;123456789;JOHN;0", "1", "123456789", "JOHN", "0", "JOHN", "0"},
        {"1;123456789;JOHN SMITH;ACCT 7;", "1", "123456789", "JOHN SMITH", "ACCT 7", "JOHN SMITH",
         ""},
        {"1;123456789;JOHN;;", "1", "123456789", "JOHN", "", "JOHN", ""},
        {"12;123456789;X;", "1", "123456789", "X", "", "X", ""},
        {"1;;NAME;", "1", "", "NAME", "", "NAME", ""},
        {"1;123456789", "1", "", "123456789", "", "1", ""},
        {"1;123456789;", "1", "123456789", "", "", "", ""},
        {"ABC", "A", "", "BC", "", "", ""},
        {";123456789;JOHN;", ";", "JOHN", "", "", "JOHN", ""},
        {"", nul, "", "", "", "", ""},
        // An account number and more fields: every semicolon leaves the account.
        {"1;123456789;JOHN;A;B;C", "1", "123456789", "JOHN", "ABC", "JOHN", "C"},
        // The service appends the code after the account number.
        {"1;123456789;ALPHA SUPPLY;A100;0", "1", "123456789", "ALPHA SUPPLY", "A1000",
         "ALPHA SUPPLY", "0"},
    };
    for (const FieldsCase& c : cases) {
        SCOPED_TRACE("line \"" + c.line + "\"");
        EXPECT_EQ(ExtractTinType(c.line), c.type);
        EXPECT_EQ(ExtractTin(c.line), c.tin);
        // The account "ABC" from "A;B;C" is nowhere in the line in one piece. scratch is declared
        // before fields, so it outlives them.
        std::string scratch;
        const InputFields fields = SplitInputLine(c.line, scratch);
        EXPECT_EQ(fields.type, c.type);
        EXPECT_EQ(fields.tin, c.tin);
        EXPECT_EQ(fields.name, c.name);
        EXPECT_EQ(fields.account, c.account);
        // The result name depends on where the semicolons are: "1;123456789" gives "1" here,
        // although SplitInputLine takes "123456789" as the name.
        EXPECT_EQ(ExtractResultName(c.line), c.resultName);
        EXPECT_EQ(ExtractResultCode(c.line), c.resultCode);
    }
}

// The type of an empty line still has one character, so callers may count on its length, and that
// character can't be taken for type "1".
TEST(Fields, TinTypeOfAnEmptyLineIsOneCharacterMatchingNoType) {
    const std::string type = ExtractTinType("");
    EXPECT_EQ(type.size(), 1U);
    EXPECT_NE(type, "1");
}

}  // namespace
}  // namespace orrindale
