// Reading a TIN list in the upload's own form, "type;TIN;name;account" a
// line, into its fields.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/job_progress.h"
#include "user_input/text_reader.h"
#include "user_input/tin_list.h"

namespace orrindale {

// How the reading of a semicolon list ended.
enum class SemicolonListEnd {
    kRead,      // every record is in the list's fields
    kTooLarge,  // a line longer than maxLineBytes, or more records than the fields take
    kStopped,   // the meter's caller asked to stop
    kFailed,    // the reader failed: reader.Failure() says why
};

// Reads the records of `reader` into list.fields, starting with `firstLine`,
// which the caller has already taken from it. The list is kept whole in the
// fields' bytes, and each record's fields are positions in them. Lines end as
// TextFileReader::ReadLine ends them; an empty line is no record. Lines that
// hold another separator than the semicolon are noted in
// list.layout.foreignSeparatorLines. With a `meter`, ticks once a record with the
// bytes read.
SemicolonListEnd ReadSemicolonRecords(TextFileReader& reader, std::string_view firstLine,
                                      std::size_t maxLineBytes, TinList& list,
                                      ProgressMeter* meter);

}  // namespace orrindale
