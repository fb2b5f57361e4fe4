/*
 * Text helpers used across the program: quoting for SQL statements, cutting text between markers,
 * decoding character references, splitting, a decimal test, and the store's date-time form with
 * its SQL literal. SQLDateTimeText builds on ParseStoreDateTime, DateTimeToText and QuotedSQL: a
 * text is parsed and rewritten in the one stored form, or, when it is no date, quoted and wrapped.
 * AmountChars is a fast path for money amounts that returns -1 whenever its digits could differ
 * from QString::number, leaving the caller to fall back.
 */
#include "texthelpers.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>

QString QuotedSQL(const QString &text)
{
    // Only the single quote is doubled, so O'Neil becomes O''Neil; the enclosing quotes are the
    // caller's to add.
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return quoted;
}

QString TextBetween(const QString &source, const QString &start, const QString &end)
{
    qsizetype from = 0;
    // The end marker is searched only after the start marker: for a<b>c</b> with markers <b> and
    // </b>, from is 4, to is 5 and the result is c.
    if (!start.isEmpty()) {
        const qsizetype p = source.indexOf(start);
        if (p < 0)
            return QString();
        from = p + start.size();
    }
    qsizetype to = source.size();
    if (!end.isEmpty()) {
        to = source.indexOf(end, from);
        if (to < 0)
            return QString();
    }
    return source.mid(from, to - from);
}

QString DecodeEntities(const QString &text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const qsizetype end = c == QLatin1Char('&') ? text.indexOf(QLatin1Char(';'), i) : -1;
        // A reference must close with a semicolon within ten characters of the ampersand;
        // otherwise the ampersand is copied and scanning goes on at the next character.
        if (end < 0 || end - i > 10) {
            out += c;
            continue;
        }
        const QString name = text.mid(i + 1, end - i - 1);
        QString replacement;
        if (name == QLatin1String("amp"))
            replacement = QStringLiteral("&");
        else if (name == QLatin1String("lt"))
            replacement = QStringLiteral("<");
        else if (name == QLatin1String("gt"))
            replacement = QStringLiteral(">");
        else if (name == QLatin1String("quot"))
            replacement = QStringLiteral("\"");
        else if (name == QLatin1String("apos"))
            replacement = QStringLiteral("'");
        else if (name == QLatin1String("nbsp"))
            replacement = QString(QChar(0xA0));
        else if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive)
                                  ? name.mid(2).toUInt(&ok, 16)
                                  : name.mid(1).toUInt(&ok, 10);
            // Zero and numbers above the Unicode range give no replacement, so &#0; stays as
            // written, while &#39; becomes an apostrophe.
            if (ok && code > 0 && code <= 0x10FFFF) {
                const char32_t codePoint = code;
                replacement = QString::fromUcs4(&codePoint, 1);
            }
        }
        if (replacement.isEmpty()) {
            out += c;
            continue;
        }
        out += replacement;
        // The loop's increment then steps past the semicolon, so the reference's characters are
        // not scanned again.
        i = end;
    }
    return out;
}

QStringList SplitText(const QString &text, const QString &separator, int limit)
{
    QStringList items;
    if (separator.isEmpty()) {
        items.append(text);
        return items;
    }
    // Pure text work: no events are served here. Even a whole page is cut in
    // a few milliseconds, and callers split replies before they open a store
    // transaction, in which no event may be served.
    qsizetype from = 0;
    int cut = 0;
    for (;;) {
        const qsizetype at = text.indexOf(separator, from);
        if (at < 0)
            break;
        // The limit counts cuts, not items: for a,b,c with a comma separator and limit 1 the
        // result is a and b,c.
        if (limit > 0 && cut >= limit)
            break;
        items.append(text.mid(from, at - from));
        ++cut;
        from = at + separator.size();
    }
    items.append(text.mid(from));
    return items;
}

bool IsDecimalText(const QString &text)
{
    if (text.isEmpty())
        return false;
    int points = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('.'))
            ++points;
        else if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return points <= 1 && !text.startsWith(QLatin1Char('.')) && !text.endsWith(QLatin1Char('.'));
}

QString DateTimeToText(const QDateTime &dateTime)
{
    return dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime ParseStoreDateTime(const QString &text, QString *errorMessage)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})"
                       "(?:[ T]+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.(\\d{1,3}))?)?)?$"));
    // Missing time parts capture empty text, which toInt turns into zero, so a date alone reads as
    // midnight; the text is trimmed before matching but the error message quotes it as given.
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    QDateTime result;
    if (m.hasMatch()) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
                         m.captured(7).toInt());
        // QDate and QTime refuse out-of-range fields such as month 13 or hour 25, which the
        // pattern alone lets through.
        if (date.isValid() && time.isValid())
            result = QDateTime(date, time);
    }
    if (!result.isValid() && errorMessage)
        *errorMessage = QStringLiteral("'%1' is not a valid date and time").arg(text);
    return result;
}

QString SQLDateTimeText(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("null");
    const QDateTime dateTime = ParseStoreDateTime(text);
    if (dateTime.isValid())
        return QLatin1Char('\'') + DateTimeToText(dateTime) + QLatin1Char('\'');
    return QStringLiteral("invalid_datetime('") + QuotedSQL(text) + QStringLiteral("')");
}

int AmountChars(double value, char *buffer)
{
    // std::to_chars rounds the exact binary value correctly, as Qt does, but
    // an exact tie (x.125, x.625 …, an odd number of eighths) goes to the
    // even digit where Qt rounds up, and a negative zero keeps its sign where
    // Qt drops it. Those, huge values and what is not a number are left to
    // the caller.
    constexpr double FastLimit = 1e15;
    const double eighths = value * 8;
    // Multiplying by 8 only shifts the exponent, so an odd whole number there marks an exact tie:
    // 0.125 gives 1 and is left to the caller, 0.25 gives 2 and is written here.
    const bool tie = eighths == std::floor(eighths) && std::fmod(eighths, 2.0) != 0;
    // Below 1e15 the fixed form with sign, point and two decimals takes under 20 characters, well
    // inside the buffer.
    if (std::isfinite(value) && value != 0 && std::fabs(value) < FastLimit && !tie) {
        const std::to_chars_result written =
            std::to_chars(buffer, buffer + AmountCharsSize, value, std::chars_format::fixed, 2);
        if (written.ec == std::errc())
            return int(written.ptr - buffer);
    }
    return -1;
}
