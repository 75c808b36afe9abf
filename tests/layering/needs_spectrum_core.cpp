// SPDX-License-Identifier: GPL-3.0-or-later
// A file that needs the viewer's tone-file reader. It must not build on the
// analyser's core, which shares only the plain layout headers of src/base
// with the viewer, and must build once klano_spectrum_core is added
// (check.cmake).

#include "spectrum/core/ToneFile.h"

int main() {
    return spectrum::boundedHarmonicCount(3) == 3 ? 0 : 1;
}
