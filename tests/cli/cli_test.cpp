// orrindale-cli run in-process: commands, messages, exit statuses, and the
// checks made before any file is done.
#include "cli.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "base/file_error.h"
#include "base/orrindale_config.h"
#include "safe_output/commit_journal.h"
#include "support/plain_command_line.h"
#include "support/temp_dir.h"

namespace orrindale::cli {
namespace {

using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WriteBytes;

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

CliRun RunCli(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = Run(args, out, err);
    return {status, out.str(), err.str()};
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(Cli, HelpAndVersion) {
    for (const char* flag : {"--help", "-h"}) {
        const CliRun run = RunCli({flag});
        EXPECT_EQ(run.status, kExitSuccess);
        EXPECT_TRUE(Contains(run.out, "orrindale-cli review FILE...")) << run.out;
        EXPECT_TRUE(Contains(run.out, "orrindale-cli convert FILE...")) << run.out;
        EXPECT_TRUE(Contains(run.out, "orrindale-cli convert --list LIST FILE")) << run.out;
    }
    const CliRun version = RunCli({"--version"});
    EXPECT_EQ(version.status, kExitSuccess);
    EXPECT_EQ(version.out, std::string("orrindale-cli ") + config::kVersion + "\n");
}

TEST(Cli, EachJobHasItsOwnHelpWhereverTheFlagStands) {
    TempDir dir;
    WriteBytes(dir / "a.csv", "1,123456789,A\n");
    const std::string list = (dir / "a.csv").string();
    const struct {
        std::vector<std::string> args;
        std::string usage;
    } cases[] = {
        {{"review", "--help"}, "Usage: orrindale-cli review [-h] [--] FILE...\n"},
        {{"review", list, "--help"}, "Usage: orrindale-cli review [-h] [--] FILE...\n"},
        {{"review", "-h", list}, "Usage: orrindale-cli review [-h] [--] FILE...\n"},
        {{"convert", list, "--help"},
         "Usage: orrindale-cli convert [-h] [--list LIST] [--] FILE...\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.usage);
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.status, kExitSuccess);
        EXPECT_TRUE(run.out.starts_with(c.usage)) << run.out;
        EXPECT_EQ(run.err, "");
    }
    // Help only: no file was done.
    EXPECT_EQ(dir.FileNames(), std::vector<std::string>{"a.csv"});
}

// A usage error is one line that says what was wrong and where the usage is,
// with the word that was meant when a slip of the fingers is all it takes.
TEST(Cli, UsageErrorsAreOneLineWithAPointerToTheHelp) {
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"reveiw", "list.txt"},
         "orrindale-cli: unknown command \"reveiw\". Did you mean \"review\"? Run "
         "'orrindale-cli --help' for the usage.\n"},
        {{"convrt", "results.txt"},
         "orrindale-cli: unknown command \"convrt\". Did you mean \"convert\"? Run "
         "'orrindale-cli --help' for the usage.\n"},
        {{"frobnicate"},
         "orrindale-cli: unknown command \"frobnicate\". Run 'orrindale-cli --help' for the "
         "usage.\n"},
        {{"--frobnicate"},
         "orrindale-cli: unknown option \"--frobnicate\". Run 'orrindale-cli --help' for the "
         "usage.\n"},
        {{"--hepl"},
         "orrindale-cli: unknown option \"--hepl\". Did you mean \"--help\"? Run "
         "'orrindale-cli --help' for the usage.\n"},
        {{"review", "--frobnicate", "list.txt"},
         "orrindale-cli: unknown option \"--frobnicate\". Run 'orrindale-cli review --help' "
         "for the usage.\n"},
        {{}, "orrindale-cli: no command given. Run 'orrindale-cli --help' for the usage.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.status, kExitUsage);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }
}

TEST(Cli, TwoDashesEndTheOptions) {
    // "--help" after "--" is a file's name, which here names no file.
    const CliRun run = RunCli({"review", "--", "--help"});
    EXPECT_EQ(run.status, kExitJobFailed);
    EXPECT_EQ(run.err,
              "orrindale-cli: Could not read \"--help\": no such file or directory. Check the name "
              "and the folder.\n");
}

TEST(Cli, ReviewsEveryFileAndReportsTheOneThatFailed) {
    TempDir dir;
    std::filesystem::create_directories(dir / "a");
    std::filesystem::create_directories(dir / "b");
    WriteBytes(dir / "a" / "list.txt", "1;123456789;A;\n");
    WriteBytes(dir / "b" / "list.txt", "2;987654321;B;\n");
    const std::string missing = (dir / "missing.txt").string();

    const CliRun run = RunCli(
        {"review", (dir / "a" / "list.txt").string(), missing, (dir / "b" / "list.txt").string()});
    EXPECT_EQ(run.status, kExitJobFailed);
    EXPECT_TRUE(Contains(run.err, "Could not read \"" + missing + "\": no such file")) << run.err;
    EXPECT_TRUE(Contains(run.out, "File is ready.")) << run.out;
    EXPECT_TRUE(std::filesystem::exists(dir / "a" / "Ready for TIN Match.txt"));
    EXPECT_TRUE(std::filesystem::exists(dir / "b" / "Potential Errors.txt"));
}

TEST(Cli, SaysHowManyRecordsMayComeBackBeforeTheFileIsReady) {
    TempDir dir;
    WriteBytes(dir / "list.txt", "1;12-3456780;ACME;\n2;000-12-3456;ANN;\n1;987654321;BOB;\n");
    const CliRun run = RunCli({"review", (dir / "list.txt").string()});
    EXPECT_EQ(run.status, kExitSuccess);
    EXPECT_TRUE(
        run.out.ends_with("2 records may come back with an error code: see step 6 of "
                          "Potential Errors.txt.\nFile is ready.\n"))
        << run.out;
}

TEST(Cli, RefusesTwoFilesWhoseOutputsWouldLandInOneFolder) {
    TempDir dir;
    std::filesystem::create_directories(dir / "sub");
    WriteBytes(dir / "a.txt", "1;123456789;A;\n");
    WriteBytes(dir / "b.txt", "2;987654321;B;\n");
    const std::string a = (dir / "a.txt").string();
    const std::string b = (dir / "b.txt").string();
    const std::string bBySub = (dir / "sub" / ".." / "b.txt").string();
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"review", a, b},
         "orrindale-cli: \"" + a + "\" and \"" + b +
             "\" are in the same folder, so the second would replace the outputs of the first. "
             "Review them one at a time.\n"},
        {{"convert", a, bBySub},
         "orrindale-cli: \"" + a + "\" and \"" + bBySub +
             "\" are in the same folder, so the second would replace the outputs of the first. "
             "Convert them one at a time.\n"},
        {{"review", a, a}, "\"" + a + "\" and \"" + a + "\" are in the same folder"},
        // The pair is named even when a file in another folder comes between.
        {{"review", a, (dir / "sub" / "c.txt").string(), b}, "\"" + a + "\" and \"" + b + "\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.status, kExitUsage);
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(dir.FileNames(), (std::vector<std::string>{"a.txt", "b.txt", "sub"}));
    }
}

TEST(Cli, RefusesOneFolderReachedThroughALink) {
    TempDir dir;
    std::filesystem::create_directories(dir / "lists");
    WriteBytes(dir / "lists" / "a.txt", "1;123456789;A;\n");
    WriteBytes(dir / "lists" / "b.txt", "2;987654321;B;\n");
    std::error_code ec;
    std::filesystem::create_directory_symlink(dir / "lists", dir / "link", ec);
    if (ec) {
        GTEST_SKIP() << "no symbolic links here: " << ec.message();
    }
    const CliRun run =
        RunCli({"review", (dir / "lists" / "a.txt").string(), (dir / "link" / "b.txt").string()});
    EXPECT_EQ(run.status, kExitUsage);
    EXPECT_TRUE(Contains(run.err, "are in the same folder")) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "lists" / "Ready for TIN Match.txt"));
}

TEST(Cli, FileNamesBeyondOneCodePageReachTheirFiles) {
    // Named in UTF-8; Windows would read a plain std::string in the ANSI code
    // page, which holds neither name whole, and find no such file.
    TempDir dir;
    for (const std::filesystem::path folder : {u8"Café", u8"日本"}) {
        SCOPED_TRACE(PathText(folder));
        const std::filesystem::path list = dir.path() / folder / "payees.txt";
        std::filesystem::create_directories(list.parent_path());
        WriteBytes(list, "1;123456789;A;\n");
        const std::string name = PathText(list);
        const CliRun run = RunCli({"review", name});
        EXPECT_EQ(run.status, kExitSuccess) << run.err;
        EXPECT_TRUE(Contains(run.out, name + ": 1 record reviewed.\n")) << run.out;
        EXPECT_TRUE(Contains(run.out, PathText(dir.path() / folder / "Ready for TIN Match.txt")))
            << run.out;
        EXPECT_TRUE(std::filesystem::exists(dir.path() / folder / "Potential Errors.txt"));
    }
}

// A list that leaves nothing to upload fails and writes nothing; the next
// file is done all the same.
TEST(Cli, AReviewThatLeavesNoRecordWritesNothingAndTheNextFileIsDone) {
    TempDir dir;
    std::filesystem::create_directories(dir / "a");
    std::filesystem::create_directories(dir / "b");
    WriteBytes(dir / "a" / "list.txt", ";;;;\n;;;;\n");
    WriteBytes(dir / "b" / "list.txt", "2;987654321;B;\n");
    const std::string empty = (dir / "a" / "list.txt").string();

    const CliRun run = RunCli({"review", empty, (dir / "b" / "list.txt").string()});
    EXPECT_EQ(run.status, kExitJobFailed);
    EXPECT_EQ(run.err, "orrindale-cli: Nothing was written: no record of \"" + empty +
                           "\" is left to upload.\n2 TINs are not 9 digits (step 1).\n");
    EXPECT_EQ(run.out.find(empty), std::string::npos) << run.out;
    EXPECT_TRUE(Contains(run.out, "File is ready.")) << run.out;
    EXPECT_EQ(dir.FileNames(), (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(std::filesystem::exists(dir / "a" / "Potential Errors.txt"));
}

// A ready file converted by mistake, not what the service sent back.
TEST(Cli, AConversionWithoutAnyResultCodeWritesNothingAndFails) {
    TempDir dir;
    WriteBytes(dir / "ready.txt", "1;123456789;A;\r\n2;987654321;B;\r\n");
    const std::string file = (dir / "ready.txt").string();
    const CliRun run = RunCli({"convert", file});
    EXPECT_EQ(run.status, kExitJobFailed);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "orrindale-cli: No line of \"" + file +
                           "\" carries a result code from 0 to 8. Is it the results file that "
                           "the service sent back? Nothing was written.\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "Tin Match Results.xlsx"));

    WriteBytes(dir / "ready.txt", "1;123456789;A;9\r\n2;987654321;B;0\r\n");
    const CliRun results = RunCli({"convert", file});
    EXPECT_EQ(results.status, kExitSuccess) << results.err;
    EXPECT_EQ(results.err, "");
}

TEST(Cli, AConversionSaysWhatTheWindowSaysAndHowTheListCameOut) {
    TempDir dir;
    WriteBytes(dir / "results.txt", "1;123456789;A;V1;0\n2;987654321;B;V2;3\n1;111111111;C;V3;7\n");
    WriteBytes(
        dir / "list.csv",
        "Vendor,Name,TIN\nV1,A,12-3456789\nV2,B,987-65-4321\nV3,C,11-1111111\nV4,D,12-34567AB\n"
        "V5,E,22-2222222\n");
    const std::string file = (dir / "results.txt").string();
    const std::string workbook = (dir / "Tin Match Results.xlsx").string();
    const CliRun plain = RunCli({"convert", file});
    EXPECT_EQ(plain.status, kExitSuccess) << plain.err;
    EXPECT_EQ(plain.out, file + ": 3 rows converted.\n  " + workbook +
                             "\nTin Match Results.xlsx: 3 records, 2 matched (66.7%).\n");

    const CliRun joined = RunCli({"convert", file, "--list", (dir / "list.csv").string()});
    EXPECT_EQ(joined.status, kExitSuccess) << joined.err;
    EXPECT_EQ(joined.err, "");
    EXPECT_TRUE(
        joined.out.ends_with("Tin Match Results.xlsx: 3 records, 2 matched (66.7%).\n"
                             "3 rows of list.csv matched, 1 not sent, 1 without an answer.\n"))
        << joined.out;

    // The results of another list: the workbook is written, and the run fails.
    std::filesystem::create_directories(dir / "o");
    WriteBytes(dir / "o" / "other.txt", "1;300000001;X;;0\n1;300000002;Y;;0\n1;300000003;Z;;0\n");
    const std::string moved = (dir / "o" / "other.txt").string();
    const CliRun unmatched = RunCli({"convert", "--list", (dir / "list.csv").string(), moved});
    EXPECT_EQ(unmatched.status, kExitJobFailed);
    EXPECT_EQ(unmatched.err, "orrindale-cli: Only 0 of 5 rows of \"" + (dir / "list.csv").string() +
                                 "\" are in \"" + moved +
                                 "\". Is it the list that was reviewed for these results?\n");
    EXPECT_TRUE(std::filesystem::exists(dir / "o" / "Tin Match Results.xlsx"));
}

TEST(Cli, AListGoesWithOneResultsFileAndNamesAFile) {
    TempDir dir;
    std::filesystem::create_directories(dir / "a");
    std::filesystem::create_directories(dir / "b");
    WriteBytes(dir / "a" / "results.txt", "1;123456789;A;0\n");
    WriteBytes(dir / "b" / "results.txt", "1;123456789;A;0\n");
    WriteBytes(dir / "list.txt", "1;123456789;A\n");
    const std::string a = (dir / "a" / "results.txt").string();
    const std::string b = (dir / "b" / "results.txt").string();
    const struct {
        std::vector<std::string> args;
        std::string problem;
        int status;
    } cases[] = {
        {{"convert", a, b, "--list", (dir / "list.txt").string()},
         "orrindale-cli: --list goes with one results FILE: convert them one at a time. Run "
         "'orrindale-cli convert --help' for the usage.\n",
         kExitUsage},
        {{"convert", a, "--list", ""},
         "orrindale-cli: --list names no file: give the list that was reviewed. Run "
         "'orrindale-cli convert --help' for the usage.\n",
         kExitUsage},
        {{"convert", a, "--list", (dir / "missing.csv").string()},
         "orrindale-cli: Could not read \"" + (dir / "missing.csv").string() +
             "\": no such file or directory. Check the name and the folder.\n",
         kExitJobFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_TRUE(run.err.starts_with(c.problem)) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(std::filesystem::exists(dir / "a" / "Tin Match Results.xlsx"));
        EXPECT_FALSE(std::filesystem::exists(dir / "b" / "Tin Match Results.xlsx"));
    }
}

TEST(Cli, PrintsEveryReadyFileOfALongListAndEveryEarlierPartItRemoved) {
    TempDir dir;
    std::string list;
    for (int i = 0; i < 100003; ++i) {
        list += "1;" + std::to_string(100000000 + i) + ";NAME;\n";
    }
    WriteBytes(dir / "big.txt", list);
    WriteBytes(dir / "Ready for TIN Match 3.txt", "from an earlier, longer list");
    const CliRun run = RunCli({"review", (dir / "big.txt").string()});
    EXPECT_EQ(run.status, kExitSuccess) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, (dir / "big.txt").string() + ": 100,003 records reviewed.\n" + "  " +
                           (dir / "Ready for TIN Match.txt").string() + "\n" + "  " +
                           (dir / "Ready for TIN Match 2.txt").string() + "\n" + "  " +
                           (dir / "Potential Errors.txt").string() + "\n" + "  removed " +
                           (dir / "Ready for TIN Match 3.txt").string() +
                           ", a part of an earlier, longer list\n" + "Files are ready.\n");
    EXPECT_EQ(dir.FileNames(),
              (std::vector<std::string>{"Potential Errors.txt", "Ready for TIN Match 2.txt",
                                        "Ready for TIN Match.txt", "big.txt"}));
}

// What a killed run left half-way, the next job finishes, and says so.
TEST(Cli, SaysWhenAJobFinishedTheCommitOfAnEarlierRun) {
    for (const char* command : {"review", "convert"}) {
        SCOPED_TRACE(command);
        TempDir dir;
        WriteBytes(dir / "list.txt", "1;123456789;A;0\n");
        WriteBytes(dir / "Ready for TIN Match 2.txt.0123abcd.tmp", "1;987654321;B;\r\n");
        const std::vector<CommitStep> steps = {
            {"Ready for TIN Match 2.txt.0123abcd.tmp", "Ready for TIN Match 2.txt"},
            {"Ready for TIN Match 3.txt", {}}};
        ASSERT_TRUE(WriteCommitJournal(dir.path(), steps).has_value());
        const CliRun run = RunCli({command, (dir / "list.txt").string()});
        EXPECT_EQ(run.status, kExitSuccess) << run.err;
        EXPECT_EQ(run.err, "orrindale-cli: " + (dir / "list.txt").string() +
                               ": Finished the interrupted commit of an earlier run in this "
                               "folder.\n");
        EXPECT_FALSE(std::filesystem::exists(dir / kCommitJournalName));
    }
}

// A journal left in a shared folder that would delete a file of the user's:
// the job stops before touching anything, and says what to do.
TEST(Cli, RefusesAJournalThatNamesAFileOrrindaleDoesNotWrite) {
    TempDir dir;
    WriteBytes(dir / "payroll.xlsx", "the payroll");
    WriteBytes(dir / "list.txt", "1;123456789;A;\n");
    using namespace std::string_literals;
    WriteBytes(dir / kCommitJournalName, "orrindale commit journal\nDpayroll.xlsx\0end\n"s);
    const CliRun run = RunCli({"review", (dir / "list.txt").string()});
    EXPECT_EQ(run.status, kExitJobFailed);
    EXPECT_EQ(run.err, "orrindale-cli: Could not use the commit journal " +
                           Quoted(dir / kCommitJournalName) +
                           ": it names a file that Orrindale does not write (\"payroll.xlsx\"). "
                           "Delete the journal and try again.\n");
    EXPECT_EQ(ReadBytes(dir / "payroll.xlsx"), "the payroll");
    EXPECT_EQ(dir.FileNames(), (std::vector<std::string>{std::string(kCommitJournalName),
                                                         "list.txt", "payroll.xlsx"}));
}

TEST(Cli, RefusesAListThatIsOneOfItsOwnOutputs) {
    TempDir dir;
    WriteBytes(dir / "Ready for TIN Match 2.txt", "1;123456789;A;\r\n");
    const std::string part = (dir / "Ready for TIN Match 2.txt").string();
    const CliRun run = RunCli({"review", part});
    EXPECT_EQ(run.status, kExitJobFailed);
    EXPECT_EQ(run.err, "orrindale-cli: Could not review \"" + part +
                           "\": Orrindale writes its own outputs under that name. Copy the list "
                           "to another name and review the copy.\n");
    EXPECT_EQ(dir.FileNames(), std::vector<std::string>{"Ready for TIN Match 2.txt"});
}

}  // namespace
}  // namespace orrindale::cli
