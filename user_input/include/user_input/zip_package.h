// The parts of a zip package (an .xlsx workbook) read through minizip: each
// part found and read by minizip, inflated as a stream, and checked against
// the size and CRC-32 that the package's directory records for it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orrindale {

// A part may inflate to no more than this many bytes, nor to more than
// kMaxInflationRatio times its packed size. No real list comes near either (a
// sheet of a million four-column rows is about 100 MB of XML, packed about ten
// to one); a part that passes them is a decompression bomb, which would keep
// a job busy for minutes.
inline constexpr std::uint64_t kMaxPartSize = std::uint64_t{2} << 30;
inline constexpr std::uint64_t kMaxInflationRatio = 1000;

class ZipPackage {
public:
    // Opens the package at `path` (through the platform's file calls, so any
    // path the user can name works). Nothing when the file can't be opened or
    // holds no readable zip directory: not a zip at all, or cut short.
    static std::optional<ZipPackage> Open(const std::filesystem::path& path);

    ZipPackage(ZipPackage&&) noexcept;
    ZipPackage& operator=(ZipPackage&&) noexcept;
    ~ZipPackage();

    struct Part {
        std::string name;
        std::uint64_t size = 0;        // inflated, as the directory records it
        std::uint64_t packedSize = 0;  // deflated, as the directory records it
        std::uint64_t dataOffset = 0;  // where its packed bytes start in the file
    };
    // Every part, in the directory's order; nothing when the directory can't
    // be walked to its end or a part's local header can't be read.
    std::optional<std::vector<Part>> Parts();

    // Whether the package holds `name` (compared without regard to case, as
    // the parts of a workbook are named).
    bool Contains(std::string_view name);

    // The inflated size of the part `name` as the directory records it;
    // nothing when there is no such part.
    std::optional<std::uint64_t> PartSize(std::string_view name);

    enum class ReadResult {
        kWhole,      // every byte was passed on and matched the size and CRC-32
        kMissing,    // no such part
        kEncrypted,  // the part needs a password
        kDamaged,    // it does not inflate, or not to the size and CRC-32 recorded, or its
                     // packed bytes do not end with its deflate stream
        kTooLarge,   // its recorded size passes kMaxPartSize or kMaxInflationRatio
        kStopped,    // `sink` returned false
    };
    // Passes the inflated bytes of the part `name` to `sink` in pieces of up
    // to 64 KiB; holds no more than one piece at a time. A part too large is
    // refused before a byte is inflated, and one that inflates past its
    // recorded size as soon as it does: `sink` never gets more than that size.
    ReadResult ReadPart(std::string_view name, const std::function<bool(std::string_view)>& sink);

private:
    ReadResult InflatePart(std::uint64_t size, std::uint64_t crc,
                           const std::function<bool(std::string_view)>& sink);

    struct State;
    explicit ZipPackage(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

}  // namespace orrindale
