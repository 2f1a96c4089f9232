// Surveying the results file, and reading its lines a second time: a regular
// file from the disk again, a pipe's from the working copy made meanwhile.
#include "result_lines.h"

#include "base/file_error.h"
#include "user_input/fields.h"

namespace orrindale::results {
namespace {

Error KeepError(const std::filesystem::path& workbookFile, const std::filesystem::path& file,
                const std::error_code& reason) {
    return WriteError(workbookFile,
                      "the lines of " + Quoted(file) + " could not be kept in a working file (" +
                          SystemReason(reason) + ")",
                      reason);
}

}  // namespace

Expected<ResultLines> ResultLines::Open(const std::filesystem::path& file,
                                        const std::filesystem::path& workbookFile) {
    Expected<TextFileReader> reader = TextFileReader::Open(file);
    if (!reader) {
        return reader.error();
    }
    ResultLines lines(file, workbookFile);
    if (!reader->RegularFileSize()) {
        Expected<TemporaryFile> kept = TemporaryFile::CreateBeside(workbookFile);
        if (!kept) {
            return kept.error();
        }
        lines.m_kept = std::make_unique<TemporaryFile>(std::move(*kept));
    }
    lines.m_reader.emplace(std::move(*reader));
    return lines;
}

Status ResultLines::Survey(RowMaker makeRow, ProgressMeter* meter) {
    if (meter != nullptr &&
        !meter->Enter(JobPhase::kReadingList, m_reader->RegularFileSize().value_or(0))) {
        return StoppedError();
    }
    std::string line;
    while (m_reader->ReadLine(line)) {
        ++m_count;
        if (meter != nullptr && !meter->Tick(m_reader->BytesRead())) {
            return StoppedError();
        }
        // Most lines carry no account number, and the answer is known at the
        // first that does.
        if (!m_anyAccountNumber && !ResultAccountNumber(line).empty()) {
            m_anyAccountNumber = !makeRow(line).account.empty();
        }
        // A results file shows its first code on its first line; a file
        // without any is most likely not one (a TIN list chosen by mistake).
        const ResultCodeMeaning meaning = DescribeResultCode(ExtractResultCode(line));
        m_anyResultCode = m_anyResultCode || !meaning.text.empty();
        if (meaning.needsFollowUp) {
            ++m_followUps;
        }
        // A file longer than a sheet is refused; only its count matters then.
        if (m_kept && m_count <= kMaxDataRows) {
            Keep(line);
        }
    }
    if (m_reader->Failure()) {
        return *m_reader->Failure();
    }
    return Ok();
}

void ResultLines::Keep(std::string_view line) {
    // Lines hold no line end, so a LF after each one tells them apart again. A
    // failed write is remembered, and reported when the lines are read back.
    m_kept->Write(line);
    m_kept->Write("\n");
}

Status ResultLines::Rewind() {
    m_failure.reset();
    m_reader.reset();
    if (!m_kept) {
        Expected<TextFileReader> reader = TextFileReader::Open(m_file);
        if (!reader) {
            return reader.error();
        }
        m_reader.emplace(std::move(*reader));
        return Ok();
    }
    if (const std::error_code ec = m_kept->Rewind()) {
        return KeepError(m_workbookFile, m_file, ec);
    }
    // Each kept line ends in a LF and holds no other line end, so the lines
    // read back are the lines kept.
    m_reader.emplace(TextFileReader::FromSource(
        [kept = m_kept.get()](char* buffer, std::size_t size, int& failure) {
            return kept->Read(buffer, size, failure);
        },
        [file = m_file](int failure) {
            return ReadError(file,
                             "the working copy of its lines could not be read back (" +
                                 SystemReason(failure) + ")",
                             FromErrno(failure));
        }));
    return Ok();
}

bool ResultLines::ReadLine(std::string& line) {
    if (m_failure || !m_reader) {
        return false;
    }
    if (m_reader->ReadLine(line)) {
        return true;
    }
    m_failure = m_reader->Failure();
    return false;
}

}  // namespace orrindale::results
