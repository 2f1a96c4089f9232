// The fuzz targets' rule check.
#include "fuzz_check.h"

#include <cstdio>
#include <string>

namespace orrindale::fuzz {
namespace {

// `text` with every byte outside printable ASCII written as \xNN, so a
// control character in a finding is seen, not obeyed by the terminal.
std::string Escaped(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            shown += c;
        } else {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0x0F];
        }
    }
    return shown;
}

}  // namespace

void Require(bool holds, std::string_view rule, std::string_view text) {
    if (holds) {
        return;
    }
    std::fprintf(stderr, "==fuzz== rule broken: %.*s\n==fuzz== in: \"%s\"\n",
                 static_cast<int>(rule.size()), rule.data(), Escaped(text).c_str());
    __builtin_trap();
}

}  // namespace orrindale::fuzz
