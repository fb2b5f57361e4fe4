/*
 * Tests OrderImages' static helpers with Qt Test. Each `_data` slot fills named columns, and its
 * paired slot reads them with QFETCH. flagImageIndex should map one of five colour names, after
 * trimming, to indexes 41 to 45, and anything else to 0. flagColourNames should list those names
 * in index order. image should return a non-null icon with 16 and 32 px sizes for the drawn
 * indexes, with visible, pairwise different flag pictures, and a null icon for the sampled others.
 * The application icon must offer 16 and 128 px.
 */
#include "orderimages.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QtTest>

class TestOrderImages : public QObject
{
    Q_OBJECT

private slots:
    void flagImageIndex_data();
    void flagImageIndex();
    void flagColourNames();
    void image_data();
    void image();
    void flagPicturesDiffer();
    void applicationIconSizes();
};

void TestOrderImages::flagImageIndex_data()
{
    QTest::addColumn<QString>("colour");
    QTest::addColumn<int>("index");
    QTest::newRow("red") << QStringLiteral("红色") << 41;
    QTest::newRow("yellow") << QStringLiteral("黄色") << 42;
    QTest::newRow("green") << QStringLiteral("绿色") << 43;
    QTest::newRow("blue") << QStringLiteral("蓝色") << 44;
    QTest::newRow("pink") << QStringLiteral("粉红色") << 45;
    // Surrounding blanks, tabs and newlines are trimmed before matching, so the red name with
    // blanks around still gives 41.
    QTest::newRow("blanks around") << QStringLiteral(" 红色 ") << 41;
    QTest::newRow("tab and newline around") << QStringLiteral("\t粉红色\n") << 45;
    // Only a whole name matches: a prefix gives 0, and so do an empty text, blanks only and an
    // unknown colour.
    QTest::newRow("part of a name") << QStringLiteral("红") << 0;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("blanks only") << QStringLiteral("  ") << 0;
    QTest::newRow("other colour") << QStringLiteral("紫色") << 0;
}

void TestOrderImages::flagImageIndex()
{
    QFETCH(QString, colour);
    QFETCH(int, index);
    QCOMPARE(OrderImages::flagImageIndex(colour), index);
}

void TestOrderImages::flagColourNames()
{
    const QStringList names = OrderImages::flagColourNames();
    QCOMPARE(names,
             QStringList({QStringLiteral("红色"), QStringLiteral("黄色"), QStringLiteral("绿色"),
                          QStringLiteral("蓝色"), QStringLiteral("粉红色")}));
}

void TestOrderImages::image_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("drawn");
    for (const int index : {0, 21, 41, 42, 43, 44, 45})
        QTest::addRow("%d", index) << index << true;
    // These neighbour the drawn indexes (0, 21, 41–45), so both edges of each drawn range are
    // checked.
    for (const int index : {-1, 1, 20, 22, 40, 46})
        QTest::addRow("%d", index) << index << false;
}

void TestOrderImages::image()
{
    QFETCH(int, index);
    QFETCH(bool, drawn);
    const QIcon icon = OrderImages::image(index);
    // A null icon is how image reports an index it does not draw, so its nullness must equal not
    // drawn.
    QCOMPARE(icon.isNull(), !drawn);
    if (!drawn)
        return;

    QVERIFY(icon.availableSizes().contains(QSize(16, 16)));
    QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
    // Converting to ARGB32 lets qAlpha read every pixel the same way, whatever format the pixmap
    // came in.
    const QImage picture = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(picture.size(), QSize(16, 16));
    bool seen = false;
    // The scan stops at the first pixel whose alpha is above 0.
    for (int y = 0; y < picture.height() && !seen; ++y) {
        for (int x = 0; x < picture.width() && !seen; ++x)
            seen = qAlpha(picture.pixel(x, y)) > 0;
    }
    QVERIFY2(seen, "the 16 px picture is fully transparent");
}

void TestOrderImages::flagPicturesDiffer()
{
    QList<QImage> pictures;
    // List position i holds flag 41 + i, which the failure message relies on.
    for (int index = 41; index <= 45; ++index) {
        pictures.append(OrderImages::image(index).pixmap(16, 16).toImage().convertToFormat(
            QImage::Format_ARGB32));
    }
    // Each unordered pair is compared once: five pictures give ten comparisons.
    for (int i = 0; i < pictures.size(); ++i) {
        for (int j = i + 1; j < pictures.size(); ++j)
            QVERIFY2(pictures.at(i) != pictures.at(j),
                     qPrintable(
                         QStringLiteral("flags %1 and %2 look the same").arg(41 + i).arg(41 + j)));
    }
}

void TestOrderImages::applicationIconSizes()
{
    const QIcon icon = OrderImages::applicationIcon();
    QVERIFY(!icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    QVERIFY(sizes.contains(QSize(16, 16)));
    QVERIFY(sizes.contains(QSize(128, 128)));
    // Checking the returned size confirms a full 128 px picture is available rather than a smaller
    // one.
    QCOMPARE(icon.pixmap(128, 128).size(), QSize(128, 128));
}

QTEST_MAIN(TestOrderImages)
#include "tst_orderimages.moc"
