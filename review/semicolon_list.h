// Reading a TIN list in the upload's own form, "type;TIN;name;account" a
// line, into the review's table.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/job_progress.h"
#include "review_records.h"
#include "user_input/text_reader.h"

namespace orrindale::review {

// How the reading of a semicolon list ended.
enum class SemicolonListEnd {
    kRead,      // every record is in the table
    kTooLarge,  // a line longer than maxLineBytes, or more records than the table takes
    kStopped,   // the meter's caller asked to stop
    kFailed,    // the reader failed: reader.Failure() says why
};

// Reads the records of `reader` into input.table, starting with `firstLine`,
// which the caller has already taken from it. The list is kept whole in the
// table's bytes, and each record's fields are positions in them. Lines end as
// TextFileReader::ReadLine ends them; an empty line is no record. Lines that
// hold another separator than the semicolon are noted in
// input.foreignSeparatorLines. With a `meter`, ticks once a record with the
// bytes read.
SemicolonListEnd ReadSemicolonRecords(TextFileReader& reader, std::string_view firstLine,
                                      std::size_t maxLineBytes, InputList& input,
                                      ProgressMeter* meter);

}  // namespace orrindale::review
