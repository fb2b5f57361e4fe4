/*
 * Masks registered secrets in each line before it is stored or emitted, and keeps only the newest
 * KeptLines lines.
 */
#include "debuglog.h"

#include <algorithm>

namespace {
constexpr int KeptLines = 5000;
constexpr qsizetype MinimumSecretLength = 6;
} // namespace

DebugLog::DebugLog(QObject *parent) : QObject(parent) {}

void DebugLog::append(const QString &text)
{
    const QString line = masked(text);
    m_lines.append(line);
    // After each append the oldest surplus lines go in one step, so at most 5000 remain.
    if (m_lines.size() > KeptLines)
        m_lines.remove(0, m_lines.size() - KeptLines);
    emit appended(line);
}

void DebugLog::addSecret(const QString &value, SecretShown shown)
{
    if (value.size() < MinimumSecretLength)
        return;
    // A value already registered is ignored and keeps the shown form it was first given.
    for (const Secret &secret : std::as_const(m_secrets)) {
        if (secret.value == value)
            return;
    }
    m_secrets.append(
        {value, shown == SecretShown::Start ? maskedValue(value) : QStringLiteral("****")});
}

QString DebugLog::masked(const QString &text) const
{
    QString result = text;
    for (const Secret &secret : m_secrets)
        result.replace(secret.value, secret.shownAs);
    return result;
}

QString DebugLog::maskedValue(const QString &value)
{
    if (value.isEmpty())
        return value;
    // For "abcdefghij" this is min(4, 5) = 4, giving "abcd****"; a six-character secret shows
    // three.
    const qsizetype shown = std::min<qsizetype>(4, value.size() / 2);
    return value.left(shown) + QStringLiteral("****");
}
