// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyse/ContentsFile.h"

#include "analyse/core/ToneOutput.h"
#include "base/ContentsLayout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

namespace analyse {

namespace {

// Turns the bytes of a CONTENTS into rows with a tone and a pitch, and joins rows into a file
// again, sorted and numbered. parseContents settles the encoding once for the whole file, and that
// flag goes along to the helpers that cut columns, since a character may take several bytes. rowOf
// reads a row's fields but leaves its text alone; only renumbered, called from composeContents,
// changes it. composeContents needs the ContentsText the old rows came from, for its mark and
// encoding.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// Whether `bytes` is UTF-8 as the viewer's decoder accepts it: no
// overlong forms, no surrogates, nothing above U+10FFFF.
bool validUtf8(const std::string &bytes) {
    const auto *s = reinterpret_cast<const unsigned char *>(bytes.data());
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        std::size_t length;
        unsigned min;
        unsigned cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2, min = 0x80, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, min = 0x800, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, min = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
        // Checked before the continuation bytes are read, so a sequence cut off at the end is
        // refused, not read past the buffer.
        if (i + length > n)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            cp = cp << 6 | (s[i + k] & 0x3F);
        }
        // The bytes C0 AF give 0x2F, below the 0x80 that two bytes must reach, and so count as
        // overlong.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// Where each character of `text` begins, and its end last: the fixed
// columns count characters, not bytes.
std::vector<std::size_t> characterStarts(const std::string &text, bool utf8) {
    std::vector<std::size_t> starts;
    // UTF-8 continuation bytes (10xxxxxx) begin no character: "aäb" gives 0, 1, 3 and the end 4.
    // The list is thus one longer than the number of characters.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!utf8 || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    starts.push_back(text.size());
    return starts;
}

// Characters [from, from + count) of `text`, as far as it has them.
std::string characters(const std::string &text, bool utf8, std::size_t from, std::size_t count) {
    const std::vector<std::size_t> starts = characterStarts(text, utf8);
    const std::size_t chars = starts.size() - 1;
    if (from >= chars)
        return {};
    return text.substr(starts[from], starts[std::min(chars, from + count)] - starts[from]);
}

std::string fieldText(const std::string &text, bool utf8, const contents::Field &field) {
    return characters(text, utf8, std::size_t(field.pos1 - 1), std::size_t(field.width));
}

// A Latin-1 byte is its own code point, so two UTF-8 bytes always suffice: 0xE4 becomes C3 A4.
std::string latin1ToUtf8(const std::string &text) {
    std::string result;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            result += c;
        } else {
            result += char(0xC0 | u >> 6);
            result += char(0x80 | (u & 0x3F));
        }
    }
    return result;
}

std::string withoutBlanks(const std::string &text) {
    const std::size_t from = text.find_first_not_of(' ');
    if (from == std::string::npos)
        return {};
    return text.substr(from, text.find_last_not_of(' ') + 1 - from);
}

// A positive number written with a decimal point, as the analyser and a
// hand-made CONTENTS write frequencies; 0 for anything else.
double frequencyIn(const std::string &text) {
    const std::string number = withoutBlanks(text);
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The number must fill the whole field, so "440 Hz" gives 0. from_chars also accepts "inf" and
    // "nan", which would upset the sorting.
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value) ||
        value <= 0.0)
        return 0.0;
    return value;
}

bool blank(const std::string &text) {
    return text.find_first_not_of(" \t") == std::string::npos;
}

// Right-aligned. The number must fit the column, or the unsigned subtraction wraps;
// writeInstrument keeps to this by refusing more than kMostRows rows.
std::string numberField(int number) {
    std::string digits = std::to_string(number);
    return std::string(std::size_t(contents::kFields[contents::kNr].width) - digits.size(), ' ') +
           digits;
}

// `row` with `number` in "Nr.", and the archive code that goes with it
// where the row holds the one of its old number.
std::string renumbered(const std::string &row, bool utf8, int number,
                       const std::string &instrument) {
    using namespace contents;
    const Field nr = kFields[kNr];
    std::string text = row;
    std::vector<std::size_t> starts = characterStarts(text, utf8);
    // A row shorter than its tone field gets blanks in front, which the
    // viewer drops from a tone's name; blanks behind would become part of
    // it, and the row would find no file.
    const std::size_t toneWidth = std::size_t(kFields[kTon].width);
    if (starts.size() - 1 < toneWidth) {
        text.insert(0, toneWidth - (starts.size() - 1), ' ');
        starts = characterStarts(text, utf8);
    }
    // Characters up to the end of "Nr."; once the row is padded to this length, starts[reach]
    // exists.
    const std::size_t reach = std::size_t(nr.pos1 - 1 + nr.width);
    if (starts.size() - 1 < reach) {
        text.append(reach - (starts.size() - 1), ' ');
        starts = characterStarts(text, utf8);
    }
    const std::string oldField = withoutBlanks(fieldText(text, utf8, nr));
    int oldNumber = -1;
    // At most three digits, so std::stoi can neither throw nor overflow. Any other content leaves
    // -1, and the archive code is then not touched.
    if (!oldField.empty() && oldField.size() <= 3 &&
        std::all_of(oldField.begin(), oldField.end(), [](char c) { return c >= '0' && c <= '9'; }))
        oldNumber = std::stoi(oldField);
    const std::size_t from = starts[std::size_t(nr.pos1 - 1)];
    text.replace(from, starts[reach] - from, numberField(number));

    // The old number had to be read before the replacement above. A code that differs from the one
    // for that number stays as it is.
    if (oldNumber >= 0 && fieldText(text, utf8, kArchive) == archiveCode(instrument, oldNumber)) {
        // The byte offsets are taken anew, because the old number field may have held characters
        // of more than one byte.
        starts = characterStarts(text, utf8);
        const std::size_t a = starts[std::size_t(kArchive.pos1 - 1)];
        const std::size_t b = starts[std::size_t(kArchive.pos1 - 1 + kArchive.width)];
        text.replace(a, b - a, archiveCode(instrument, number));
    }
    return text;
}

ContentsRowText rowOf(std::string text, bool utf8) {
    using namespace contents;
    ContentsRowText row;
    std::string tone = fieldText(text, utf8, kFields[kTon]);
    // For a field of blanks alone the search gives npos, which std::min cuts to the size, so
    // everything is erased. Blanks behind the tone stay in viewerTone.
    tone.erase(0, std::min(tone.find_first_not_of(' '), tone.size()));
    row.viewerTone = utf8 ? tone : latin1ToUtf8(tone);
    std::string note = withoutBlanks(row.viewerTone);
    if (const int midi = midiOfNoteName(note); midi >= 0) {
        // Spelled anew from the MIDI number, so that "A4" and "a4" compare equal when FolderWriter
        // looks for a note.
        row.note = noteName(midi);
        row.pitch = equalTemperedFrequency(midi);
    } else {
        // Only a tone that is no note name is ordered by its frequency columns, the second being
        // asked when the first holds no usable number.
        row.pitch = frequencyIn(fieldText(text, utf8, kFields[kFrequenz]));
        if (row.pitch == 0.0)
            row.pitch = frequencyIn(fieldText(text, utf8, kFields[kGemessen]));
    }
    row.text = std::move(text);
    return row;
}

} // namespace

int midiOfNoteName(const std::string &name) {
    static constexpr char letters[] = {'c', 'd', 'e', 'f', 'g', 'a', 'h'};
    static constexpr int semitones[] = {0, 2, 4, 5, 7, 9, 11};
    if (name.size() < 2 || name.size() > 3)
        return -1;
    const char letter = contents::foldAscii(name[0]);
    const auto *found = std::find(std::begin(letters), std::end(letters), letter);
    if (found == std::end(letters))
        return -1;
    int semitone = semitones[found - letters];
    std::size_t at = 1;
    if (name[at] == '#') {
        // These two have no sharp of their own here: "e#" and "h#" are refused, not read as f and
        // c.
        if (letter == 'e' || letter == 'h')
            return -1;
        ++semitone, ++at;
    }
    // Exactly one octave digit must end the name. The length is tested first, so "a#" fails
    // without a read behind its end.
    if (at + 1 != name.size() || name[at] < '0' || name[at] > '9')
        return -1;
    // "a4" gives (4 + 1) * 12 + 9 = 69, and "c#4" gives 61.
    const int midi = (name[at] - '0' + 1) * 12 + semitone;
    return midi >= kLowestNameableMidi && midi <= kHighestNameableMidi ? midi : -1;
}

ContentsText parseContents(const std::string &bytes) {
    ContentsText result;
    std::string text = bytes;
    if (text.rfind(kByteOrderMark, 0) == 0) {
        result.byteOrderMark = true;
        text.erase(0, 3);
    }
    // Tested without the mark and over the whole text: one invalid byte makes every row Latin-1.
    result.utf8 = validUtf8(text);
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        result.rows.push_back(rowOf(text.substr(start, i - start), result.utf8));
        // CR LF is one line end; without this step each such line would be followed by an empty
        // row.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // A last line without a line end is still a row, while a final line end adds none.
    if (start < text.size())
        result.rows.push_back(rowOf(text.substr(start), result.utf8));
    return result;
}

ContentsRowText freshRow(const std::string &line, int midi) {
    ContentsRowText row = rowOf(line, true);
    // Note and pitch come from `midi`, whatever rowOf read from the line.
    row.note = noteName(midi);
    row.pitch = equalTemperedFrequency(midi);
    return row;
}

std::string composeContents(std::vector<ContentsRowText> rows, const ContentsText &original,
                            const std::string &instrument) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ContentsRowText &a, const ContentsRowText &b) {
                         // Pitch 0 means none and would otherwise sort first. Two such rows
                         // compare equal, and the stable sort keeps their order.
                         if ((a.pitch > 0.0) != (b.pitch > 0.0))
                             return a.pitch > 0.0;
                         return a.pitch < b.pitch;
                     });
    std::string text = original.byteOrderMark ? kByteOrderMark : "";
    int number = 0;
    for (const ContentsRowText &row : rows) {
        // The number goes up only for rows that are not blank, so blank rows leave no gap in the
        // count.
        text +=
            blank(row.text) ? row.text : renumbered(row.text, original.utf8, ++number, instrument);
        text += '\n';
    }
    return text;
}

} // namespace analyse
