// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a spectrum window reaches outside its own folder, declared here so
// that this folder needs nothing from the code above it: the window that
// opened it, and the application's plot margin. The instrument window and
// the application object take these parts on.

#include <cstdint>
#include <memory>
#include <vector>

class SpectWindow;

namespace spectrum {

// The window that opens spectrum windows and lists them: the instrument
// window. A spectrum window holds it in `mywin`; when it closes it takes its
// own entry out of `win` or, with the Option key held, sets `closeSpect` and
// has the owner close them all (`Closeall`).
class Owner {
public:
    // Entry 0 never refers to a window; spectrum windows follow from 1 on.
    std::vector<std::shared_ptr<SpectWindow>> win{nullptr};
    bool closeSpect = false;

    // Closes every spectrum window in win whose mywin is this owner.
    virtual void Closeall() = 0;

protected:
    Owner() = default;
    ~Owner() = default;
    Owner(const Owner &) = delete;
    Owner &operator=(const Owner &) = delete;
};

// The application's plot margin `Rand`, which a spectrum window reads each
// time it scales, paints or writes its readout. The application object
// hands in where its `Rand` lives for as long as it exists (nullptr when it
// goes); without it the margin is 0.
void setApplicationRand(const std::int32_t *rand);
std::int32_t applicationRand();

} // namespace spectrum
