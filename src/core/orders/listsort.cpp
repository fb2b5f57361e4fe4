#include "listsort.h"

#include "text/gbk.h"
#include "text/texthelpers.h"

#include <cmath>
#include <cstring>

namespace ListSort {

QByteArray sortKey(QStringView cell)
{
    const QString text = cell.toString();
    if (text.size() < 10 && IsDecimalText(text)) {
        const double rounded = std::nearbyint(text.toDouble()); // halves to even
        return QByteArray::number(qint64(rounded)).rightJustified(10, '0');
    }
    QByteArray bytes = Gbk::encode(text);
    // Fold a-z only; the second byte of a GBK character can also fall in
    // that range, so skip the byte after every lead byte.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x81) {
            ++i;
            continue;
        }
        if (c >= 'a' && c <= 'z')
            bytes[i] = char(c - 'a' + 'A');
    }
    return bytes;
}

int compareKeys(const QByteArray &a, const QByteArray &b)
{
    const qsizetype n = qMin(a.size(), b.size());
    const int result = std::memcmp(a.constData(), b.constData(), size_t(n));
    if (result != 0)
        return result < 0 ? -1 : 1;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int CompareListRows(QStringView a, QStringView b, bool ascending)
{
    const int result = compareKeys(sortKey(a), sortKey(b));
    return ascending ? result : -result;
}

} // namespace ListSort
