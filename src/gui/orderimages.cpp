#include "orderimages.h"

#include "orders/rowrules.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include <array>
#include <cmath>

namespace {

// Every small picture is drawn on a 16 unit grid; the application icon on a
// 64 unit grid. Strokes of width 1 at half units land on whole pixels at
// 16 px and at 32 px, which keeps the lines sharp.
constexpr qreal SmallGrid = 16;
constexpr qreal IconGrid = 64;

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

// A pen `pixels` wide on screen whatever the scale of the painter.
QPen screenPen(const QPainter &painter, const QColor &colour, qreal pixels)
{
    QPen pen(colour, pixels / painter.transform().m11());
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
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

// A white right-pointing arrow centred on `centre`, `size` units from tail
// to tip.
void drawArrow(QPainter &painter, const QPointF &centre, qreal size)
{
    const qreal s = size / 20;
    QPainterPath arrow;
    arrow.moveTo(centre + QPointF(-10, -3) * s);
    arrow.lineTo(centre + QPointF(0, -3) * s);
    arrow.lineTo(centre + QPointF(0, -9) * s);
    arrow.lineTo(centre + QPointF(10, 0) * s);
    arrow.lineTo(centre + QPointF(0, 9) * s);
    arrow.lineTo(centre + QPointF(0, 3) * s);
    arrow.lineTo(centre + QPointF(-10, 3) * s);
    arrow.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(arrow);
}

// A green round badge with a white ring around it, for the arrow.
void drawBadge(QPainter &painter, const QPointF &centre, qreal radius, qreal ring)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre, radius + ring, radius + ring);
    QLinearGradient fill(centre.x(), centre.y() - radius, centre.x(), centre.y() + radius);
    fill.setColorAt(0, QColor(0x4c, 0xc0, 0x6a));
    fill.setColorAt(1, QColor(0x1f, 0x8a, 0x3e));
    painter.setBrush(fill);
    painter.drawEllipse(centre, radius, radius);
}

const QColor BoxEdge(0x6b, 0x45, 0x1f);
const QColor BoxTop(0xeb, 0xc4, 0x8c);
const QColor BoxFront(0xd3, 0x9b, 0x5b);
const QColor BoxSide(0xa9, 0x70, 0x38);
const QColor Tape(0xf6, 0xe7, 0xc6);

// The box of the application icon seen from the front left and above, taped
// shut over the flap seam, on the 64 unit grid. Its outline is `edgePixels`
// wide on screen.
void drawBox(QPainter &painter, qreal edgePixels)
{
    // Corners of the top face (left, front, right, back) and the height.
    const QPointF l(5, 19), f(37, 28), r(59, 17), k(27, 8);
    const QPointF drop(0, 31);
    const QPolygonF top({l, f, r, k});
    const QPolygonF front({l, f, f + drop, l + drop});
    const QPolygonF side({f, r, r + drop, f + drop});

    painter.setPen(Qt::NoPen);
    QLinearGradient frontFill(l, f + drop);
    frontFill.setColorAt(0, BoxFront.lighter(104));
    frontFill.setColorAt(1, BoxFront.darker(106));
    painter.setBrush(frontFill);
    painter.drawPolygon(front);
    QLinearGradient sideFill(f, r + drop);
    sideFill.setColorAt(0, BoxSide.lighter(104));
    sideFill.setColorAt(1, BoxSide.darker(108));
    painter.setBrush(sideFill);
    painter.drawPolygon(side);
    painter.setBrush(BoxTop);
    painter.drawPolygon(top);

    // The tape runs over the top face from front to back and hangs down the
    // front face.
    const QPointF leftToFront = f - l;
    const QPointF along = leftToFront / std::hypot(leftToFront.x(), leftToFront.y());
    const QPointF half = along * 4;
    const QPointF m1 = (l + f) / 2, m2 = (k + r) / 2;
    const QPointF hang(0, 12);
    painter.setBrush(Tape);
    painter.drawPolygon(QPolygonF({m1 - half, m1 + half, m2 + half, m2 - half}));
    painter.setBrush(Tape.darker(107));
    painter.drawPolygon(QPolygonF({m1 - half, m1 + half, m1 + half + hang, m1 - half + hang}));

    // One outline around the whole box, plus its two inner edges.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(screenPen(painter, BoxEdge, edgePixels));
    painter.drawPolygon(QPolygonF({l, k, r, r + drop, f + drop, l + drop}));
    painter.drawPolyline(QPolygonF({l, f, r}));
    painter.drawLine(f, f + drop);
}

// The application icon for 16 px: the box seen from the front with its top
// and right side slanting back at 45 degrees, and a bare green arrow, all on
// whole pixels. Drawn on a 16 unit grid.
void drawTinyApplication(QPainter &painter)
{
    const QPolygonF front({{0.5, 5.5}, {10.5, 5.5}, {10.5, 14.5}, {0.5, 14.5}});
    const QPolygonF top({{0.5, 5.5}, {4.5, 1.5}, {14.5, 1.5}, {10.5, 5.5}});
    const QPolygonF side({{10.5, 5.5}, {14.5, 1.5}, {14.5, 10.5}, {10.5, 14.5}});
    painter.setPen(Qt::NoPen);
    painter.setBrush(BoxFront);
    painter.drawPolygon(front);
    painter.setBrush(BoxSide);
    painter.drawPolygon(side);
    painter.setBrush(BoxTop);
    painter.drawPolygon(top);
    painter.setBrush(Tape);
    painter.drawPolygon(QPolygonF({{4, 5.5}, {7, 5.5}, {11, 1.5}, {8, 1.5}}));
    painter.setBrush(Tape.darker(107));
    painter.drawRect(QRectF(4, 5.5, 3, 3.5));

    QPen edge(BoxEdge, 1);
    edge.setJoinStyle(Qt::MiterJoin);
    painter.setPen(edge);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(
        QPolygonF({{0.5, 5.5}, {4.5, 1.5}, {14.5, 1.5}, {14.5, 10.5}, {10.5, 14.5}, {0.5, 14.5}}));
    painter.drawPolyline(QPolygonF({{0.5, 5.5}, {10.5, 5.5}, {14.5, 1.5}}));
    painter.drawLine(QLineF(10.5, 5.5, 10.5, 14.5));

    // The arrow gets a white rim so it stands out against the box.
    QPainterPath arrow;
    arrow.moveTo(7, 11);
    arrow.lineTo(11, 11);
    arrow.lineTo(11, 8);
    arrow.lineTo(15, 12);
    arrow.lineTo(11, 16);
    arrow.lineTo(11, 13);
    arrow.lineTo(7, 13);
    arrow.closeSubpath();
    QPen rim(Qt::white, 2);
    rim.setJoinStyle(Qt::MiterJoin);
    painter.setPen(rim);
    painter.drawPath(arrow);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1f, 0x96, 0x42));
    painter.drawPath(arrow);
}

// A cardboard box in three-quarter view, taped shut, with a green round
// badge holding a forward arrow: a parcel on its way. At 16 px a plainer
// drawing on whole pixels is used, so that it stays readable.
void drawApplication(QPainter &painter, int pixels)
{
    if (pixels < 24) {
        painter.scale(IconGrid / SmallGrid, IconGrid / SmallGrid);
        drawTinyApplication(painter);
        return;
    }
    drawBox(painter, qMax(1.0, pixels / 40.0));
    drawBadge(painter, QPointF(47, 47), 15, 3);
    drawArrow(painter, QPointF(47.5, 47), 20);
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

QIcon OrderImages::applicationIcon()
{
    static QIcon icon;
    if (icon.isNull()) {
        for (const int pixels : {16, 32, 48, 64, 128})
            icon.addPixmap(render(pixels, IconGrid, drawApplication));
    }
    return icon;
}
