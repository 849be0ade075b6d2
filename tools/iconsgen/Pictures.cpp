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
    QFont font(QStringLiteral("Nimbus Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    QPainterPath path;
    path.addText(baseline, font, s);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
    p.restore();
}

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
        glyphAt(p, icon.adjusted(16, 16, -16, -16), 3.4, from.darker(115), glyph);
        text(p, name, QPointF(108, 70), 23, true, Qt::white);
        p.setPen(QPen(QColor(255, 255, 255, 230), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(230, 52), QPointF(238, 61), QPointF(230, 70)}));
    };
}

// The help picture: a desktop window with the file sharing list, the app chosen,
// and font files in its documents with the button that adds more.
void fontHelp(QPainter& p)
{
    const QColor frame(200, 200, 200);
    const QColor chrome(238, 238, 238);
    const QColor textGrey(110, 110, 110);
    const QColor bar(214, 214, 214);
    const QRectF window(8, 8, 304, 228);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 22));
    p.drawRoundedRect(window.translated(0, 2), 8, 8);
    p.setPen(QPen(frame, 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(window, 8, 8);

    // Title bar with its three buttons.
    QPainterPath inside;
    inside.addRoundedRect(window.adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
    p.save();
    p.setClipPath(inside);
    p.fillRect(QRectF(window.left(), window.top(), window.width(), 30), chrome);
    p.restore();
    p.fillRect(QRectF(window.left(), window.top() + 30, window.width(), 1), frame);
    p.setPen(Qt::NoPen);
    const QColor lights[] = {QColor(255, 95, 86), QColor(255, 189, 46), QColor(39, 201, 63)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(lights[i]);
        p.drawEllipse(QPointF(window.left() + 14 + 13 * i, window.top() + 15), 4, 4);
    }
    text(p, QStringLiteral("File Sharing"), QPointF(124, window.top() + 20), 12, true, QColor(70, 70, 70));

    // The app list on the left.
    const qreal listTop = window.top() + 40;
    text(p, QStringLiteral("Apps"), QPointF(18, listTop + 9), 10, true, textGrey);
    p.fillRect(QRectF(134, window.top() + 31, 1, window.height() - 31), frame);
    const QColor tiles[] = {QColor(33, 150, 243), kAccent, QColor(26, 173, 25), QColor(156, 39, 176)};
    for (int i = 0; i < 4; ++i) {
        const qreal y = listTop + 18 + 34 * i;
        const bool chosen = i == 1;
        if (chosen) {
            p.setBrush(QColor(255, 232, 218));
            p.drawRoundedRect(QRectF(12, y - 3, 118, 30), 5, 5);
        }
        p.setBrush(tiles[i]);
        p.drawRoundedRect(QRectF(18, y, 24, 24), 6, 6);
        if (chosen) {
            glyphAt(p, QRectF(22, y + 4, 16, 16), 1.6, Qt::white, glyph::sun);
            text(p, QStringLiteral("Sunvale"), QPointF(50, y + 16), 11, true, QColor(60, 60, 60));
        } else {
            p.setBrush(bar);
            p.drawRoundedRect(QRectF(50, y + 8, 56 - 10 * (i % 2), 7), 3.5, 3.5);
        }
    }

    // The chosen app's documents on the right.
    const qreal docLeft = 146;
    text(p, QStringLiteral("Sunvale Documents"), QPointF(docLeft, listTop + 9), 10, true, textGrey);
    const char* files[] = {"MyFont.ttf", "Handwriting.otf", "Poster.ttf"};
    for (int i = 0; i < 3; ++i) {
        const qreal y = listTop + 20 + 28 * i;
        // A sheet with a folded corner.
        QPainterPath sheet;
        sheet.moveTo(docLeft, y);
        sheet.lineTo(docLeft + 11, y);
        sheet.lineTo(docLeft + 16, y + 5);
        sheet.lineTo(docLeft + 16, y + 20);
        sheet.lineTo(docLeft, y + 20);
        sheet.closeSubpath();
        p.setPen(QPen(QColor(150, 150, 150), 1));
        p.setBrush(Qt::white);
        p.drawPath(sheet);
        p.setPen(Qt::NoPen);
        text(p, QStringLiteral("A"), QPointF(docLeft + 3.5, y + 16), 10, true, kAccent);
        text(p, QString::fromLatin1(files[i]), QPointF(docLeft + 24, y + 14), 11, false, QColor(60, 60, 60));
        p.fillRect(QRectF(docLeft, y + 25, 154, 0.8), QColor(232, 232, 232));
    }

    // The buttons under the documents; "Add..." is the one to press.
    const QRectF add(246, 196, 56, 22);
    const QRectF save(184, 196, 56, 22);
    p.setPen(QPen(frame, 1));
    p.setBrush(chrome);
    p.drawRoundedRect(save, 5, 5);
    p.setPen(Qt::NoPen);
    text(p, QStringLiteral("Save to..."), QPointF(save.left() + 5, save.top() + 15), 10, false, textGrey);
    p.setBrush(kAccent);
    p.drawRoundedRect(add, 5, 5);
    text(p, QStringLiteral("Add..."), QPointF(add.left() + 10, add.top() + 15), 11, true, Qt::white);

    // A pointer on the button.
    QPainterPath arrow;
    arrow.moveTo(0, 0);
    arrow.lineTo(0, 15);
    arrow.lineTo(4, 11.5);
    arrow.lineTo(7, 18);
    arrow.lineTo(9.5, 17);
    arrow.lineTo(6.5, 10.5);
    arrow.lineTo(11.5, 10.5);
    arrow.closeSubpath();
    p.save();
    p.translate(293, 211);
    p.setPen(QPen(Qt::white, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(30, 30, 30));
    p.drawPath(arrow);
    p.restore();
}

} // namespace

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
