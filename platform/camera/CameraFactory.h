#pragma once
// Making the camera the app asked for. A missing camera is not an error: the
// source is then absent (null), calls to it are skipped and the preview
// stays empty.
#include "platform/gpu/CameraSource.h"

#include <QString>

#include <memory>

class QSettings;

namespace camera {

// Settings read by createConfiguredCamera: the camera choice (the syntax of
// CameraChoice.h) and the video input wanted for the back camera.
inline constexpr char kSourceSettingKey[] = "camera/source";
inline constexpr char kDeviceSettingKey[] = "camera/device";

// The back camera: the video input named by `preferredDevice` (its id or its
// description), else one facing back, else the first. Null when the machine
// has no video input or the chosen one cannot be opened.
std::shared_ptr<gpu::CameraSource> createBackCamera(const QString& preferredDevice = {});

struct CameraCreation {
    std::shared_ptr<gpu::CameraSource> source; // null: no camera
    QString error;                             // why, when the choice could not be honoured
};

// The camera a choice names ("file:PATH", "test-pattern", "none", "camera",
// "device:NAME"). A choice that cannot be read, or a picture that cannot be
// decoded, gives no source and a sentence in `error`; "none", and a machine
// without a video input, give no source and no error. `preferredDevice` is
// used by "camera" (the plain back camera).
CameraCreation createCameraFromChoice(const QString& choice, const QString& preferredDevice = {});

// The --camera option when given (not empty), else the setting
// kSourceSettingKey, else the back camera; the back camera prefers the
// input named by kDeviceSettingKey.
CameraCreation createConfiguredCamera(const QString& commandLineChoice, const QSettings& settings);

} // namespace camera
