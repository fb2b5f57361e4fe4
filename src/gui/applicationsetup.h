#pragma once

#include <QTranslator>

// The program's identity for Qt and the Chinese texts of Qt's own dialogs,
// for as long as the object lives. Create it once, right after the
// QApplication.
//
// The application display name is left unset on purpose: the window systems
// append a set display name to every title bar ("提示 — Parcelon"), and the
// program's titles are shown exactly as written. Where Qt asks for the
// display name it falls back to the application name, the title "Parcelon".
class ApplicationSetup
{
public:
    ApplicationSetup();

    ApplicationSetup(const ApplicationSetup &) = delete;
    ApplicationSetup &operator=(const ApplicationSetup &) = delete;

private:
    QTranslator m_qtTranslator;
};
