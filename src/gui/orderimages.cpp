#include "orderimages.h"

#include "orders/rowrules.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>

namespace {

// Every small picture is drawn on a 16 unit grid. Strokes of width 1 at half
// units land on whole pixels at 16 px and at 32 px, which keeps the lines
// sharp.
constexpr qreal SmallGrid = 16;

using DrawFunction = void (*)(QPainter &painter, int pixels);

QPixmap render(int pixels, qreal grid, DrawFunction draw)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(pixels / grid, pixels / grid);
    draw(painter, pixels);
    painter.end();
    return QPixmap::fromImage(image);
}

QIcon renderSmall(DrawFunction draw)
{
    QIcon icon;
    icon.addPixmap(render(16, SmallGrid, draw));
    icon.addPixmap(render(32, SmallGrid, draw));
    return icon;
}

// A sheet of paper with a folded corner and two written lines, in soft grey
// so that a long list of them stays quiet.
void drawOrder(QPainter &painter, int)
{
    QPainterPath sheet;
    sheet.moveTo(3.5, 1.5);
    sheet.lineTo(9.5, 1.5);
    sheet.lineTo(12.5, 4.5);
    sheet.lineTo(12.5, 14.5);
    sheet.lineTo(3.5, 14.5);
    sheet.closeSubpath();
    QPen outline(QColor(0x8a, 0x92, 0x9b), 1);
    outline.setJoinStyle(Qt::MiterJoin);
    painter.setPen(outline);
    painter.setBrush(QColor(0xfc, 0xfc, 0xfd));
    painter.drawPath(sheet);

    QPainterPath fold;
    fold.moveTo(9.5, 1.5);
    fold.lineTo(9.5, 4.5);
    fold.lineTo(12.5, 4.5);
    painter.setBrush(QColor(0xe2, 0xe5, 0xe9));
    painter.drawPath(fold);

    QPen writing(QColor(0xa6, 0xad, 0xb5), 1);
    writing.setCapStyle(Qt::FlatCap);
    painter.setPen(writing);
    painter.drawLine(QLineF(5, 7.5, 11, 7.5));
    painter.drawLine(QLineF(5, 10.5, 9, 10.5));
}

// Head and shoulders of a person in a calm blue.
void drawAccount(QPainter &painter, int)
{
    const QColor light(0x6a, 0xa6, 0xec);
    const QColor dark(0x2f, 0x6c, 0xc0);

    QLinearGradient headFill(0, 2, 0, 8);
    headFill.setColorAt(0, light);
    headFill.setColorAt(1, dark);
    painter.setPen(Qt::NoPen);
    painter.setBrush(headFill);
    painter.drawEllipse(QPointF(8, 5), 3.2, 3.2);

    QPainterPath body;
    body.moveTo(1.8, 15);
    body.cubicTo(1.8, 11, 4.6, 9.4, 8, 9.4);
    body.cubicTo(11.4, 9.4, 14.2, 11, 14.2, 15);
    body.closeSubpath();
    QLinearGradient bodyFill(0, 9.4, 0, 15);
    bodyFill.setColorAt(0, light);
    bodyFill.setColorAt(1, dark);
    painter.setBrush(bodyFill);
    painter.drawPath(body);
}

// A waving pennant on a grey pole, filled with `colour`.
void drawFlag(QPainter &painter, const QColor &colour)
{
    QPen pole(QColor(0x5f, 0x63, 0x68), 1);
    pole.setCapStyle(Qt::RoundCap);
    painter.setPen(pole);
    painter.drawLine(QLineF(3.5, 2.2, 3.5, 14.8));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x5f, 0x63, 0x68));
    painter.drawEllipse(QPointF(3.5, 1.7), 1.2, 1.2);

    QPainterPath cloth;
    cloth.moveTo(4, 2.5);
    cloth.cubicTo(7.5, 1.3, 10, 3.7, 14, 2.5);
    cloth.lineTo(14, 9.5);
    cloth.cubicTo(10, 10.7, 7.5, 8.3, 4, 9.5);
    cloth.closeSubpath();
    QLinearGradient fill(4, 2, 14, 10);
    fill.setColorAt(0, colour.lighter(118));
    fill.setColorAt(1, colour);
    painter.setPen(QPen(colour.darker(135), 0.9));
    painter.setBrush(fill);
    painter.drawPath(cloth);
}

// The five memo colours, in picture order from RedFlagImage on.
const std::array<QColor, 5> &flagColours()
{
    static const std::array<QColor, 5> colours = {
        QColor(0xe5, 0x39, 0x35), // red
        QColor(0xf0, 0xb0, 0x00), // golden yellow, still visible on white
        QColor(0x3c, 0xa5, 0x4a), // green
        QColor(0x1e, 0x7f, 0xe0), // blue
        QColor(0xf5, 0x7a, 0xb8), // pink
    };
    return colours;
}

template <int Colour> void drawFlagOf(QPainter &painter, int)
{
    drawFlag(painter, flagColours()[Colour]);
}

// An eye in slate grey: the outline of the lids and a filled pupil.
void drawEye(QPainter &painter, int)
{
    const QColor slate(0x5f, 0x63, 0x68);
    QPainterPath lids;
    lids.moveTo(1.5, 8);
    lids.cubicTo(4, 3.5, 12, 3.5, 14.5, 8);
    lids.cubicTo(12, 12.5, 4, 12.5, 1.5, 8);
    painter.setPen(QPen(slate, 1.2));
    painter.setBrush(Qt::white);
    painter.drawPath(lids);
    painter.setPen(Qt::NoPen);
    painter.setBrush(slate);
    painter.drawEllipse(QPointF(8, 8), 2.3, 2.3);
}

// The same eye struck through.
void drawCrossedEye(QPainter &painter, int pixels)
{
    drawEye(painter, pixels);
    QPen stroke(QColor(0x5f, 0x63, 0x68), 1.4);
    stroke.setCapStyle(Qt::RoundCap);
    painter.setPen(stroke);
    painter.drawLine(QLineF(2.5, 13.5, 13.5, 2.5));
}

} // namespace

QIcon OrderImages::image(int index)
{
    static QHash<int, QIcon> cache;
    const auto found = cache.constFind(index);
    if (found != cache.cend())
        return *found;

    DrawFunction draw = nullptr;
    switch (index) {
    case OrderImage:
        draw = drawOrder;
        break;
    case AccountImage:
        draw = drawAccount;
        break;
    case RedFlagImage:
        draw = drawFlagOf<0>;
        break;
    case YellowFlagImage:
        draw = drawFlagOf<1>;
        break;
    case GreenFlagImage:
        draw = drawFlagOf<2>;
        break;
    case BlueFlagImage:
        draw = drawFlagOf<3>;
        break;
    case PinkFlagImage:
        draw = drawFlagOf<4>;
        break;
    default:
        return QIcon();
    }
    const QIcon icon = renderSmall(draw);
    cache.insert(index, icon);
    return icon;
}

int OrderImages::flagImageIndex(const QString &tagColor)
{
    return RowRules::flagImageIndex(tagColor);
}

QStringList OrderImages::flagColourNames()
{
    return {QStringLiteral("红色"), QStringLiteral("黄色"), QStringLiteral("绿色"),
            QStringLiteral("蓝色"), QStringLiteral("粉红色")};
}

QIcon OrderImages::secretIcon(bool crossed)
{
    static const QIcon open = renderSmall(drawEye);
    static const QIcon struck = renderSmall(drawCrossedEye);
    return crossed ? struck : open;
}

QIcon OrderImages::applicationIcon()
{
    static QIcon icon;
    if (icon.isNull()) {
        // The picture is packaging/parcelon.png, the file the package installs
        // for the desktop menu, built into the program as a resource. The
        // resource sits in the static gui library, so it is registered here
        // by hand: nothing else would pull it into the program.
        Q_INIT_RESOURCE(parcelon);
        const QImage picture(QStringLiteral(":/icons/parcelon.png"));
        if (picture.isNull())
            return icon;
        // Scaled down once per size, smoothly, so that small sizes are not
        // left to a quick scaling at paint time.
        for (const int pixels : {16, 32, 48, 64, 128}) {
            icon.addPixmap(QPixmap::fromImage(
                picture.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        }
        icon.addPixmap(QPixmap::fromImage(picture));
    }
    return icon;
}
