// The preview view: frames fitted on black, drawn pixel for pixel when they
// already have the view's pixel size, and a sink that outlives nothing.
#include "edit/PreviewView.h"
#include "platform/gpu/Pipeline.h"
#include "platform/gpu/Sources.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QPainter>
#include <gtest/gtest.h>

#include <vector>

TEST(PreviewViewTest, FramesAreFittedKeepingTheirAspectRatio)
{
    PreviewView view(QRectF(0, 0, 320, 320));
    EXPECT_EQ(view.frameRect(QSize(640, 640)), QRectF(0, 0, 320, 320));
    EXPECT_EQ(view.frameRect(QSize(640, 480)), QRectF(0, 40, 320, 240));
    EXPECT_EQ(view.frameRect(QSize(300, 600)), QRectF(80, 0, 160, 320));
    EXPECT_TRUE(view.frameRect(QSize()).isEmpty());
}

TEST(PreviewViewTest, AFrameOfTheViewsPixelSizeIsDrawnPixelForPixel)
{
    PreviewView view(QRectF(0, 0, 160, 160));
    const QImage frame = testsupport::gradientImage(320, 320);
    view.presentFrame(frame);
    EXPECT_EQ(view.framesReceived(), 1);
    QImage shown = kit::renderToImage(&view, 2);
    shown.setDevicePixelRatio(1);
    EXPECT_EQ(testsupport::maxChannelDifference(shown, frame), 0);
    EXPECT_EQ(view.framesPainted(), 1);
}

TEST(PreviewViewTest, OtherSizesAreScaledAndLetterboxedOnBlack)
{
    PreviewView view(QRectF(0, 0, 100, 100));
    QImage wide(200, 100, QImage::Format_RGBA8888);
    wide.fill(Qt::red);
    view.presentFrame(wide);
    const QImage shown = kit::renderToImage(&view, 1).convertToFormat(QImage::Format_RGBA8888);
    ASSERT_EQ(shown.size(), QSize(100, 100));
    EXPECT_EQ(shown.pixelColor(50, 5), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(50, 50), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(50, 95), QColor(Qt::black));
}

TEST(PreviewViewTest, BeforeAnyFrameItIsBlack)
{
    PreviewView view(QRectF(0, 0, 40, 40));
    const QImage shown = kit::renderToImage(&view, 1).convertToFormat(QImage::Format_RGBA8888);
    EXPECT_EQ(shown.pixelColor(20, 20), QColor(Qt::black));
    EXPECT_EQ(view.framesPainted(), 0);
}

namespace {

// Keeps the preview's word on its opacity but draws nothing, so that what its
// superview filled beneath it shows.
class UndrawnPreview : public PreviewView
{
public:
    using PreviewView::PreviewView;
    void draw(QPainter*, const QRectF&) override {}
};

} // namespace

TEST(PreviewViewTest, TheBackgroundBeneathIsLeftOutOnlyWhereThePreviewCoversIt)
{
    QImage translucent(80, 80, QImage::Format_ARGB32_Premultiplied);
    translucent.fill(QColor(0, 255, 0, 128));
    struct Case
    {
        const char* name;
        QImage frame;
        bool covers;
    };
    auto opaque = [](int width, int height) {
        return testsupport::gradientImage(width, height).convertToFormat(QImage::Format_RGB32);
    };
    const std::vector<Case> cases = {
        {"before any frame", QImage(), true},
        {"opaque frame of the view's pixel size", opaque(80, 80), true},
        {"opaque frame of another size", opaque(100, 100), true},
        {"frame with an alpha channel", translucent, false},
        // The bars meet the frame half way through a row of pixels.
        {"letterboxed opaque frame", opaque(80, 60), false},
    };
    // At scale 2 the preview spans device pixels 20.5 to 100.5 across and 10.5
    // to 90.5 down: 79 x 79 whole pixels.
    const QRectF frame(10.25, 5.25, 40, 40);
    const QRect inside(21, 11, 79, 79);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::View parent(QRectF(0, 0, 60, 50));
        parent.setBackgroundColor(Qt::red);
        auto* undrawn = new UndrawnPreview(frame);
        parent.addSubview(undrawn);
        if (!c.frame.isNull())
            undrawn->presentFrame(c.frame);
        const QImage left = kit::renderToImage(&parent, 2);
        EXPECT_EQ(QColor::fromRgba(left.pixel(inside.center())), c.covers ? QColor(Qt::transparent) : QColor(Qt::red));

        // Where it says it covers, it does: every pixel inside is opaque.
        undrawn->removeFromSuperview();
        delete undrawn;
        auto* preview = new PreviewView(frame);
        parent.addSubview(preview);
        if (!c.frame.isNull())
            preview->presentFrame(c.frame);
        const QImage shown = kit::renderToImage(&parent, 2);
        int notOpaque = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x)
                notOpaque += qAlpha(shown.pixel(x, y)) != 255;
        }
        EXPECT_EQ(notOpaque, 0);
    }
}

TEST(PreviewViewTest, PipelineFramesArriveOnTheMainThreadAndTheSinkOutlivesTheView)
{
    auto* view = new PreviewView(QRectF(0, 0, 64, 64));
    int observed = 0;
    view->setFrameObserver([&observed](const QImage& frame) {
        EXPECT_EQ(frame.size(), QSize(64, 64));
        ++observed;
    });
    auto source = gpu::StillImageSource::create(testsupport::gradientImage(64, 64));
    source->addTarget(view->sink());
    source->processImage();
    gpu::Pipeline::shared().waitUntilIdle();
    QCoreApplication::processEvents();
    EXPECT_EQ(observed, 1);
    EXPECT_EQ(testsupport::maxChannelDifference(view->currentFrame(), testsupport::gradientImage(64, 64)), 0);

    // The pipeline still holds the sink after the view is gone: frames are dropped.
    delete view;
    source->processImage();
    gpu::Pipeline::shared().waitUntilIdle();
    QCoreApplication::processEvents();
    EXPECT_EQ(observed, 1);
}
