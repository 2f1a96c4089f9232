// Field access for semicolon record lines: the TIN list ("type;TIN;name" with
// an optional ";account") and the service's results file ("type;TIN;name;code").
// Malformed lines are never rejected; each operation documents what it gives.
#pragma once

#include <string>
#include <string_view>

namespace orrindale {

// The first byte of the line as a one-character string; a NUL character for an
// empty line (so it compares unequal to "1", "2" and "3").
std::string ExtractTinType(std::string_view line);

// The text between the first two semicolons; "" without a second one. A
// semicolon in the very first position is the TIN type, never the first separator.
std::string ExtractTin(std::string_view line);

// The four fields of a TIN list line, found in one scan. They view `line`,
// except a name or account number that had semicolons dropped: those are
// built in `scratch`, which must outlive the views.
struct InputFields {
    std::string_view type;  // as ExtractTinType gives it
    std::string_view tin;   // as ExtractTin gives it
    // The text between the second and third semicolons. Without a third
    // semicolon, everything after the second one; without a second, everything
    // after the first byte. Semicolons are dropped from it.
    std::string_view name;
    // The optional account number: everything after the third semicolon, with
    // semicolons dropped; "" when the line has no third semicolon.
    std::string_view account;
};
InputFields SplitInputLine(std::string_view line, std::string& scratch);

// Where SplitInputLine splits a line: its first three semicolons after its
// first byte (npos for those it lacks), and whether another follows them.
struct InputSeparators {
    std::size_t first = std::string_view::npos;
    std::size_t second = std::string_view::npos;
    std::size_t third = std::string_view::npos;
    bool more = false;

    // Notes a semicolon at `position` (>= 1) of the line, in order.
    void Add(std::size_t position) {
        if (first == std::string_view::npos) {
            first = position;
        } else if (second == std::string_view::npos) {
            second = position;
        } else if (third == std::string_view::npos) {
            third = position;
        } else {
            more = true;
        }
    }
};

// SplitInputLine for a caller that found the separators of `line` itself,
// while it looked for the line's end.
InputFields SplitInputLine(std::string_view line, const InputSeparators& at, std::string& scratch);

// The name of a results line: the text between the second and third semicolons.
std::string ExtractResultName(std::string_view line);

// The result code of a results line: the text after the last semicolon when
// the line has three or more, since the service appends the code after every
// field it was sent (an account number included). "" with fewer than three.
std::string ExtractResultCode(std::string_view line);

// ExtractResultName and ExtractResultCode as views of `line`, for a caller
// that copies only what it keeps.
std::string_view ResultNameIn(std::string_view line);
std::string_view ResultCodeIn(std::string_view line);

}  // namespace orrindale
