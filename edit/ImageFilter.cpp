#include "edit/ImageFilter.h"

#include "platform/gpu/Resize.h"

#include <QPainter>
#include <QTransform>

#include <atomic>
#include <cmath>
#include <numbers>

namespace {

std::atomic<double> g_displayScale{1.0};

bool isPipelineFormat(QImage::Format f)
{
    return f == QImage::Format_RGBX8888 || f == QImage::Format_RGBA8888;
}

// Stretches to exactly `pixels`. Pictures in the pipeline's byte order (all decoded
// photos and resources are) go through the pipeline's resampler; anything else is
// converted first, so results do not depend on where an image came from.
QImage stretch(const QImage& image, QSize pixels)
{
    if (image.isNull() || pixels.isEmpty())
        return {};
    QImage src = image;
    if (!isPipelineFormat(src.format()))
        src = src.convertToFormat(src.hasAlphaChannel() ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    src.setDevicePixelRatio(1.0);
    if (src.size() == pixels)
        return src.copy();
    return gpu::resizeBilinear(src, pixels);
}

// Quarter turns counter-clockwise on screen, k in 0..3, by moving pixels exactly.
QImage quarterTurns(const QImage& src, int k)
{
    if (k == 0)
        return src.copy();
    if (k == 2)
        return src.mirrored(true, true);
    const int w = src.width(), h = src.height();
    QImage dst(h, w, src.format());
    const int bpp = src.depth() / 8;
    if (bpp != 4) {
        QTransform t;
        t.rotate(k == 1 ? -90 : 90);
        return src.transformed(t);
    }
    // Blocked so both images are walked cache-friendly.
    const uchar* sbits = src.constBits();
    uchar* dbits = dst.bits();
    const qsizetype sstride = src.bytesPerLine(), dstride = dst.bytesPerLine();
    constexpr int B = 64;
    for (int by = 0; by < h; by += B) {
        for (int bx = 0; bx < w; bx += B) {
            const int ey = std::min(by + B, h), ex = std::min(bx + B, w);
            for (int y = by; y < ey; ++y) {
                const auto* s = reinterpret_cast<const quint32*>(sbits + y * sstride);
                for (int x = bx; x < ex; ++x) {
                    // Counter-clockwise: (x, y) -> (y, w-1-x); clockwise: (x, y) -> (h-1-y, x).
                    if (k == 1)
                        reinterpret_cast<quint32*>(dbits + (w - 1 - x) * dstride)[y] = s[x];
                    else
                        reinterpret_cast<quint32*>(dbits + x * dstride)[h - 1 - y] = s[x];
                }
            }
        }
    }
    return dst;
}

// Quarter turns of a square picture in place: each pixel moves along a cycle of four.
void quarterTurnsInPlace(QImage& img, int k)
{
    const int n = img.width();
    uchar* bits = img.bits();
    const qsizetype stride = img.bytesPerLine();
    auto at = [&](int x, int y) -> quint32& { return reinterpret_cast<quint32*>(bits + y * stride)[x]; };
    constexpr int B = 32;
    const int halfX = n / 2, halfY = (n + 1) / 2;
    for (int by = 0; by < halfY; by += B) {
        for (int bx = 0; bx < halfX; bx += B) {
            const int ey = std::min(by + B, halfY), ex = std::min(bx + B, halfX);
            for (int y = by; y < ey; ++y) {
                for (int x = bx; x < ex; ++x) {
                    // Counter-clockwise, a pixel at (x, y) moves to (y, n-1-x).
                    quint32& a = at(x, y);
                    quint32& b = at(y, n - 1 - x);
                    quint32& c = at(n - 1 - x, n - 1 - y);
                    quint32& d = at(n - 1 - y, x);
                    const quint32 t = a;
                    if (k == 1) {
                        a = d;
                        d = c;
                        c = b;
                        b = t;
                    } else {
                        a = b;
                        b = c;
                        c = d;
                        d = t;
                    }
                }
            }
        }
    }
}

int quarterTurnCount(double radians, bool* exact)
{
    // Angles are accumulated in single precision, so a quarter turn arrives as
    // 1.5707963705062866 rather than pi/2: treat anything that close as exact.
    const double quarters = radians / (std::numbers::pi / 2);
    const double nearest = std::round(quarters);
    *exact = std::abs(quarters - nearest) < 1e-5;
    return int((static_cast<long long>(nearest) % 4 + 4) % 4);
}

} // namespace

void ImageFilter::setDisplayScale(qreal scale)
{
    g_displayScale = scale > 0 ? scale : 1.0;
}

qreal ImageFilter::displayScale()
{
    return g_displayScale;
}

bool ImageFilter::isQuarterTurn(double radians)
{
    bool exact = false;
    quarterTurnCount(radians, &exact);
    return exact;
}

QSizeF ImageFilter::pointSize(const QImage& image)
{
    const qreal s = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    return QSizeF(image.width() / s, image.height() / s);
}

QImage ImageFilter::resizeHD(const QImage& image, QSizeF size)
{
    const qreal scale = displayScale();
    const QSize pixels(int(std::ceil(std::ceil(size.width()) * scale)), int(std::ceil(std::ceil(size.height()) * scale)));
    QImage out = stretch(image, pixels);
    out.setDevicePixelRatio(scale);
    return out;
}

QImage ImageFilter::resize(const QImage& image, QSizeF size)
{
    return stretch(image, QSize(int(std::ceil(size.width())), int(std::ceil(size.height()))));
}

QImage ImageFilter::minSize(const QImage& image, QSizeF size)
{
    const QSizeF pts = pointSize(image);
    if (image.isNull() || pts.isEmpty())
        return {};
    const double s = std::max(size.width() / pts.width(), size.height() / pts.height());
    return resizeHD(image, QSizeF(std::ceil(pts.width() * s), std::ceil(pts.height() * s)));
}

QImage ImageFilter::rewrite(const QImage& image)
{
    QImage out = image.copy();
    out.setDevicePixelRatio(image.devicePixelRatio());
    return out;
}

QImage ImageFilter::cropSquare(const QImage& image)
{
    if (image.isNull())
        return {};
    const QSizeF pts = pointSize(image);
    const double side = std::min(pts.width(), pts.height());
    const int px = int(std::ceil(side));
    const double dx = -(pts.width() - side) / 2.0, dy = -(pts.height() - side) / 2.0;
    // Whole-pixel offsets of a scale-1 picture are a plain copy; anything else is drawn.
    if (image.devicePixelRatio() == 1.0 && dx == std::floor(dx) && dy == std::floor(dy)) {
        QImage out = image.copy(int(-dx), int(-dy), px, px);
        if (out.hasAlphaChannel())
            out = out.convertToFormat(QImage::Format_RGBX8888);
        return out;
    }
    QImage out(px, px, QImage::Format_RGBX8888);
    out.fill(Qt::black);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(dx, dy, pts.width(), pts.height()), image);
    p.end();
    return out;
}

QImage ImageFilter::turn(const QImage& image, double radians)
{
    if (image.isNull())
        return {};
    // The pixel grid is turned as it is and the scale kept: a high-density preview
    // layer stays at its full pixel size after a turn instead of dropping to one
    // pixel per point.
    const qreal scale = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    const QImage& src = image;
    const int W = src.width(), H = src.height();

    bool exact = false;
    const int k = quarterTurnCount(radians, &exact);
    if (exact) {
        QImage out = quarterTurns(src, k);
        out.setDevicePixelRatio(scale);
        return out;
    }

    const double c = std::abs(std::cos(radians)), s = std::abs(std::sin(radians));
    const int cw = int(W * c + H * s), ch = int(W * s + H * c);
    QImage out(cw, ch, QImage::Format_RGBA8888);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(cw / 2.0, ch / 2.0);
    // Qt's y axis points down, so a counter-clockwise turn on screen is a negative angle.
    p.rotate(-radians * 180.0 / std::numbers::pi);
    QImage flat = src;
    flat.setDevicePixelRatio(1.0);
    p.drawImage(QPointF(-W / 2.0, -H / 2.0), flat);
    p.end();
    out.setDevicePixelRatio(scale);
    return out;
}

QImage ImageFilter::mirrorLeftRight(const QImage& image)
{
    QImage out = image.mirrored(true, false);
    out.setDevicePixelRatio(image.devicePixelRatio());
    return out;
}

QImage ImageFilter::mirrorTopBottom(const QImage& image)
{
    QImage out = image.mirrored(false, true);
    out.setDevicePixelRatio(image.devicePixelRatio());
    return out;
}

QImage ImageFilter::turn(QImage&& image, double radians)
{
    bool exact = false;
    const int k = quarterTurnCount(radians, &exact);
    const bool inPlace = exact && image.width() == image.height() && image.depth() == 32 && !image.isNull();
    if (!inPlace)
        return turn(static_cast<const QImage&>(image), radians);
    QImage out = std::move(image);
    if (k == 2)
        return std::move(out).mirrored(true, true);
    if (k != 0)
        quarterTurnsInPlace(out, k);
    return out;
}

QImage ImageFilter::mirrorLeftRight(QImage&& image)
{
    const qreal scale = image.devicePixelRatio();
    QImage out = std::move(image).mirrored(true, false);
    out.setDevicePixelRatio(scale);
    return out;
}

QImage ImageFilter::mirrorTopBottom(QImage&& image)
{
    const qreal scale = image.devicePixelRatio();
    QImage out = std::move(image).mirrored(false, true);
    out.setDevicePixelRatio(scale);
    return out;
}
