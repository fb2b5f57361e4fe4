/*
 * Implements the Prompt seam with modal Qt message boxes and file dialogs, each shown over the
 * parent given at construction. Messages and questions turn the Prompt icon into a QMessageBox
 * icon. The file choices convert a pipe-separated filter into Qt's filter syntax and widen the
 * dialog before running it. An empty string means the file choice was cancelled.
 */
#include "messageboxprompt.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QStringList>

namespace {

// Each Prompt icon maps to its QMessageBox icon. A value outside the enumeration gets NoIcon.
QMessageBox::Icon boxIcon(Prompt::Icon icon)
{
    switch (icon) {
    case Prompt::Icon::Information:
        return QMessageBox::Information;
    case Prompt::Icon::Warning:
        return QMessageBox::Warning;
    case Prompt::Icon::Error:
        return QMessageBox::Critical;
    case Prompt::Icon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// Qt's own file dialog opens at its small size hint, too narrow for the
// name, size, type and date columns of its detail view; it is given room
// for them, within the screen. A native dialog sizes itself.
void giveRoom(QFileDialog &dialog, const QWidget *parent)
{
    dialog.setViewMode(QFileDialog::Detail);
    QSize size(900, 560);
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen)
        size = size.boundedTo(screen->availableSize() * 9 / 10);
    // The size hint still wins when it is larger than the bounded size.
    dialog.resize(size.expandedTo(dialog.sizeHint()));
}

} // namespace

MessageBoxPrompt::MessageBoxPrompt(QWidget *parent) : m_parent(parent) {}

void MessageBoxPrompt::message(const QString &text, Icon icon, const QString &caption)
{
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Ok, m_parent);
    // The user can copy what a message names: an address that did not open,
    // a file name, an error text.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.exec();
}

bool MessageBoxPrompt::ask(const QString &text, Icon icon, const QString &caption)
{
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Yes | QMessageBox::No, m_parent);
    box.setDefaultButton(QMessageBox::Yes);
    // Escape or closing the box counts as No.
    return box.exec() == QMessageBox::Yes;
}

// Parts alternate between description and patterns, so "Text|*.txt;*.csv|All|*.*" becomes "Text
// (*.txt *.csv);;All (*.*)". A trailing description without patterns is dropped.
QString MessageBoxPrompt::dialogFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        entries.append(parts.at(i) + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return entries.join(QStringLiteral(";;"));
}

QString MessageBoxPrompt::openFileName(const QString &title, const QString &filter,
                                       const QString &proposedName)
{
    QFileDialog dialog(m_parent, title, proposedName, dialogFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    giveRoom(dialog, m_parent);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString MessageBoxPrompt::saveFileName(const QString &title, const QString &filter,
                                       const QString &proposedName, const QString &defaultSuffix)
{
    // No directory is given, so only the proposed name is preselected. The default suffix is added
    // to a typed name that has none.
    QFileDialog dialog(m_parent, title, QString(), dialogFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.selectFile(proposedName);
    giveRoom(dialog, m_parent);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}
