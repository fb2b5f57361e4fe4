/*
 * Converts between bytes and text six bits at a time, using an alphabet in which a symbol's
 * position is its value. Both directions keep a small bit accumulator. Encoding shifts in 8 bits
 * per byte and emits a symbol whenever 6 bits are ready; decoding shifts in 6 bits per symbol and
 * emits a byte whenever 8 bits are ready.
 */
#include "code64.h"

#include <array>

QString Encode64(const QByteArray &bytes, const QString &alphabet)
{
    Q_ASSERT(alphabet.size() >= 64);

    QString text;
    // Rounds up: 2 bytes are 16 bits, and (16+5)/6 = 3 symbols.
    text.reserve((bytes.size() * 8 + 5) / 6);
    unsigned accumulator = 0;
    int bitCount = 0;
    for (char byte : bytes) {
        accumulator = (accumulator << 8) | static_cast<unsigned char>(byte);
        bitCount += 8;
        while (bitCount >= 6) {
            bitCount -= 6;
            text.append(alphabet.at(accumulator >> bitCount));
            // Keeping only the unread low bits holds the accumulator below 14 bits, so the shifts
            // never overflow.
            accumulator &= (1u << bitCount) - 1;
        }
    }
    if (bitCount > 0)
        text.append(alphabet.at(accumulator << (6 - bitCount)));
    return text;
}

QByteArray Decode64(const QString &text, const QString &alphabet)
{
    // Values of the ASCII symbols, -1 for characters outside the alphabet. A
    // symbol listed twice keeps its first position.
    std::array<int, 128> asciiValues;
    asciiValues.fill(-1);
    bool hasWideSymbols = false;
    // Only the first 64 symbols count; any symbols past that are ignored.
    const qsizetype symbolCount = qMin<qsizetype>(alphabet.size(), 64);
    for (qsizetype i = symbolCount - 1; i >= 0; --i) {
        const char16_t code = alphabet.at(i).unicode();
        if (code < asciiValues.size())
            asciiValues[code] = static_cast<int>(i);
        else
            hasWideSymbols = true;
    }

    QByteArray bytes;
    bytes.reserve(text.size() * 6 / 8);
    unsigned accumulator = 0;
    int bitCount = 0;
    for (QChar character : text) {
        const char16_t code = character.unicode();
        int value = -1;
        if (code < asciiValues.size()) {
            value = asciiValues[code];
        } else if (hasWideSymbols) {
            // indexOf returns -1 for a character that is absent. That is below symbolCount, so
            // value stays -1 and decoding stops.
            const qsizetype position = alphabet.indexOf(character);
            value = position < symbolCount ? static_cast<int>(position) : -1;
        }
        if (value < 0)
            break;

        accumulator = (accumulator << 6) | static_cast<unsigned>(value);
        bitCount += 6;
        // Three symbols give 18 bits: two bytes are emitted, and the 2 leftover bits are never
        // emitted.
        if (bitCount >= 8) {
            bitCount -= 8;
            bytes.append(static_cast<char>(accumulator >> bitCount));
            accumulator &= (1u << bitCount) - 1;
        }
    }
    return bytes;
}
