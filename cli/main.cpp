// Entry point of orrindale-cli.
#include <iostream>

#include "cli.h"
#include "common/interrupt_cleanup.h"

int main(int argc, char** argv) {
    orrindale::RemoveTemporaryFilesOnInterrupt();
    return orrindale::cli::Run(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                               std::cerr);
}
