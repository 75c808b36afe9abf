// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyse/core/NoteFinder.h"

#include "analyse/core/Tuning.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace analyse {

namespace {

double dbOf(double power) {
    return 10.0 * std::log10(std::max(power, 1e-30));
}

std::size_t hopsOf(double seconds, double hopSeconds) {
    return std::max<std::size_t>(1, std::size_t(std::lround(seconds / hopSeconds)));
}

double centsOf(double hz) {
    return 1200.0 * std::log2(hz / 440.0);
}

// Whether a pitch `cents` from a note's own is one of its low partials, or
// the note is one of its: an octave, a twelfth, two octaves either way.
bool partialOf(double cents) {
    for (const double ratio : {2.0, 3.0, 4.0}) {
        const double partial = 1200.0 * std::log2(ratio);
        if (std::abs(std::abs(cents) - partial) < kPartialCents)
            return true;
    }
    return false;
}

double median(std::vector<double> values) {
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// A stretch of the recording set off by silence, in hops: from its first
// loud frame to its last.
struct Region {
    std::size_t begin, last;
};

// A run of a new pitch this many hops long is no longer broken by a frame
// that reads another.
constexpr std::size_t kFewestRunHops = 3;

// Splitting one region at every new pitch and every restrike.
class Splitter {
public:
    Splitter(const NoteFrames &frames, const std::vector<double> &db, double floorDb)
        : m_frames(frames), m_db(db), m_floorDb(floorDb),
          m_newPitchHops(hopsOf(kNewPitchSeconds, frames.hopSeconds)),
          m_referenceHops(hopsOf(kPitchReferenceSeconds, frames.hopSeconds)),
          m_reachHops(hopsOf(kOnsetReachSeconds, frames.hopSeconds)),
          m_dipHops(std::size_t(std::ceil(kRestrikeDipSeconds / frames.hopSeconds))),
          m_shortestHops(hopsOf(kShortestSoundSeconds, frames.hopSeconds)),
          m_holdHops(hopsOf(kTailHoldSeconds, frames.hopSeconds)) {}

    // The onsets after `region.begin` within the region.
    std::vector<std::size_t> onsets(Region region) const {
        std::vector<std::size_t> onsets;
        std::size_t note = region.begin;
        std::size_t pitchFrom = note; // where the note's own pitch is heard from
        double loudest = m_db[note];
        // Since the note's loudest hop: the hop of the lowest level, and
        // the highest level after it, which tell a release from a next note.
        std::size_t lowest = note;
        double risen = loudest;
        // Whether the note held its level near its loudest for a while
        // (a held note, not a struck one that fades from its attack on),
        // and for how many hops it has so far.
        bool held = false;
        std::size_t nearLoudest = 0;
        std::optional<double> first; // the note's pitch where first heard
        bool running = false;        // a new pitch is heard
        std::size_t runBegin = 0;    // from this hop on
        double runCents = 0.0;
        std::size_t runCount = 0, runMisses = 0;
        std::optional<double> before; // the note's pitch while another is heard
        std::size_t lastOwn = note;   // the last hop that read it
        std::size_t dipBegin = 0, dipLowest = 0;
        bool dipping = false;
        for (std::size_t k = region.begin + 1; k <= region.last; ++k) {
            std::optional<std::size_t> onset;
            std::size_t heardFrom = k;
            // The same pitch again after a dip long and deep enough: where
            // the level rises well above the dip's bottom.
            const bool below = m_db[k] < loudest - kRestrikeDipDb;
            if (below && !dipping) {
                dipping = true;
                dipBegin = dipLowest = k;
            }
            if (dipping) {
                if (below && m_db[k] < m_db[dipLowest])
                    dipLowest = k;
                if (k - dipBegin >= m_dipHops && m_db[k] > m_db[dipLowest] + kRestrikeRiseDb)
                    onset = dipLowest;
                if (!below)
                    dipping = false;
            }
            // A new pitch, held.
            const double hz = m_frames.pitch[k];
            if (!onset && hz > 0.0 && m_db[k] > m_floorDb) {
                const double cents = centsOf(hz);
                // The note's pitch from before another was first heard.
                const std::optional<double> own = before ? before : reference(pitchFrom, k);
                if (own && !first)
                    first = own;
                if (own && std::abs(cents - *own) >= kNewPitchCents) {
                    before = own;
                    // A frame that reads neither pitch (where a hall mixes
                    // the two: a common period) neither counts nor breaks a
                    // run that has held for a while, unless such frames
                    // come to outnumber it.
                    const bool apart = running && std::abs(cents - runCents) >= kNewPitchCents;
                    if (apart)
                        ++runMisses;
                    const bool restart =
                        !running || (apart && (runCount < kFewestRunHops || runMisses > runCount));
                    if (restart) {
                        running = true;
                        runBegin = k;
                        runCents = cents;
                        runCount = 0;
                        runMisses = 0;
                    }
                    // Held, and not in a fading tail, whose pitch a frame
                    // may read at a partial.
                    if ((restart || !apart) && ++runCount >= m_newPitchHops &&
                        m_db[k] >= m_db[k - m_newPitchHops] - kTailFallDb &&
                        !backToFirst(cents, first)) {
                        // Its onset: the start of its attack, or where the
                        // pitch last stood near the note's own, if earlier
                        // (a slur in a hall, whose frames read neither).
                        std::size_t attack = attackOf(std::max(note + 1, runBegin));
                        std::size_t departed = std::max(note + 1, lastOwn + 1);
                        // After the note's release, where a room's tail may
                        // read its modes as pitches, only a next note's
                        // rise (its onset where the tail was lowest) or a
                        // level that holds begins a note.
                        const Release release =
                            held ? releaseAt(k, loudest, lowest, risen) : Release::None;
                        if (release == Release::Rise && lowest > note)
                            attack = departed = lowest;
                        // A pitch at a partial of the note's own (or the
                        // note's at a partial of it) is a frame misread,
                        // unless it comes with an attack.
                        if (release == Release::Tail) {
                            // Neither: the run goes on, and may yet hold.
                        } else if (!partialOf(cents - *own) ||
                                   m_db[k] >= m_db[attack] + kSoundRiseDb) {
                            heardFrom = runBegin;
                            onset = std::min(attack, departed);
                        } else {
                            // Without one, the note's pitch is read anew
                            // from here: whichever of the two was misread.
                            pitchFrom = runBegin;
                            running = false;
                            before.reset();
                        }
                    }
                } else if (!own || std::abs(cents - *own) < 0.5 * kNewPitchCents) {
                    // Back on the note's own pitch; between the two (a new
                    // note's vibrato swinging towards the old one) the
                    // frame tells nothing.
                    running = false;
                    before.reset();
                    if (own)
                        lastOwn = k;
                } else if (!before) {
                    // Leaving the note's pitch: it is held as it was, so
                    // that frames gliding away (a slur through a room,
                    // which blends the two notes) do not carry the
                    // reference with them until the new pitch seems near.
                    before = own;
                }
            }
            if (onset && *onset > note) {
                // A note that would end before it is long enough to be one
                // was begun by frames that misread its pitch (a hall's mix
                // of two notes read at a common period): its pitch is the
                // one heard now, and it goes on.
                if (*onset - note >= m_shortestHops) {
                    onsets.push_back(*onset);
                    note = *onset;
                }
                pitchFrom = std::max(note, std::min(heardFrom, k));
                loudest = *std::max_element(m_db.begin() + std::ptrdiff_t(note),
                                            m_db.begin() + std::ptrdiff_t(k) + 1);
                lowest = k;
                risen = m_db[k];
                held = false;
                nearLoudest = 0;
                first.reset();
                running = false;
                before.reset();
                lastOwn = note;
                dipping = false;
                continue;
            }
            if (m_db[k] > loudest) {
                loudest = risen = m_db[k];
                lowest = k;
            } else if (m_db[k] < m_db[lowest]) {
                lowest = k;
                risen = m_db[k];
            } else {
                risen = std::max(risen, m_db[k]);
            }
            nearLoudest = m_db[k] >= loudest - kReleaseDb ? nearLoudest + 1 : 0;
            held = held || nearLoudest >= m_holdHops;
        }
        return onsets;
    }

private:
    // Where hop `k` of a held note lies against its release. None: the
    // level lies within kReleaseDb of the note's loudest. Else in the
    // release and a room's tail after it, unless the level rose
    // kSoundRiseDb from its lowest since (a next note's attack) or holds
    // (fell no more than kTailFallDb over kTailHoldSeconds: a next note
    // under the tail). A tail falls on while its modes read as pitches.
    enum class Release { None, Tail, Rise, Held };
    Release releaseAt(std::size_t k, double loudest, std::size_t lowest, double risen) const {
        if (m_db[k] >= loudest - kReleaseDb)
            return Release::None;
        if (risen >= m_db[lowest] + kSoundRiseDb)
            return Release::Rise;
        if (k >= m_holdHops && m_db[k] >= m_db[k - m_holdHops] - kTailFallDb)
            return Release::Held;
        return Release::Tail;
    }

    // Whether `cents` is the pitch the note was first heard at, to which
    // frames come back after reading a partial for a while (a reed's
    // fourth partial, 40 to 80 cents sharp of two octaves, in each swell
    // of its level): the note's own, which only a restrike begins anew.
    static bool backToFirst(double cents, std::optional<double> first) {
        return first && std::abs(cents - *first) < kNewPitchCents;
    }

    // The note's own pitch at hop `k`: the median of the clear pitches of
    // its last hops (from `pitchFrom` on, where it was first heard),
    // nothing while it has too few.
    std::optional<double> reference(std::size_t pitchFrom, std::size_t k) const {
        const std::size_t from =
            k > m_referenceHops ? std::max(pitchFrom, k - m_referenceHops) : pitchFrom;
        std::vector<double> cents;
        for (std::size_t j = from; j < k; ++j)
            if (m_frames.pitch[j] > 0.0 && m_db[j] > m_floorDb)
                cents.push_back(centsOf(m_frames.pitch[j]));
        if (cents.size() < m_newPitchHops)
            return std::nullopt;
        // Frames that read the note's octave, above or below, are left
        // out: in a hall's tail they lie above the next note as well and
        // pull the median towards it.
        const double first = median(cents);
        std::vector<double> kept;
        for (const double c : cents)
            if (std::abs(std::abs(c - first) - 1200.0) >= kOctaveMisreadCents)
                kept.push_back(c);
        if (kept.size() < m_newPitchHops)
            return first;
        return median(std::move(kept));
    }

    // The start of the attack that leads to hop `heard`: the quietest hop
    // shortly before it.
    std::size_t attackOf(std::size_t heard) const {
        std::size_t lowest = heard;
        for (std::size_t j = heard; j-- > 0 && heard - j <= m_reachHops;)
            if (m_db[j] < m_db[lowest])
                lowest = j;
        return lowest;
    }

    const NoteFrames &m_frames;
    const std::vector<double> &m_db;
    double m_floorDb;
    std::size_t m_newPitchHops, m_referenceHops, m_reachHops, m_dipHops, m_shortestHops, m_holdHops;
};

// How fast (dB per hop) a note fades where it ends in silence, from
// kTailFromDb to kTailToDb under its median level; nothing when it does
// not fade that far within the region.
std::optional<double> fadeRate(const std::vector<double> &db, std::size_t begin, std::size_t end,
                               std::size_t stop) {
    if (end <= begin + 2)
        return std::nullopt;
    std::vector<double> levels(db.begin() + std::ptrdiff_t(begin),
                               db.begin() + std::ptrdiff_t(end));
    const double middle = median(levels);
    std::size_t from = begin;
    for (std::size_t k = begin; k < end; ++k)
        if (db[k] >= middle - kTailFromDb)
            from = k;
    for (std::size_t k = from + 1; k < stop; ++k)
        if (db[k] <= middle - kTailToDb)
            return (kTailToDb - kTailFromDb) / double(k - from);
    return std::nullopt;
}

} // namespace

std::vector<NoteSpan> findNotes(const NoteFrames &frames) {
    std::vector<NoteSpan> notes;
    const std::size_t hops = std::min(frames.power.size(), frames.pitch.size());
    if (hops == 0 || !(frames.hopSeconds > 0.0))
        return notes;
    const std::vector<double> &level = frames.power;
    const double loudest = *std::max_element(level.begin(), level.begin() + std::ptrdiff_t(hops));
    const double silence = std::pow(10.0, kSilenceDb / 10.0);
    if (!(loudest > silence))
        return notes;
    const double threshold = std::max(loudest * std::pow(10.0, -kSoundRangeDb / 10.0), silence);
    const double rise =
        std::max(loudest * std::pow(10.0, -(kSoundRangeDb - kSoundRiseDb) / 10.0), silence);
    const std::size_t leastGap = std::size_t(std::ceil(kLeastGapSeconds / frames.hopSeconds));

    // The regions set off by silence.
    std::vector<Region> regions;
    std::vector<std::size_t> stops; // where the silence after each ends
    std::size_t k = 0;
    std::size_t free = 0; // the first hop after the region before
    while (k < hops) {
        while (k < hops && !(level[k] > rise))
            ++k;
        if (k == hops)
            break;
        std::size_t begin = k;
        while (begin > free && level[begin - 1] > threshold)
            --begin;
        std::size_t last = k; // last loud hop
        while (k < hops) {
            if (level[k] > threshold) {
                last = k;
                ++k;
            } else if (k - last > leastGap) {
                break;
            } else {
                ++k;
            }
        }
        regions.push_back({begin, last});
        free = k;
    }

    std::vector<double> db(hops);
    for (std::size_t h = 0; h < hops; ++h)
        db[h] = dbOf(level[h]);
    const double floorDb = dbOf(threshold);
    const Splitter splitter(frames, db, floorDb);

    // Each region's notes; how fast the notes fade where they end in
    // silence tells how long a room's tail lasts under the next one.
    std::vector<double> rates;
    std::vector<std::pair<std::size_t, std::size_t>> overlapped; // note, onset hop
    for (std::size_t r = 0; r < regions.size(); ++r) {
        const Region region = regions[r];
        const std::size_t end = std::min(hops, region.last + frames.frameHops);
        std::size_t begin = region.begin;
        for (const std::size_t onset : splitter.onsets(region)) {
            notes.push_back({begin, onset, 0, 0.0});
            overlapped.emplace_back(notes.size(), onset);
            begin = onset;
        }
        notes.push_back({begin, end, 0, 0.0});
        const std::size_t stop = r + 1 < regions.size() ? regions[r + 1].begin : hops;
        if (const auto rate = fadeRate(db, begin, region.last + 1, stop))
            rates.push_back(*rate);
    }
    for (NoteSpan &note : notes) {
        std::vector<double> pitches;
        for (std::size_t h = note.begin; h < note.end; ++h)
            if (frames.pitch[h] > 0.0 && db[h] > floorDb)
                pitches.push_back(frames.pitch[h]);
        if (!pitches.empty())
            note.pitch = median(std::move(pitches));
    }
    if (rates.empty())
        return notes;
    const double fade = median(rates);
    for (const auto &[index, onset] : overlapped) {
        NoteSpan &note = notes[index];
        if (note.end <= note.begin + 2)
            continue;
        std::vector<double> levels(db.begin() + std::ptrdiff_t(note.begin),
                                   db.begin() + std::ptrdiff_t(note.end));
        const double own = median(levels);
        // The note before, as loud as it was at the onset, falling at the
        // rate its kind fades at.
        const double before = db[onset > frames.frameHops ? onset - frames.frameHops : 0];
        const double excess = before - (own - kTailFadedDb);
        if (excess <= 0.0)
            continue;
        const double latest = kLatestSettledShare * double(note.end - note.begin);
        note.settled = std::size_t(std::min(latest, std::ceil(excess / fade)));
    }
    return notes;
}

} // namespace analyse
