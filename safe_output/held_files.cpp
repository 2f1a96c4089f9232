// Growing pauses while another program holds a file, and the words for it.
#include "safe_output/held_files.h"

#include <algorithm>
#include <thread>

#include "base/file_error.h"
#include "platform/platform.h"
#include "safe_output/atomic_file.h"

namespace orrindale {

std::filesystem::path WaitWhileHeld(const std::function<std::filesystem::path()>& heldFile,
                                    const HeldFileWatch& watch,
                                    std::chrono::milliseconds patience) {
    using Clock = std::chrono::steady_clock;
    std::filesystem::path held = heldFile();
    if (held.empty()) {
        return held;
    }
    const Clock::time_point start = Clock::now();
    const Clock::time_point noticeAt = start + kHeldNoticeAfter;
    const Clock::time_point giveUpAt = start + patience;
    std::chrono::milliseconds pause = kFirstHeldPause;
    bool noticed = false;
    for (Clock::time_point now = start; !held.empty() && now < giveUpAt; now = Clock::now()) {
        if (!noticed && now >= noticeAt && watch.waiting) {
            watch.waiting(held);
            noticed = true;
        }
        // Each pause ends at the notice or at the end of patience if sooner,
        // so that the notice comes on time and no wait overruns.
        Clock::time_point wakeAt = std::min(now + pause, giveUpAt);
        if (!noticed && noticeAt > now) {
            wakeAt = std::min(wakeAt, noticeAt);
        }
        std::this_thread::sleep_until(wakeAt);
        pause = std::min(pause * 2, kLongestHeldPause);
        held = heldFile();
    }
    if (noticed) {
        watch.waiting({});
    }
    return held;
}

std::error_code RetryWhileHeld(const std::function<std::error_code()>& operation,
                               const std::filesystem::path& file,
                               const std::filesystem::path& other, const HeldFileWatch& watch,
                               std::optional<std::chrono::milliseconds> patience) {
    std::error_code outcome;
    (void)WaitWhileHeld(
        [&] {
            outcome = operation();
            return platform::IsFileInUse(outcome) ? HeldFileOf(file, other)
                                                  : std::filesystem::path();
        },
        watch, patience.value_or(watch.patience));
    return outcome;
}

std::filesystem::path HeldFileOf(const std::filesystem::path& file,
                                 const std::filesystem::path& other) {
    // A holder that shares deletion is seen only by the change itself, and
    // never stops `file`, which goes by its handle: such a hold is `other`'s.
    return other.empty() || platform::IsHeldOpen(file) ? file : other;
}

bool IsOurTemporaryFile(const std::filesystem::path& held) {
    return OutputOfTemporaryName(PathText(held.filename())).has_value();
}

std::string HeldReason(const std::filesystem::path& held) {
    if (IsOurTemporaryFile(held)) {
        return "Orrindale's temporary file " + Quoted(held) +
               " is held by another program, perhaps a virus scanner or a sync client";
    }
    const std::string holder = platform::ProgramHolding(held);
    return "it is open in " + (holder.empty() ? std::string("another program") : holder);
}

Error HeldFileError(const std::filesystem::path& target, const std::filesystem::path& held,
                    bool removal) {
    std::string reason = HeldReason(held);
    reason += IsOurTemporaryFile(held)
                  ? ". Try again in a moment"
                  : ". Close it there and try again; the earlier file is unchanged";
    return removal ? RemoveError(target, reason) : WriteError(target, reason);
}

}  // namespace orrindale
