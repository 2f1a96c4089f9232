// minizip's unz* calls over the platform's file calls: the package is opened
// with platform::OpenFileStream, so a workbook behind a path outside the ANSI code
// page opens on Windows too, and tests can make its opening fail.
#include "user_input/zip_package.h"

#include <unzip.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "platform/platform.h"

namespace orrindale {
namespace {

constexpr std::size_t kPieceSize = 64 * 1024;
// Case-insensitive lookups: a workbook's part names are not case-sensitive.
constexpr int kIgnoreCase = 2;

voidpf OpenCallback(voidpf, const void* path, int mode) {
    // The package is only ever read.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) {
        return nullptr;
    }
    return platform::OpenFileStream(*static_cast<const std::filesystem::path*>(path), "rb");
}

// minizip reads its directory a few bytes at a time: the C library's
// buffering serves those reads, which would each be a call of the seam.
uLong ReadCallback(voidpf, voidpf stream, void* buffer, uLong size) {
    return static_cast<uLong>(std::fread(buffer, 1, size, static_cast<std::FILE*>(stream)));
}

uLong WriteCallback(voidpf, voidpf, const void*, uLong) {
    return 0;
}

ZPOS64_T TellCallback(voidpf, voidpf stream) {
    const std::int64_t at = platform::FilePosition(static_cast<std::FILE*>(stream));
    return at < 0 ? static_cast<ZPOS64_T>(-1) : static_cast<ZPOS64_T>(at);
}

long SeekCallback(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    int whence = SEEK_SET;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) {
        whence = SEEK_CUR;
    } else if (origin == ZLIB_FILEFUNC_SEEK_END) {
        whence = SEEK_END;
    }
    return platform::MoveFilePosition(static_cast<std::FILE*>(stream),
                                      static_cast<std::int64_t>(offset), whence);
}

// The package is only read: nothing can be lost on closing it.
int CloseCallback(voidpf, voidpf stream) {
    return std::fclose(static_cast<std::FILE*>(stream));
}

int ErrorCallback(voidpf, voidpf stream) {
    return std::ferror(static_cast<std::FILE*>(stream));
}

// Whether a part that the directory records as `size` bytes, packed into
// `packedSize`, is more than any list holds.
bool IsTooLarge(std::uint64_t size, std::uint64_t packedSize) {
    // Any packed size past kMaxPartSize allows more than kMaxPartSize anyway,
    // and the product stays far from overflowing.
    return size > kMaxPartSize || size > std::min(packedSize, kMaxPartSize) * kMaxInflationRatio;
}

}  // namespace

struct ZipPackage::State {
    unzFile zip = nullptr;
    std::array<char, kPieceSize> piece{};
    ~State() {
        if (zip != nullptr) {
            unzClose(zip);
        }
    }
};

ZipPackage::ZipPackage(std::unique_ptr<State> state) : m_state(std::move(state)) {}
ZipPackage::ZipPackage(ZipPackage&&) noexcept = default;
ZipPackage& ZipPackage::operator=(ZipPackage&&) noexcept = default;
ZipPackage::~ZipPackage() = default;

std::optional<ZipPackage> ZipPackage::Open(const std::filesystem::path& path) {
    zlib_filefunc64_def calls{};
    calls.zopen64_file = OpenCallback;
    calls.zread_file = ReadCallback;
    calls.zwrite_file = WriteCallback;
    calls.ztell64_file = TellCallback;
    calls.zseek64_file = SeekCallback;
    calls.zclose_file = CloseCallback;
    calls.zerror_file = ErrorCallback;
    auto state = std::make_unique<State>();
    // minizip hands the path back to OpenCallback untouched.
    state->zip = unzOpen2_64(&path, &calls);
    if (state->zip == nullptr) {
        return std::nullopt;
    }
    return ZipPackage(std::move(state));
}

std::optional<std::vector<ZipPackage::Part>> ZipPackage::Parts() {
    std::vector<Part> parts;
    int status = unzGoToFirstFile(m_state->zip);
    for (; status == UNZ_OK; status = unzGoToNextFile(m_state->zip)) {
        unz_file_info64 info{};
        // Part names of a workbook are short; a longer one is cut, which
        // only a damaged package would need.
        std::array<char, 1024> name{};
        if (unzGetCurrentFileInfo64(m_state->zip, &info, name.data(), name.size() - 1, nullptr, 0,
                                    nullptr, 0) != UNZ_OK) {
            return std::nullopt;
        }
        // Opening a part reads its local header, after which its data starts.
        if (unzOpenCurrentFile(m_state->zip) != UNZ_OK) {
            return std::nullopt;
        }
        const ZPOS64_T dataOffset = unzGetCurrentFileZStreamPos64(m_state->zip);
        unzCloseCurrentFile(m_state->zip);
        parts.push_back({name.data(), info.uncompressed_size, info.compressed_size, dataOffset});
    }
    if (status != UNZ_END_OF_LIST_OF_FILE) {
        return std::nullopt;
    }
    return parts;
}

bool ZipPackage::Contains(std::string_view name) {
    const std::string wanted(name);
    return unzLocateFile(m_state->zip, wanted.c_str(), kIgnoreCase) == UNZ_OK;
}

std::optional<std::uint64_t> ZipPackage::PartSize(std::string_view name) {
    const std::string wanted(name);
    unz_file_info64 info{};
    if (unzLocateFile(m_state->zip, wanted.c_str(), kIgnoreCase) != UNZ_OK ||
        unzGetCurrentFileInfo64(m_state->zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) !=
            UNZ_OK) {
        return std::nullopt;
    }
    return info.uncompressed_size;
}

ZipPackage::ReadResult ZipPackage::ReadPart(std::string_view name,
                                            const std::function<bool(std::string_view)>& sink) {
    const std::string wanted(name);
    if (unzLocateFile(m_state->zip, wanted.c_str(), kIgnoreCase) != UNZ_OK) {
        return ReadResult::kMissing;
    }
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(m_state->zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) !=
        UNZ_OK) {
        return ReadResult::kDamaged;
    }
    // Bit 0 of the flags: the part is encrypted.
    if ((info.flag & 1U) != 0) {
        return ReadResult::kEncrypted;
    }
    // Checked before inflating, and the inflating then stops at the recorded
    // size: a bomb costs no time whether its directory tells the truth or not.
    if (IsTooLarge(info.uncompressed_size, info.compressed_size)) {
        return ReadResult::kTooLarge;
    }
    if (info.compression_method == Z_DEFLATED) {
        return InflatePart(info.uncompressed_size, info.crc, sink);
    }
    if (info.compression_method != 0 || unzOpenCurrentFile(m_state->zip) != UNZ_OK) {
        return ReadResult::kDamaged;
    }
    // A stored part: minizip checks its CRC-32 once all of it is read.
    std::uint64_t size = 0;
    ReadResult result = ReadResult::kWhole;
    for (int got = 0;;) {
        got = unzReadCurrentFile(m_state->zip, m_state->piece.data(),
                                 static_cast<unsigned>(m_state->piece.size()));
        if (got <= 0) {
            result = got < 0 ? ReadResult::kDamaged : result;
            break;
        }
        size += static_cast<std::uint64_t>(got);
        if (!sink(std::string_view(m_state->piece.data(), static_cast<std::size_t>(got)))) {
            result = ReadResult::kStopped;
            break;
        }
    }
    const int closed = unzCloseCurrentFile(m_state->zip);
    if (result == ReadResult::kWhole && (closed != UNZ_OK || size != info.uncompressed_size)) {
        result = ReadResult::kDamaged;
    }
    return result;
}

// minizip hands over the part's packed bytes, exactly as many as the
// directory records, and zlib inflates them here: minizip's own inflating
// stops once it has the recorded size, so damage after the last byte of the
// data (in the stream's final block) would pass unseen.
ZipPackage::ReadResult ZipPackage::InflatePart(std::uint64_t size, std::uint64_t crc,
                                               const std::function<bool(std::string_view)>& sink) {
    int method = 0;
    int level = 0;
    if (unzOpenCurrentFile2(m_state->zip, &method, &level, 1) != UNZ_OK) {
        return ReadResult::kDamaged;
    }
    struct CloseOnExit {
        unzFile zip;
        ~CloseOnExit() { unzCloseCurrentFile(zip); }
    } closeOnExit{m_state->zip};
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        return ReadResult::kDamaged;
    }
    struct InflateEnd {
        z_stream& stream;
        ~InflateEnd() { inflateEnd(&stream); }
    } inflateEndOnExit{stream};

    std::array<char, kPieceSize> packed{};
    std::uint64_t inflated = 0;
    uLong sum = crc32(0L, Z_NULL, 0);
    bool packedEnded = false;
    for (int status = Z_OK; status != Z_STREAM_END;) {
        if (stream.avail_in == 0 && !packedEnded) {
            const int got = unzReadCurrentFile(m_state->zip, packed.data(),
                                               static_cast<unsigned>(packed.size()));
            if (got < 0) {
                return ReadResult::kDamaged;
            }
            packedEnded = got == 0;
            stream.next_in = reinterpret_cast<Bytef*>(packed.data());
            stream.avail_in = static_cast<uInt>(got);
        }
        stream.next_out = reinterpret_cast<Bytef*>(m_state->piece.data());
        stream.avail_out = static_cast<uInt>(m_state->piece.size());
        // Z_BUF_ERROR here means the packed bytes ran out before the final block.
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) {
            return ReadResult::kDamaged;
        }
        const std::size_t count = m_state->piece.size() - stream.avail_out;
        if (count > size - inflated) {
            return ReadResult::kDamaged;  // past the size recorded: not a byte more is passed on
        }
        sum = crc32(sum, reinterpret_cast<const Bytef*>(m_state->piece.data()),
                    static_cast<uInt>(count));
        inflated += count;
        if (count > 0 && !sink(std::string_view(m_state->piece.data(), count))) {
            return ReadResult::kStopped;
        }
    }
    // The stream ends where the packed bytes do, and gives what was recorded.
    const bool allPackedUsed =
        stream.avail_in == 0 &&
        unzReadCurrentFile(m_state->zip, packed.data(), static_cast<unsigned>(packed.size())) == 0;
    return allPackedUsed && inflated == size && sum == crc ? ReadResult::kWhole
                                                           : ReadResult::kDamaged;
}

}  // namespace orrindale
