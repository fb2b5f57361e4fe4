#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

// The debug log shown at the bottom of the main window in debug mode. The
// workflows add trace lines, most only while it is visible; page sources only
// when the detail box is checked as well.
//
// Secrets (session keys, application secrets, passwords) are registered once
// and from then on masked in every line, whoever writes it: a reply, a page
// or an error that echoes a secret never shows it.
class DebugLog : public QObject
{
    Q_OBJECT
public:
    // How much of a registered secret a line may show.
    enum class SecretShown {
        Start,   // its first characters (never more than half), then "****"
        Nothing, // "****" only
    };

    explicit DebugLog(QObject *parent = nullptr);

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    bool showsDetail() const { return m_detail; }
    void setShowsDetail(bool detail) { m_detail = detail; }

    // Adds a line, its registered secrets masked.
    void append(const QString &text);
    // The lines kept for tests and late viewers (the newest few thousand).
    QStringList lines() const { return m_lines; }

    // Registers a secret. Values shorter than six characters are not
    // registered: they would match ordinary text by chance.
    void addSecret(const QString &value, SecretShown shown = SecretShown::Start);
    // `text` with every registered secret masked; for log lines and for
    // messages that carry text from outside (replies, pages, reasons).
    QString masked(const QString &text) const;
    // A secret as a line shows it: at most its first four characters and
    // never more than half of it, then "****".
    static QString maskedValue(const QString &value);

signals:
    void appended(const QString &text);

private:
    struct Secret
    {
        QString value;
        QString shownAs;
    };

    bool m_visible = false;
    bool m_detail = false;
    QStringList m_lines;
    QList<Secret> m_secrets;
};
