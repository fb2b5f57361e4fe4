/*
 * Checks how WindowStateFile remembers the order lists, the window geometry and the splitter. It
 * reads an ini file at a given path when it is constructed and writes it back with save(). Each
 * order side keeps its own column widths, sort column and sort direction. A missing file yields
 * empty lists and sort column -1. The tests cover a full round trip with owner-only permissions,
 * and damaged values being dropped as a whole.
 */
#include "config/windowstate.h"
#include "testfolder.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

TEST(WindowStateFile, MissingFileRemembersNothing)
{
    TestFolder folder;
    const WindowStateFile state(folder.file(QStringLiteral("window.ini")));
    for (OrderSide side : {OrderSide::Source, OrderSide::Object}) {
        EXPECT_TRUE(state.list(side).widths.isEmpty());
        // -1 stands for no sort column, both for a missing file and for a broken value below.
        EXPECT_EQ(state.list(side).sortColumn, -1);
    }
    EXPECT_TRUE(state.geometry().isEmpty());
    EXPECT_TRUE(state.splitter().isEmpty());
}

TEST(WindowStateFile, SavedFileIsOwnerOnlyAndKeepsEachSideApart)
{
    TestFolder folder;
    const QString path = folder.file(QStringLiteral("window.ini"));
    WindowStateFile state(path);
    // Each list setting is given as widths, sort column and ascending. The zero width checks that
    // a zero survives the round trip and is not mistaken for a missing value.
    state.setList(OrderSide::Source, {{36, 90, 0, 150}, 3, false});
    state.setList(OrderSide::Object, {{40, 100}, 1, true});
    // The explicit lengths keep the embedded NUL and the 0xff byte, so raw bytes must round-trip
    // unchanged.
    state.setGeometry(QByteArray("\x01\x00geometry", 10));
    state.setSplitter(QByteArray("split\xff", 6));
    ASSERT_TRUE(state.save());
    // Every group and other permission bit; none of them may be set on the saved file.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFileInfo(path).permissions() & others, QFileDevice::Permissions());

    // A second object reads from disk, so the values below come from the file and not from memory.
    const WindowStateFile back(path);
    EXPECT_EQ(back.list(OrderSide::Source).widths, QList<int>({36, 90, 0, 150}));
    EXPECT_EQ(back.list(OrderSide::Source).sortColumn, 3);
    EXPECT_FALSE(back.list(OrderSide::Source).ascending);
    EXPECT_EQ(back.list(OrderSide::Object).widths, QList<int>({40, 100}));
    EXPECT_EQ(back.list(OrderSide::Object).sortColumn, 1);
    EXPECT_TRUE(back.list(OrderSide::Object).ascending);
    EXPECT_EQ(back.geometry(), state.geometry());
    EXPECT_EQ(back.splitter(), state.splitter());
}

// A hand-edited or damaged file: a broken value is forgotten, never half used.
TEST(WindowStateFile, BrokenValuesAreForgotten)
{
    struct Case
    {
        const char *text;
        QList<int> widths;
        int sortColumn;
    };
    // The Source side is written as the "[bought]" section. A quoted list with spaces is still
    // read. A non-numeric or negative sort column becomes -1. A single bad or negative width drops
    // every width, so the third case keeps none of 36 and 120. In every case the Object side stays
    // empty.
    const Case cases[] = {
        {"[bought]\nwidths=36,90,120\nsort_column=2\n", {36, 90, 120}, 2},
        {"[bought]\nwidths=\"36, 90\"\nsort_column=x\n", {36, 90}, -1},
        {"[bought]\nwidths=36,abc,120\nsort_column=-4\n", {}, -1},
        {"[bought]\nwidths=36,-1\n", {}, -1},
    };
    for (const Case &c : cases) {
        TestFolder folder;
        folder.write(QStringLiteral("window.ini"), c.text);
        const WindowStateFile state(folder.file(QStringLiteral("window.ini")));
        EXPECT_EQ(state.list(OrderSide::Source).widths, c.widths) << c.text;
        EXPECT_EQ(state.list(OrderSide::Source).sortColumn, c.sortColumn) << c.text;
        EXPECT_TRUE(state.list(OrderSide::Object).widths.isEmpty()) << c.text;
    }
}

} // namespace
