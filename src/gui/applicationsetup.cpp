/*
 * Sets the program's name, version text and window icon for Qt, and installs Qt's own translation
 * for Chinese (China) when one can be loaded.
 */
#include "applicationsetup.h"

#include "orderimages.h"
#include "platform/appinfo.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>

// When no qtbase translation for that locale is found in Qt's translations folder, nothing is
// installed, and Qt's dialogs keep their untranslated English texts.
ApplicationSetup::ApplicationSetup()
{
    QApplication::setApplicationName(AppInfo::title());
    QApplication::setApplicationVersion(GetFileVersionText());
    QApplication::setWindowIcon(OrderImages::applicationIcon());

    // The interface is Chinese; so are the standard buttons of Qt's dialogs.
    if (m_qtTranslator.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                            QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&m_qtTranslator);
}
