/*
 * Draws the control glyphs from lines, ellipses and paths in grid units, with y running downwards.
 * Outlines use the pen the caller has set, and solid parts read their colour from that same pen
 * through ink, so the pen is the one input the glyphs share. Closed outlines count on the caller
 * having set no brush; otherwise they would come out filled. Functions that change the painter's
 * state put it back before they return. Where one shape covers another the order matters: back
 * shape, then the knock-out, then the front shape.
 */
#include "tools/iconsgen/Glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <numbers>

namespace iconsgen::glyph {

namespace {

QColor ink(const QPainter& p) { return p.pen().color(); }

void line(QPainter& p, qreal x1, qreal y1, qreal x2, qreal y2) { p.drawLine(QLineF(x1, y1, x2, y2)); }

void polyline(QPainter& p, std::initializer_list<QPointF> points)
{
    p.drawPolyline(QPolygonF(QList<QPointF>(points)));
}

void dot(QPainter& p, QPointF c, qreal r)
{
    // Read before the pen is switched off: setPen(Qt::NoPen) replaces the whole pen, and its
    // colour would then be black.
    const QColor color = ink(p);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(c, r, r);
    p.restore();
}

// Hides what lies under a shape before the shape is drawn over it.
void knockOut(QPainter& p, const QPainterPath& shape, const QColor& knock)
{
    p.save();
    p.setPen(Qt::NoPen);
    // Clear mode wipes the covered pixels to transparent whatever the brush's colour, but it needs
    // a solid brush to cover them at all. A knock colour between clear and opaque takes the other
    // branch and would let the lines beneath show through.
    if (knock.alpha() == 0) {
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setBrush(Qt::black);
    } else {
        p.setBrush(knock);
    }
    p.drawPath(shape);
    p.restore();
}

QPainterPath roundedRect(const QRectF& r, qreal radius)
{
    // A radius of 0 gives a plain rectangle, which printer relies on.
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// An "A" from (x, bottom) to (x + w, bottom), apex at top.
void letterA(QPainter& p, qreal x, qreal top, qreal w, qreal bottom)
{
    polyline(p, {{x, bottom}, {x + w / 2, top}, {x + w, bottom}});
    // The bar sits 64% of the way down, and inset is half the distance between the legs at that
    // height. For x = 4, top = 3.5, w = 14, bottom = 19.5 the bar is at 13.74 and inset is 4.48,
    // so the legs are at 6.52 and 15.48. The 0.4 keeps the bar's round ends from poking out
    // through the legs.
    const qreal bar = top + (bottom - top) * 0.64;
    const qreal inset = w / 2 * (bar - top) / (bottom - top);
    line(p, x + w / 2 - inset + 0.4, bar, x + w / 2 + inset - 0.4, bar);
}

} // namespace

void photo(QPainter& p)
{
    // The second sheet is just this edge above the frame; nothing overlaps, so no knock-out is
    // needed.
    line(p, 6.5, 3, 17.5, 3);
    p.drawRoundedRect(QRectF(3, 6, 18, 15), 2.5, 2.5);
    polyline(p, {{3.5, 18.5}, {9, 12.5}, {13, 16.5}, {15.5, 14}, {20.5, 19}});
    p.drawEllipse(QPointF(16, 10.5), 1.6, 1.6);
}

void camera(QPainter& p)
{
    QPainterPath body;
    // The hump is left open at the bottom, where the top edge of the body at y = 7 closes it.
    body.moveTo(8, 7);
    body.lineTo(9.5, 4.5);
    body.lineTo(14.5, 4.5);
    body.lineTo(16, 7);
    body.addRoundedRect(QRectF(2.5, 7, 19, 13.5), 3, 3);
    p.drawPath(body);
    p.drawEllipse(QPointF(12, 13.5), 4, 4);
    dot(p, QPointF(17.6, 10.4), 0.8);
}

void check(QPainter& p) { polyline(p, {{4.5, 12.5}, {9.8, 17.8}, {19.5, 7}}); }

void cross(QPainter& p)
{
    line(p, 6, 6, 18, 18);
    line(p, 18, 6, 6, 18);
}

void sun(QPainter& p)
{
    p.drawEllipse(QPointF(12, 12), 4.5, 4.5);
    for (int k = 0; k < 8; ++k) {
        // Eight rays 45 degrees apart, from radius 7.5 to 10.5. They start 3 units clear of the
        // disc's outline and end at 22.5 at the furthest, which leaves room for the stroke inside
        // the grid.
        const double a = k * std::numbers::pi / 4;
        line(p, 12 + 7.5 * std::cos(a), 12 + 7.5 * std::sin(a), 12 + 10.5 * std::cos(a), 12 + 10.5 * std::sin(a));
    }
}

void filters(QPainter& p)
{
    // The centres are about 7.2 apart, less than two radii, so each circle crosses both others.
    // The crossing lines are meant to stay visible.
    p.drawEllipse(QPointF(12, 8.3), 5.6, 5.6);
    p.drawEllipse(QPointF(8.4, 14.6), 5.6, 5.6);
    p.drawEllipse(QPointF(15.6, 14.6), 5.6, 5.6);
}

void letterT(QPainter& p)
{
    polyline(p, {{4.5, 7}, {4.5, 4.5}, {19.5, 4.5}, {19.5, 7}});
    line(p, 12, 4.5, 12, 19.5);
    line(p, 9, 19.5, 15, 19.5);
}

void share(QPainter& p)
{
    polyline(p, {{8.5, 10}, {5, 10}, {5, 21}, {19, 21}, {19, 10}, {15.5, 10}});
    line(p, 12, 2.5, 12, 15);
    polyline(p, {{8.5, 6}, {12, 2.5}, {15.5, 6}});
}

void rotateLeft(QPainter& p)
{
    // From the lower right over the top to the left side, counter-clockwise.
    const QPointF c(12.5, 13);
    const qreal r = 7.5;
    QPainterPath arc;
    // Puts the path's start on the arc; without it arcTo would first draw a line from the origin.
    // Qt counts these angles in degrees, counter-clockwise from three o'clock, so the arc ends at
    // 170.
    arc.arcMoveTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), -60);
    arc.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), -60, 230);
    p.drawPath(arc);
    // Arrowhead at the end, pointing along the turn (down and to the left).
    const double a = (-60 + 230) * std::numbers::pi / 180;
    // The sine is subtracted because y runs down the screen while the angle is measured upwards.
    // At 170 degrees this gives about (5.1, 11.7), dir is about (-0.17, 0.98), and the tip lands
    // near (4.6, 14.8).
    const QPointF end(c.x() + r * std::cos(a), c.y() - r * std::sin(a));
    const QPointF dir(-std::sin(a), -std::cos(a)); // where a counter-clockwise turn goes on
    const QPointF side(-dir.y(), dir.x());
    const QPointF tip = end + dir * 3.2;
    // The base lies 1.2 behind the arc's end, so the head covers the round end of the stroke.
    QPolygonF head({tip, end - dir * 1.2 + side * 3.4, end - dir * 1.2 - side * 3.4});
    p.save();
    p.setBrush(ink(p));
    p.drawPolygon(head);
    p.restore();
}

void flipHorizontal(QPainter& p)
{
    p.save();
    QPen dashed = p.pen();
    dashed.setWidthF(dashed.widthF() * 0.7);
    dashed.setDashPattern({1.2, 1.8});
    // Dash lengths are in pen widths. Round caps would add half a width to both ends of a dash,
    // shrinking the gaps from 1.8 to 0.8.
    dashed.setCapStyle(Qt::FlatCap);
    p.setPen(dashed);
    line(p, 12, 2.5, 12, 21.5);
    p.restore();
    p.save();
    p.setBrush(ink(p));
    // Mirror image about x = 12 of the triangle below: 9.5 pairs with 14.5 and 2.5 with 21.5. This
    // one is filled; the other is drawn after restore and stays an outline.
    p.drawPolygon(QPolygonF({QPointF(9.5, 6), QPointF(9.5, 18.5), QPointF(2.5, 18.5)}));
    p.restore();
    p.drawPolygon(QPolygonF({QPointF(14.5, 6), QPointF(14.5, 18.5), QPointF(21.5, 18.5)}));
}

void keyboard(QPainter& p)
{
    p.drawRoundedRect(QRectF(2, 5.5, 20, 13.5), 2.5, 2.5);
    for (int i = 0; i < 5; ++i) {
        // The second row is shifted by half the 3.2 spacing, so its four keys sit between the five
        // above: 5.6, 8.8, ... against 7.2, 10.4, ...
        dot(p, QPointF(5.6 + 3.2 * i, 9.3), 0.95);
        if (i < 4)
            dot(p, QPointF(7.2 + 3.2 * i, 12.4), 0.95);
    }
    line(p, 8, 15.6, 16, 15.6);
}

void drop(QPainter& p)
{
    QPainterPath path;
    path.moveTo(12, 3);
    path.cubicTo(14.5, 7.5, 18.5, 10.5, 18.5, 14.5);
    // The circle is centred on (12, 14.5) with radius 6.5, so the arc starts at (18.5, 14.5),
    // where the curve before it ends. The negative sweep takes it through the bottom to (5.5,
    // 14.5), where the next curve starts.
    path.arcTo(QRectF(5.5, 8, 13, 13), 0, -180);
    path.cubicTo(5.5, 10.5, 9.5, 7.5, 12, 3);
    path.closeSubpath();
    p.drawPath(path);
    QPainterPath shine;
    // Shares the centre of the drop's round part, at radius 3.5, and covers 200 to 260 degrees,
    // the lower left.
    shine.arcMoveTo(QRectF(8.5, 11, 7, 7), 200);
    shine.arcTo(QRectF(8.5, 11, 7, 7), 200, 60);
    p.save();
    QPen thin = p.pen();
    thin.setWidthF(thin.widthF() * 0.75);
    p.setPen(thin);
    p.drawPath(shine);
    p.restore();
}

void halfCircle(QPainter& p)
{
    const QRectF r(3.5, 3.5, 17, 17);
    QPainterPath half;
    half.moveTo(12, 3.5);
    // From the top counter-clockwise to the bottom, so the left half; closing the path adds the
    // diameter.
    half.arcTo(r, 90, 180);
    half.closeSubpath();
    const QColor color = ink(p);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(half);
    p.restore();
    p.drawEllipse(r);
}

void letters(QPainter& p)
{
    letterA(p, 2.5, 4.5, 11.5, 19.5);
    // The bowl's right edge, 17.3 + 3.1 = 20.4, touches the stem drawn next.
    p.drawEllipse(QPointF(17.3, 15.8), 3.1, 3.6);
    line(p, 20.4, 11.8, 20.4, 19.5);
}

void shadowedA(QPainter& p)
{
    p.save();
    QColor shade = ink(p);
    // Scales the pen's own alpha, so a translucent pen gets a fainter shadow still. The shadow
    // goes first so that the letter lies on top of it.
    shade.setAlphaF(shade.alphaF() * 0.38);
    QPen pen = p.pen();
    pen.setColor(shade);
    p.setPen(pen);
    p.translate(2.2, 2.2);
    letterA(p, 4, 3.5, 14, 19.5);
    p.restore();
    letterA(p, 4, 3.5, 14, 19.5);
}

void eye(QPainter& p)
{
    QPainterPath path;
    path.moveTo(2, 12);
    // A quadratic curve gets halfway to its control point, so the lids reach y = 7 and y = 17. The
    // iris, from 8.4 to 15.6, fits between them.
    path.quadTo(12, 2, 22, 12);
    path.quadTo(12, 22, 2, 12);
    path.closeSubpath();
    p.drawPath(path);
    p.drawEllipse(QPointF(12, 12), 3.6, 3.6);
    dot(p, QPointF(12, 12), 1.4);
}

void chevronUp(QPainter& p) { polyline(p, {{5.5, 15.5}, {12, 9}, {18.5, 15.5}}); }

void list(QPainter& p)
{
    for (int i = 0; i < 3; ++i) {
        const qreal y = 6.5 + 5.5 * i;
        dot(p, QPointF(4.5, y), 1.3);
        line(p, 8.5, y, 20, y);
    }
}

void star(QPainter& p)
{
    QPolygonF poly;
    const QPointF c(12, 12.8);
    for (int k = 0; k < 10; ++k) {
        // Starts straight up and goes on in steps of 36 degrees, outer and inner points in turn.
        // The centre at 12.8 makes up for the lower points reaching less far than the top one: the
        // star spans about 3.3 to 20.5.
        const double a = -std::numbers::pi / 2 + k * std::numbers::pi / 5;
        const double r = (k % 2 == 0) ? 9.5 : 4.0;
        poly << QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    }
    p.drawPolygon(poly);
}

void importTray(QPainter& p)
{
    polyline(p, {{3.5, 14}, {3.5, 20}, {20.5, 20}, {20.5, 14}});
    line(p, 12, 3, 12, 15);
    polyline(p, {{7.8, 10.8}, {12, 15}, {16.2, 10.8}});
}

void clock(QPainter& p)
{
    p.drawEllipse(QPointF(12, 12), 9, 9);
    polyline(p, {{12, 6.5}, {12, 12}, {15.8, 14.5}});
}

void pencil(QPainter& p)
{
    QPolygonF body({QPointF(3.5, 20.5), QPointF(4.6, 15.6), QPointF(15.6, 4.6), QPointF(19.4, 8.4), QPointF(8.4, 19.4)});
    p.drawPolygon(body);
    // Parallel to the blunt end, with both ends on the pencil's long sides.
    line(p, 13.2, 7, 17, 10.8);
}

void chevronLeft(QPainter& p) { polyline(p, {{15, 4}, {7, 12}, {15, 20}}); }

void envelope(QPainter& p)
{
    p.drawRoundedRect(QRectF(2.5, 5.5, 19, 13), 1.8, 1.8);
    polyline(p, {{3.5, 6.8}, {12, 13.2}, {20.5, 6.8}});
}

void copySheets(QPainter& p, const QColor& knock)
{
    p.drawRoundedRect(QRectF(8.5, 3, 12, 14.5), 2, 2);
    const QRectF front(3.5, 6.5, 12, 14.5);
    // One unit larger than the front sheet on each side, so the back sheet's lines are also gone
    // beneath the outer half of the front's stroke.
    knockOut(p, roundedRect(front.adjusted(-1, -1, 1, 1), 2.5), knock);
    p.drawRoundedRect(front, 2, 2);
}

void printer(QPainter& p, const QColor& knock)
{
    p.drawRect(QRectF(7, 3.5, 10, 5));
    p.drawRoundedRect(QRectF(2.5, 8.5, 19, 9), 2, 2);
    const QRectF paper(7, 13.5, 10, 7.5);
    // Without this the lower edge of the body, at y = 17.5, would run across the paper.
    knockOut(p, roundedRect(paper.adjusted(-0.8, -0.8, 0.8, 0.8), 0), knock);
    p.drawRect(paper);
    dot(p, QPointF(18, 11.3), 0.9);
}

void letterF(QPainter& p)
{
    QPainterPath stem;
    stem.moveTo(13, 21);
    stem.lineTo(13, 9.5);
    stem.cubicTo(13, 5.6, 14.8, 3.8, 18.5, 3.8);
    p.drawPath(stem);
    line(p, 9, 11, 17.5, 11);
}

void letterLowT(QPainter& p)
{
    QPainterPath stem;
    stem.moveTo(10, 3.5);
    stem.lineTo(10, 16);
    stem.cubicTo(10, 19.2, 11.8, 20.5, 16.5, 20.5);
    p.drawPath(stem);
    line(p, 5.5, 9, 16, 9);
}

void lensSquare(QPainter& p)
{
    p.drawRoundedRect(QRectF(3, 3, 18, 18), 5.5, 5.5);
    p.drawEllipse(QPointF(12, 12), 4.3, 4.3);
    dot(p, QPointF(17, 7), 1.2);
}

void bubbles(QPainter& p, const QColor& knock)
{
    const QColor white = ink(p);
    p.save();
    p.setPen(Qt::NoPen);
    // The larger bubble with its tail, then the smaller one over it, outlined in
    // the backdrop's colour so that the two read apart.
    QPainterPath big;
    big.addEllipse(QRectF(1.5, 3, 14.5, 11.5));
    big.moveTo(4.5, 12);
    big.lineTo(3.5, 16);
    big.lineTo(8, 13.5);
    p.setBrush(white);
    // The tail is a subpath of its own that overlaps the ellipse. Under the default odd-even fill
    // the overlap would be a hole; simplified joins the two into one outline.
    p.drawPath(big.simplified());
    QPainterPath small;
    small.addEllipse(QRectF(9, 9.5, 13.5, 10.5));
    small.moveTo(19.5, 18);
    small.lineTo(20.5, 21.5);
    small.lineTo(16.5, 19.5);
    small = small.simplified();
    QPen edge(knock.alpha() ? knock : QColor(Qt::black), 1.4);
    p.setPen(edge);
    // In Clear mode this draw wipes the small bubble and a rim around it; otherwise it paints the
    // rim in the backdrop's colour. The fill that follows covers the rim's inner half, leaving a
    // gap of 0.7 between the bubbles. The mode must be back to SourceOver before that fill, or it
    // would wipe too.
    if (knock.alpha() == 0)
        p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawPath(small);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(Qt::NoPen);
    p.setBrush(white);
    p.drawPath(small);
    p.setBrush(knock.alpha() ? knock : QColor(Qt::black));
    for (QPointF e : {QPointF(6, 7.2), QPointF(11.4, 7.2)})
        p.drawEllipse(e, 1.05, 1.05);
    for (QPointF e : {QPointF(13.8, 13.6), QPointF(17.8, 13.6)})
        p.drawEllipse(e, 0.9, 0.9);
    p.restore();
}

void aperture(QPainter& p)
{
    const QPointF c(12, 12);
    const double outer = 9.0;
    const double inner = 4.2;
    p.drawEllipse(c, outer, outer);
    // Each blade edge runs along one side of the inner hexagon out to the rim.
    for (int k = 0; k < 6; ++k) {
        const double a0 = k * std::numbers::pi / 3;
        const double a1 = a0 + std::numbers::pi / 3;
        const QPointF v(inner * std::cos(a0), inner * std::sin(a0));
        const QPointF w(inner * std::cos(a1), inner * std::sin(a1));
        QPointF d = w - v;
        d /= std::hypot(d.x(), d.y());
        const double vd = v.x() * d.x() + v.y() * d.y();
        // Distance t from corner v along the unit vector d to the rim, the positive root of |v + t
        // * d| = outer. For k = 0, v is (4.2, 0), d is (-0.5, 0.866) and vd is -2.1, so t is about
        // 10.33 and the line ends near (-0.97, 8.95), which is 9 from the centre. The root is real
        // as long as inner is smaller than outer.
        const double t = -vd + std::sqrt(vd * vd - (v.x() * v.x() + v.y() * v.y()) + outer * outer);
        line(p, c.x() + v.x(), c.y() + v.y(), c.x() + v.x() + t * d.x(), c.y() + v.y() + t * d.y());
    }
}

void openIn(QPainter& p)
{
    polyline(p, {{10, 4.5}, {4.5, 4.5}, {4.5, 19.5}, {19.5, 19.5}, {19.5, 14}});
    line(p, 11, 13, 19.5, 4.5);
    polyline(p, {{13.5, 4.5}, {19.5, 4.5}, {19.5, 10.5}});
}

} // namespace iconsgen::glyph
