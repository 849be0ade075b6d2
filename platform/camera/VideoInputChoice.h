#pragma once
// Which video input and which of its formats the back camera uses. Kept apart
// from Qt's device classes (which cannot be made up in a test) so the rules
// can be checked on any machine.
#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

#include <vector>

namespace camera {

struct VideoInputInfo {
    QByteArray id;
    QString description;
    bool facesBack = false;
};

// The input named by `preferred` (its id, or its description, compared
// exactly and then without regard to case); otherwise the first one that
// faces back; otherwise the first. -1 when there are none. A preferred input
// that is not plugged in falls back to the usual choice rather than to none.
int chooseVideoInput(const std::vector<VideoInputInfo>& inputs, const QString& preferred);

struct VideoFormatInfo {
    QSize resolution;
    float maxFrameRate = 0;
};

// The live frames only feed a preview of at most 1336 pixels, so the largest
// format up to 1920 × 1440 wins, among those fast enough for a smooth preview
// (20 frames a second) and, of those, the ones in the photo preset's 4:3.
// -1 when there are no formats.
int choosePreviewFormat(const std::vector<VideoFormatInfo>& formats);

// The largest still the device offers (by pixel count); an invalid size when
// it offers none.
QSize largestResolution(const QList<QSize>& resolutions);

} // namespace camera
