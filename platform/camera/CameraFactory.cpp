#include "platform/camera/CameraFactory.h"

#include "platform/camera/CameraSpec.h"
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
    const int chosen = chooseVideoInput(infos, preferredDevice);
    if (chosen < 0)
        return nullptr;
    auto source = QtCameraSource::create(devices[chosen]);
    // A device Qt cannot open counts as no camera.
    if (!source->lockForConfiguration())
        return nullptr;
    source->unlockForConfiguration();
    return source;
}

CameraCreation createCameraFromSpec(const QString& spec, const QString& preferredDevice)
{
    CameraCreation result;
    const CameraSpecParse parsed = parseCameraSpec(spec);
    if (!parsed) {
        result.error = parsed.error;
        return result;
    }
    switch (parsed.spec->kind) {
    case CameraSpec::Kind::None:
        break;
    case CameraSpec::Kind::TestPattern:
        result.source = FrameFileCameraSource::testPattern();
        break;
    case CameraSpec::Kind::File:
        result.source = FrameFileCameraSource::fromFile(parsed.spec->argument, &result.error);
        break;
    case CameraSpec::Kind::Device:
        result.source = createBackCamera(parsed.spec->argument.isEmpty() ? preferredDevice : parsed.spec->argument);
        break;
    }
    return result;
}

CameraCreation createConfiguredCamera(const QString& commandLineSpec, const QSettings& settings)
{
    const QString spec = !commandLineSpec.trimmed().isEmpty()
        ? commandLineSpec
        : settings.value(QLatin1String(kSourceSettingKey)).toString();
    return createCameraFromSpec(spec, settings.value(QLatin1String(kDeviceSettingKey)).toString());
}

} // namespace camera
