#include "platform/camera/TestPattern.h"

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QString>

#include <cmath>

namespace camera {

namespace {

// Classic bar order: white, yellow, cyan, green, magenta, red, blue, black.
constexpr QRgb kBars[] = {0xffffffff, 0xffffff00, 0xff00ffff, 0xff00ff00,
                          0xffff00ff, 0xffff0000, 0xff0000ff, 0xff000000};

} // namespace

QImage testPatternFrame(QSize size, qint64 index)
{
    if (size.isEmpty())
        return {};
    QImage frame(size, QImage::Format_RGBA8888);
    frame.fill(QColor(24, 24, 24));
    const int w = size.width();
    const int h = size.height();

    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing, true);

    // Top half: colour bars.
    const int barsHeight = h / 2;
    const int barCount = int(std::size(kBars));
    for (int i = 0; i < barCount; ++i) {
        const int x0 = i * w / barCount;
        const int x1 = (i + 1) * w / barCount;
        p.fillRect(x0, 0, x1 - x0, barsHeight, QColor::fromRgba(kBars[i]));
    }

    // A band below the bars: a hue gradient scrolling sideways, one full
    // turn every 120 frames, so neighbouring frames always differ here.
    const int bandTop = barsHeight;
    const int bandHeight = h / 6;
    const qreal shift = qreal(index % 120) / 120.0 * w;
    QLinearGradient gradient(-shift, 0, w - shift, 0);
    gradient.setSpread(QGradient::RepeatSpread);
    for (int i = 0; i <= 6; ++i)
        gradient.setColorAt(i / 6.0, QColor::fromHsvF(std::fmod(i / 6.0, 1.0), 1.0, 1.0));
    p.fillRect(0, bandTop, w, bandHeight, gradient);

    // A disc circling through the lower part, once every 90 frames.
    const qreal phase = qreal(index % 90) / 90.0 * 2.0 * M_PI;
    const qreal lowerTop = bandTop + bandHeight;
    const qreal lowerHeight = h - lowerTop;
    const qreal radius = std::min(w, int(lowerHeight)) * 0.12;
    const QPointF centre(w / 2.0 + std::cos(phase) * (w / 2.0 - radius * 1.5),
                         lowerTop + lowerHeight / 2.0
                             + std::sin(phase) * (lowerHeight / 2.0 - radius * 1.2));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 140, 0));
    p.drawEllipse(centre, radius, radius);

    // The frame number, bottom left.
    QFont font;
    font.setPixelSize(std::max(12, h / 20));
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(w * 0.03, lowerTop, w * 0.6, lowerHeight * 0.95),
               Qt::AlignLeft | Qt::AlignBottom, QString::number(index));
    p.end();
    return frame;
}

} // namespace camera
