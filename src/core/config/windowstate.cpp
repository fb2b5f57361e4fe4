/*
 * Reads and writes the main window's remembered layout in an INI file. Each order side has its own
 * group, "bought" for Source and "sold" for Object, holding its widths, its sort column and its
 * sort order; the window geometry and splitter state are byte arrays under "window". The
 * constructor loads everything once, and the getters and setters work only on that copy in memory.
 * Nothing reaches the disk until save(), which empties the file as owner-only and rewrites every
 * value. A broken value becomes the "nothing remembered" default; it is not reported.
 */
#include "windowstate.h"

#include "privatefile.h"

#include <QFile>
#include <QSettings>

namespace {

QString groupOf(OrderSide side)
{
    return side == OrderSide::Source ? QStringLiteral("bought") : QStringLiteral("sold");
}

// "90,135,110": the widths written as one text, so that the file stays
// readable; any part that is not a whole number of at least 0 drops them all.
QList<int> parseWidths(const QString &text)
{
    QList<int> widths;
    // A blank text gives no widths. Without this check, the single empty part that split() yields
    // would fail toInt.
    if (text.trimmed().isEmpty())
        return widths;
    for (const QString &part : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int width = part.trimmed().toInt(&ok);
        // One bad part, as in "90,x,110" or "90,-1", empties the whole result, so no partial list
        // with shifted positions is returned.
        if (!ok || width < 0)
            return {};
        widths.append(width);
    }
    return widths;
}

QString joinWidths(const QList<int> &widths)
{
    QStringList parts;
    for (int width : widths)
        parts.append(QString::number(width));
    return parts.join(QLatin1Char(','));
}

} // namespace

WindowStateFile::WindowStateFile(const QString &path) : m_path(path)
{
    if (!QFile::exists(path))
        return;
    const QSettings file(path, QSettings::IniFormat);
    for (OrderSide side : {OrderSide::Source, OrderSide::Object}) {
        const QString group = groupOf(side) + QLatin1Char('/');
        // m_lists holds two entries and is indexed by int(side), one entry per side listed in the
        // loop.
        ListViewState &state = m_lists[int(side)];
        // QSettings reads a text with commas as a list; join it back.
        state.widths = parseWidths(
            file.value(group + QStringLiteral("widths")).toStringList().join(QLatin1Char(',')));
        bool ok = false;
        const int column = file.value(group + QStringLiteral("sort_column")).toInt(&ok);
        // A missing key, a text that is not a number, or a negative column all give -1, the
        // unsorted state.
        state.sortColumn = ok && column >= 0 ? column : -1;
        // Anything but the exact text "descending", including a missing key, means ascending.
        state.ascending = file.value(group + QStringLiteral("sort_order")).toString() !=
                          QLatin1String("descending");
    }
    // A missing key gives an empty byte array, which is taken as no remembered value.
    m_geometry = file.value(QStringLiteral("window/geometry")).toByteArray();
    m_splitter = file.value(QStringLiteral("window/splitter")).toByteArray();
}

ListViewState WindowStateFile::list(OrderSide side) const
{
    return m_lists[int(side)];
}

void WindowStateFile::setList(OrderSide side, const ListViewState &state)
{
    m_lists[int(side)] = state;
}

bool WindowStateFile::save(QString *errorMessage) const
{
    if (!resetPrivateFile(m_path, errorMessage))
        return false;

    QSettings out(m_path, QSettings::IniFormat);
    for (OrderSide side : {OrderSide::Source, OrderSide::Object}) {
        const ListViewState &state = m_lists[int(side)];
        out.beginGroup(groupOf(side));
        // The widths are written as one comma-joined text; reading splits it again through
        // parseWidths.
        out.setValue(QStringLiteral("widths"), joinWidths(state.widths));
        out.setValue(QStringLiteral("sort_column"), state.sortColumn);
        out.setValue(QStringLiteral("sort_order"),
                     state.ascending ? QStringLiteral("ascending") : QStringLiteral("descending"));
        out.endGroup();
    }
    out.setValue(QStringLiteral("window/geometry"), m_geometry);
    out.setValue(QStringLiteral("window/splitter"), m_splitter);
    // sync() writes now, so status() reports a failure of this save.
    out.sync();
    if (out.status() != QSettings::NoError) {
        if (errorMessage)
            *errorMessage = QStringLiteral("cannot write %1").arg(m_path);
        return false;
    }
    return true;
}
