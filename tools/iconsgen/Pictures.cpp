/*
 * Draws the banner cards and the font-help picture as code, in points, so that one paint function
 * serves every scale. The list from pictures() pairs a file name and a size with such a function:
 * banner() builds one for each card from a title, two colours and a glyph, and fontHelp() is one
 * itself. Both paint back to front, so the order of the calls decides what covers what. They share
 * text() and glyphAt(), which hand the painter back with the state it came with.
 */
#include "tools/iconsgen/Pictures.h"

#include "tools/iconsgen/Glyphs.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace iconsgen {

namespace {

const QColor kAccent(254, 112, 34);

// Text as outlines, so that it scales with the painter like everything else.
void text(QPainter& p, const QString& s, QPointF baseline, int pixelSize, bool bold, const QColor& color)
{
    // Qt's font matching replaces a family that is not installed, so letter widths, and with them
    // the finished picture, depend on the fonts of the machine that draws it.
    QFont font(QStringLiteral("Nimbus Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    QPainterPath path;
    path.addText(baseline, font, s);
    // Callers count on getting their pen and brush back: fontHelp() sets NoPen once and goes on
    // filling shapes after several calls of this function.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
    p.restore();
}

// Maps a 24 x 24 square onto box and lets glyph draw in it. The pen width is divided by the same
// factor, so stroke comes out in the caller's points: a 44-point box scales by 44/24, the pen is
// set to 3.4 * 24/44 = 1.85, and the line ends up 3.4 wide. The width alone sets the stroke, so
// box should be square.
void glyphAt(QPainter& p, const QRectF& box, qreal stroke, const QColor& color, void (*glyph)(QPainter&))
{
    p.save();
    p.translate(box.topLeft());
    p.scale(box.width() / 24, box.height() / 24);
    p.setPen(QPen(color, stroke * 24 / box.width(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    glyph(p);
    p.restore();
}

// A 256 x 124 card: the app's colours, its icon on the left, its name, and an
// arrow that says the card leads somewhere.
std::function<void(QPainter&)> banner(const char* title, QColor from, QColor to, void (*glyph)(QPainter&))
{
    // The closure runs long after banner() has returned, so it captures copies: the title as a
    // QString, both colours and the glyph's function pointer.
    const QString name = QString::fromLatin1(title);
    return [=](QPainter& p) {
        const QRectF card(2, 2, 252, 120);
        QLinearGradient bg(card.topLeft(), card.bottomRight());
        bg.setColorAt(0, from);
        bg.setColorAt(1, to);
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        p.drawRoundedRect(card, 14, 14);
        // Two soft circles for depth.
        p.save();
        // The circles reach past the card, the first one to x = 286 and y = -46, so they are
        // clipped to the same rounded shape. The restore() below lifts the clip again before the
        // icon is drawn.
        p.setClipPath([&] { QPainterPath c; c.addRoundedRect(card, 14, 14); return c; }());
        p.setBrush(QColor(255, 255, 255, 28));
        p.drawEllipse(QPointF(222, 18), 64, 64);
        p.setBrush(QColor(255, 255, 255, 18));
        p.drawEllipse(QPointF(150, 130), 46, 46);
        p.restore();
        const QRectF icon(18, 24, 76, 76);
        p.setBrush(QColor(0, 0, 0, 30));
        p.drawRoundedRect(icon.translated(0, 1.5), 17, 17);
        p.setBrush(Qt::white);
        p.drawRoundedRect(icon, 17, 17);
        // An inset of 16 on each side leaves the glyph 44 of the tile's 76 points. The darker
        // start colour sets it off from the white tile.
        glyphAt(p, icon.adjusted(16, 16, -16, -16), 3.4, from.darker(115), glyph);
        // The title has the 122 points between x = 108 and the arrow at 230; text() neither wraps
        // nor shrinks, so a longer name would run into the arrow.
        text(p, name, QPointF(108, 70), 23, true, Qt::white);
        p.setPen(QPen(QColor(255, 255, 255, 230), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(230, 52), QPointF(238, 61), QPointF(230, 70)}));
    };
}

// The help picture: a file manager showing the fonts folder, Documents >
// Sunvale, with font files in it and one more being dragged in.
void fontHelp(QPainter& p)
{
    const QColor frame(200, 200, 200);
    const QColor chrome(238, 238, 238);
    const QColor textGrey(110, 110, 110);
    const QColor ink(60, 60, 60);
    // Leaves 8 points free on each side of the 320 x 244 picture; most of the positions below are
    // counted from this rectangle or fixed to match it.
    const QRectF window(8, 8, 304, 228);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 22));
    p.drawRoundedRect(window.translated(0, 2), 8, 8);
    p.setPen(QPen(frame, 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(window, 8, 8);

    // Title bar: the folder's name, and the path to it below.
    QPainterPath inside;
    // The frame's 1-point pen is centred on the window's edge and covers half a point inside it.
    // The clip is inset by that half point, so the grey bar follows the round corners without
    // painting over the frame.
    inside.addRoundedRect(window.adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
    p.save();
    p.setClipPath(inside);
    p.fillRect(QRectF(window.left(), window.top(), window.width(), 52), chrome);
    p.restore();
    p.fillRect(QRectF(window.left(), window.top() + 52, window.width(), 1), frame);
    text(p, QStringLiteral("Sunvale"), QPointF(136, window.top() + 19), 12, true, QColor(70, 70, 70));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(18, window.top() + 27, 284, 19), 4, 4);
    text(p, QStringLiteral("Home  \u203A  Documents  \u203A  Sunvale"), QPointF(26, window.top() + 41), 10, false, ink);

    // The places on the left, Documents chosen.
    const qreal listTop = window.top() + 62;
    text(p, QStringLiteral("Places"), QPointF(18, listTop + 9), 10, true, textGrey);
    // Starts at y = 61, just below the line under the title bar, and ends at the window's bottom
    // edge, 236.
    p.fillRect(QRectF(110, window.top() + 53, 1, window.height() - 53), frame);
    const char* places[] = {"Home", "Documents", "Pictures", "Downloads"};
    for (int i = 0; i < 4; ++i) {
        // Rows are 26 points apart from y = 86; the chosen one, at 112, gets a 22-point highlight
        // from 110 to 132, clear of its neighbours.
        const qreal y = listTop + 16 + 26 * i;
        const bool chosen = i == 1;
        if (chosen) {
            p.setBrush(QColor(255, 232, 218));
            p.drawRoundedRect(QRectF(12, y - 2, 94, 22), 5, 5);
        }
        // A folder.
        p.setBrush(chosen ? kAccent : QColor(150, 160, 175));
        p.drawRoundedRect(QRectF(18, y + 4, 16, 12), 2, 2);
        p.drawRoundedRect(QRectF(18, y + 2, 7, 4), 1.5, 1.5);
        text(p, QString::fromLatin1(places[i]), QPointF(40, y + 14), 10, chosen, ink);
    }

    // The fonts in the folder, on the right.
    const qreal docLeft = 122;
    const char* files[] = {"MyFont.ttf", "Handwriting.otf", "Poster.ttf"};
    // Draws a 16 x 20 page with its top right corner cut off, at being the top left. It leaves
    // NoPen set, and the shapes filled after a call rely on that.
    const auto sheet = [&](QPointF at, bool lifted) {
        QPainterPath page;
        page.moveTo(at);
        page.lineTo(at + QPointF(11, 0));
        page.lineTo(at + QPointF(16, 5));
        page.lineTo(at + QPointF(16, 20));
        page.lineTo(at + QPointF(0, 20));
        page.closeSubpath();
        p.setPen(QPen(lifted ? kAccent : QColor(150, 150, 150), 1));
        p.setBrush(Qt::white);
        p.drawPath(page);
        p.setPen(Qt::NoPen);
        text(p, QStringLiteral("A"), at + QPointF(3.5, 16), 10, true, kAccent);
    };
    for (int i = 0; i < 3; ++i) {
        const qreal y = listTop + 4 + 28 * i;
        sheet(QPointF(docLeft, y), false);
        text(p, QString::fromLatin1(files[i]), QPointF(docLeft + 24, y + 14), 11, false, ink);
        p.fillRect(QRectF(docLeft, y + 25, 178, 0.8), QColor(232, 232, 232));
    }

    // One more font being dropped in: a faint copy under the pointer, with
    // the copy badge, on its way into the list.
    const QRectF drop(docLeft, listTop + 88, 178, 28);
    p.setPen(QPen(kAccent, 1, Qt::DashLine));
    p.setBrush(QColor(255, 243, 236));
    p.drawRoundedRect(drop, 5, 5);
    p.setPen(Qt::NoPen);
    text(p, QStringLiteral("Drop .ttf or .otf files here"), QPointF(drop.left() + 28, drop.top() + 18), 10, false,
         kAccent);
    sheet(QPointF(236, 196), true);
    text(p, QStringLiteral("Stencil.otf"), QPointF(258, 210), 10, false, ink);
    // The badge is centred on the top right corner of the dragged page, 236 + 16 = 252.
    p.setBrush(QColor(39, 174, 96));
    p.drawEllipse(QPointF(252, 196), 6, 6);
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(249, 196), QPointF(255, 196));
    p.drawLine(QPointF(252, 193), QPointF(252, 199));

    // The pointer carrying it.
    QPainterPath arrow;
    // The tip is the path's origin, so the translation below is the very point the pointer
    // touches, a spot on the dragged page. It is drawn last to lie on top.
    arrow.moveTo(0, 0);
    arrow.lineTo(0, 15);
    arrow.lineTo(4, 11.5);
    arrow.lineTo(7, 18);
    arrow.lineTo(9.5, 17);
    arrow.lineTo(6.5, 10.5);
    arrow.lineTo(11.5, 10.5);
    arrow.closeSubpath();
    p.save();
    p.translate(247, 209);
    p.setPen(QPen(Qt::white, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(30, 30, 30));
    p.drawPath(arrow);
    p.restore();
}

} // namespace

// Built on the first call and kept until the program ends, so references into it stay valid. Each
// size has to agree with the fixed coordinates of its paint function: a 252 x 120 card plus a
// 2-point margin gives 256 x 124.
const std::vector<Picture>& pictures()
{
    static const std::vector<Picture> list = {
        {"Vantorel.jpg", QSize(256, 124), banner("Vantorel", QColor(72, 97, 230), QColor(125, 64, 210), glyph::star)},
        {"Quorrish.jpg", QSize(256, 124), banner("Quorrish", QColor(0, 168, 150), QColor(36, 120, 200), glyph::drop)},
        {"Belmaric.jpg", QSize(256, 124), banner("Belmaric", QColor(243, 86, 90), QColor(250, 150, 60), glyph::camera)},
        {"Mirthal.jpg", QSize(256, 124), banner("Mirthal", QColor(52, 58, 80), QColor(90, 100, 140), glyph::letters)},
        {"FontHelp.jpg", QSize(320, 244), fontHelp},
    };
    return list;
}

} // namespace iconsgen
