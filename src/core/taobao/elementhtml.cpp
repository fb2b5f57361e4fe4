/*
 * Rewrites outer HTML so that differently written forms of one element compare equal.
 * normalizedElementHtml copies text outside tags unchanged and hands each "<" to normalizedTag,
 * which rebuilds the tag with lower-case names and double-quoted values; sameElementHtml compares
 * the two rebuilt texts.
 */
#include "elementhtml.h"

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\n') || c == QLatin1Char('\f');
}

// One tag from `<` to `>` in the normal form; `i` is left after the `>`.
QString normalizedTag(const QString &html, qsizetype &i)
{
    QString out = QStringLiteral("<");
    ++i; // the "<"
    if (i < html.size() && html.at(i) == QLatin1Char('/')) {
        out += QLatin1Char('/');
        ++i;
    }
    const auto readName = [&] {
        QString name;
        while (i < html.size() && !isBlank(html.at(i)) && html.at(i) != QLatin1Char('>') &&
               html.at(i) != QLatin1Char('=') && html.at(i) != QLatin1Char('/'))
            name += html.at(i++).toLower();
        return name;
    };
    const auto skipBlanks = [&] {
        while (i < html.size() && isBlank(html.at(i)))
            ++i;
    };
    out += readName();
    for (;;) {
        skipBlanks();
        // A tag cut off by the end of the text is returned without a closing ">".
        if (i >= html.size())
            return out;
        const QChar c = html.at(i);
        if (c == QLatin1Char('>')) {
            ++i;
            return out + QLatin1Char('>');
        }
        // A "/" inside a tag is dropped, so `<INPUT checked/>` becomes `<input checked>`, the same
        // as `<input checked>`.
        if (c == QLatin1Char('/')) {
            ++i;
            continue;
        }
        const QString name = readName();
        if (name.isEmpty()) {
            // Skipping the character keeps the loop moving when readName reads nothing, for
            // example at a stray quote.
            ++i; // a stray character
            continue;
        }
        out += QLatin1Char(' ') + name;
        skipBlanks();
        if (i >= html.size() || html.at(i) != QLatin1Char('='))
            continue;
        ++i;
        skipBlanks();
        QString value;
        if (i < html.size() &&
            (html.at(i) == QLatin1Char('"') || html.at(i) == QLatin1Char('\''))) {
            const QChar quote = html.at(i++);
            while (i < html.size() && html.at(i) != quote)
                value += html.at(i++);
            // Steps over the closing quote; when it is missing, `i` passes the end and the loop
            // returns at the size check.
            ++i;
        } else {
            while (i < html.size() && !isBlank(html.at(i)) && html.at(i) != QLatin1Char('>'))
                value += html.at(i++);
        }
        // Escaping keeps a single-quoted value such as 'a"b' inside one pair of double quotes:
        // "a&quot;b".
        value.replace(QLatin1Char('"'), QLatin1String("&quot;"));
        out += QStringLiteral("=\"") + value + QLatin1Char('"');
    }
}

} // namespace

QString normalizedElementHtml(const QString &html)
{
    QString out;
    out.reserve(html.size() + 16);
    qsizetype i = 0;
    // Blanks around the element are trimmed, so they never make two texts differ.
    const QString text = html.trimmed();
    while (i < text.size()) {
        if (text.at(i) == QLatin1Char('<'))
            out += normalizedTag(text, i);
        else
            out += text.at(i++);
    }
    return out;
}

bool sameElementHtml(const QString &a, const QString &b, Qt::CaseSensitivity sensitivity)
{
    return normalizedElementHtml(a).compare(normalizedElementHtml(b), sensitivity) == 0;
}
