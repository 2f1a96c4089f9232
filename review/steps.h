// Declares the six review steps, each defined in a file of its own
// (check_tins.cpp and on), run in this order over the whole table. Each writes
// its own section of the report: heading, empty line, findings, empty line.
// Every "Line %i" is the record's position in the table as the step began.
#pragma once

#include <cstdint>
#include <string>

#include "report.h"
#include "review_table.h"

namespace orrindale::review {

// Step 1: strips dashes and spaces from every TIN and pads short ones with
// zeros; removes records whose TIN is too long, holds a non-digit or is all
// zeros. Every surviving TIN is nine digits.
void CheckTins(ReviewTable& table, Report& report, TinCounters& counters);

// Step 2: keeps the first record of every TIN and removes the later ones.
void RemoveDuplicateTins(ReviewTable& table, Report& report);

// Step 3: removes records whose TIN type is not "1", "2" or "3".
void CheckTinTypes(ReviewTable& table, Report& report);

// Step 4: removes the forbidden punctuation and the control characters that
// are not white space (0x00 to 0x08, 0x0E to 0x1F, 0x7F) from every name, and
// cuts names longer than 70 bytes. A name's findings name the punctuation in a
// fixed order, then the control characters by ascending code. Then it removes
// the same control characters from the record's account number, with a
// finding for each by ascending code ("Account number contains control
// character 0x1B.").
void CleanNames(ReviewTable& table, Report& report);

// Step 5: removes white space from both ends of every name.
void TrimNames(ReviewTable& table, Report& report);

// Step 6: flags, and never removes, the records the service is likely to
// answer with an error code: placeholder TINs, TINs outside the ranges that
// are issued for their type, types that contradict how a TIN was written, and
// names empty, without a letter, with characters the service does not take or
// longer than 40 characters. Returns how many records it flagged.
std::int64_t FlagLikelyRejections(const ReviewTable& table, Report& report);

// A byte as the report names it: "0x1B" for the escape character.
std::string HexCode(unsigned char c);

}  // namespace orrindale::review
