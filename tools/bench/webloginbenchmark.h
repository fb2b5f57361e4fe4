#pragma once

#include <QStringList>

// "weblogin [--runs N]": times the automatic web login in Qt WebEngine
// (offscreen) against a parcelon-sim started beside this program: from the
// click to the member home, each login on a fresh browser session. Needs a
// QGuiApplication.
namespace WebLoginBenchmark {

int run(const QStringList &arguments);

} // namespace WebLoginBenchmark
