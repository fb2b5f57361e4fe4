#include "config/datafolder.h"
#include "testfolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class DataFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedEnv = qgetenv("PARCELON_DATA_DIR");
        m_savedXdg = qgetenv("XDG_DATA_HOME");
        qunsetenv("PARCELON_DATA_DIR");
        qputenv("XDG_DATA_HOME", folder.file(QStringLiteral("xdg")).toUtf8());
    }
    void TearDown() override
    {
        restore("PARCELON_DATA_DIR", m_savedEnv);
        restore("XDG_DATA_HOME", m_savedXdg);
    }
    static void restore(const char *name, const QByteArray &value)
    {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    TestFolder folder;

private:
    QByteArray m_savedEnv;
    QByteArray m_savedXdg;
};

TEST_F(DataFolderTest, OrderOfChoice)
{
    const QString program = folder.file(QStringLiteral("bin"));
    QDir().mkpath(program);

    // Beside the program when it can be written.
    EXPECT_EQ(DataFolder::resolve(QString(), program).path(),
              QDir(program).filePath(QStringLiteral("TBData")));
    EXPECT_EQ(DataFolder::resolve(QString(), program).storeFile(),
              QDir(program).filePath(QStringLiteral("TBData/TBDataQX.db")));

    // The environment beats the program folder, the option beats both.
    qputenv("PARCELON_DATA_DIR", folder.file(QStringLiteral("env")).toUtf8());
    EXPECT_EQ(DataFolder::resolve(QString(), program).path(), folder.file(QStringLiteral("env")));
    EXPECT_EQ(DataFolder::resolve(folder.file(QStringLiteral("opt")), program).path(),
              folder.file(QStringLiteral("opt")));
}

TEST_F(DataFolderTest, UnwritableOrSystemProgramFolderFallsBackToXdgDataHome)
{
    // An installed program never writes beside the system's programs, even
    // when it runs as root and could.
    for (const char *system : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        EXPECT_EQ(DataFolder::resolve(QString(), QString::fromLatin1(system)).path(),
                  folder.file(QStringLiteral("xdg/parcelon")))
            << system;
    }
    // A program folder under a path that does not exist cannot take TBData.
    const DataFolder resolved =
        DataFolder::resolve(QString(), folder.file(QStringLiteral("missing/bin")));
    EXPECT_EQ(resolved.path(), folder.file(QStringLiteral("xdg/parcelon")));
    EXPECT_EQ(resolved.settingsFile(), folder.file(QStringLiteral("xdg/parcelon/parcelon.ini")));
    QString error;
    EXPECT_TRUE(resolved.ensureExists(&error));
    EXPECT_TRUE(QDir(resolved.path()).exists());
}

} // namespace
