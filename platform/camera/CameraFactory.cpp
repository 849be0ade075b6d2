/*
 * Turns the text of a camera choice into a source. The configured entry decides which text counts
 * and which input is preferred, the next one parses it and builds the matching source, and the
 * device branch lists the video inputs and probes the chosen one. Failure comes back as a null
 * source, and only the parse and picture-file branches fill in the error sentence.
 */
#include "platform/camera/CameraFactory.h"

#include "platform/camera/CameraChoice.h"
#include "platform/camera/FrameFileCameraSource.h"
#include "platform/camera/QtCameraSource.h"
#include "platform/camera/VideoInputChoice.h"

#include <QCameraDevice>
#include <QMediaDevices>
#include <QSettings>

#include <vector>

namespace camera {

std::shared_ptr<gpu::CameraSource> createBackCamera(const QString& preferredDevice)
{
    const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    std::vector<VideoInputInfo> infos;
    infos.reserve(size_t(devices.size()));
    for (const QCameraDevice& d : devices)
        infos.push_back({d.id(), d.description(), d.position() == QCameraDevice::BackFace});
    // The result indexes infos and is used on devices as well, so both lists must keep the same
    // order.
    const int chosen = chooseVideoInput(infos, preferredDevice);
    if (chosen < 0)
        return nullptr;
    auto source = QtCameraSource::create(devices[chosen]);
    // A device Qt cannot open counts as no camera.
    if (!source->lockForConfiguration())
        return nullptr;
    // The lock was only a probe, so the source is handed out unlocked.
    source->unlockForConfiguration();
    return source;
}

CameraCreation createCameraFromChoice(const QString& choice, const QString& preferredDevice)
{
    CameraCreation result;
    const CameraChoiceParse parsed = parseCameraChoice(choice);
    if (!parsed) {
        result.error = parsed.error;
        return result;
    }
    switch (parsed.choice->kind) {
    case CameraChoice::Kind::None:
        break;
    case CameraChoice::Kind::TestPattern:
        result.source = FrameFileCameraSource::testPattern();
        break;
    case CameraChoice::Kind::File:
        result.source = FrameFileCameraSource::fromFile(parsed.choice->argument, &result.error);
        break;
    case CameraChoice::Kind::Device:
        // A name given with "device:" beats the preferred input, which counts only for the plain
        // back camera.
        result.source = createBackCamera(parsed.choice->argument.isEmpty() ? preferredDevice : parsed.choice->argument);
        break;
    }
    return result;
}

CameraCreation createConfiguredCamera(const QString& commandLineChoice, const QSettings& settings)
{
    // An option of blanks only counts as not given, so the setting is read instead.
    const QString choice = !commandLineChoice.trimmed().isEmpty()
        ? commandLineChoice
        : settings.value(QLatin1String(kSourceSettingKey)).toString();
    return createCameraFromChoice(choice, settings.value(QLatin1String(kDeviceSettingKey)).toString());
}

} // namespace camera
