#include "platform/kit/Pictures.h"

#include "platform/kit/Device.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>

#include <cmath>

namespace kit {

namespace {

SharperPicture& source()
{
    static SharperPicture s;
    return s;
}

// Drawn pictures carry their number under this text; the makers stay here.
constexpr char kDrawnKey[] = "kit-drawn-picture";

struct Drawn
{
    QSizeF points;
    std::function<void(QPainter&)> draw;
    // The last sharper form: views that keep only the first form ask at every paint.
    QImage sharper;
};

QMutex drawnMutex;
QHash<qint64, Drawn> drawnPictures;
qint64 nextDrawn = 1;

QImage drawAt(const Drawn& d, qreal scale, qint64 number)
{
    const QSize pixels(int(std::ceil(d.points.width() * scale - 1e-9)), int(std::ceil(d.points.height() * scale - 1e-9)));
    if (pixels.isEmpty())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        d.draw(p);
    }
    image.setText(QString::fromLatin1(kDrawnKey), QString::number(number));
    return image;
}

QImage drawnSharper(const QImage& picture, qreal scale)
{
    bool ok = false;
    const qint64 number = picture.text(QString::fromLatin1(kDrawnKey)).toLongLong(&ok);
    if (!ok)
        return {};
    QMutexLocker lock(&drawnMutex);
    const auto it = drawnPictures.find(number);
    if (it == drawnPictures.end())
        return {};
    if (it->sharper.isNull() || it->sharper.devicePixelRatio() != scale)
        it->sharper = drawAt(*it, scale, number);
    return it->sharper;
}

} // namespace

QImage drawnPicture(const QSizeF& points, std::function<void(QPainter&)> draw)
{
    Drawn d{points, std::move(draw)};
    qint64 number = 0;
    {
        QMutexLocker lock(&drawnMutex);
        number = nextDrawn++;
        drawnPictures.insert(number, d);
    }
    return drawAt(d, Device::scale() > 0 ? Device::scale() : 1.0, number);
}

void setSharperPicture(SharperPicture s)
{
    source() = std::move(s);
}

QImage pictureForScreen(const QImage& picture)
{
    const qreal scale = Device::scale();
    // The usual case, a picture made for the screen as it is, costs one compare.
    if (picture.isNull() || picture.devicePixelRatio() >= scale - 1e-6)
        return picture;
    QImage sharper = drawnSharper(picture, scale);
    if (sharper.isNull() && source())
        sharper = source()(picture, scale);
    if (sharper.isNull() || sharper.devicePixelRatio() <= picture.devicePixelRatio())
        return picture;
    // Never a picture of another size: layouts were made with this one.
    const QSizeF points = QSizeF(picture.size()) / picture.devicePixelRatio();
    const QSizeF sharperPoints = QSizeF(sharper.size()) / sharper.devicePixelRatio();
    if (std::abs(points.width() - sharperPoints.width()) > 0.5 || std::abs(points.height() - sharperPoints.height()) > 0.5)
        return picture;
    return sharper;
}

bool sharpenPicture(QImage& held)
{
    QImage sharper = pictureForScreen(held);
    if (sharper.cacheKey() == held.cacheKey())
        return false;
    held = std::move(sharper);
    return true;
}

} // namespace kit
