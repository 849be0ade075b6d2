#pragma once
// The text that chooses a camera, from the --camera option or the setting
// "camera/source":
//   ""  or "camera"   the back camera (the configured or first video input)
//   "device:NAME"     the video input whose id or description is NAME
//   "file:PATH"       a still picture played as camera frames
//   "test-pattern"    a generated moving pattern
//   "none"            no camera at all
#include <QString>

#include <optional>

namespace camera {

struct CameraChoice {
    enum class Kind { Device, File, TestPattern, None };
    Kind kind = Kind::Device;
    // Device: the wanted input (empty = the default choice); File: the path.
    QString argument;
};

struct CameraChoiceParse {
    std::optional<CameraChoice> choice;
    QString error; // set when choice is empty
    explicit operator bool() const { return choice.has_value(); }
};

// Reads a camera choice. A leading "~/" in a file path means the home folder.
// Nothing is opened here: whether the file exists is checked when the camera
// is created.
CameraChoiceParse parseCameraChoice(const QString& text);

} // namespace camera
