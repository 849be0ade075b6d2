#pragma once
// Small helpers shared by the suites: scratch directories and synthetic pictures.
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

// Root of the committed test fixtures.
QString dataPath(const QString& name);

} // namespace testsupport
