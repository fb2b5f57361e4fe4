#include "debuglog.h"

namespace {
constexpr int KeptLines = 5000;
}

DebugLog::DebugLog(QObject *parent) : QObject(parent) {}

void DebugLog::append(const QString &text)
{
    m_lines.append(text);
    if (m_lines.size() > KeptLines)
        m_lines.remove(0, m_lines.size() - KeptLines);
    emit appended(text);
}
