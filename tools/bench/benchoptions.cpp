/*
 * Turns arguments of the form --name=value or --name value into a name-to-value map. Positional
 * arguments, unknown names and missing or empty values are refused. parse returns no options and,
 * when asked for one, a message. text and integer then read the map, and integer also checks a
 * range.
 */
#include "benchoptions.h"

std::optional<BenchOptions> BenchOptions::parse(const QStringList &arguments,
                                                const QStringList &knownNames,
                                                QString *errorMessage)
{
    // Writes the message only when a pointer is given, and yields an empty optional.
    const auto fail = [errorMessage](const QString &message) {
        if (errorMessage)
            *errorMessage = message;
        return std::optional<BenchOptions>();
    };
    BenchOptions options;
    for (int i = 0; i < arguments.size(); ++i) {
        QString name = arguments.at(i);
        if (!name.startsWith(QLatin1String("--")))
            return fail(QStringLiteral("unexpected argument \"%1\"").arg(name));
        QString value;
        // Only the first '=' splits, so "--a=b=c" gives the value "b=c".
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        if (equals >= 0) {
            value = name.mid(equals + 1);
            name.truncate(equals);
        }
        if (!knownNames.contains(name))
            return fail(QStringLiteral("unknown option %1").arg(name));
        if (equals < 0) {
            // A separate value must exist and must not start with "--", so "--runs --size 3" fails
            // on --runs.
            if (i + 1 >= arguments.size() || arguments.at(i + 1).startsWith(QLatin1String("--")))
                return fail(QStringLiteral("option %1 needs a value").arg(name));
            value = arguments.at(++i);
        }
        // Catches "--name=" and an empty separate argument.
        if (value.isEmpty())
            return fail(QStringLiteral("option %1 needs a value").arg(name));
        options.m_values.insert(name, value);
    }
    return options;
}

QString BenchOptions::text(const QString &name, const QString &fallback) const
{
    return m_values.value(name, fallback);
}

std::optional<int> BenchOptions::integer(const QString &name, int fallback, int minimum,
                                         int maximum, QString *errorMessage) const
{
    // An absent option gives the fallback without any range check.
    if (!has(name))
        return fallback;
    bool ok = false;
    // Text that is not a whole number, or out of int range, fails here. "--runs=0" with minimum 1
    // yields "... from 1 to N, not "0"".
    const int value = text(name).toInt(&ok);
    if (ok && value >= minimum && value <= maximum)
        return value;
    if (errorMessage)
        *errorMessage = QStringLiteral("%1 needs a whole number from %2 to %3, not \"%4\"")
                            .arg(name)
                            .arg(minimum)
                            .arg(maximum)
                            .arg(text(name));
    return std::nullopt;
}
