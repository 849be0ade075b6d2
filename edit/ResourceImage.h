#pragma once
#include <QImage>
#include <QString>

// An image built into the application ("Rays12.jpg", "lookup3.png"), decoded upright
// at scale 1; a null image when there is no such resource.
QImage resourceImage(const QString& name);
