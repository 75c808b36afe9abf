# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by ./run and ./test: installs the Debian packages a step needs.
# Source it; it defines functions only.

# Packages to build and run the programs: Qt and its German translation,
# the X server protocol's headers (focus events the window manager causes),
# libsndfile and FFTW for the analysis program, the benchmark library,
# cmark-gfm, which turns the handbook into the installed user guide, and
# Qt's private headers: a build configures the test suites unless told not to
# (KLANO_TESTS=OFF), and two of them use Qt6::GuiPrivate, whose imported
# target names their folder whether or not the package is there, so that
# CMake stops at generating without it. The Debian packages come from the
# same build (cpack -G DEB), which takes their dependencies from the linked
# libraries with dpkg-shlibdeps (dpkg-dev, which needs file).
KLANO_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-translations-l10n
    libxcb1-dev libsndfile1-dev libfftw3-dev libbenchmark-dev fonts-dejavu-core cmark-gfm
    qt6-base-private-dev dpkg-dev file)
# Extra packages for the tests: the X server, window manager and input tools
# of the real-window tests, screenshots, clipboard tools, locales, the
# formatter, the validators of the installed desktop files and the packages'
# checkers (lintian; man-db renders the manual pages); for the run that
# reads the reader as a screen reader does, the accessibility bus and its
# Python client on a session bus of the run's own (dbus-run-session); the
# suites that check what a screen reader is told switch Qt's accessibility
# on as a screen reader's bridge does, through Qt's private headers (in the
# build packages above); and the Wayland compositor, the toolkit's Wayland
# platform and XWayland of the real-window runs on Wayland; qt6ct, the colour
# scheme and font a user sets for Qt programs, for the run under a dark scheme
# and a large font. A minimal system
# lacks some small tools the tests call: bc and perl's Time::HiRes for the
# batch timings, procps (pgrep) to find XWayland under weston, and git, whose
# list of tracked files the licence check reads.
KLANO_TEST_PACKAGES=(xvfb openbox xdotool imagemagick xclip x11-utils locales clang-format
    desktop-file-utils appstream lintian man-db
    at-spi2-core python3-pyatspi dbus-daemon weston qt6-wayland xwayland
    bc procps git perl qt6ct)
# The nested desktops of the opt-in real-window runs smoke_gnome,
# smoke_gnome_wayland and smoke_kwin (skipped where missing): GNOME Shell and
# kwin. Not among the test packages: with their recommendations they bring a
# display manager and a desktop's services (gdm3, gnome-control-center:
# some 330 packages more), and even without them 360 and 180 MB. Install
# them by hand: apt-get install --no-install-recommends gnome-shell kwin-wayland
KLANO_DESKTOP_PACKAGES=(gnome-shell kwin-wayland)
# For CI's run in a fresh minimal Debian root (tools/ci_debian.sh).
KLANO_CI_PACKAGES=(debootstrap)
# For the files made once and committed: the icon PNGs (tools/make_icons.sh),
# the README screenshots (tools/make_screenshots.sh) and the sample database
# (tools/make_real_sample.sh renders it with fluidsynth from the sound font
# and reads the font's headers with python3). For the check of klano-analyse
# by hand (tools/verify_analyse.sh): sox for a roomier reverb, Praat's pitch,
# and numpy and scipy for the band-power measurement; for its speed by hand
# (tools/compare_speed.sh): aubiopitch, a pitch-only peer to compare with.
KLANO_DOC_PACKAGES=(librsvg2-bin xvfb openbox xdotool imagemagick fluidsynth fluid-soundfont-gm
    python3 sox praat python3-numpy python3-scipy aubio-tools)

# The Debian release, from /etc/os-release: 12 or 13 (empty where unknown).
klano_debian_release() {
    (
        . /etc/os-release 2>/dev/null
        [[ "${ID:-}" == debian ]] && echo "${VERSION_ID:-}"
    )
}

# For tools/fuzz.sh: clang with its sanitizer and libFuzzer runtimes, which
# Debian names after the release's clang (14 on Debian 12, 19 on Debian 13),
# and python3, which writes the analyser's seed recordings.
klano_fuzz_packages() {
    case "$(klano_debian_release)" in
    12) echo clang libclang-rt-14-dev python3 ;;
    *) echo clang libclang-rt-19-dev python3 ;;
    esac
}

klano_as_root() {
    if [[ $EUID -eq 0 ]]; then
        "$@"
    elif command -v sudo >/dev/null; then
        sudo "$@"
    else
        echo "error: need root (or sudo) to run: $*" >&2
        return 1
    fi
}

# Installs whichever of the given packages are not installed yet; the package
# lists are only refreshed when something is missing.
klano_ensure_packages() {
    local missing=() p
    for p in "$@"; do
        [[ "$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null)" == installed ]] || missing+=("$p")
    done
    ((${#missing[@]} == 0)) && return 0
    echo "Installing missing packages: ${missing[*]}"
    klano_as_root env DEBIAN_FRONTEND=noninteractive apt-get update -o DPkg::Lock::Timeout=300
    klano_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y \
        -o DPkg::Lock::Timeout=300 "${missing[@]}"
}

# Generates a locale such as de_DE.UTF-8 when the system lacks it.
klano_ensure_locale() {
    local name=$1 # e.g. de_DE.UTF-8
    local short=${name%%.*}
    if locale -a 2>/dev/null | grep -qix "${short}.utf8\|${short}.utf-8"; then
        return 0
    fi
    echo "Generating locale $name"
    if grep -q "^# *${name} UTF-8" /etc/locale.gen 2>/dev/null; then
        klano_as_root sed -i "s/^# *${name} UTF-8/${name} UTF-8/" /etc/locale.gen
    elif ! grep -q "^${name} UTF-8" /etc/locale.gen 2>/dev/null; then
        echo "${name} UTF-8" | klano_as_root tee -a /etc/locale.gen >/dev/null
    fi
    klano_as_root locale-gen
}
