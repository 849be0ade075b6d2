#pragma once
// The catalogue of hand-made control images and how each one is drawn. Every image
// is drawn in points and rendered at scale 1 ("Name.png") and 2 ("Name@2x.png").
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

class QPainter;

namespace iconsgen {

// What an image is shown on in the app, for the contact sheet.
enum class Backdrop { White, Grey, Dark };

struct Icon {
    QString name;   // resource name at scale 1, "Take.png"
    QSize points;   // size in points
    Backdrop backdrop = Backdrop::White;
    // Draws the image in point coordinates, on a transparent canvas (PNG) or on
    // white (JPEG).
    std::function<void(QPainter&)> paint;
};

const std::vector<Icon>& icons();
const Icon* findIcon(const QString& name);

bool isJpeg(const QString& name);
// "Take.png" at scale 2 -> "Take@2x.png".
QString fileName(const QString& name, int scale);
// The image at scale 1 or 2: premultiplied ARGB for PNGs, opaque RGB for JPEGs.
QImage render(const Icon& icon, int scale);
// The file's bytes as written.
QByteArray encode(const Icon& icon, const QImage& image);

// A contact sheet of every image at scale 2 on its backdrop, for looking at them.
QImage contactSheet();

} // namespace iconsgen
