/*
 * Splits one command's words into value options, flags and positional words in a single pass. It
 * stops at the first unknown option or missing value and keeps that message as the error. Value
 * options accept both "--name value" and "--name=value". A flag written as "--name=x" is an
 * unknown option.
 */
#include "commandline.h"

CommandLine::CommandLine(const QStringList &arguments, const QStringList &valueOptions,
                         const QStringList &flags)
{
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // Words that do not start with "--", and a bare "--", are positional. So "-x" is
        // positional too.
        if (!argument.startsWith(QLatin1String("--")) || argument == QLatin1String("--")) {
            m_positionals.append(argument);
            continue;
        }
        QString name = argument.mid(2);
        QString inlineValue;
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        const bool hasInlineValue = equals >= 0;
        if (hasInlineValue) {
            inlineValue = name.mid(equals + 1);
            name = name.left(equals);
        }
        if (valueOptions.contains(name)) {
            if (hasInlineValue) {
                // insert replaces an existing value, so the last occurrence of a repeated option
                // wins.
                m_values.insert(name, inlineValue);
            } else if (i + 1 < arguments.size()) {
                // The next word is taken even if it starts with "--". "--account --from" sets
                // account to "--from".
                m_values.insert(name, arguments.at(++i));
            } else {
                m_error = QStringLiteral("option --%1 needs a value").arg(name);
                return;
            }
        } else if (flags.contains(name) && !hasInlineValue) {
            m_flags.insert(name);
        } else {
            m_error = QStringLiteral("unknown option --%1").arg(name);
            return;
        }
    }
}

bool CommandLine::has(const QString &name) const
{
    // Returns true for a flag and for a value option that was given, even one with an empty value.
    return m_flags.contains(name) || m_values.contains(name);
}

QString CommandLine::value(const QString &name, const QString &fallback) const
{
    return m_values.value(name, fallback);
}
