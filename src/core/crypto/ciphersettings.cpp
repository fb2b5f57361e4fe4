/*
 * Supplies the built-in cipher settings and checks a set of them before use. The alphabet is
 * checked first, because every other piece is checked against it. Each prefix and the suffix must
 * have its fixed length and use only symbols of the alphabet. The first failing key gives the
 * message, and an empty string means the settings can be used.
 */
#include "ciphersettings.h"

#include <QSet>

CipherSettings CipherSettings::defaults()
{
    CipherSettings settings;
    settings.alphabet =
        QStringLiteral("bM1V-HoFU3WuhC6Omzk7ri4xwYgTptRlPvIyNj2fdG59XAE_8cBsSZ0JaDLKenqQ");
    settings.prefix1 = QStringLiteral("4I3Q4u1EzP");
    settings.prefix2 = QStringLiteral("r9gvs");
    settings.prefix3 = QStringLiteral("VD0E9g");
    settings.prefix4 = QStringLiteral("687Wkxzd0h");
    // The store password enciphered with the key prefix above; the password
    // itself is kept out of the source.
    settings.suffix = QStringLiteral("WhP_Pkfaov1oOvBtWMDIbJDzbrk_atZC");
    return settings;
}

namespace {

bool isValidAlphabet(const QString &alphabet)
{
    if (alphabet.size() != 64)
        return false;
    QSet<QChar> seen;
    for (QChar symbol : alphabet) {
        // Only codes 0x21 to 0x7E pass, so blanks and non-ASCII characters are refused. A repeated
        // symbol is refused because it would give one symbol two values.
        if (symbol.unicode() < 0x21 || symbol.unicode() > 0x7E || seen.contains(symbol))
            return false;
        seen.insert(symbol);
    }
    return true;
}

bool hasSymbols(const QString &text, qsizetype length, const QString &alphabet)
{
    // The length is checked first, so a piece that is too short or too long fails before its
    // symbols are looked at.
    if (text.size() != length)
        return false;
    for (QChar symbol : text) {
        if (!alphabet.contains(symbol))
            return false;
    }
    return true;
}

} // namespace

QString CipherSettings::validationError() const
{
    // The alphabet comes first: the other keys are checked against it.
    if (!isValidAlphabet(alphabet))
        return QStringLiteral("[cipher] alphabet must be 64 distinct visible ASCII symbols");

    const struct
    {
        const char *key;
        // A reference to the member itself, so the table checks the current values without copying
        // them.
        const QString &value;
        qsizetype length;
    } pieces[] = {
        {"prefix1", prefix1, 10}, {"prefix2", prefix2, 5}, {"prefix3", prefix3, 6},
        {"prefix4", prefix4, 10}, {"suffix", suffix, 32},
    };
    for (const auto &piece : pieces) {
        if (!hasSymbols(piece.value, piece.length, alphabet))
            return QStringLiteral("[cipher] %1 must be %2 symbols of the alphabet")
                .arg(QLatin1String(piece.key))
                .arg(piece.length);
    }
    return QString();
}
