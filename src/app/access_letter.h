#pragma once
// A menu item's text with its access letter marked: the "&" goes before the character at
// `position`.

#include <QString>

namespace wobble {

inline QString withAccessLetter(QString text, int position) { return text.insert(position, QLatin1Char('&')); }

}  // namespace wobble
