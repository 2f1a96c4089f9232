// The floor for the results conversion as a program of its own, for timing
// whole processes: the workbook of WriteFloorWorkbook.
//   results_floor RESULTS_FILE WORKBOOK
#include <cstdio>

#include "floor_workbook.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("Usage: results_floor RESULTS_FILE WORKBOOK\n", stderr);
        return 2;
    }
    return orrindale::bench::WriteFloorWorkbook(argv[1], argv[2]) ? 0 : 1;
}
