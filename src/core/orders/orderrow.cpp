/*
 * Keeps a row's cells as one string plus cumulative end offsets, where cell c runs from the
 * previous cell's end to its own. Builder appends cells in column order into a reused buffer, and
 * take copies that buffer into a fresh row. setSubItem rebuilds the whole row through a builder,
 * because changing one cell shifts every later offset.
 */
#include "orderrow.h"

QStringView OrderRow::cell(int c) const
{
    if (c < 0 || c >= m_count)
        return QStringView();
    // Example: with ends {3, 5}, cell 0 is chars 0 to 3 and cell 1 is chars 3 to 5, so its length
    // is 2.
    const quint32 begin = c == 0 ? 0 : m_ends[c - 1];
    return QStringView(m_text).mid(begin, m_ends[c] - begin);
}

void OrderRow::setSubItem(int k, const QString &text)
{
    const int c = k + 1;
    // Column 0, the caption, cannot be replaced this way, and an index at or past the row's cell
    // count changes nothing.
    if (c < 1 || c >= m_count)
        return;
    Builder builder(m_text.size() + text.size());
    for (int i = 0; i < m_count; ++i)
        builder.add(i == c ? QStringView(text) : cell(i));
    OrderRow rebuilt = builder.take();
    m_text = std::move(rebuilt.m_text);
    m_ends = rebuilt.m_ends;
}

OrderRow::Builder::Builder(qsizetype expectedChars)
{
    m_text.reserve(expectedChars);
}

OrderRow::Builder &OrderRow::Builder::add(QStringView text)
{
    return add(text.data(), text.size());
}

OrderRow::Builder &OrderRow::Builder::add(const QChar *text, qsizetype length)
{
    // Cells past MaxCells are dropped without notice, which keeps m_ends within its 21 slots.
    if (m_count < MaxCells) {
        m_text.append(text, length);
        endCell();
    }
    return *this;
}

OrderRow::Builder &OrderRow::Builder::add(QLatin1StringView text)
{
    if (m_count < MaxCells) {
        m_text.append(text);
        endCell();
    }
    return *this;
}

OrderRow::Builder &OrderRow::Builder::addUtf8(const char *text, qsizetype length)
{
    if (m_count < MaxCells) {
        const qsizetype start = m_text.size();
        // The buffer is first grown to the decoder's worst case for this length, then cut back to
        // the characters actually written.
        m_text.resize(start + m_utf8.requiredSpace(length));
        const QChar *end = m_utf8.appendToBuffer(m_text.data() + start, {text, length});
        m_text.resize(end - m_text.constData());
        endCell();
    }
    return *this;
}

void OrderRow::Builder::endCell()
{
    m_ends[m_count++] = quint32(m_text.size());
}

OrderRow OrderRow::Builder::take()
{
    // The row gets an exact copy; the builder keeps its buffer for the next row.
    OrderRow row;
    row.m_text = QString(m_text.constData(), m_text.size());
    row.m_ends = m_ends;
    row.m_count = m_count;
    m_text.resize(0);
    m_count = 0;
    return row;
}
