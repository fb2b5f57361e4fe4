#pragma once

#include "session/prompt.h"

class QWidget;

// The program's message boxes and file dialogs, over the given parent window.
class MessageBoxPrompt : public Prompt
{
public:
    explicit MessageBoxPrompt(QWidget *parent = nullptr);

    void setParent(QWidget *parent) { m_parent = parent; }

    void message(const QString &text, Icon icon, const QString &caption) override;
    bool ask(const QString &text, Icon icon, const QString &caption) override;
    QString openFileName(const QString &title, const QString &filter,
                         const QString &proposedName) override;
    QString saveFileName(const QString &title, const QString &filter, const QString &proposedName,
                         const QString &defaultSuffix) override;

    // "csv 文件(*.csv)|*.csv" -> "csv 文件(*.csv) (*.csv)": the dialog's own
    // filter form, one entry per description/pattern pair.
    static QString dialogFilter(const QString &filter);

private:
    QWidget *m_parent;
};
