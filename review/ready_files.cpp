// The ready files: their names and lines, written part by part into
// temporary files, and committed beside the report.
#include "ready_files.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <system_error>
#include <utility>

#include "base/file_error.h"
#include "platform/platform.h"
#include "safe_output/folder.h"
#include "safe_output/output_names.h"

namespace orrindale::review {
namespace {

// Whether the four fields of `record` still stand side by side in `bytes`,
// one semicolon apart, as in the line they were read from: its ready line is
// then that stretch of the list, copied whole.
bool IsWholeLine(const char* bytes, const ListFields::Record& record) {
    for (std::size_t k = 0; k + 1 < record.size(); ++k) {
        // A field at offset 10 with length 3 gives an `end` of 13, so the next field must start at
        // 14 with the semicolon at 13. The offset is compared first, so bytes[end] is read only
        // where another field starts right after it.
        const std::size_t end = record[k].offset + record[k].length;
        if (record[k + 1].offset != end + 1 || bytes[end] != ';') {
            return false;
        }
    }
    return true;
}

// The ready files of an earlier run in `folder` that this run, writing
// `readyFiles` parts, does not replace: they would be uploaded a second time.
Expected<std::vector<std::filesystem::path>> FindLeftoverReadyFiles(
    const std::filesystem::path& folder, std::int64_t readyFiles) {
    std::vector<platform::FolderEntry> entries;
    // Without the whole listing, an old part could stay behind unnoticed.
    if (const std::error_code ec = platform::ListFolder(folder, entries)) {
        return WriteError(folder, "its files could not be listed: " + SystemReason(ec), ec);
    }
    std::vector<std::filesystem::path> leftovers;
    for (const platform::FolderEntry& entry : entries) {
        const std::u8string name = entry.name.u8string();
        const std::string_view nameText(reinterpret_cast<const char*>(name.data()), name.size());
        if (!IsReadyFileName(nameText)) {
            continue;
        }
        // With two parts, "Ready for TIN Match 2.txt" is matched here and kept, while "Ready for
        // TIN Match 3.txt" stays unmatched and may be a leftover.
        bool written = false;
        for (std::int64_t part = 1; part <= readyFiles && !written; ++part) {
            written = nameText == ReadyFileName(part);
        }
        // A folder with such a name is passed over, since what is collected here is handed to the
        // commit for removal.
        if (!written && (entry.type == std::filesystem::file_type::regular ||
                         entry.type == std::filesystem::file_type::symlink)) {
            leftovers.push_back(folder / entry.name);
        }
    }
    // The result does not depend on the listing's order. Paths compare as text, so part 10 comes
    // before part 2.
    std::sort(leftovers.begin(), leftovers.end());
    return leftovers;
}

}  // namespace

bool IsReviewOutputName(std::string_view name) {
    return InCaseOf(name, kReportFileName) == kReportFileName ||
           IsReadyFileName(InCaseOf(name, kReadyFileStem));
}

bool HoldsEarlierOutputs(const std::filesystem::path& folder) {
    return platform::Exists(folder / kReportFileName) || platform::Exists(folder / kReadyFileName);
}

std::int64_t ReadyFileCount(std::size_t records, std::int64_t recordsPerFile) {
    const auto perFile = static_cast<std::size_t>(recordsPerFile);
    // Rounds up: at 100 records a file, 200 records give 299 / 100 = 2 and 201 give 300 / 100 = 3.
    // No records give 0, which is raised to 1. `recordsPerFile` is the divisor and must be at
    // least 1.
    return std::max<std::int64_t>(1, static_cast<std::int64_t>((records + perFile - 1) / perFile));
}

void WriteReadyFile(const ReviewTable& table, std::size_t first, std::size_t count,
                    const std::function<void(std::string_view)>& readyFile) {
    constexpr std::size_t kBlockSize = 64 * 1024;
    const ListFields& fields = *table.fields;
    const char* bytes = fields.bytes.data();
    std::string block(kBlockSize, '\0');
    std::size_t used = 0;
    // The last part is asked for with a full `count` too, so its end is cut to the table's.
    const std::size_t end = std::min(table.size(), first + count);
    for (std::size_t i = first; i < end; ++i) {
        const ListFields::Record& record = fields.records[i];
        // The fields, three semicolons and CR LF.
        const std::size_t size =
            record[0].length + record[1].length + record[2].length + record[3].length + 5;
        // `used` stays within the block, so the subtraction cannot wrap. Pending lines go out
        // before the resize, which makes room for a line longer than the block. The view is good
        // only during the call, because the block is then written over.
        if (size > block.size() - used) {
            readyFile(std::string_view(block.data(), used));
            used = 0;
            block.resize(std::max(block.size(), size));
        }
        char* out = block.data() + used;
        if (IsWholeLine(bytes, record)) {
            // Fields of 1, 9, 5 and 4 bytes make a `size` of 24: 22 bytes are copied, semicolons
            // included, and the line end is added below.
            std::memcpy(out, bytes + record[0].offset, size - 2);
            out += size - 2;
        } else {
            for (std::size_t k = 0; k < record.size(); ++k) {
                std::memcpy(out, bytes + record[k].offset, record[k].length);
                out += record[k].length;
                if (k + 1 < record.size()) {
                    *out++ = ';';
                }
            }
        }
        // Both branches leave `out` two bytes short of `size`, so the line end fills exactly the
        // room counted for it.
        out[0] = '\r';
        out[1] = '\n';
        used += size;
    }
    readyFile(std::string_view(block.data(), used));
}

Expected<std::vector<TemporaryFile>> WriteReadyFiles(const ReviewTable& table,
                                                     const std::filesystem::path& folder,
                                                     std::int64_t recordsPerFile,
                                                     const ProgressMeter& meter,
                                                     ReviewOutcome& outcome) {
    // At least 1 even for an empty table, which is why FinishReadyFiles can count on a last part.
    const std::int64_t partCount = ReadyFileCount(table.size(), recordsPerFile);
    const auto perFile = static_cast<std::size_t>(recordsPerFile);
    std::vector<TemporaryFile> parts;
    parts.reserve(static_cast<std::size_t>(partCount));
    for (std::int64_t part = 1; part <= partCount; ++part) {
        // The name is recorded before its file exists, so after a failure or a stop
        // outcome.readyFiles can name parts that were not completed.
        outcome.readyFiles.push_back(folder / ReadyFileName(part));
        Expected<TemporaryFile> readyFile = TemporaryFile::CreateBeside(outcome.readyFiles.back());
        if (!readyFile) {
            return readyFile.error();
        }
        WriteReadyFile(table, static_cast<std::size_t>(part - 1) * perFile, perFile,
                       [&readyFile](std::string_view block) { readyFile->Write(block); });
        // parts.back() is still the previous part here, because the current one joins the vector
        // just below. The first pass has no previous part to finish.
        if (!parts.empty()) {
            if (Status finished = parts.back().Finish(); !finished) {
                return finished.error();
            }
        }
        parts.push_back(std::move(*readyFile));
        if (meter.StopRequested()) {
            return StoppedError();
        }
    }
    outcome.recordsReady = static_cast<std::int64_t>(table.size());
    return parts;
}

Status FinishReadyFiles(std::vector<TemporaryFile>& parts, std::size_t records,
                        ProgressMeter& meter) {
    if (!meter.Enter(JobPhase::kWritingFiles, records)) {
        return StoppedError();
    }
    // `parts` must not be empty, as back() has no meaning on an empty vector.
    if (Status finished = parts.back().Finish(); !finished) {
        return finished;
    }
    // The phase's full count is reported once the file is finished; a stop requested by then still
    // ends the job before the commit.
    if (!meter.Update(records)) {
        return StoppedError();
    }
    return Ok();
}

Status CommitReadyFilesAndReport(const std::filesystem::path& folder,
                                 std::vector<TemporaryFile>& parts, TemporaryFile& reportFile,
                                 const HeldFileWatch& heldFiles,
                                 std::vector<std::filesystem::path>& removed) {
    // Listed before the commit, so a folder that cannot be listed fails the job while nothing has
    // been put in place yet.
    Expected<std::vector<std::filesystem::path>> leftovers =
        FindLeftoverReadyFiles(folder, static_cast<std::int64_t>(parts.size()));
    if (!leftovers) {
        return leftovers.error();
    }
    // These pointers refer to the caller's files, so `parts` must not grow or shrink until the
    // commit returns.
    std::vector<TemporaryFile*> commit;
    for (TemporaryFile& part : parts) {
        commit.push_back(&part);
    }
    commit.push_back(&reportFile);
    if (Status committed = TemporaryFile::CommitTogether(commit, *leftovers, heldFiles);
        !committed) {
        return committed;
    }
    // Filled after a successful commit only; on failure the caller's `removed` is left as it was.
    removed = std::move(*leftovers);
    return Ok();
}

}  // namespace orrindale::review
