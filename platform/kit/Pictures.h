#pragma once
// Pictures made for a smaller screen than the one shown now. The screen's
// scale can grow while the app runs (a window made larger); a picture that
// also exists at the new scale should then be drawn from that form, so icons
// stay crisp. Whoever made the pictures says how to find the sharper form;
// views ask for it when they draw.
#include <QImage>
#include <QSizeF>

#include <functional>

class QPainter;

namespace kit {

// The form of picture made for scale, or a null image when there is none.
using SharperPicture = std::function<QImage(const QImage& picture, qreal scale)>;
void setSharperPicture(SharperPicture source);

// A picture drawn by code (a badge, a handle) at the device's scale, size in
// points. It is drawn again from draw when a sharper form is wanted, so draw
// must stay valid for the rest of the run: meant for the few small pictures
// that are made once, not for one made at every paint.
QImage drawnPicture(const QSizeF& points, std::function<void(QPainter&)> draw);

// picture itself, or its sharper form when it was made for a lower scale than
// the device's now and a sharper form exists. Either has the same size in
// points.
QImage pictureForScreen(const QImage& picture);
// The same for a picture a view keeps: replaces held, true when it did.
bool sharpenPicture(QImage& held);

} // namespace kit
