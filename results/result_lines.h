// The results file read twice: once to learn what the workbook's layout
// depends on (how many lines there are, whether any carries an account
// number), then again to write the rows. A regular file is simply opened
// again; a pipe can be read only once, so its lines are kept meanwhile in an
// unnamed scratch file, which the system deletes when it is closed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "common/job_progress.h"
#include "common/text_reader.h"
#include "results_rows.h"

namespace orrindale::results {

class ResultLines {
public:
    // Opens `file` for the first reading. `workbookFile` names the workbook
    // in the error when a pipe's lines can't be kept. Errors: those of
    // TextFileReader::Open, and kCannotWrite.
    static Expected<ResultLines> Open(const std::filesystem::path& file,
                                      const std::filesystem::path& workbookFile);

    // The first reading, through the whole file. A line counts as carrying
    // an account number when `makeRow` gives its row one. Errors: those of
    // the reads, and kCannotWrite when a pipe's lines can't be kept. With a
    // `meter`, reports the bytes read, and fails with kStopped on request.
    Status Survey(RowMaker makeRow, ProgressMeter* meter = nullptr);

    ResultLines(ResultLines&&) noexcept = default;
    ResultLines& operator=(ResultLines&&) noexcept = default;
    ResultLines(const ResultLines&) = delete;
    ResultLines& operator=(const ResultLines&) = delete;
    ~ResultLines() = default;

    // What the first reading found: the lines in the file, and whether any
    // carries an account number.
    std::uint64_t Count() const { return m_count; }
    bool AnyAccountNumber() const { return m_anyAccountNumber; }

    // Starts the second reading, from the first line.
    Status Rewind();

    // The next line of the second reading, as TextFileReader::ReadLine gives
    // it; false at the end or on a read error, which Failure() then holds.
    bool ReadLine(std::string& line);
    const std::optional<Error>& Failure() const { return m_failure; }

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    ResultLines(std::filesystem::path file, std::filesystem::path workbookFile)
        : m_file(std::move(file)), m_workbookFile(std::move(workbookFile)) {}
    Status Keep(std::string_view line);
    bool ReadKeptLine(std::string& line);

    std::filesystem::path m_file;
    std::filesystem::path m_workbookFile;
    std::uint64_t m_count = 0;
    bool m_anyAccountNumber = false;
    std::optional<TextFileReader> m_reader;         // of the second reading of a regular file
    std::unique_ptr<std::FILE, FileCloser> m_kept;  // a pipe's lines, each ended by LF
    std::vector<char> m_buffer;                     // kept bytes read but not yet returned
    std::size_t m_begin = 0;                        // the first of them in m_buffer
    bool m_keptAtEnd = false;
    std::optional<Error> m_failure;
};

}  // namespace orrindale::results
