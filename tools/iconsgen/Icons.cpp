/*
 * Holds the catalogue of control images and turns its entries into pixels and file bytes. Each
 * entry pairs a name, a size in points and a backdrop with a closure that paints it; the closures
 * are put together from the glyph functions and a few button and tile shapes. icons builds the
 * list once, and findIcon and contactSheet read from it. To produce a file, an entry goes through
 * render and the resulting image through encode. Both decide between JPEG and PNG by the entry's
 * name, so they agree on the treatment of transparency.
 */
#include "tools/iconsgen/Icons.h"

#include "tools/iconsgen/Glyphs.h"
#include "tools/iconsgen/Pictures.h"

#include <QBuffer>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace iconsgen {

namespace {

const QColor kInk(88, 88, 88);          // line icons, normal state
const QColor kAccent(254, 112, 34);     // selected state, the take button
const QColor kOnDark(223, 223, 223);    // glyphs on the dark title bar
const QColor kSelectedOnDark(Qt::white); // glyphs on the catalog control's dark highlight
const QColor kTrack(214, 214, 214);
const QColor kSeparator(224, 224, 224);
const QColor kTakeIdle(150, 150, 150);

using Painter = std::function<void(QPainter&)>;
using Glyph = std::function<void(QPainter&)>;

// A glyph of the 24-point grid scaled into a box of `box` points centred in an
// image of `size`, stroked `stroke` points wide.
void drawGlyph(QPainter& p, QSizeF size, qreal box, qreal stroke, const QColor& color, const Glyph& glyph)
{
    // Glyphs may move, turn or mirror the grid without undoing it, as the three variants further
    // down do; this save and its restore confine that. The shift comes before the scaling so that
    // it counts in points: a box of 26 in a 41 x 44 image starts at (7.5, 9).
    p.save();
    p.translate((size.width() - box) / 2, (size.height() - box) / 2);
    p.scale(box / 24, box / 24);
    // The pen's width is scaled along with the grid, so it is divided by that scale first. For
    // stroke 1.9 in a box of 26 the pen is about 1.75 units, which the scale of 26 / 24 brings
    // back to 1.9 points.
    p.setPen(QPen(color, stroke * 24 / box, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    glyph(p);
    p.restore();
}

Painter lineIcon(QSize size, qreal box, qreal stroke, QColor color, Glyph glyph)
{
    // Captures by value because the closure is kept in the catalogue and runs long after these
    // parameters are gone. The other painter builders do the same.
    return [=](QPainter& p) { drawGlyph(p, size, box, stroke, color, glyph); };
}

// A round button: a disc, a thin white ring inside its rim and a white glyph.
Painter roundButton(QSize size, QColor fill, qreal ringInset, qreal ringWidth, qreal box, qreal stroke, Glyph glyph)
{
    return [=](QPainter& p) {
        // Half a point is left free around the disc so that its smoothed edge is not cut off by
        // the image. For the 86-point button the disc is 85 across, and a ring inset of 5 makes
        // the ring 75 across.
        const QRectF r = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(r);
        QColor ring(Qt::white);
        ring.setAlphaF(0.85);
        p.setPen(QPen(ring, ringWidth));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r.adjusted(ringInset, ringInset, -ringInset, -ringInset));
        drawGlyph(p, size, box, stroke, Qt::white, glyph);
    };
}

// The cross of the discard button: a white disc with a dark rim.
Painter discardButton(QSize size)
{
    return [=](QPainter& p) {
        // An inset of 1.5 with a pen 2 wide leaves the rim half a point from the image's edge.
        const QRectF r = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(1.5, 1.5, -1.5, -1.5);
        p.setPen(QPen(kInk, 2));
        p.setBrush(Qt::white);
        p.drawEllipse(r);
        drawGlyph(p, size, size.width() * 0.42, 2.4, kInk, glyph::cross);
    };
}

// The slider's knob: a white disc over a soft shadow, a dot in its middle.
Painter knob(QSize size, QColor dotColor, qreal dotRadius)
{
    return [=](QPainter& p) {
        const QPointF c(size.width() / 2.0, size.height() / 2.0);
        // For the 25-point knob r is 10.5 and the shadow's radius 12.5. The shadow hangs 0.8
        // lower, so it passes the bottom edge by that much, where it has almost faded out.
        const qreal r = size.width() / 2.0 - 2;
        QRadialGradient shadow(c + QPointF(0, 0.8), r + 2);
        shadow.setColorAt(0, QColor(0, 0, 0, 70));
        // The stop at the disc's own radius, 10.5 / 12.5 = 0.84 here, keeps the shadow strong up
        // to the disc's rim and puts the fading into the last 2 points, the part that shows.
        shadow.setColorAt(r / (r + 2), QColor(0, 0, 0, 55));
        shadow.setColorAt(1, QColor(0, 0, 0, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(shadow);
        p.drawEllipse(c + QPointF(0, 0.8), r + 2, r + 2);
        p.setPen(QPen(QColor(0, 0, 0, 40), 0.6));
        p.setBrush(Qt::white);
        p.drawEllipse(c, r, r);
        p.setPen(Qt::NoPen);
        p.setBrush(dotColor);
        p.drawEllipse(c, dotRadius, dotRadius);
    };
}

// A slider track: a pill whose round ends fit inside the 14-point caps.
Painter pill(QSize size, QColor color)
{
    return [=](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        // Half the height makes the ends full half circles, 2 points deep for the 4-point track.
        // The 29 points of its width are two caps of 14 and the one point between them.
        const qreal r = size.height() / 2.0;
        p.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), r, r);
    };
}

// A share target: a rounded tile in the service's colour with a white glyph.
Painter tile(QSize size, QBrush fill, QColor knock, std::function<void(QPainter&, QColor)> glyph)
{
    return [=](QPainter& p) {
        // For the 72-point tile the corner radius is 15.84, the glyph's box 40.32 and its stroke
        // about 3.3 points. All three follow the width, so a tile of another size keeps its
        // proportions.
        const QRectF r = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(1, 1, -1, -1);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        const qreal radius = size.width() * 0.22;
        p.drawRoundedRect(r, radius, radius);
        drawGlyph(p, size, size.width() * 0.56, size.width() * 0.046, Qt::white,
                  [&](QPainter& q) { glyph(q, knock); });
    };
}

std::function<void(QPainter&, QColor)> plain(void (*g)(QPainter&))
{
    // Lets a glyph that hides nothing be used where a knock colour is passed as well; the colour
    // is dropped.
    return [g](QPainter& p, QColor) { g(p); };
}

QBrush tileGradient(QSize size)
{
    // Runs from the bottom left to the top right corner, y being downwards. The coordinates are
    // points in the tile's own space, so the gradient scales with the image.
    QLinearGradient g(QPointF(0, size.height()), QPointF(size.width(), 0));
    g.setColorAt(0, QColor(254, 176, 64));
    g.setColorAt(0.45, QColor(236, 45, 96));
    g.setColorAt(1, QColor(128, 52, 186));
    return g;
}

void flipVerticalGlyph(QPainter& p)
{
    // Calls on the painter act on the drawing in reverse order: the grid's centre is moved to the
    // origin, turned a quarter clockwise and moved back. The filled triangle, on the left in the
    // original, ends up on top.
    p.translate(12, 12);
    p.rotate(90);
    p.translate(-12, -12);
    glyph::flipHorizontal(p);
}

void rotateRightGlyph(QPainter& p)
{
    // Maps x to 24 - x, which reverses the sense of the turn, arrowhead included.
    p.translate(24, 0);
    p.scale(-1, 1);
    glyph::rotateLeft(p);
}

void chevronDownGlyph(QPainter& p)
{
    // Maps y to 24 - y, so the chevron keeps its stroke and width but points down.
    p.translate(0, 24);
    p.scale(1, -1);
    glyph::chevronUp(p);
}

std::vector<Icon> buildCatalogue()
{
    std::vector<Icon> list;
    auto add = [&](const char* name, QSize size, Painter paint, Backdrop backdrop = Backdrop::White) {
        list.push_back({QString::fromLatin1(name), size, backdrop, std::move(paint)});
    };
    // A line icon in ink and its selected twin in another colour.
    auto pair = [&](const char* name, const char* selected, QSize size, qreal box, qreal stroke, Glyph glyph,
                    QColor selectedColor = kAccent, Backdrop selectedBackdrop = Backdrop::White) {
        // The glyph is copied into both closures, so the twins share one shape and differ in
        // colour alone. The normal state is listed on white even when the selected one is given a
        // dark backdrop.
        add(name, size, lineIcon(size, box, stroke, kInk, glyph));
        add(selected, size, lineIcon(size, box, stroke, selectedColor, glyph), selectedBackdrop);
    };

    // Capture bar and mode buttons.
    const QSize album(44, 44);
    pair("Album.png", "AlbumColor.png", album, 28, 1.9, glyph::photo);
    const QSize take(86, 86);
    add("Take.png", take, roundButton(take, kAccent, 5, 2.5, 34, 2.6, glyph::camera));
    add("TakeGray.png", take, roundButton(take, kTakeIdle, 5, 2.5, 34, 2.6, glyph::camera));
    const QSize yes(70, 70);
    add("Yes.png", yes, roundButton(yes, kAccent, 4.5, 2, 32, 3.6, glyph::check));
    add("No.png", album, discardButton(album));
    const QSize mode(41, 44);
    pair("Light.png", "LightColor.png", mode, 26, 1.9, glyph::sun);
    pair("Photo.png", "PhotoColor.png", mode, 26, 1.9, glyph::filters);
    pair("Text.png", "TextColor.png", mode, 26, 1.9, glyph::letterT);
    pair("Share.png", "ShareColor.png", mode, 26, 1.9, glyph::share);

    // Light console.
    add("Line.png", QSize(320, 1), [](QPainter& p) { p.fillRect(QRectF(0, 0, 320, 1), kSeparator); });
    const QSize angle(50, 50);
    add("LeftRotate.png", angle, lineIcon(angle, 30, 2.2, kInk, glyph::rotateLeft));
    add("RightRotate.png", angle, lineIcon(angle, 30, 2.2, kInk, rotateRightGlyph));
    add("FlipHorizontal.png", angle, lineIcon(angle, 30, 2.2, kInk, glyph::flipHorizontal));
    add("FlipVertical.png", angle, lineIcon(angle, 30, 2.2, kInk, flipVerticalGlyph));

    // Slider parts: 14-point caps around the one stretched point.
    const QSize thumb(25, 25);
    add("Thumb.png", thumb, knob(thumb, QColor(200, 200, 200), 2.5));
    add("ThumbLight.png", thumb, knob(thumb, kAccent, 3.8));
    const QSize track(29, 4);
    add("MinSlider.png", track, pill(track, kAccent));
    add("MaxSlider.png", track, pill(track, kTrack));

    // Text console tabs.
    const QSize tab(64, 30);
    pair("TxtKeyboard.png", "TxtKeyboardS.png", tab, 22, 1.8, glyph::keyboard);
    pair("TxtColor.png", "TxtColorS.png", tab, 22, 1.8, glyph::drop);
    pair("TxtOpacity.png", "TxtOpacityS.png", tab, 22, 1.8, glyph::halfCircle);
    pair("TxtFont.png", "TxtFontS.png", tab, 22, 1.8, glyph::letters);
    pair("TxtShadow.png", "TxtShadowS.png", tab, 22, 1.8, glyph::shadowedA);

    // Font pane toggles and the catalog control, whose selected button lies on a
    // dark sliding highlight.
    const QSize preview(38, 35);
    pair("TxtView.png", "TxtViewS.png", preview, 24, 1.8, glyph::eye);
    const QSize expand(38, 36);
    add("FontUp.png", expand, lineIcon(expand, 22, 2.0, kInk, glyph::chevronUp));
    // The pair lambda would reuse one glyph, so the two chevrons are added one by one.
    add("FontDown.png", expand, lineIcon(expand, 22, 2.0, kAccent, chevronDownGlyph));
    const QSize catalog(36, 31);
    pair("TxtFontAll.png", "TxtFontAllS.png", catalog, 19, 1.6, glyph::list, kSelectedOnDark, Backdrop::Dark);
    pair("TxtFavorite.png", "TxtFavoriteS.png", catalog, 19, 1.6, glyph::star, kSelectedOnDark, Backdrop::Dark);
    pair("TxtImport.png", "TxtImportS.png", catalog, 19, 1.6, glyph::importTray, kSelectedOnDark, Backdrop::Dark);
    pair("TxtRecent.png", "TxtRecentS.png", catalog, 19, 1.6, glyph::clock, kSelectedOnDark, Backdrop::Dark);

    // Text entry panel (on its dark title bar) and the caption's edit handle.
    const QSize bar(50, 50);
    add("TxtCancel.png", bar, lineIcon(bar, 24, 2.4, kOnDark, glyph::cross), Backdrop::Dark);
    add("TxtOk.png", bar, lineIcon(bar, 24, 2.6, kAccent, glyph::check), Backdrop::Dark);
    add("TxtEdit.png", QSize(20, 20), lineIcon(QSize(20, 20), 15, 1.6, Qt::white, glyph::pencil), Backdrop::Dark);
    add("Back.png", bar, lineIcon(bar, 24, 2.6, kInk, glyph::chevronLeft), Backdrop::Grey);

    // Share targets.
    const QSize target(72, 72);
    auto share = [&](const char* name, QBrush fill, std::function<void(QPainter&, QColor)> glyph) {
        // The knock colour is the tile's own, so a shape that hides another seems cut out of the
        // tile. This holds for solid brushes; a gradient has no single colour to pass.
        add(name, target, tile(target, fill, fill.color(), std::move(glyph)));
    };
    share("ShareAlbums.png", QColor(255, 159, 10), plain(glyph::photo));
    share("ShareMail.png", QColor(33, 150, 243), plain(glyph::envelope));
    share("ShareCopy.png", QColor(130, 138, 148), glyph::copySheets);
    share("SharePrint.png", QColor(84, 110, 122), glyph::printer);
    share("ShareFacebook.png", QColor(59, 89, 152), plain(glyph::letterF));
    share("ShareTwitter.png", QColor(29, 161, 242), plain(glyph::letterLowT));
    // Added without the share lambda because of its gradient. The transparent knock colour goes
    // unused, as plain drops it.
    add("ShareInstagram.png", target, tile(target, tileGradient(target), QColor(0, 0, 0, 0), plain(glyph::lensSquare)));
    share("ShareWeiXin.png", QColor(26, 173, 25), glyph::bubbles);
    share("ShareMoments.png", QColor(0, 150, 136), plain(glyph::aperture));
    share("ShareSendTo.png", QColor(103, 80, 200), plain(glyph::openIn));

    // Pictures.
    for (const Picture& picture : pictures())
        add(picture.name, picture.points, picture.paint);
    return list;
}

bool allOpaque(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        // Reads each pixel as a QRgb with alpha, so the image must be in a 32-bit ARGB format, as
        // render's is. The scan stops at the first pixel that is not fully opaque.
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(row[x]) != 255)
                return false;
    }
    return true;
}

} // namespace

const std::vector<Icon>& icons()
{
    // Built on the first call and not changed afterwards, so references into it and the pointers
    // findIcon returns stay valid while the program runs.
    static const std::vector<Icon> catalogue = buildCatalogue();
    return catalogue;
}

const Icon* findIcon(const QString& name)
{
    // Matches the full name, suffix and case included, and returns null when there is no such
    // entry.
    for (const Icon& icon : icons())
        if (icon.name == name)
            return &icon;
    return nullptr;
}

// Case counts, and .jpg is the one spelling accepted: a name ending in .JPG or .jpeg is treated as
// PNG.
bool isJpeg(const QString& name) { return name.endsWith(QLatin1String(".jpg")); }

QString fileName(const QString& name, int scale)
{
    if (scale == 1)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return name.left(dot) + QStringLiteral("@%1x").arg(scale) + name.mid(dot);
}

QImage render(const Icon& icon, int scale)
{
    QImage image(icon.points * scale, QImage::Format_ARGB32_Premultiplied);
    // A new image has undefined contents, so it is filled in either case. JPEG cannot store
    // transparency, which is why those entries start on white.
    image.fill(isJpeg(icon.name) ? Qt::white : Qt::transparent);
    {
        // The block ends the painter before the image is examined and converted below.
        QPainter p(&image);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        // The closures go on drawing in points; an 86-point entry at scale 3 fills 258 pixels
        // without knowing it.
        p.scale(scale, scale);
        icon.paint(p);
    }
    // Opaque images (pictures, the separator) are stored without an alpha channel.
    if (isJpeg(icon.name) || allOpaque(image))
        return image.convertToFormat(QImage::Format_RGB32);
    return image;
}

QByteArray encode(const Icon& icon, const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const bool jpeg = isJpeg(icon.name);
    // The format is named outright, since a buffer has no file suffix to take it from.
    QImageWriter writer(&buffer, jpeg ? "jpeg" : "png");
    if (jpeg) {
        writer.setQuality(90);
        writer.setOptimizedWrite(true);
    } else {
        writer.setQuality(0); // the smallest file; PNG is lossless either way
    }
    // Failure is reported as an empty array, so a caller has to check for that before using the
    // bytes.
    if (!writer.write(image))
        return {};
    return bytes;
}

QImage contactSheet()
{
    constexpr int kScale = 2;
    constexpr int kColumns = 6;
    constexpr int kCell = 190;
    constexpr int kLabel = 28;
    const auto& all = icons();
    // Rounds up so that a partly filled last row gets its space: 50 entries give 55 / 6 = 9 rows.
    const int rows = int((all.size() + kColumns - 1) / kColumns);
    QImage sheet(kColumns * kCell, rows * (kCell + kLabel), QImage::Format_RGB32);
    sheet.fill(QColor(236, 236, 236));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont font(QStringLiteral("Nimbus Sans"));
    font.setPixelSize(13);
    p.setFont(font);
    for (size_t i = 0; i < all.size(); ++i) {
        // Entries fill the rows from left to right; entry 8 lies in column 2 of row 1, at (380,
        // 218).
        const QRect cell(int(i % kColumns) * kCell, int(i / kColumns) * (kCell + kLabel), kCell, kCell + kLabel);
        // Leaves 178 x 184 pixels for the picture, with the label strip below it.
        const QRect area = cell.adjusted(6, 6, -6, -kLabel);
        const QColor backdrop = all[i].backdrop == Backdrop::Dark ? QColor(78, 78, 78)
            : all[i].backdrop == Backdrop::Grey                  ? QColor(220, 220, 220)
                                                                 : QColor(Qt::white);
        // Painted before the image so that transparent parts show the surface the icon is meant
        // for.
        p.fillRect(area, backdrop);
        QImage image = render(all[i], kScale);
        // Shown pixel for pixel if it fits and shrunk if it does not, but never enlarged. The
        // 86-point button is 172 pixels across and fits; the 320 x 1 line is 640 wide and comes
        // down to 178.
        QSizeF shown = image.size();
        if (shown.width() > area.width() || shown.height() > area.height())
            shown.scale(area.size(), Qt::KeepAspectRatio);
        // QRect's centre is a whole number and rounds down, because its right edge is left + width
        // - 1. In the first cell x runs from 6 to 183, which gives 94; adding 1 gives 95, the true
        // middle of a 178-pixel area.
        const QRectF target(area.center().x() + 1 - shown.width() / 2, area.center().y() + 1 - shown.height() / 2,
                            shown.width(), shown.height());
        p.drawImage(target, image);
        p.setPen(QColor(40, 40, 40));
        p.drawText(QRect(cell.left(), area.bottom() + 2, cell.width(), kLabel - 4), Qt::AlignCenter,
                   QStringLiteral("%1  %2x%3").arg(all[i].name).arg(all[i].points.width()).arg(all[i].points.height()));
    }
    return sheet;
}

} // namespace iconsgen
