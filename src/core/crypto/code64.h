#pragma once

#include <QByteArray>
#include <QString>

// A base-64 style encoding over a caller-chosen alphabet of 64 symbols, where a
// symbol's position in the alphabet is its value. Bits are taken most
// significant first and there is no padding: 1, 2 and 3 bytes give 2, 3 and 4
// symbols; a final group of fewer than 6 bits is filled up with zero bits.
// The alphabet must hold 64 symbols.
QString Encode64(const QByteArray &bytes, const QString &alphabet);

// The reverse of Encode64. The first character that is not in the alphabet
// (a blank, a line end, ...) ends the text; what was decoded up to there is the
// result. Bits left over at the end that do not fill a byte are dropped.
QByteArray Decode64(const QString &text, const QString &alphabet);
