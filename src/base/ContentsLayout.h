// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fixed columns of a CONTENTS line and the rule that gives a tone its
// file, written once for the reader, which cuts lines into fields and finds
// each tone's file, and for klano-analyse, which writes the lines and names
// the files. Plain C++ without Qt, so the analyser can use it.

#include <array>
#include <cstddef>
#include <string_view>

namespace contents {

struct Field {
    int pos1;  // first character, counted from 1
    int width; // characters
};

// In line order; the reader's list shows them in this order as its first
// nine columns.
enum FieldIndex : int {
    kTon = 0,
    kNr,
    kObertöne,
    kPegel,
    kFrequenz,
    kGemessen, // "(gemessen)"
    kStart,
    kDauer,
    kSpektral,
};
constexpr int kFieldCount = kSpektral + 1;

constexpr std::array<Field, kFieldCount> kFields{{
    {1, 3},  // "Ton"
    {5, 3},  // "Nr."
    {9, 3},  // "Obertöne"
    {13, 5}, // "Pegel"
    {19, 8}, // "Frequenz"
    {28, 8}, // "(gemessen)"
    {46, 6}, // "Start"
    {53, 6}, // "Dauer"
    {60, 8}, // "Spektral"
}};

// Positions 36-45 hold the database's archive code, which no column shows.
constexpr Field kArchive{36, 10};

// Nothing past the last field is read.
constexpr int kLineLength = kFields[kSpektral].pos1 - 1 + kFields[kSpektral].width;

// A tone name is at most as long as its field.
constexpr std::size_t kLongestToneName = std::size_t(kFields[kTon].width);

// Every position of the line belongs to at most one field, in order.
constexpr bool fieldsInOrder() {
    int end = 0;
    for (const Field &f : kFields) {
        if (f.pos1 <= end || f.width <= 0)
            return false;
        end = f.pos1 - 1 + f.width;
    }
    return kArchive.pos1 > kFields[kGemessen].pos1 - 1 + kFields[kGemessen].width &&
           kArchive.pos1 - 1 + kArchive.width < kFields[kStart].pos1;
}
static_assert(fieldsInOrder());

// Where a field stands in a line of `lineLength` characters: its first
// character (from 0) and how many of its characters the line holds. A field
// that starts past the end is empty, one that reaches past it is short.
struct Cut {
    std::size_t begin;
    std::size_t length;
};
constexpr Cut cutField(int field, std::size_t lineLength) {
    const Field &f = kFields[std::size_t(field)];
    const std::size_t begin = std::size_t(f.pos1 - 1);
    if (begin >= lineLength)
        return {lineLength, 0};
    const std::size_t rest = lineLength - begin;
    return {begin, rest < std::size_t(f.width) ? rest : std::size_t(f.width)};
}

// The tone's file is the first entry of the folder, in listing order, whose
// name contains the tone's name, letters compared without regard to case. A
// name of no characters or of blanks only names no tone and matches nothing.
// `Char` is char (the analyser's UTF-8 names, whose tone names are ASCII)
// or char16_t (the reader's); `fold` maps one character to its case-free
// form.
template <typename Char> constexpr bool namesNoTone(std::basic_string_view<Char> tone) {
    for (Char c : tone)
        if (c != Char(' ') && !(c >= Char('\t') && c <= Char('\r')))
            return false;
    return true;
}

template <typename Char, typename Fold>
constexpr bool nameContainsTone(std::basic_string_view<Char> name,
                                std::basic_string_view<Char> tone, Fold fold) {
    if (namesNoTone(tone) || tone.size() > name.size())
        return false;
    for (std::size_t i = 0; i + tone.size() <= name.size(); ++i) {
        std::size_t j = 0;
        while (j < tone.size() && fold(name[i + j]) == fold(tone[j]))
            ++j;
        if (j == tone.size())
            return true;
    }
    return false;
}

constexpr char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// The first of `names` (a range of string views, in listing order) that
// contains `tone`; -1 when none does.
template <typename Char, typename Names, typename Fold>
constexpr int firstNameContaining(std::basic_string_view<Char> tone, const Names &names,
                                  Fold fold) {
    int index = 0;
    for (const auto &name : names) {
        if (nameContainsTone(std::basic_string_view<Char>(name), tone, fold))
            return index;
        ++index;
    }
    return -1;
}

} // namespace contents
