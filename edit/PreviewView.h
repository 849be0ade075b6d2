#pragma once
// The preview area: shows the frames of the stage connected to its sink,
// scaled to fit its bounds with the aspect ratio kept, on black. Frames arrive
// on the main thread and are drawn at once when the view is on a shown window
// (at the next repaint otherwise). The pipeline delivers them in the window's
// own pixel format, so a frame that already has the view's pixel size is copied
// to the window without rescaling or conversion.
//
// The view belongs to the view hierarchy while the pipeline holds its targets
// strongly, so the pipeline connects to a small sink object (sink()) that
// forwards frames to the view for as long as the view exists.
#include "platform/gpu/PreviewSink.h"
#include "platform/kit/View.h"
#include <QImage>
#include <functional>
#include <memory>

namespace kit {
class Button;
} // namespace kit

class PreviewView : public kit::View
{
    Q_OBJECT
public:
    explicit PreviewView(const QRectF& frame = QRectF());
    ~PreviewView() override;

    // Connect stages to this: blendFilter->addTarget(captureView->sink()).
    std::shared_ptr<gpu::PreviewSink> sink() const;

    // The last frame received (null before the first).
    QImage currentFrame() const { return m_frame; }
    int framesReceived() const { return m_framesReceived; }
    int framesPainted() const { return m_framesPainted; }

    // Called once for each frame received, after it has been stored and before
    // it is drawn (benchmarks and start-up reporting).
    void setFrameObserver(std::function<void(const QImage&)> observer) { m_observer = std::move(observer); }
    // Called after a frame has been drawn by a repaint.
    void setPaintObserver(std::function<void()> observer) { m_paintObserver = std::move(observer); }

    // Where a frame of the given pixel size is drawn, in points.
    QRectF frameRect(QSize framePixels) const;

    void draw(QPainter* painter, const QRectF& bounds) override;
    // True before the first frame (all black) and with an opaque frame that
    // fills the view. A frame with an alpha channel may let what is beneath
    // show, and so may letterbox bars: where a bar meets the frame inside a
    // pixel, each covers that pixel only in part.
    bool paintsOpaqueBounds() const override;

    // Main thread: takes a finished frame (dropped while frames are not shown).
    void presentFrame(const QImage& frame);

    // Whether frames are shown. Turned off, the view drops its frame and any that
    // arrive later (a render still on its way from a source that was taken out)
    // and shows black with `placeholder`, if any, in its middle.
    void setShowsFrames(bool shows, const QString& placeholder = QString());
    bool showsFrames() const { return m_showsFrames; }
    QString placeholder() const { return m_placeholder; }
    // What a tap on the placeholder does (none: it is plain text). With an
    // action the placeholder is drawn as a button, outlined, and answers taps.
    void setPlaceholderAction(std::function<void()> action);
    // The placeholder's button while it shows, else null.
    kit::Button* placeholderButton() const;
    // Where the placeholder's text is drawn, in points (empty without text).
    QRectF placeholderTextRect() const;

private:
    void updatePlaceholderButton();
    // Repaints the view's part of the window now; false when it is not shown.
    bool repaintNow();

    class Sink;
    std::shared_ptr<Sink> m_sink;
    QImage m_frame;
    int m_framesReceived = 0;
    int m_framesPainted = 0;
    bool m_showsFrames = true;
    QString m_placeholder;
    std::function<void()> m_placeholderAction;
    kit::Button* m_placeholderButton = nullptr;
    std::function<void(const QImage&)> m_observer;
    std::function<void()> m_paintObserver;
};
