// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The first stage: where the notes of a recording lie. A recording holds
// any number of notes one after another, with or without pauses, dry or in
// a hall whose tail overlaps the next note. A note begins at its onset: a
// rise in level after silence, a new pitch, or the same pitch struck again
// after its level fell well below itself; it ends where the next one begins
// or where it fades into silence. The stage works on a few numbers per hop
// of 10 ms that the level meter (Sounds.h) keeps while the recording
// streams by, so a file of any length costs little.

#include <cstddef>
#include <vector>

namespace analyse {

// What the note finder sees of a recording, per hop.
struct NoteFrames {
    double hopSeconds = 0.01;
    // A level frame begins at its hop and spans this many hops.
    std::size_t frameHops = 5;
    // The power of the frame beginning at each hop (mean over the channels,
    // about each channel's own mean); 0 where it holds only digital silence.
    std::vector<double> power;
    // The pitch around each hop (Hz), 0 where no clear period shows.
    std::vector<double> pitch;
};

// One note, in hops: [begin, end). `settled` counts the hops from `begin`
// after which the tail of the note before (a hall's reverb under a note
// played legato or after a short pause) has faded below this note; its
// stretch is taken from there on. `pitch` is the median of its clear
// pitches (Hz; 0: none).
struct NoteSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t settled = 0;
    double pitch = 0.0;
};

// The notes, in time order; none when the recording is silent.
std::vector<NoteSpan> findNotes(const NoteFrames &frames);

} // namespace analyse
