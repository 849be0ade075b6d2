#pragma once
// Where a caption is on an end-to-end screenshot: over a flat dark camera
// picture the only strongly pink pixels on the preview are the ink of a new
// caption's pink gradient, so their count and bounding box tell where the
// caption is and how big.
#include "E2EHarness.h"

#include <QRect>
#include <QRgb>

#include <algorithm>
#include <climits>

namespace e2e {

// The gradient's pinks and their blends with its black ends and the letters'
// edges: red well above green and above blue. Nothing else on the preview is
// like that (the light's rays are nearly grey there, the handles blue,
// green, black and white).
inline bool isInk(QRgb c)
{
    return qRed(c) >= 100 && qRed(c) - qGreen(c) >= 70 && qRed(c) - qBlue(c) >= 30;
}

struct Ink {
    int count = 0;
    QRect box; // bounding box of the ink pixels; null without any
};

// Ink in `area` (clipped to the shot); count -1 when the area misses it.
inline Ink inkIn(const QImage& shot, const QRect& area)
{
    const QRect r = clipped(shot, area);
    if (r.isEmpty())
        return {-1, {}};
    Ink ink;
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (isInk(row(shot, y)[x])) {
                ++ink.count;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (ink.count)
        ink.box = QRect(QPoint(left, top), QPoint(right, bottom));
    return ink;
}

// The tablet's text panel is open: its light grey text view fills the
// middle of the screen below the first lines.
inline bool tabletPanelOpen(const QImage& shot)
{
    const auto isPanelGrey = [](QRgb c) {
        return std::abs(qRed(c) - 223) < 8 && std::abs(qGreen(c) - 223) < 8 && std::abs(qBlue(c) - 223) < 8;
    };
    const QRect lower(330, 250, 360, 140);
    return countIn(shot, lower, +isPanelGrey) > lower.width() * lower.height() * 9 / 10;
}

} // namespace e2e
