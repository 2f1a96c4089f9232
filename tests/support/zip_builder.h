// Test fixtures: zip packages (workbooks made part by part) written through
// minizip's zip calls, so that a test shows the XML it feeds the reader.
#pragma once

#include <zip.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace orrindale::test_support {

using ZipParts = std::vector<std::pair<std::string, std::string>>;

// Writes `parts` (name, content), deflated, as the zip package `path`.
inline bool WriteZip(const std::filesystem::path& path, const ZipParts& parts) {
    zipFile zip = zipOpen64(path.string().c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) {
        return false;
    }
    bool written = true;
    for (const auto& [name, content] : parts) {
        written = written &&
                  zipOpenNewFileInZip(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr,
                                      Z_DEFLATED, Z_DEFAULT_COMPRESSION) == ZIP_OK &&
                  zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size())) ==
                      ZIP_OK &&
                  zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && written;
}

}  // namespace orrindale::test_support
