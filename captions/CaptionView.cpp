#include "captions/CaptionView.h"

#include "captions/TextDrawing.h"
#include "platform/kit/Device.h"
#include "platform/kit/GestureRecognizer.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QTextBoundaryFinder>
#include <QPainter>

#include <algorithm>
#include <cfloat>
#include <cmath>

using captions::FxLable;
using captions::TextAttributes;

namespace {

// The unlimited height text is measured with.
constexpr qreal kUnlimited = FLT_MAX;

// A view gradient over rect, as the toolkit draws one: colours at their
// locations (spread evenly without a location for each) from the start to the
// end point in unit coordinates of the rectangle.
void fillGradient(QPainter* painter, const QRectF& rect, const kit::Gradient& gradient)
{
    if (gradient.isEmpty())
        return;
    const auto at = [&](const QPointF& unit) {
        return QPointF(rect.x() + unit.x() * rect.width(), rect.y() + unit.y() * rect.height());
    };
    QLinearGradient fill(at(gradient.startPoint), at(gradient.endPoint));
    fill.setStops(gradient.stops());
    painter->fillRect(rect, fill);
}

// The width of the widest piece of `text` that cannot be broken across lines
// (a word; a single character in scripts that break anywhere), in `font`.
qreal widestUnbreakable(const QString& text, const QFont& font)
{
    const QFontMetricsF metrics(font);
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qreal widest = 0;
    qsizetype start = 0;
    for (qsizetype at = breaks.toNextBoundary(); at != -1; at = breaks.toNextBoundary()) {
        const QString piece = text.mid(start, at - start).trimmed();
        if (!piece.isEmpty())
            widest = std::max(widest, metrics.horizontalAdvance(piece));
        start = at;
    }
    return widest;
}

// Sizes at which no word has to be broken in a box of width `width`, as long
// as there is one: word wrap would otherwise break a word that is wider than
// the box between its letters and take that as fitting, so a short caption
// would grow until its words fell apart. Advances grow in proportion to the
// size, so the widest word is measured once.
class WholeWords
{
public:
    WholeWords(const QString& text, const QFont& font, qreal width)
        : m_size(captions::fontSize(font)), m_widest(widestUnbreakable(text, font)), m_width(width)
    {
        m_applies = m_size > 0 && fits(CaptionView::kSmallestFontSize);
    }
    bool allows(qreal size) const { return !m_applies || fits(size); }

private:
    bool fits(qreal size) const { return m_widest * size / m_size < m_width; }
    qreal m_size;
    qreal m_widest;
    qreal m_width;
    bool m_applies = false;
};

// The search both fitting variants share: from `size`, up one point at a time
// while the next size still fits (the last that fitted), or down until one fits,
// never below the smallest size.
template <typename Fits>
qreal fittedSize(qreal size, const Fits& fitsAt)
{
    if (fitsAt(size)) {
        do
            size += 1;
        while (fitsAt(size));
        size -= 1;
    } else {
        do
            size -= 1;
        while (size > CaptionView::kSmallestFontSize && !fitsAt(size));
    }
    return std::max(size, CaptionView::kSmallestFontSize);
}

} // namespace

CaptionView::CaptionView(const QRectF& frame) : MakeupView(frame)
{
    m_iOS7 = kit::Device::systemVersion() >= 7.0;
    m_shadowYOffset = 0;
    m_textView = new FxLable(cropRect());
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(28);
    m_textView->setFont(font);
    addSubview(m_textView);
    m_doubleTap = new kit::TapGestureRecognizer([this](kit::GestureRecognizer* g) {
        if (g->state() == kit::GestureRecognizer::State::Recognized)
            tapToInput();
    });
    m_doubleTap->setNumberOfTapsRequired(2);
    addGestureRecognizer(m_doubleTap);
}

CaptionView::~CaptionView() = default;

int CaptionView::textFX() const
{
    return m_textView->type();
}

void CaptionView::setTextFX(int fx)
{
    m_textView->setType(fx);
    resizeSubView(); // the style's shadow changes the room the text has
}

void CaptionView::resizeSubView()
{
    if (m_iOS7)
        setTextFont_7();
    else
        setTextFont();
    m_textView->setNeedsDisplay();
}

void CaptionView::setTextFont_7()
{
    const QString text = m_textView->text();
    if (text.isEmpty())
        return;
    const QRectF box = cropRect();
    const qreal W = box.width();
    const qreal H = box.height();
    // The search steps in whole points.
    qreal size = std::trunc(captions::fontSize(m_textView->font()));
    TextAttributes attrs = m_textView->attrbs();
    const WholeWords words(text, attrs.font, W);
    auto fitsAt = [&](qreal s) {
        attrs.font = captions::fontWithSize(attrs.font, s);
        // Only whether it fits matters: a size far too large stops measuring
        // within the first lines that overflow the box.
        const QSizeF m = captions::measureTextUpTo(text, attrs, W, QSizeF(W, H));
        return m.height() < H && m.width() < W && words.allows(s);
    };
    size = fittedSize(size, fitsAt);
    m_textView->setFont(captions::fontWithSize(m_textView->font(), size));
    adjustForShadow(captions::measureText(text, m_textView->attrbs(), W));
}

void CaptionView::setTextFont()
{
    const QString text = m_textView->text();
    if (text.isEmpty())
        return;
    const QRectF box = cropRect();
    const qreal W = box.width();
    const qreal H = box.height();
    // The older path keeps the fractional size and steps by one point.
    qreal size = captions::fontSize(m_textView->font());
    const QFont base = m_textView->font();
    const WholeWords words(text, base, W);
    auto fitsAt = [&](qreal s) {
        const QSizeF m = captions::measureTextV6UpTo(text, captions::fontWithSize(base, s), W, QSizeF(W, H));
        return m.height() < H && m.width() < W && words.allows(s);
    };
    size = fittedSize(size, fitsAt);
    const QFont fitted = captions::fontWithSize(base, size);
    m_textView->setFont(fitted);
    adjustForShadow(captions::measureTextV6(text, fitted, W));
}

void CaptionView::adjustForShadow(const QSizeF& textSize)
{
    const captions::ShadowInfo s = m_textView->calShadow();
    const double r = s.blurRadius;
    const double ox = s.offset.width();
    const double oy = s.offset.height();
    const double a = std::max(0.0, r - oy);
    const double b = std::max(0.0, r + oy);
    const double c = std::max(0.0, r - ox);
    const double d = std::max(0.0, r + ox);
    m_shadowYOffset = float(a + b);
    const double L = textSize.width() + 2 * (c + d);
    const double M = textSize.height() + 2 * (a + b);
    const QRectF box = cropRect();
    m_textView->setFrame(QRectF(box.x() + (box.width() - L) / 2, box.y() + (box.height() - M) / 2 + m_shadowYOffset,
                                L, M));
}

void CaptionView::tapToInput()
{
    setActive(true);
    if (kit::View* parent = superview())
        parent->bringSubviewToFront(this);
    if (MakeupViewDelegate* d = delegate())
        d->setActiveItem(this);
    setNeedsDisplay();
    if (MakeupViewDelegate* d = delegate())
        d->editClicked(this);
}

QImage CaptionView::getResult()
{
    // The platform version now, not the one the caption was made with.
    const bool newer = kit::Device::systemVersion() >= 7.0;
    const qreal scale = kit::Device::scale();
    const qreal alpha = m_textView->alpha();
    m_textView->setAlpha(1.0);
    QImage image;
    if (newer || m_textView->colorType() == 0) {
        image = kit::renderToImage(m_textView, scale);
    } else {
        const QSizeF size = m_textView->bounds().size();
        image = QImage(QSize(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale))),
                       QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        drawGradient_iOS6(&painter);
    }
    m_textView->setAlpha(alpha);
    return image;
}

void CaptionView::drawGradient_iOS6(QPainter* painter)
{
    const qreal scale = kit::Device::scale();
    const QSizeF size = m_textView->bounds().size();
    const QRectF rect(0, 0, std::floor(size.width() + 0.5), std::floor(size.height() + 0.5));
    if (rect.isEmpty())
        return;

    const QImage shadow = m_textView->getShadowImage(rect);
    if (!shadow.isNull())
        painter->drawImage(rect, shadow);

    // The gradient alone, then masked by the text: black text on white from
    // the label, black letting the gradient through.
    kit::View* gradient = m_textView->gradientLayer();
    QImage gradientImage = QImage(QSize(int(std::ceil(rect.width() * scale)), int(std::ceil(rect.height() * scale))),
                                  QImage::Format_ARGB32_Premultiplied);
    gradientImage.fill(Qt::transparent);
    {
        QPainter gp(&gradientImage);
        gp.scale(scale, scale);
        fillGradient(&gp, rect, gradient->gradient());
    }
    // The mask is the text in black on white. The label's own colour comes back
    // afterwards: left black, it would tint the shadow image of the next export,
    // and the same caption would export differently the second time.
    const QColor colour = m_textView->textColor();
    m_textView->setTextColor(Qt::black);
    const QImage mask = m_textView->drawTextMask_iOS6(rect);
    m_textView->setTextColor(colour);
    if (!mask.isNull()) {
        const QImage grey = mask.convertToFormat(QImage::Format_Grayscale8).scaled(gradientImage.size());
        for (int y = 0; y < gradientImage.height(); ++y) {
            auto* px = reinterpret_cast<QRgb*>(gradientImage.scanLine(y));
            const uchar* m = grey.constScanLine(y);
            for (int x = 0; x < gradientImage.width(); ++x) {
                const int through = 255 - m[x]; // black lets paint through
                const QRgb p = px[x];
                px[x] = qRgba(qRed(p) * through / 255, qGreen(p) * through / 255, qBlue(p) * through / 255,
                              qAlpha(p) * through / 255);
            }
        }
    }
    gradientImage.setDevicePixelRatio(scale);
    painter->drawImage(rect, gradientImage);

    const QImage border = m_textView->getBorderImage(rect);
    if (!border.isNull())
        painter->drawImage(rect, border);
}
