// The parts of a zip package that inflate to more than any list holds: refused
// before they are inflated, or the moment they pass the size that their
// directory records, so that a small file costs no time.
#include "user_input/zip_package.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/temp_dir.h"
#include "support/zip_builder.h"

namespace orrindale {
namespace {

using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WriteBytes;
using test_support::WriteZip;

void PutUint32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int k = 0; k < 4; ++k) {
        bytes[at + static_cast<std::size_t>(k)] = static_cast<char>((value >> (8 * k)) & 0xFFU);
    }
}

// Makes the local header and the directory entry of the part `name` in the
// zip `bytes` record `size` as its inflated size, and `packedSize` as its
// packed size when given, as a crafted file may.
void RecordSizes(std::string& bytes, std::string_view name, std::uint32_t size,
                 std::optional<std::uint32_t> packedSize = std::nullopt) {
    constexpr std::string_view kLocalHeader("PK\x03\x04", 4);
    constexpr std::string_view kDirectoryEntry("PK\x01\x02", 4);
    int patched = 0;
    for (std::size_t at = bytes.find(name); at != std::string::npos;
         at = bytes.find(name, at + 1)) {
        std::size_t sizes = 0;  // where the packed size is, the inflated size after it
        if (at >= 30 && bytes.compare(at - 30, 4, kLocalHeader) == 0) {
            sizes = at - 30 + 18;
        } else if (at >= 46 && bytes.compare(at - 46, 4, kDirectoryEntry) == 0) {
            sizes = at - 46 + 20;
        } else {
            continue;
        }
        if (packedSize) {
            PutUint32(bytes, sizes, *packedSize);
        }
        PutUint32(bytes, sizes + 4, size);
        ++patched;
    }
    ASSERT_EQ(patched, 2);
}

struct Read {
    ZipPackage::ReadResult result;
    std::uint64_t passedOn = 0;  // bytes the sink was given
};

Read ReadPart(const std::filesystem::path& path, std::string_view name) {
    std::optional<ZipPackage> package = ZipPackage::Open(path);
    if (!package) {
        ADD_FAILURE() << "no zip at " << path;
        return {ZipPackage::ReadResult::kMissing};
    }
    Read read{};
    read.result = package->ReadPart(name, [&read](std::string_view piece) {
        read.passedOn += piece.size();
        return true;
    });
    return read;
}

// Deflate packs a run of one byte at about 1,030 to one, its most.
TEST(ZipPackage, APartThatInflatesPastTheBoundIsRefusedBeforeItIsInflated) {
    TempDir dir;
    const std::string bomb(32 << 20, ' ');
    ASSERT_TRUE(WriteZip(dir / "bomb.zip", {{"sheet.xml", bomb}, {"small.xml", "<a/>"}}));
    const Read refused = ReadPart(dir / "bomb.zip", "sheet.xml");
    EXPECT_EQ(refused.result, ZipPackage::ReadResult::kTooLarge);
    EXPECT_EQ(refused.passedOn, 0U);
    EXPECT_EQ(ReadPart(dir / "bomb.zip", "small.xml").result, ZipPackage::ReadResult::kWhole);

    // Past 2 GiB whatever the packed size, as the directory records it.
    const std::string sheet(64 << 10, 'x');
    ASSERT_TRUE(WriteZip(dir / "large.zip", {{"sheet.xml", sheet}}));
    std::string large = ReadBytes(dir / "large.zip");
    RecordSizes(large, "sheet.xml", (std::uint32_t{2} << 30) + 1, std::uint32_t{1} << 30);
    WriteBytes(dir / "large.zip", large);
    EXPECT_EQ(ReadPart(dir / "large.zip", "sheet.xml").result, ZipPackage::ReadResult::kTooLarge);
}

// A directory that understates a part does not let it inflate further: it is
// stopped as damaged, and not a byte past the recorded size is passed on.
TEST(ZipPackage, APartIsStoppedTheMomentItPassesItsRecordedSize) {
    TempDir dir;
    std::string sheet;
    for (int row = 0; sheet.size() < (1U << 20); ++row) {
        sheet += "<row r=\"" + std::to_string(row) + "\"/>";
    }
    ASSERT_TRUE(WriteZip(dir / "understated.zip", {{"sheet.xml", sheet}}));
    std::string understated = ReadBytes(dir / "understated.zip");
    constexpr std::uint32_t kRecorded = 100000;
    RecordSizes(understated, "sheet.xml", kRecorded);
    WriteBytes(dir / "understated.zip", understated);
    const Read read = ReadPart(dir / "understated.zip", "sheet.xml");
    EXPECT_EQ(read.result, ZipPackage::ReadResult::kDamaged);
    EXPECT_LE(read.passedOn, kRecorded);
}

}  // namespace
}  // namespace orrindale
