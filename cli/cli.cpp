// Command parsing (through CLI11) and the exit status of orrindale-cli.
#include "cli.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "base/counts.h"
#include "base/error.h"
#include "base/file_error.h"
#include "base/job_progress.h"
#include "base/orrindale_config.h"
#include "platform/platform.h"
#include "progress_line.h"
#include "results/convert_results.h"
#include "review/review_run.h"
#include "safe_output/commit_journal.h"
#include "safe_output/folder.h"
#include "user_input/encoding.h"

namespace orrindale::cli {
namespace {

// The synopsis that heads the help, as the manual page gives it.
constexpr std::string_view kSynopsis =
    "Usage: orrindale-cli review FILE...\n"
    "       orrindale-cli convert FILE...\n"
    "       orrindale-cli convert --list LIST FILE\n"
    "       orrindale-cli --help | --version\n";

constexpr std::string_view kReviewDescription =
    "Checks and repairs each TIN list (type;TIN;name[;account], an\n"
    "Excel workbook, or comma- or tab-separated as a spreadsheet saves\n"
    "it) and writes \"Ready for TIN Match.txt\" and \"Potential Errors.txt\"\n"
    "beside it; a list of more than 100000 records goes out in several\n"
    "files, \"Ready for TIN Match 2.txt\" and on.";

constexpr std::string_view kConvertDescription =
    "Turns each Bulk TIN Matching results file into\n"
    "\"Tin Match Results.xlsx\" beside it. With --list, matches the\n"
    "results of one FILE back to the rows of the list that was reviewed\n"
    "for them.";

constexpr std::string_view kFooter =
    "\"--\" ends the options: every word after it is a FILE, even one that\n"
    "starts with \"-\". The outputs have fixed names, so the FILEs of one run\n"
    "must each be in a folder of their own.\n"
    "\n"
    "Exit status: 0 when every file was done, 1 when a file could not be read or\n"
    "written, a review left no record to upload, a results file carried no\n"
    "result code or most of the LIST was not in it (the other files are still\n"
    "done), 2 for a usage error (two FILEs in one folder among them).";

// CLI11's help, headed by the usage as the manual page gives it: the
// synopsis above for the command, and for a job its usage line first, then
// what it does.
class SynopsisFormatter : public CLI::Formatter {
public:
    SynopsisFormatter() { column_width(16); }

    std::string make_description(const CLI::App*) const override { return {}; }

    std::string make_usage(const CLI::App* app, std::string name) const override {
        if (app->get_parent() == nullptr) {
            return std::string(kSynopsis);
        }
        const std::string options = app->get_name() == "convert" ? " [--list LIST]" : "";
        return "Usage: " + name + " [-h]" + options + " [--] FILE...\n\n" + app->get_description() +
               "\n";
    }
};

// The one place where an error becomes an exit status.
int ExitStatusFor(ErrorCode code) {
    return code == ErrorCode::kNoFileChosen ? kExitUsage : kExitJobFailed;
}

// A usage error in one line, with where the usage is.
int Usage(std::ostream& err, std::string_view problem, std::string_view helpCommand) {
    err << "orrindale-cli: " << problem << " Run '" << helpCommand << "' for the usage.\n";
    return kExitUsage;
}

// How many letters must be typed, left out or changed to make `a` into `b`.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] =
                std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The known word that `word` is a slip of the fingers away from, if any:
// "reveiw" for "review".
std::optional<std::string_view> DidYouMean(std::string_view word,
                                           std::initializer_list<std::string_view> known) {
    std::optional<std::string_view> nearest;
    std::size_t best = 3;  // more than two slips is another word
    for (const std::string_view candidate : known) {
        const std::size_t distance = EditDistance(word, candidate);
        if (distance < best && distance < candidate.size()) {
            best = distance;
            nearest = candidate;
        }
    }
    return nearest;
}

std::string UnknownWord(std::string_view kind, std::string_view word,
                        std::initializer_list<std::string_view> known) {
    std::string problem = "unknown " + std::string(kind) + " \"" + std::string(word) + "\".";
    if (const std::optional<std::string_view> meant = DidYouMean(word, known)) {
        problem += " Did you mean \"" + std::string(*meant) + "\"?";
    }
    return problem;
}

// The words that CLI11 did not expect, in plain words: the first option or
// command that is none of ours.
std::string ExtrasProblem(const std::vector<std::string>& args, bool commandChosen) {
    for (std::size_t k = commandChosen ? 1 : 0; k < args.size(); ++k) {
        const std::string& word = args[k];
        if (word == "--") {
            break;
        }
        if (word.starts_with('-')) {
            return UnknownWord("option", word, {"--help", "--version", "--list"});
        }
        if (!commandChosen) {
            return UnknownWord("command", word, {"review", "convert"});
        }
    }
    return "unexpected words on the command line.";
}

bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    if (a == b) {
        return true;
    }
    // Two spellings of one folder (a link, "..", another case on Windows).
    return platform::SameFile(a, b);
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

// The command that prints the help of the job that `app` was given, or of
// the whole command line.
std::string HelpCommand(const CLI::App& app) {
    const std::vector<CLI::App*> jobs = app.get_subcommands();
    return jobs.empty() ? "orrindale-cli --help"
                        : "orrindale-cli " + jobs.front()->get_name() + " --help";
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

// The progress line (progress_line.h) of a long job, written over in place
// and cleared at the end. Shows only once the job has run a second, and
// never when standard error is not a terminal.
class ProgressLine {
public:
    ProgressLine(std::ostream& err, std::optional<int> columns, std::string verb, std::string file)
        : m_err(err), m_columns(columns), m_verb(std::move(verb)), m_file(std::move(file)) {
        // Reported even off a terminal, where it is dropped: the jobs run alike.
        m_control.report = [this](const JobProgress& progress) {
            m_progress = progress;
            Show();
        };
        m_control.waiting = [this](const std::filesystem::path& held) {
            m_waitingFor = held;
            Show();
        };
    }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;
    ~ProgressLine() {
        if (m_shown) {
            m_err << "\r\x1b[K" << std::flush;  // back to the start, the line erased
        }
    }

    const JobControl& Control() const { return m_control; }

private:
    void Show() {
        if (!m_columns || std::chrono::steady_clock::now() - m_start < std::chrono::seconds(1)) {
            return;
        }
        m_err << "\r\x1b[K" << ProgressText(m_verb, m_file, m_progress, m_waitingFor, m_columns)
              << std::flush;
        m_shown = true;
    }

    std::ostream& m_err;
    std::optional<int> m_columns;
    std::string m_verb;
    std::string m_file;
    JobControl m_control;
    JobProgress m_progress;
    std::filesystem::path m_waitingFor;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    bool m_shown = false;
};

int Failed(const Error& error, std::ostream& err) {
    err << "orrindale-cli: " << error.message << "\n";
    return ExitStatusFor(error.code);
}

// The note of a job that first finished an earlier run's commit in its folder.
void TellFinishedCommit(bool finished, const std::filesystem::path& file, std::ostream& err) {
    if (finished) {
        err << "orrindale-cli: " << PathText(file) << ": " << kFinishedInterruptedCommit << "\n";
    }
}

// Runs a job on `file` with its progress line (`verb`, "Reviewing"), and tells
// how it ended: its error, or the note of an earlier run's commit that it
// finished and then what `tell` says of its outcome. Returns the file's exit
// status: the error's, or `tell`'s.
template <class Job, class Tell>
int RunJobOn(const std::filesystem::path& file, std::string_view verb, std::ostream& err,
             std::optional<int> columns, const Job& job, const Tell& tell) {
    const auto outcome = [&] {
        const ProgressLine progress(err, columns, std::string(verb), PathText(file.filename()));
        return job(progress.Control());
    }();
    if (!outcome) {
        return Failed(outcome.error(), err);
    }
    TellFinishedCommit(outcome->finishedInterruptedCommit, file, err);
    return tell(*outcome);
}

int ReviewFile(const std::filesystem::path& file, std::ostream& out, std::ostream& err,
               std::optional<int> columns) {
    const auto job = [&file](const JobControl& control) {
        return review::RunReview(file, control);
    };
    return RunJobOn(file, "Reviewing", err, columns, job, [&](const review::ReviewOutcome& done) {
        out << PathText(file) << ": "
            << CountOf(static_cast<std::uint64_t>(done.totalRows), "record", "records")
            << " reviewed.\n";
        for (const std::filesystem::path& readyFile : done.readyFiles) {
            out << "  " << PathText(readyFile) << "\n";
        }
        out << "  " << PathText(done.reportFile) << "\n";
        for (const std::filesystem::path& removed : done.removedFiles) {
            out << "  removed " << PathText(removed) << ", a part of an earlier, longer list\n";
        }
        if (done.recordsFlagged > 0) {
            out << review::FlaggedRecordsLine(done.recordsFlagged) << "\n";
        }
        out << (done.readyFiles.size() > 1 ? review::kFilesReady : review::kFileReady) << "\n";
        return kExitSuccess;
    });
}

int ConvertFile(const std::filesystem::path& file, const results::ConversionOptions& options,
                std::ostream& out, std::ostream& err, std::optional<int> columns) {
    const auto job = [&](const JobControl& control) {
        return results::ConvertResults(file, options, control);
    };
    return RunJobOn(
        file, "Converting", err, columns, job, [&](const results::ConversionOutcome& done) {
            out << PathText(file) << ": " << CountOf(done.rows, "row", "rows") << " converted.\n"
                << "  " << PathText(done.workbookFile) << "\n"
                << results::ConversionStatus(done.rows, done.matched) << "\n";
            if (done.list) {
                out << results::ListMatchStatus(*done.list) << "\n";
                if (done.list->mostlyUnmatched) {
                    err << "orrindale-cli: " << results::UnmatchedListMessage(*done.list, file)
                        << "\n";
                    return kExitJobFailed;
                }
            }
            return kExitSuccess;
        });
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        std::optional<int> errColumns) {
    CLI::App app("", "orrindale-cli");
    app.formatter(std::make_shared<SynopsisFormatter>());
    app.set_help_flag("-h,--help", "Show this help and exit.");
    app.set_version_flag("-V,--version", "orrindale-cli " + std::string(config::kVersion),
                         "Show the version and exit.");
    app.footer(std::string(kFooter));
    app.require_subcommand(0, 1);
    // On Windows CLI11 would take "/x" for an option; a FILE may start with a
    // slash ("/lists/payees.txt" on the current drive). Set before the jobs,
    // which take it over.
    app.allow_windows_style_options(false);

    // Only one job is taken, so both can fill the one list of files (UTF-8).
    std::vector<std::string> files;
    std::optional<std::string> list;
    for (const auto& [name, description] :
         {std::pair{"review", kReviewDescription}, std::pair{"convert", kConvertDescription}}) {
        CLI::App* job = app.add_subcommand(name, std::string(description));
        job->add_option("FILE", files, "The files, each in a folder of its own.")->type_name("");
        if (std::string_view(name) == "convert") {
            job->add_option("--list", list,
                            "The list that was reviewed for the results (text, CSV or\n"
                            "Excel), to match them back to its rows.")
                ->type_name("LIST");
        }
    }

    try {
        // CLI11 takes the words last to first.
        app.parse(std::vector<std::string>(args.rbegin(), args.rend()));
    } catch (const CLI::CallForHelp&) {
        // The help of the job named before "--help", or of the whole command.
        out << app.help();
        return kExitSuccess;
    } catch (const CLI::CallForVersion& version) {
        out << version.what() << "\n";
        return kExitSuccess;
    } catch (const CLI::ExtrasError&) {
        const bool commandChosen = !app.get_subcommands().empty();
        return Usage(err, ExtrasProblem(args, commandChosen), HelpCommand(app));
    } catch (const CLI::ParseError& error) {
        return Usage(err, std::string(error.what()) + ".", HelpCommand(app));
    }

    const std::vector<CLI::App*> jobs = app.get_subcommands();
    if (jobs.empty()) {
        return Usage(err, "no command given.", HelpCommand(app));
    }
    if (jobs.front()->get_name() == "review") {
        return ForEachFile(files, "Review", err, [&](const std::filesystem::path& file) {
            return ReviewFile(file, out, err, errColumns);
        });
    }
    results::ConversionOptions options;
    if (list) {
        if (list->empty()) {
            return Usage(err, "--list names no file: give the list that was reviewed.",
                         HelpCommand(app));
        }
        // One list answers one results file; several are in several folders.
        if (files.size() > 1) {
            return Usage(err, "--list goes with one results FILE: convert them one at a time.",
                         HelpCommand(app));
        }
        options.list = PathFromText(*list);
    }
    return ForEachFile(files, "Convert", err, [&](const std::filesystem::path& file) {
        return ConvertFile(file, options, out, err, errColumns);
    });
}

}  // namespace orrindale::cli
