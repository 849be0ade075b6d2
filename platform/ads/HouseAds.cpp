/*
 * Holds the fixed set of house ads and paints any one of them as an image. The layout is worked
 * out in points from the requested size, so one routine serves both the flat banner and the full
 * screen. The image's pixel ratio maps points to pixels.
 */
#include "platform/ads/HouseAds.h"

#include "platform/kit/Localization.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ads {

const QList<HouseAd>& houseAds()
{
    // The order here is the order in which the ads take turns; taglines are localized only when
    // drawn.
    static const QList<HouseAd> list = {
        {QStringLiteral("Vantorel"), QStringLiteral(SUNVALE_TEXT("Frames and borders for your photos")), QColor(41, 128, 185),
         QColor(20, 58, 110)},
        {QStringLiteral("Quorrish"), QStringLiteral(SUNVALE_TEXT("Collages in a few taps")), QColor(231, 76, 60),
         QColor(120, 30, 40)},
        {QStringLiteral("Belmaric"), QStringLiteral(SUNVALE_TEXT("Turn photos into paintings")), QColor(39, 174, 96),
         QColor(16, 80, 50)},
        {QStringLiteral("Mirthal"), QStringLiteral(SUNVALE_TEXT("Stickers and funny faces")), QColor(243, 156, 18),
         QColor(150, 70, 10)},
    };
    return list;
}

QImage drawCreative(const HouseAd& ad, const QSizeF& points, qreal scale)
{
    // At least one pixel each way, so an empty size still gives an image that can be painted; 320
    // by 50 at scale 2 gives 640 by 100.
    const QSize pixels(std::max(1, int(std::lround(points.width() * scale))),
                       std::max(1, int(std::lround(points.height() * scale))));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(QPointF(0, 0), points);
    QLinearGradient fill(area.topLeft(), area.bottomLeft());
    fill.setColorAt(0, ad.top);
    fill.setColorAt(1, ad.bottom);
    painter.fillRect(area, fill);

    // The app's mark: a rounded square with its initial.
    const qreal side = std::min(points.height() * 0.7, points.width() * 0.3);
    // For a 320 by 50 banner the side is the smaller of 35 and 96, so the mark spans 8.75 to 43.75
    // across and 7.5 to 42.5 down.
    const QRectF mark(area.left() + side * 0.25, area.center().y() - side / 2, side, side);
    QPainterPath rounded;
    rounded.addRoundedRect(mark, side * 0.22, side * 0.22);
    painter.fillPath(rounded, QColor(255, 255, 255, 230));
    QFont initial = painter.font();
    initial.setBold(true);
    initial.setPixelSize(std::max(1, int(side * 0.6)));
    painter.setFont(initial);
    painter.setPen(ad.bottom);
    painter.drawText(mark, Qt::AlignCenter, ad.name.left(1));

    // The name over the tagline, beside the mark.
    const QRectF text(mark.right() + side * 0.3, area.top(), area.right() - mark.right() - side * 0.5,
                      area.height());
    // The painter still carries the bold font of the initial, so the name is bold too. In a 320 by
    // 50 banner the text is 258.75 wide and the size is the smaller of 15 and 43, so 15.
    QFont title = painter.font();
    title.setPixelSize(std::max(1, int(std::min(points.height() * 0.3, text.width() / 6))));
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(text.adjusted(0, 0, 0, -area.height() / 2 + title.pixelSize() * 0.2),
                     Qt::AlignLeft | Qt::AlignBottom, ad.name);
    QFont small = title;
    small.setBold(false);
    small.setPixelSize(std::max(1, int(title.pixelSize() * 0.55)));
    painter.setFont(small);
    painter.drawText(text.adjusted(0, area.height() / 2 + small.pixelSize() * 0.2, 0, 0),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, kit::localized(ad.tagline));
    painter.end();
    return image;
}

} // namespace ads
