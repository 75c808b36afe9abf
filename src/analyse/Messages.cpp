// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyse/Messages.h"

#include "analyse/core/ToneOutput.h"

#include <algorithm>
#include <cerrno>

namespace analyse {

// Builds the German wording of messages as plain strings; nothing is printed here. The error
// functions map a code to a clause without a full stop, which the caller sets into its own
// sentence, while the two summaries are complete sentences. Numbers pass through germanNumber, so
// the decimal comma is made in one place.
std::string inQuotes(const std::string &text) {
    return "„" + text + "“";
}

std::string germanNumber(double value, int decimals) {
    // Without a text from fixedRight the result is "?". The padding to 32 characters is cut off
    // again below, so 27.5 with one decimal becomes "27,5".
    std::string text = fixedRight(value, 32, decimals).value_or("?");
    text.erase(0, text.find_first_not_of(' '));
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

std::string readErrorText(ReadError error) {
    switch (error) {
    case ReadError::Missing:
        return "Datei nicht gefunden oder keine gewöhnliche Datei";
    case ReadError::Empty:
        return "die Datei ist leer";
    case ReadError::NotAudio:
        return "keine lesbare Audiodatei (WAV, FLAC, AIFF, Ogg Vorbis, Opus oder MP3)";
    case ReadError::NoFrames:
        return "die Audiodatei enthält keine Samples";
    }
    // Reached only by a value that has no case above; the text is then empty.
    return {};
}

std::string toneErrorText(ToneError error, double pitch) {
    switch (error) {
    case ToneError::Empty:
        return "die Audiodatei enthält keine Samples";
    case ToneError::Silent:
        return "die Aufnahme ist stumm";
    case ToneError::TooShort:
        return "enthält nur ein kurzes Geräusch (ein Knacken?), keinen Ton";
    case ToneError::TooManyChannels:
        return "die Aufnahme hat zu viele Kanäle, um einen Ton daraus in den Speicher zu lesen";
    case ToneError::NoSteadyTone:
        return "kein gleichbleibender Ton gefunden (der Pegel schwankt zu stark, oder der Ton ist "
               "zu kurz)";
    case ToneError::NoPitch:
        return "keine Tonhöhe gefunden (Rauschen oder Geräusch, kein periodischer Ton)";
    case ToneError::SeveralTones:
        return "enthält mehrere gleichzeitige Töne";
    // The one case that uses `pitch`. The upper limit is given in kHz, so c8, about 4186 Hz, reads
    // "4,2 kHz".
    case ToneError::OutOfRange:
        return "der Grundton (" + germanNumber(pitch, 1) + " Hz) liegt außerhalb von " +
               germanNumber(kA0Hz, 1) + " Hz – " + germanNumber(kC8Hz / 1000.0, 1) +
               " kHz (a0 bis c8)";
    }
    return {};
}

std::string notesSummary(std::size_t found, std::size_t written) {
    // The counts are unsigned: without the test, a `written` above `found` would wrap to a huge
    // number. With 5 found and 3 written, 2 are refused.
    const std::size_t refused = found > written ? found - written : 0;
    return std::to_string(found) + (found == 1 ? " Ton" : " Töne") + " gefunden, " +
           std::to_string(written) + " geschrieben, " + std::to_string(refused) +
           " nicht geschrieben.";
}

std::string writeErrorText(int code) {
    // Works on the code passed in, not on errno itself, which a later call may have changed.
    switch (code) {
    case ENOSPC:
        return "der Datenträger ist voll";
    case EDQUOT:
        return "der Speicherplatz, der diesem Benutzer zusteht, ist aufgebraucht";
    case EROFS:
        return "der Datenträger ist schreibgeschützt";
    case EACCES:
    case EPERM:
        return "keine Berechtigung zum Schreiben";
    case EIO:
        return "Ein-/Ausgabefehler des Datenträgers";
    case ENAMETOOLONG:
        return "der Name ist zu lang";
    case ENOENT:
        return "der Ordner ist verschwunden";
    case ENOTDIR:
        return "an der Stelle eines Ordners liegt eine Datei";
    case EISDIR:
        return "an der Stelle liegt ein Ordner";
    // The number stays in the text so that the cause can still be looked up.
    default:
        return "Fehler " + std::to_string(code) + " des Betriebssystems";
    }
}

std::string additionSummary(const std::vector<std::string> &added,
                            const std::vector<std::string> &replaced,
                            const std::vector<std::string> &kept, std::size_t rows) {
    // The comma goes before each note but the first: c4 and e4 give "c4, e4".
    const auto list = [](const std::vector<std::string> &notes) {
        std::string text;
        for (const std::string &note : notes)
            text += (text.empty() ? "" : ", ") + note;
        return text;
    };
    // This sentence is always there, with "keiner" for an empty list; the next two appear only
    // when their lists hold something.
    std::string text =
        "Hinzugefügt: " + (added.empty() ? std::string("keiner") : list(added)) + ".";
    if (!replaced.empty())
        text += " Ersetzt: " + list(replaced) + ".";
    if (!kept.empty())
        text += " Behalten, wie sie waren: " + list(kept) + " (ersetzen mit --replace).";
    // `rows` is the caller's count and is not derived from the three lists.
    return text + " CONTENTS hat jetzt " + std::to_string(rows) +
           (rows == 1 ? " Zeile." : " Zeilen.");
}

} // namespace analyse
