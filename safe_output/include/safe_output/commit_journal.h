// The journal of a commit of several files, which lets the next job in the
// folder finish a commit that a kill or a power cut stopped half-way.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "safe_output/held_files.h"

namespace orrindale {

// The journal's name in the folder of the files it commits.
inline constexpr std::string_view kCommitJournalName = ".orrindale-commit";

// What a job says when it has finished the commit of an earlier run.
inline constexpr std::string_view kFinishedInterruptedCommit =
    "Finished the interrupted commit of an earlier run in this folder.";

// One step of a commit, on files of the journal's folder named by their
// names alone: a rename of `from` over `to`, or (with `to` empty) the
// deletion of `from`.
struct CommitStep {
    std::filesystem::path from;
    std::filesystem::path to;
};

// What a journal's steps do: put a commit's files in place; put the earlier
// files back after a commit failed and could not put them all back at once;
// or remove temporary files and kept copies that a job could not remove
// because another program held them.
enum class JournalKind { kCommit, kPuttingBack, kCleanUp };

// Writes the journal of `steps` into `folder`, in place only once it is
// complete and synced, and syncs the folder. Every file the steps rename
// must already be complete and synced. Replaces an earlier journal in one
// step. Fails with kCannotWrite, having changed nothing but the journal.
Status WriteCommitJournal(const std::filesystem::path& folder, std::span<const CommitStep> steps,
                          JournalKind kind = JournalKind::kCommit);

// Deletes the journal once its steps are made, after syncing the folder so
// that no power cut can leave the journal gone but a step undone. On
// failure the journal stays: the next job then finds its steps made.
Status RemoveCommitJournal(const std::filesystem::path& folder);

// Carries out the journal in `folder`, if there is one: renames what is left
// to rename (a rename whose file is gone was made), deletes what is left to
// delete, then deletes the journal; each step waits for a holder as a
// commit's does. A temporary file or kept copy that another program still
// holds is left in a clean-up journal in its place, which is no error. Says
// what kind of journal it carried out; nothing when there was none. Errors
// (kCannotRead, kCannotWrite) leave the journal in place. A journal with a
// step that no commit of ours makes (one that names a file Orrindale does
// not write, output_names.h) is refused with kCannotRead before any step is
// made.
Expected<std::optional<JournalKind>> FinishInterruptedCommit(const std::filesystem::path& folder,
                                                             const HeldFileWatch& watch = {});

// The names of the files the journal in `folder` concerns: none when there
// is no journal, nothing when there is one that can't be read or is refused.
std::optional<std::vector<std::filesystem::path>> NamesInCommitJournal(
    const std::filesystem::path& folder);

}  // namespace orrindale
