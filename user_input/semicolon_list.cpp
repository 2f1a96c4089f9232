// The semicolon list read in blocks into its fields' bytes and split into
// records in one scan a line, while each block is still in the processor's
// cache.
#include "semicolon_list.h"

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "user_input/delimited_reader.h"
#include "user_input/fields.h"
#include "user_input/list_fields.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orrindale {
namespace {

// The bytes read at a time.
constexpr std::size_t kReadBlock = 128 * 1024;

// What one scan of a line finds: where the line ends (at its first CR or LF,
// as ReadLine ends lines), where SplitInputLine splits it, and whether it
// holds a semicolon and a quote, which NoteLineInForeignSeparator asks.
struct ScannedLine {
    std::size_t length = 0;  // the bytes before the line end, once it is found
    bool ended = false;
    InputSeparators separators;
    bool semicolon = false;  // anywhere, the first byte too
    bool quote = false;

    // Member by member: a whole new ScannedLine, built on the stack and
    // copied, costs a stalled load every line.
    void Reset() {
        length = 0;
        ended = false;
        separators.first = std::string_view::npos;
        separators.second = std::string_view::npos;
        separators.third = std::string_view::npos;
        separators.more = false;
        semicolon = false;
        quote = false;
    }
};

enum ByteKind : std::uint8_t { kPlain, kSemicolon, kQuote, kLineEnd };

constexpr std::array<std::uint8_t, 256> kByteKinds = [] {
    std::array<std::uint8_t, 256> kinds{};
    kinds[';'] = kSemicolon;
    kinds['"'] = kQuote;
    kinds['\r'] = kLineEnd;
    kinds['\n'] = kLineEnd;
    return kinds;
}();

// Notes the byte at `at` of a line, of the kind `kind` (a semicolon or a
// quote), in `line`.
void NoteByte(std::size_t at, std::uint8_t kind, ScannedLine& line) {
    if (kind == kQuote) {
        line.quote = true;
        return;
    }
    line.semicolon = true;
    // The first byte is the TIN type, never a separator.
    if (at > 0) {
        line.separators.Add(at);
    }
}

#if defined(__SSE2__)
// Scans 16 bytes at a time: one compare per kind of byte that the scan
// stops at, and a bit for each byte found. The usual line, "1;123456789;
// NAME;ACCOUNT", takes three rounds and five found bytes, against a branch on
// every byte a byte at a time. Returns where it stopped: at the line's end,
// or where fewer than 16 bytes are left.
std::size_t ScanSixteenAtATime(const char* begin, std::size_t size, std::size_t from,
                               ScannedLine& line) {
    const __m128i semicolons = _mm_set1_epi8(';');
    const __m128i quotes = _mm_set1_epi8('"');
    const __m128i carriageReturns = _mm_set1_epi8('\r');
    const __m128i lineFeeds = _mm_set1_epi8('\n');
    std::size_t at = from;
    for (; size - at >= 16; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + at));
        const auto mask = [&bytes](__m128i of) {
            return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, of)));
        };
        const unsigned ends = mask(carriageReturns) | mask(lineFeeds);
        // Only what stands before the line's end belongs to the line.
        const unsigned before = ends == 0 ? 0xFFFFU : (1U << std::countr_zero(ends)) - 1;
        line.quote = line.quote || (mask(quotes) & before) != 0;
        for (unsigned found = mask(semicolons) & before; found != 0; found &= found - 1) {
            NoteByte(at + static_cast<std::size_t>(std::countr_zero(found)), kSemicolon, line);
        }
        if (ends != 0) {
            line.length = at + static_cast<std::size_t>(std::countr_zero(ends));
            line.ended = true;
            return line.length;
        }
    }
    return at;
}
#endif

// Scans the line at `begin` from byte `from` on, up to `size` bytes in all,
// into `line`; returns how far it got. A scan that stops before the line's
// end resumes where it stopped, so that a line longer than a block is still
// scanned once.
std::size_t ScanLine(const char* begin, std::size_t size, std::size_t from, ScannedLine& line) {
    if (line.ended) {
        return from;
    }
#if defined(__SSE2__)
    from = ScanSixteenAtATime(begin, size, from, line);
    if (line.ended) {
        return from;
    }
#endif
    for (std::size_t at = from; at < size; ++at) {
        const std::uint8_t kind = kByteKinds[static_cast<unsigned char>(begin[at])];
        if (kind == kPlain) {
            continue;
        }
        if (kind == kLineEnd) {
            line.length = at;
            line.ended = true;
            return at;
        }
        NoteByte(at, kind, line);
    }
    line.length = size;
    return size;
}

// Notes a line that holds no semicolon but a comma or a tab, outside quotes:
// the steps would find no TIN in it. The usual line, with a semicolon and no
// quote, needs no second look.
void NoteLineInForeignSeparator(std::string_view text, const ScannedLine& line, TinList& list) {
    if (line.semicolon && !line.quote) {
        return;
    }
    if (const std::optional<ListSeparator> other =
            ForeignSeparator(FindSeparatorsOutsideQuotes(text), ListSeparator::kSemicolon)) {
        list.layout.foreignSeparatorLines.push_back({list.fields->size(), *other});
    }
}

// Makes room in `records` for the records still to come, judged by the
// records read from the first `bytesRead` bytes of a file of `fileSize`.
void ReserveForTheRest(ListFields& records, std::uint64_t bytesRead, std::uint64_t fileSize) {
    if (bytesRead == 0 || fileSize <= bytesRead) {
        return;
    }
    const double perByte = static_cast<double>(records.size()) / static_cast<double>(bytesRead);
    // A tenth over, so that a list whose lines grow shorter further on
    // doesn't copy its records once more near the end.
    records.Reserve(
        static_cast<std::size_t>(perByte * static_cast<double>(fileSize - bytesRead) * 1.1) + 64);
}

}  // namespace

SemicolonListEnd ReadSemicolonRecords(TextFileReader& reader, std::string_view firstLine,
                                      std::size_t maxLineBytes, TinList& list,
                                      ProgressMeter* meter) {
    ListFields& records = *list.fields;
    FieldBytes& bytes = records.bytes;
    // The whole list is kept, in one block that is not moved again: room for
    // all of a regular file, a read block more, and a little over for the
    // TINs that step 1 pads and the fields rebuilt without their semicolons.
    // A pipe says nothing of what is to come; its block grows as it is read.
    const std::uint64_t fileSize = reader.RegularFileSize().value_or(0);
    if (fileSize > 0) {
        bytes.Reserve(static_cast<std::size_t>(fileSize + fileSize / 64) + kReadBlock);
    }
    std::string scratch;
    const auto takeLine = [&](std::string_view text, const ScannedLine& line) {
        NoteLineInForeignSeparator(text, line, list);
        const InputFields fields = SplitInputLine(text, line.separators, scratch);
        if (!records.Append(fields.type, fields.tin, fields.name, fields.account)) {
            return false;
        }
        ++list.layout.totalRows;
        return true;
    };
    {
        const std::size_t at = bytes.Append(firstLine);
        ScannedLine line;
        ScanLine(bytes.data() + at, firstLine.size(), 0, line);
        if (!takeLine({bytes.data() + at, firstLine.size()}, line)) {
            return SemicolonListEnd::kTooLarge;
        }
    }
    // The list's bytes from `parsed` to the end of the block are not split
    // into lines yet; the first `scanned` of them were scanned into `line`.
    std::size_t parsed = bytes.size();
    std::size_t scanned = 0;
    ScannedLine line;
    bool reserved = false;
    for (bool atEnd = false; !atEnd;) {
        const std::size_t got = reader.ReadBytes(bytes.SpaceAtEnd(kReadBlock), kReadBlock);
        bytes.Grow(got);
        atEnd = got == 0;
        const std::size_t end = bytes.size();  // copies of fields go behind this
        for (;;) {
            const char* begin = bytes.data() + parsed;
            const std::size_t available = end - parsed;
            scanned = ScanLine(begin, available, scanned, line);
            // Past the line and its end; the last line may have none.
            std::size_t next = line.length;
            if (line.ended) {
                next = line.length + 1;
                if (begin[line.length] == '\r') {
                    if (next == available && !atEnd) {
                        break;  // the LF of a CR LF may come with the next block
                    }
                    next += next < available && begin[next] == '\n' ? 1 : 0;
                }
            } else if (!atEnd || available == 0) {
                break;
            }
            if (line.length > maxLineBytes) {
                return SemicolonListEnd::kTooLarge;
            }
            if (line.length > 0 && !takeLine({begin, line.length}, line)) {
                return SemicolonListEnd::kTooLarge;
            }
            parsed += next;
            scanned = 0;
            line.Reset();
            if (meter != nullptr && !meter->Tick(reader.BytesRead())) {
                return SemicolonListEnd::kStopped;
            }
        }
        // A line that outgrows every record ends the read before it is whole.
        if (end - parsed > maxLineBytes) {
            return SemicolonListEnd::kTooLarge;
        }
        // Fields copied meanwhile went behind the list's bytes; the start of
        // a line that the next block ends goes behind them, to meet its end.
        if (bytes.size() > end) {
            parsed = bytes.Append({bytes.data() + parsed, end - parsed});
        }
        if (!std::exchange(reserved, true)) {
            ReserveForTheRest(records, parsed, fileSize);
        }
    }
    return reader.Failure() ? SemicolonListEnd::kFailed : SemicolonListEnd::kRead;
}

}  // namespace orrindale
