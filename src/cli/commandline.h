#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

// The arguments of one command: "--name value" options, "--name" flags and
// positional words. Anything it does not know is a usage error.
class CommandLine
{
public:
    // `valueOptions` take a value, `flags` do not (names without "--").
    CommandLine(const QStringList &arguments, const QStringList &valueOptions,
                const QStringList &flags);

    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    bool has(const QString &name) const;
    QString value(const QString &name, const QString &fallback = QString()) const;
    QStringList positionals() const { return m_positionals; }

private:
    QMap<QString, QString> m_values;
    QSet<QString> m_flags;
    QStringList m_positionals;
    QString m_error;
};
