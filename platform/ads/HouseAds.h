#pragma once
// The house ads: the maker's other apps, each drawn as a banner and as a
// full-screen creative.
#include <QColor>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

namespace ads {

struct HouseAd
{
    QString name;
    QString tagline;
    QColor top;
    QColor bottom;
};

const QList<HouseAd>& houseAds();

// The creative of ad at size points and scale pixels per point: a vertical
// gradient with the app's name and tagline, its mark at the left.
QImage drawCreative(const HouseAd& ad, const QSizeF& points, qreal scale);

} // namespace ads
