#pragma once
// The hand-made control images (buttons, tabs, slider parts, separators) at the
// screen's scale. Each image exists as "Name.png" at one pixel per point and
// as "Name@2x.png" at two.
#include <QImage>
#include <QString>

// The image called name for a screen of the given scale (pixels per point).
// From scale 1.5 up, the "@2x" variant with devicePixelRatio 2 when it exists;
// otherwise the plain image with devicePixelRatio 1. A null image when there is
// no such image. Either way the size in points is the same.
QImage uiImage(const QString& name, qreal scale);

// The name an image returned by uiImage was asked for by ("Take.png" for
// either scale); empty for any other image.
QString uiImageName(const QImage& image);

// The name of the "@2x" variant: "Take.png" -> "Take@2x.png".
QString doubleScaleName(const QString& name);
