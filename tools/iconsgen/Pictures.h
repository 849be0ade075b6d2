#pragma once
// The pictures among the control images (JPEG): the promotion banners of the other
// apps and the font-installation help picture.
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

class QPainter;

namespace iconsgen {

struct Picture {
    const char* name;
    QSize points;
    std::function<void(QPainter&)> paint;
};

const std::vector<Picture>& pictures();

} // namespace iconsgen
