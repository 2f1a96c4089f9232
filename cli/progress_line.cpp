// The words and the width of the progress line.
#include "progress_line.h"

#include <algorithm>
#include <vector>

#include "base/counts.h"

namespace orrindale::cli {
namespace {

// What the line calls each phase, and what its measure counts.
struct PhaseWords {
    std::string_view name;
    std::string_view one;
    std::string_view many;
};

PhaseWords WordsFor(std::string_view verb, JobPhase phase) {
    switch (phase) {
        case JobPhase::kReadingList:
            return {"reading", "byte", "bytes"};
        case JobPhase::kCheckingRecords:
            return {"checking the records", "step", "steps"};
        case JobPhase::kWritingFiles:
            return {"writing the files", "record", "records"};
        case JobPhase::kWritingWorkbook:
            return {"writing the workbook", "line", "lines"};
        case JobPhase::kPackingWorkbook:
            return {"packing the workbook", "byte", "bytes"};
        case JobPhase::kCheckingWorkbook:
            return {"checking the workbook", "byte", "bytes"};
        case JobPhase::kCommitting:
            break;
    }
    (void)verb;
    return {"putting the files in place", {}, {}};
}

// The positions in `text` at which its characters (UTF-8) begin.
std::vector<std::size_t> CharacterStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if ((static_cast<unsigned char>(text[k]) & 0xC0) != 0x80) {
            starts.push_back(k);
        }
    }
    return starts;
}

std::size_t CharacterCount(std::string_view text) {
    return CharacterStarts(text).size();
}

// The first `width` characters of `text`.
std::string FirstCharacters(std::string_view text, std::size_t width) {
    const std::vector<std::size_t> starts = CharacterStarts(text);
    return std::string(width < starts.size() ? text.substr(0, starts[width]) : text);
}

}  // namespace

std::string ShortenInMiddle(std::string_view text, std::size_t width) {
    const std::vector<std::size_t> starts = CharacterStarts(text);
    if (starts.size() <= width) {
        return std::string(text);
    }
    constexpr std::string_view kGap = "...";
    if (width <= kGap.size()) {
        return std::string(kGap.substr(0, width));
    }
    const std::size_t kept = width - kGap.size();
    const std::size_t head = (kept + 1) / 2;
    const std::size_t tail = kept - head;
    return std::string(text.substr(0, starts[head])) + std::string(kGap) +
           std::string(text.substr(starts[starts.size() - tail]));
}

std::string ProgressText(std::string_view verb, std::string_view fileName,
                         const JobProgress& progress, const std::filesystem::path& waitingFor,
                         std::optional<int> columns) {
    std::string tail;
    if (!waitingFor.empty()) {
        tail = WaitingText(waitingFor);
    } else {
        const PhaseWords words = WordsFor(verb, progress.phase);
        tail = std::string(words.name);
        if (progress.total > 0 && progress.phase != JobPhase::kCommitting) {
            const std::uint64_t done = std::min(progress.done, progress.total);
            tail += " " + std::to_string(done * 100 / progress.total) + "% (";
            if (progress.phase == JobPhase::kCheckingRecords) {
                tail += "step " + std::to_string(std::min(done + 1, progress.total)) + " of " +
                        std::to_string(progress.total);
            } else {
                tail +=
                    WithThousands(done) + " of " + CountOf(progress.total, words.one, words.many);
            }
            tail += ")";
        }
    }
    const std::string head = std::string(verb) + " ";
    const std::string colon = ": ";
    std::string line = head + std::string(fileName) + colon + tail;
    if (!columns || *columns < 2) {
        return line;
    }
    const auto width = static_cast<std::size_t>(*columns - 1);
    const std::size_t fixed = CharacterCount(head) + CharacterCount(colon) + CharacterCount(tail);
    // The name keeps a few characters whatever happens, so that the line
    // still says which file it is about.
    constexpr std::size_t kShortestName = 12;
    if (CharacterCount(line) > width) {
        const std::size_t room = width > fixed ? width - fixed : 0;
        line = head + ShortenInMiddle(fileName, std::max(room, kShortestName)) + colon + tail;
    }
    return FirstCharacters(line, width);
}

}  // namespace orrindale::cli
