// Command parsing and the exit status of orrindale-cli.
#include "cli.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string_view>

#include "common/error.h"
#include "common/file_error.h"
#include "common/orrindale_config.h"
#include "results/convert_results.h"
#include "review/review_run.h"

namespace orrindale::cli {
namespace {

constexpr std::string_view kUsage =
    "Usage: orrindale-cli review FILE...\n"
    "       orrindale-cli convert FILE...\n"
    "\n"
    "  review   Checks and repairs each TIN list (type;TIN;name[;account]) and writes\n"
    "           \"Ready for TIN Match.txt\" and \"Potential Errors.txt\" beside it.\n"
    "  convert  Turns each Bulk TIN Matching results file into\n"
    "           \"Tin Match Results.xlsx\" beside it.\n"
    "\n"
    "Options:\n"
    "  -h, --help     Show this help and exit.\n"
    "  -V, --version  Show the version and exit.\n"
    "\n"
    "Exit status: 0 when every file was done, 1 when a file could not be read or\n"
    "written (the other files are still done), 2 for a usage error.\n";

// The one place where an error becomes an exit status.
int ExitStatusFor(ErrorCode code) {
    return code == ErrorCode::kNoFileChosen ? kExitUsage : kExitJobFailed;
}

int Usage(std::ostream& err, std::string_view problem) {
    err << "orrindale-cli: " << problem << "\n\n" << kUsage;
    return kExitUsage;
}

// Runs `job` on each file in turn; a failure is reported and the next file done.
int ForEachFile(const std::vector<std::string>& files, std::ostream& err,
                const std::function<Status(const std::filesystem::path&)>& job) {
    if (files.empty() ||
        std::any_of(files.begin(), files.end(), [](const std::string& f) { return f.empty(); })) {
        err << "orrindale-cli: " << kSelectFileFirst << "\n";
        return kExitUsage;
    }
    int status = kExitSuccess;
    for (const std::string& file : files) {
        if (Status done = job(std::filesystem::path(file)); !done) {
            err << "orrindale-cli: " << done.error().message << "\n";
            status = std::max(status, ExitStatusFor(done.error().code));
        }
    }
    return status;
}

Status Review(const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
    Expected<review::ReviewOutcome> outcome = review::RunReview(file);
    if (!outcome) {
        return outcome.error();
    }
    if (outcome->linesLeftOut > 0) {
        err << "orrindale-cli: warning: " << PathText(file) << ": only the first "
            << review::kMaxRecords << " records were reviewed; " << outcome->linesLeftOut
            << " more lines were left out.\n";
    }
    out << PathText(file) << ": " << outcome->totalRows << " records reviewed.\n"
        << "  " << PathText(outcome->readyFile) << "\n"
        << "  " << PathText(outcome->reportFile) << "\n"
        << "File is ready.\n";
    return Ok();
}

Status Convert(const std::filesystem::path& file, std::ostream& out) {
    Expected<results::ConversionOutcome> outcome = results::ConvertResults(file);
    if (!outcome) {
        return outcome.error();
    }
    out << PathText(file) << ": " << outcome->rows << " rows converted.\n"
        << "  " << PathText(outcome->workbookFile) << "\n";
    return Ok();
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
        return ForEachFile(
            files, err, [&](const std::filesystem::path& file) { return Review(file, out, err); });
    }
    if (command == "convert") {
        return ForEachFile(files, err,
                           [&](const std::filesystem::path& file) { return Convert(file, out); });
    }
    return Usage(err, "unknown command \"" + command + "\"");
}

}  // namespace orrindale::cli
