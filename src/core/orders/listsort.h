#pragma once

#include <QByteArray>
#include <QStringView>

// Column sort of the order lists. Texts compare as the Chinese code page
// (GBK) orders them, so Chinese names sort roughly by pinyin as users know
// from other programs.
namespace ListSort {

// The key a cell sorts by, as GBK bytes with a-z folded to A-Z: a decimal
// number shorter than 10 characters becomes its value rounded to an integer
// (halves to even) with leading zeros to 10 digits; any other text stays.
QByteArray sortKey(QStringView cell);

// Compares two keys byte by byte (unsigned); a prefix comes first.
// Negative, 0 or positive.
int compareKeys(const QByteArray &a, const QByteArray &b);

// CompareListRows: the result for two cells of the clicked column, in the
// direction of `ascending`.
int CompareListRows(QStringView a, QStringView b, bool ascending);

} // namespace ListSort
