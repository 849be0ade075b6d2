// Contact sheet of the caption effect styles.
//
//   sunvale-captions-sheet [--out sheet.png] [--scale 2] [--text "Summer"] [--size 40]
//
// Rows are the styles 1 to 16; columns are a solid colour and a gradient
// fill, each on the newer and the older text drawing path, over a mid-grey
// picture. Each label is sized and placed as a caption places it: the text's
// measured size plus room for the style's shadow, the text centred in its cell.
#include "captions/FxLable.h"
#include "captions/TextDrawing.h"
#include "platform/kit/Device.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QPainter>
#include <QRandomGenerator>
#include <QRadialGradient>

#include <algorithm>
#include <cfloat>
#include <cstdio>

namespace {

// The sheet's size follows from these four: 44 + 4 * 230 = 964 points wide and 40 + 16 * 72 = 1192
// points high. A caption larger than its cell is neither scaled nor clipped.
constexpr qreal kCellWidth = 230;
constexpr qreal kCellHeight = 72;
constexpr qreal kRowLabelWidth = 44;
constexpr qreal kHeaderHeight = 40;

// A soft, photo-like mid-grey background: a vertical tone, a few blurred
// light and dark patches and fine grain.
void paintBackground(QPainter& p, const QRectF& r)
{
    QLinearGradient tone(r.topLeft(), r.bottomLeft());
    tone.setColorAt(0, QColor(140, 142, 146));
    tone.setColorAt(1, QColor(110, 108, 104));
    p.fillRect(r, tone);
    // The fixed seed gives the same patches and grain on each run, so two sheets of the same scale
    // can be compared. An extra draw from rng shifts the values of those after it.
    QRandomGenerator rng(7);
    for (int i = 0; i < 14; ++i) {
        const QPointF c(r.left() + rng.bounded(r.width()), r.top() + rng.bounded(r.height()));
        const qreal radius = 60 + rng.bounded(140.0);
        QRadialGradient blob(c, radius);
        const int level = rng.bounded(2) ? 200 : 40;
        // Both stops carry the same grey and differ in alpha alone, so a patch fades out without a
        // rim. Past the radius the last stop goes on, which is why filling the whole of r adds
        // nothing there.
        blob.setColorAt(0, QColor(level, level, level, 45));
        blob.setColorAt(1, QColor(level, level, level, 0));
        p.fillRect(r, blob);
    }
    // One speck for each 40 square points: 964 * 1192 / 40 gives 28727 specks.
    for (int i = 0; i < int(r.width() * r.height() / 40); ++i) {
        const int level = rng.bounded(256);
        p.fillRect(QRectF(r.left() + rng.bounded(r.width()), r.top() + rng.bounded(r.height()), 1, 1),
                   QColor(level, level, level, 18));
    }
}

kit::Gradient newCaptionGradient()
{
    // Colours and locations run in step, five of each, so a stop added to one list needs its
    // partner in the other.
    kit::Gradient g;
    g.colors = {Qt::black, QColor(247, 23, 78), QColor(252, 170, 212), QColor(247, 23, 78), Qt::black};
    g.locations = {0, 0.4, 0.5, 0.6, 1.0};
    return g;
}

// A label as a caption sizes it, rendered through its layer tree; textSize
// receives the measured text size (the text starts at the image's top).
QImage renderCell(int style, bool gradient, double version, const QString& text, qreal size, qreal scale,
                  QSizeF* textSize)
{
    // The profile is shared state and stays changed after the call. Since both version and scale
    // are set here each time, a cell does not depend on the one drawn before it. This comes before
    // the label is made, so that the label sees the new profile from the start.
    kit::DeviceProfile profile = kit::Device::current();
    profile.systemVersion = version;
    profile.scale = scale;
    kit::Device::setCurrent(profile);

    captions::FxLable label(QRectF(0, 0, 200, 60));
    QFont font(QStringLiteral("Helvetica"));
    // The fraction is cut off: a size of 12.7 gives 12 pixels.
    font.setPixelSize(int(size));
    label.setFont(font);
    label.setText(text);
    label.setType(style);
    label.setPureColor(QColor(254, 186, 60));
    if (gradient) {
        label.gradientLayer()->setGradient(newCaptionGradient());
        label.setColorType(1);
    }
    // Measured with the function that belongs to the label's drawing path, after text, font and
    // style are set. FLT_MAX as the limit leaves the text practically unbounded.
    const QSizeF measured = label.isIOS7() ? captions::measureText(text, label.attrbs(), FLT_MAX)
                                           : captions::measureTextV6(text, label.font(), FLT_MAX);
    const captions::ShadowInfo s = label.calShadow();
    const qreal r = s.blurRadius;
    // Room for the shadow above, below, left and right of the text. With a blur of 4 and an offset
    // of (1, 3) these are a = 1, b = 7, c = 3, d = 5, so the frame grows by 16 points each way. An
    // offset larger than the blur would make one side negative, hence the floor at zero.
    const qreal a = std::max<qreal>(0, r - s.offset.height());
    const qreal b = std::max<qreal>(0, r + s.offset.height());
    const qreal c = std::max<qreal>(0, r - s.offset.width());
    const qreal d = std::max<qreal>(0, r + s.offset.width());
    // Replaces the 200 x 60 frame the label was made with, which could not fit the text before it
    // was measured.
    label.setFrame(QRectF(0, 0, measured.width() + 2 * (c + d), measured.height() + 2 * (a + b)));
    *textSize = measured;
    return kit::renderToImage(&label, scale);
}

} // namespace

int main(int argc, char** argv)
{
    // Must run before QApplication is constructed, since that is when Qt picks its platform
    // plugin. A platform already named in the environment is kept.
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("out"), QStringLiteral("The PNG to write."), QStringLiteral("file"),
                      QStringLiteral("captions-sheet.png")});
    parser.addOption({QStringLiteral("scale"), QStringLiteral("Pixels per point."), QStringLiteral("scale"),
                      QStringLiteral("2")});
    parser.addOption({QStringLiteral("text"), QStringLiteral("The caption text."), QStringLiteral("text"),
                      QStringLiteral("Summer")});
    parser.addOption({QStringLiteral("size"), QStringLiteral("Font size in points."), QStringLiteral("size"),
                      QStringLiteral("40")});
    parser.process(app);
    // Text that is not a number converts to 0 and so ends at the lower bound: 1 for the scale, 8
    // for the size.
    const qreal scale = std::clamp(parser.value(QStringLiteral("scale")).toDouble(), 1.0, 4.0);
    const qreal size = std::clamp(parser.value(QStringLiteral("size")).toDouble(), 8.0, 60.0);
    const QString text = parser.value(QStringLiteral("text"));

    const QSizeF sheet(kRowLabelWidth + 4 * kCellWidth, kHeaderHeight + 16 * kCellHeight);
    // Allocated in pixels, 1928 x 2384 at scale 2. With the device pixel ratio set before the
    // painter starts, the drawing below is done in points.
    QImage image((sheet * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    // A new QImage holds undefined pixels; the opaque tone painted here first gives them a value,
    // so this has to precede the rest of the drawing.
    paintBackground(p, QRectF(QPointF(), sheet));

    QFont labelFont(QStringLiteral("Helvetica"));
    labelFont.setPixelSize(14);
    labelFont.setBold(true);
    p.setFont(labelFont);
    p.setPen(Qt::white);
    // In the order of the columns, which the loop below works out from col; change both together.
    const char* headers[] = {"solid, 7", "gradient, 7", "solid, 6", "gradient, 6"};
    for (int col = 0; col < 4; ++col)
        p.drawText(QRectF(kRowLabelWidth + col * kCellWidth, 0, kCellWidth, kHeaderHeight), Qt::AlignCenter,
                   QString::fromLatin1(headers[col]));
    for (int style = 1; style <= 16; ++style) {
        const qreal top = kHeaderHeight + (style - 1) * kCellHeight;
        p.setPen(QColor(255, 255, 255, 60));
        p.drawLine(QPointF(0, top), QPointF(sheet.width(), top));
        p.setPen(Qt::white);
        p.drawText(QRectF(0, top, kRowLabelWidth, kCellHeight), Qt::AlignCenter, QString::number(style));
        for (int col = 0; col < 4; ++col) {
            // Columns 0 to 3 come out as solid 7.0, gradient 7.0, solid 6.1 and gradient 6.1.
            const bool gradient = col % 2 == 1;
            const double version = col < 2 ? 7.0 : 6.1;
            QSizeF textSize;
            const QImage cell = renderCell(style, gradient, version, text, size, scale, &textSize);
            if (cell.isNull())
                continue;
            // The cell is rendered in pixels, so its size is divided by the scale to place it in
            // points.
            const QSizeF cellPoints = QSizeF(cell.size()) / scale;
            const qreal x = kRowLabelWidth + col * kCellWidth + (kCellWidth - cellPoints.width()) / 2;
            // Centred by the text's height, not the image's, because the extra frame height lies
            // below the text. For a text 48 high in an image 64 high, y is top + 12 and the
            // image's last 4 points reach into the next row.
            const qreal y = top + (kCellHeight - textSize.height()) / 2;
            p.drawImage(QRectF(QPointF(x, y), cellPoints), cell);
        }
    }
    p.end();
    const QString out = parser.value(QStringLiteral("out"));
    // The file format follows from the suffix of the name; a suffix Qt has no writer for ends here
    // too.
    if (!image.save(out)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}
