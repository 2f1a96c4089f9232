// Writes a results file as the TIN Matching service returns one: each line a
// submitted record (type;TIN;name, one in twenty with an account number) with
// the service's result code appended. The same LINES give the same file.
//
// Usage: make_results_file LINES FILE
#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 16> kWords = {
    "ALPHA",  "BETA", "SUPPLY", "SERVICES", "HOLDINGS", "JOHN",     "SMITH", "MARIA",
    "GARCIA", "LLC",  "INC",    "TRUCKING", "DENTAL",   "PARTNERS", "WEST",  "CONSULTING",
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("Usage: make_results_file LINES FILE\n", stderr);
        return 2;
    }
    const long lines = std::strtol(argv[1], nullptr, 10);
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr || lines < 0) {
        std::fprintf(stderr, "make_results_file: cannot write %s\n", argv[2]);
        return 1;
    }
    std::mt19937 random(20240415);
    std::uniform_int_distribution<int> type(1, 3);
    std::uniform_int_distribution<long> tin(0, 999999999);
    std::uniform_int_distribution<std::size_t> word(0, kWords.size() - 1);
    std::uniform_int_distribution<int> wordCount(2, 4);
    std::uniform_int_distribution<int> code(0, 8);
    std::uniform_int_distribution<int> percent(0, 99);

    std::string line;
    char tinText[16];
    for (long k = 0; k < lines; ++k) {
        std::snprintf(tinText, sizeof tinText, "%09ld", tin(random));
        line.assign(1, static_cast<char>('0' + type(random)));
        line += ';';
        line += tinText;
        line += ';';
        for (int w = wordCount(random); w > 0; --w) {
            line += kWords[word(random)];
            line += w > 1 ? " " : "";
        }
        if (percent(random) < 5) {
            line += ";A";
            line += std::to_string(k);
        }
        line += ';';
        line += static_cast<char>('0' + code(random));
        line += "\r\n";
        std::fwrite(line.data(), 1, line.size(), out);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
