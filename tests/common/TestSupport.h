#pragma once
// Small helpers shared by the suites: scratch directories and synthetic pictures.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A fresh directory removed when the test ends.
QTemporaryDir& scratch();

// A picture whose every pixel is different enough to catch swapped axes,
// mirrored or shifted rows: red grows with x, green with y, blue with both.
QImage gradientImage(int width, int height);

// Largest per-channel difference between two images of the same size
// (compared as RGBA8888); -1 when the sizes differ.
int maxChannelDifference(const QImage& a, const QImage& b);

// `image` encoded in `format` ("PNG", "JPEG", ...) by Qt's writers; `quality` as
// QImage::save takes it (-1: the writer's default).
QByteArray encoded(const QImage& image, const char* format, int quality = -1);

// Root of the committed test fixtures.
QString dataPath(const QString& name);

} // namespace testsupport
