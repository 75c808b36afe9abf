// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An existing CONTENTS as rows that a run adds to: each row's text as it
// stands (written by any version of the analyser, or by hand), its tone and
// pitch; put back in pitch order and numbered anew. Rows are lines as the
// viewer splits them (LF, CR or CR LF), in the file's own encoding (UTF-8,
// else Latin-1, as the viewer decides), so that nothing a row holds is
// changed but its number.

#include <string>
#include <vector>

namespace analyse {

struct ContentsRowText {
    std::string text;       // without its line end, in the file's encoding
    std::string viewerTone; // the "Ton" field as the viewer takes it, in UTF-8
    std::string note;       // a note name the row stands for ("a#4"), or empty
    double pitch = 0.0;     // Hz, what the row is ordered by; 0 when it names none
};

struct ContentsText {
    bool byteOrderMark = false;
    bool utf8 = true; // else Latin-1
    std::vector<ContentsRowText> rows;
};

ContentsText parseContents(const std::string &bytes);

// A row for a line the analyser wrote now (ASCII), for note `midi`.
ContentsRowText freshRow(const std::string &line, int midi);

// The MIDI number of a German note name such as "c#4", "A4" or "h3"
// (letters in either case); -1 for anything else.
int midiOfNoteName(const std::string &name);

// The rows ordered by pitch (rows that name no pitch last, in the order
// they had; rows of one pitch in the order they come), numbered from 1 in
// "Nr.", and where a row's archive code is the one the analyser gives that
// number, that code too. Blank rows keep no number and stay blank. The
// file's text, each row ending in LF.
std::string composeContents(std::vector<ContentsRowText> rows, const ContentsText &original,
                            const std::string &instrument);

} // namespace analyse
