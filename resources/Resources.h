#pragma once
// The app's images, built into the program: the light images "Rays%d.jpg" and their
// thumbnails "RaysT%d.jpg", the lookup tables "lookup%d.png", the filter thumbnails
// "Filter%d.jpg", the sample picture "Sample.jpg" and the hand-made control images.
#include <QByteArray>
#include <QString>

// The resource path of an image, ":/" + name, for anything that opens files by path
// (QImage, QPixmap, QIcon, QFile). The resources are registered before it returns.
QString resourcePath(const QString& name);

// The bytes of an image as stored; empty when there is no resource of that name.
QByteArray resourceBytes(const QString& name);
