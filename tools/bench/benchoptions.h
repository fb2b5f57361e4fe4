#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The "--name value" (or "--name=value") options of one subcommand, checked
// against the names it knows. Every option takes a value.
class BenchOptions
{
public:
    // Reads the words after the subcommand; on a wrong command line returns
    // nothing and sets errorMessage.
    static std::optional<BenchOptions> parse(const QStringList &arguments,
                                             const QStringList &knownNames, QString *errorMessage);

    bool has(const QString &name) const { return m_values.contains(name); }
    QString text(const QString &name, const QString &fallback = QString()) const;

    // The option as a whole number within minimum..maximum, or fallback when
    // it is absent; nothing (with a message) when it is no such number.
    std::optional<int> integer(const QString &name, int fallback, int minimum, int maximum,
                               QString *errorMessage) const;

private:
    QMap<QString, QString> m_values;
};
