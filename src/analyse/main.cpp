// SPDX-License-Identifier: GPL-3.0-or-later
// klano-analyse: turns recordings of single tones into an instrument folder
// that KLANO Reader opens.

#include "analyse/Analyse.h"

#include <iostream>
#include <unistd.h>

int main(int argc, char **argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return analyse::runAnalyse(arguments, std::cout, std::cerr, isatty(STDERR_FILENO) != 0);
}
