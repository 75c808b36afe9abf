# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian packages that `cpack -G DEB` builds from the install components,
# split as a distribution would split them:
#   klano-reader     the viewer (component reader), which recommends
#   klano-orchestra  the sample database, architecture-independent
#                    (component orchestra), and suggests
#   klano-analyse    the analyser (component analyse), which needs no Qt.
# Each has its copyright file and changelog in /usr/share/doc/<package>/
# (Docs.cmake). Their dependencies are those of the libraries they link, as
# dpkg-shlibdeps finds them (needs dpkg-dev and file), plus what the reader
# loads at run time: Qt's German translation. (A font comes with Qt's own
# dependencies: libfontconfig1 needs fontconfig-config, which needs
# fonts-dejavu-core or another font.)
#
# The project has no public home yet, so the packages name none (no
# Homepage). A maintainer needs a mail address to be valid; the project has
# none, and says so with the reserved top-level domain .invalid (RFC 2606),
# which no mail host can ever have.

set(KLANO_MAINTAINER "KLANO Reader project <no-address@klano-reader.invalid>")

set(CPACK_PACKAGE_NAME klano-reader)
set(CPACK_PACKAGE_VENDOR "KLANO Reader project")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KLANO_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KLANO_MAINTAINER})
set(CPACK_PACKAGE_INSTALL_DIRECTORY klano-reader)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL reader analyse orchestra)
set(CPACK_COMPONENTS_GROUPING IGNORE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(CPACK_DEBIAN_READER_PACKAGE_NAME ${KLANO_PACKAGE_reader})
set(CPACK_DEBIAN_READER_PACKAGE_DEPENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_READER_PACKAGE_RECOMMENDS ${KLANO_PACKAGE_orchestra})
set(CPACK_DEBIAN_READER_PACKAGE_SUGGESTS "${KLANO_PACKAGE_analyse}, xdg-utils, www-browser")
set(CPACK_DEBIAN_READER_DESCRIPTION "viewer for the spectra of orchestral instrument tones
KLANO Reader shows the tones of the KLANO TIMBRE DATABASE, a collection of
orchestral instrument tones: the list of tones of an instrument, and for each
tone its harmonics as lines on a logarithmic frequency axis, with their levels
and, optionally, their phases. The interface is German.
.
The package klano-orchestra holds a sample database to open.")

set(CPACK_DEBIAN_ANALYSE_PACKAGE_NAME ${KLANO_PACKAGE_analyse})
set(CPACK_DEBIAN_ANALYSE_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_ANALYSE_DESCRIPTION "instrument folders for KLANO Reader from recordings of single tones
klano-analyse reads recordings of instrument tones in any format libsndfile
reads (WAV, FLAC, AIFF, Ogg Vorbis, Opus, MP3), mono or with channels
combined by power, finds each tone's fundamental between a0 and c8 from its
whole harmonic series, measures the power and phase of its harmonics up to
10 kHz in a band around each, and writes them as an instrument folder of the
KLANO TIMBRE DATABASE, which KLANO Reader shows. Its messages are German.")

set(CPACK_DEBIAN_ORCHESTRA_PACKAGE_NAME ${KLANO_PACKAGE_orchestra})
set(CPACK_DEBIAN_ORCHESTRA_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_ORCHESTRA_PACKAGE_ENHANCES ${KLANO_PACKAGE_reader})
set(CPACK_DEBIAN_ORCHESTRA_DESCRIPTION "sample orchestra for KLANO Reader
A KLANO TIMBRE DATABASE of twenty orchestral instruments to open with KLANO
Reader: violin, viola, cello, double bass, the string section bowed and
pizzicato, harp, piccolo, flute, oboe, English horn, clarinet, bassoon, horn,
trumpet, trombone, tuba, glockenspiel, xylophone and celesta, each with the
notes of its range that the FluidR3 General MIDI sound font holds as
recordings. It was made by
klano-analyse from those notes, rendered from the sound font. It is installed
in /usr/share/klano-reader/.")

include(CPack)
