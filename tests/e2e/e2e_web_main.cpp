// main() of the end-to-end programs that run the embedded browsers: Qt
// WebEngine needs a graphical application object (offscreen here) whose
// OpenGL contexts it may share.

#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
