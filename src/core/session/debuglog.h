#pragma once

#include <QObject>
#include <QStringList>

// The debug log shown at the bottom of the main window in debug mode. Parts
// add trace lines, most only while it is visible; page sources only when the
// detail box is checked as well.
class DebugLog : public QObject
{
    Q_OBJECT
public:
    explicit DebugLog(QObject *parent = nullptr);

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    bool showsDetail() const { return m_detail; }
    void setShowsDetail(bool detail) { m_detail = detail; }

    void append(const QString &text);
    // The lines kept for tests and late viewers (the newest few thousand).
    QStringList lines() const { return m_lines; }

signals:
    void appended(const QString &text);

private:
    bool m_visible = false;
    bool m_detail = false;
    QStringList m_lines;
};
