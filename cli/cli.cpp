// Command parsing and the exit status of orrindale-cli.
#include "cli.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "common/error.h"
#include "common/file_error.h"
#include "common/folder.h"
#include "common/orrindale_config.h"
#include "results/convert_results.h"
#include "review/review_run.h"

namespace orrindale::cli {
namespace {

constexpr std::string_view kUsage =
    "Usage: orrindale-cli review FILE...\n"
    "       orrindale-cli convert FILE...\n"
    "\n"
    "  review   Checks and repairs each TIN list (type;TIN;name[;account], an\n"
    "           Excel workbook, or comma- or tab-separated as a spreadsheet saves\n"
    "           it) and writes\n"
    "           \"Ready for TIN Match.txt\" and \"Potential Errors.txt\" beside it;\n"
    "           a list of more than 100000 records goes out in several files,\n"
    "           \"Ready for TIN Match 2.txt\" and on.\n"
    "  convert  Turns each Bulk TIN Matching results file into\n"
    "           \"Tin Match Results.xlsx\" beside it.\n"
    "\n"
    "The outputs have fixed names, so the FILEs of one run must each be in a\n"
    "folder of their own.\n"
    "\n"
    "Options:\n"
    "  -h, --help     Show this help and exit.\n"
    "  -V, --version  Show the version and exit.\n"
    "\n"
    "Exit status: 0 when every file was done, 1 when a file could not be read or\n"
    "written or a review left no record to upload (the other files are still\n"
    "done), 2 for a usage error (two FILEs in one folder among them).\n";

// The one place where an error becomes an exit status.
int ExitStatusFor(ErrorCode code) {
    return code == ErrorCode::kNoFileChosen ? kExitUsage : kExitJobFailed;
}

int Usage(std::ostream& err, std::string_view problem) {
    err << "orrindale-cli: " << problem << "\n\n" << kUsage;
    return kExitUsage;
}

bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    if (a == b) {
        return true;
    }
    // Two spellings of one folder (a link, "..", another case on Windows).
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

// Outputs land beside their input under fixed names, so of two inputs in one
// folder the second would silently replace what the first produced. Returns
// the usage error naming the first such pair, before any job runs. A path
// whose folder can't be found is left for its job to report.
std::optional<std::string> FindSharedFolder(const std::vector<std::filesystem::path>& files,
                                            std::string_view verb) {
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> folders;
    for (const std::filesystem::path& file : files) {
        if (Expected<std::filesystem::path> folder = FolderOfPath(file); folder) {
            for (const auto& [earlier, earlierFolder] : folders) {
                if (SameFolder(earlierFolder, *folder)) {
                    return Quoted(earlier) + " and " + Quoted(file) +
                           " are in the same folder, so the second would replace the outputs "
                           "of the first. " +
                           std::string(verb) + " them one at a time.";
                }
            }
            folders.emplace_back(file, std::move(*folder));
        }
    }
    return std::nullopt;
}

// Runs `job` on each file (UTF-8 text) in turn; a failure is reported and
// the next file done. The job returns the file's exit status.
int ForEachFile(const std::vector<std::string>& names, std::string_view verb, std::ostream& err,
                const std::function<int(const std::filesystem::path&)>& job) {
    if (names.empty() ||
        std::any_of(names.begin(), names.end(), [](const std::string& f) { return f.empty(); })) {
        err << "orrindale-cli: " << kSelectFileFirst << "\n";
        return kExitUsage;
    }
    std::vector<std::filesystem::path> files;
    files.reserve(names.size());
    for (const std::string& name : names) {
        files.push_back(PathFromText(name));
    }
    if (const std::optional<std::string> clash = FindSharedFolder(files, verb)) {
        err << "orrindale-cli: " << *clash << "\n";
        return kExitUsage;
    }
    int status = kExitSuccess;
    for (const std::filesystem::path& file : files) {
        status = std::max(status, job(file));
    }
    return status;
}

int Failed(const Error& error, std::ostream& err) {
    err << "orrindale-cli: " << error.message << "\n";
    return ExitStatusFor(error.code);
}

int Review(const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
    Expected<review::ReviewOutcome> outcome = review::RunReview(file);
    if (!outcome) {
        return Failed(outcome.error(), err);
    }
    out << PathText(file) << ": " << outcome->totalRows << " records reviewed.\n";
    for (const std::filesystem::path& readyFile : outcome->readyFiles) {
        out << "  " << PathText(readyFile) << "\n";
    }
    out << "  " << PathText(outcome->reportFile) << "\n";
    for (const std::filesystem::path& removed : outcome->removedFiles) {
        out << "  removed " << PathText(removed) << ", a part of an earlier, longer list\n";
    }
    if (outcome->recordsReady == 0) {
        err << "orrindale-cli: " << PathText(file) << ": " << review::kNoRecordLeft << "\n";
        return kExitJobFailed;
    }
    if (outcome->recordsFlagged > 0) {
        out << review::FlaggedRecordsLine(outcome->recordsFlagged) << "\n";
    }
    out << (outcome->readyFiles.size() > 1 ? "Files are ready.\n" : "File is ready.\n");
    return kExitSuccess;
}

int Convert(const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
    Expected<results::ConversionOutcome> outcome = results::ConvertResults(file);
    if (!outcome) {
        return Failed(outcome.error(), err);
    }
    out << PathText(file) << ": " << outcome->rows << " rows converted.\n"
        << "  " << PathText(outcome->workbookFile) << "\n";
    return kExitSuccess;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        return Usage(err, "no command given");
    }
    const std::string& command = args.front();
    const std::vector<std::string> files(args.begin() + 1, args.end());
    if (command == "-h" || command == "--help") {
        out << kUsage;
        return kExitSuccess;
    }
    if (command == "-V" || command == "--version") {
        out << "orrindale-cli " << config::kVersion << "\n";
        return kExitSuccess;
    }
    if (command == "review") {
        return ForEachFile(files, "Review", err, [&](const std::filesystem::path& file) {
            return Review(file, out, err);
        });
    }
    if (command == "convert") {
        return ForEachFile(files, "Convert", err, [&](const std::filesystem::path& file) {
            return Convert(file, out, err);
        });
    }
    return Usage(err, "unknown command \"" + command + "\"");
}

}  // namespace orrindale::cli
