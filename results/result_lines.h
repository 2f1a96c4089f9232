// The results file read twice: once to learn what the workbook's layout
// depends on (how many lines there are, whether any carries an account
// number), then again to write the rows. A regular file is simply opened
// again; a pipe can be read only once, so its lines are kept meanwhile in a
// working file in the workbook's folder, named as the workbook's temporary
// files are and removed as they are (when done, on an interrupt, or by the
// next run's clean-up of stale ones), so nothing lands in a folder the user
// did not choose, such as the root of a drive.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/job_progress.h"
#include "results_rows.h"
#include "safe_output/atomic_file.h"
#include "user_input/text_reader.h"

namespace orrindale::results {

class ResultLines {
public:
    // Opens `file` for the first reading. A pipe's lines are kept in a
    // working file beside `workbookFile`, which errors about it name. Errors:
    // those of TextFileReader::Open, and kCannotWrite when no working file
    // can be made there.
    static Expected<ResultLines> Open(const std::filesystem::path& file,
                                      const std::filesystem::path& workbookFile);

    // The first reading, through the whole file. A line counts as carrying
    // an account number when `makeRow` gives its row one. Errors: those of
    // the reads. A pipe's lines that can't be kept are reported by Rewind().
    // With a `meter`, reports the bytes read, and fails with kStopped on request.
    Status Survey(RowMaker makeRow, ProgressMeter* meter = nullptr);

    ResultLines(ResultLines&&) noexcept = default;
    ResultLines& operator=(ResultLines&&) noexcept = default;
    ResultLines(const ResultLines&) = delete;
    ResultLines& operator=(const ResultLines&) = delete;
    ~ResultLines() = default;

    // What the first reading found: the lines in the file, whether any
    // carries an account number, and how many carry a code whose record
    // needs following up (for the progress of the Follow-up sheet).
    std::uint64_t Count() const { return m_count; }
    bool AnyAccountNumber() const { return m_anyAccountNumber; }
    std::uint64_t FollowUpCount() const { return m_followUps; }
    // Whether any line carries a result code from 0 to 8.
    bool AnyResultCode() const { return m_anyResultCode; }

    // Starts the second reading, from the first line. Errors: those of
    // TextFileReader::Open, and kCannotWrite when a pipe's lines could not be
    // kept.
    Status Rewind();

    // The next line of the second reading, as TextFileReader::ReadLine gives
    // it; false at the end or on a read error, which Failure() then holds.
    bool ReadLine(std::string& line);
    const std::optional<Error>& Failure() const { return m_failure; }

private:
    ResultLines(std::filesystem::path file, std::filesystem::path workbookFile)
        : m_file(std::move(file)), m_workbookFile(std::move(workbookFile)) {}
    void Keep(std::string_view line);

    std::filesystem::path m_file;
    std::filesystem::path m_workbookFile;
    std::uint64_t m_count = 0;
    bool m_anyAccountNumber = false;
    std::uint64_t m_followUps = 0;
    bool m_anyResultCode = false;
    std::optional<TextFileReader> m_reader;  // of the file, or of the kept lines
    // A pipe's lines, each ended by LF. Held by pointer: the reader of the
    // second reading reads from it, wherever this object is moved.
    std::unique_ptr<TemporaryFile> m_kept;
    std::optional<Error> m_failure;
};

}  // namespace orrindale::results
