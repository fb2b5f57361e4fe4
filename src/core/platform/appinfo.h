#pragma once

#include <QString>

// Who the program is: its title and the version the build gave it.
namespace AppInfo {

// "Parcelon": the application title.
QString title();

} // namespace AppInfo

// The program's file version as four numbers joined by "." (4.2.1.1 for this
// build); "0" when the build carries no version.
QString GetFileVersionText();
QString fileVersionText(const char *buildVersion);
