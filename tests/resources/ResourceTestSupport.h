#pragma once
// Names and decoding shared by the resource tests.
#include "resources/Resources.h"

#include <QImage>
#include <QString>

namespace restest {

inline QString lightName(int n) { return QStringLiteral("Rays%1.jpg").arg(n); }
inline QString lightThumbName(int n) { return QStringLiteral("RaysT%1.jpg").arg(n); }
inline QString tableName(int f) { return QStringLiteral("lookup%1.png").arg(f); }
inline QString filterThumbName(int f) { return QStringLiteral("Filter%1.jpg").arg(f); }

// The resource decoded as 8-bit RGB; null when it is missing or undecodable.
inline QImage decodeRgb(const QString& name)
{
    const QImage image = QImage::fromData(resourceBytes(name));
    return image.isNull() ? image : image.convertToFormat(QImage::Format_RGB888);
}

// Mean absolute difference per channel value between two RGB888 images of one size.
inline double meanAbsDifference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* ra = a.constScanLine(y);
        const uchar* rb = b.constScanLine(y);
        for (int i = 0; i < a.width() * 3; ++i)
            sum += std::abs(int(ra[i]) - int(rb[i]));
    }
    return sum / (double(a.width()) * a.height() * 3);
}

} // namespace restest
