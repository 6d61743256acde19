#pragma once
// A file name in the system's bytes held as a QString and back, with nothing lost: a name
// that is not UTF-8 (say "caf\xe9.apr", written under a Latin-1 locale) keeps each byte that
// is no UTF-8 as one lone surrogate, U+DC80 to U+DCFF, the way other programs keep such
// names. A name that is UTF-8 is the same QString as the toolkit's own.

#include <QByteArray>
#include <QString>

namespace wobble {

QString pathFromSystem(const QByteArray& bytes);
QByteArray systemPathOf(const QString& path);

}  // namespace wobble
