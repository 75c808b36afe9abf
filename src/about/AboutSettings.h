#pragma once
// The texts of the About window that name people and places. They are kept
// together here so that they can be changed without touching the window.

namespace AboutSettings {

// Shown left of the link, on the same line.
inline constexpr char16_t kCredit[] = u"Programm: A. Muster";
// Named at the end of the first paragraph of the description.
inline constexpr char16_t kDatabaseAuthor[] = u"B. Beispiel";
// What the link label shows.
inline constexpr char16_t kHostName[] = u"www.example.org";
// What a press on the link label opens in the browser.
inline constexpr char16_t kWebAddress[] = u"https://www.example.org/";

} // namespace AboutSettings
