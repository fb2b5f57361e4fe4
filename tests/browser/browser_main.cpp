// main() of the programs that test with Qt WebEngine (the browser tests, the
// web login end to end): the engine wants a QApplication, made before any
// page and kept for the whole run.

#include <QApplication>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// For the sanitizer build (scripts/sanitize.sh). Qt WebEngine deletes some of
// its own objects by a type of another size when a page goes, and keeps some
// memory of the engine, fontconfig and udev for the life of the process.
// Neither is Parcelon's doing, so this program does not report them; its
// own allocations are checked as everywhere else.
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libQt6WebEngineCore.so\n"
           "leak:libfontconfig.so\n"
           "leak:libudev.so\n";
}
#endif

int main(int argc, char *argv[])
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (ctest's discovery) starts no browser.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
