#pragma once
// Turning whatever a device or file hands us into the frames the pipeline
// expects: upright, 8 bits per channel (RGBX8888 when opaque, RGBA8888
// otherwise), in the 4:3 shape of the photo preset.
#include <QImage>
#include <QSize>

class QVideoFrame;

namespace camera {

// The photo preset's frames are 4:3; a portrait interface gets them as 3:4.
// A frame of another shape is cut to the largest centred rectangle of the
// right shape. An image that already has it is returned as it is (shared,
// not copied). A desktop webcam stays where it is when the emulated device
// turns, so frames are never rotated here: portrait frames are cut from the
// middle of the landscape picture, which keeps the scene upright.
QImage cropToPhotoAspect(const QImage& frame, bool portrait);

// The size cropToPhotoAspect gives a frame of the given size.
QSize photoAspectSize(QSize frame, bool portrait);

// An upright copy of a video frame in a pipeline frame format, with the
// frame's rotation and mirroring applied. Returns a null image for a frame
// that cannot be mapped or converted. (QVideoFrame::toImage keeps the first
// image it makes: changing a frame's rotation afterwards has no effect.)
QImage uprightImage(const QVideoFrame& frame);

// `image` as RGBX8888 (no alpha channel) or RGBA8888 (with one); shared when
// it is in one of those already.
QImage toFrameFormat(const QImage& image);

// Scaled down (smoothly, keeping the aspect ratio) so that its longer side
// is at most `maxSide`; returned as it is when it is already small enough.
QImage limitLongerSide(const QImage& image, int maxSide);

} // namespace camera
