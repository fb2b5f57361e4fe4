#pragma once

#include "orders/listlayout.h"

#include <QByteArray>
#include <QList>
#include <QString>

// How one order list was left: its column widths and the column it was
// sorted by, with the direction.
struct ListViewState
{
    QList<int> widths;   // one per column; empty when nothing is remembered
    int sortColumn = -1; // -1: the list was not sorted
    bool ascending = true;
};

// The look of the main window as the user left it: the window's place and
// size, the split between the two sides and each list's columns and sort.
// It lives in its own owner-only file in the data folder
// (DataFolder::windowStateFile()), so
// that the window, which rewrites it at every close, never rewrites the
// user's parcelon.ini with its hosts and secrets.
class WindowStateFile
{
public:
    // Reads `path`; a missing file or a broken value means "nothing
    // remembered" for that value.
    explicit WindowStateFile(const QString &path);

    ListViewState list(OrderSide side) const;
    void setList(OrderSide side, const ListViewState &state);
    // The window's geometry and the splitter's state, as the widgets save them.
    QByteArray geometry() const { return m_geometry; }
    void setGeometry(const QByteArray &geometry) { m_geometry = geometry; }
    QByteArray splitter() const { return m_splitter; }
    void setSplitter(const QByteArray &splitter) { m_splitter = splitter; }

    // Writes every value, the file readable by its owner only.
    bool save(QString *errorMessage = nullptr) const;

private:
    QString m_path;
    ListViewState m_lists[2];
    QByteArray m_geometry;
    QByteArray m_splitter;
};
