#pragma once
// Distances inward from the edges of a rectangle, in points.
#include <QRectF>

namespace kit {

struct EdgeInsets {
    qreal top = 0;
    qreal left = 0;
    qreal bottom = 0;
    qreal right = 0;

    bool operator==(const EdgeInsets& other) const = default;
    bool isZero() const { return top == 0 && left == 0 && bottom == 0 && right == 0; }
    QRectF inset(const QRectF& r) const { return r.adjusted(left, top, -right, -bottom); }
};

} // namespace kit
