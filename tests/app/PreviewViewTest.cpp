// The preview view: frames fitted on black, drawn pixel for pixel when they
// already have the view's pixel size, and a sink that outlives nothing.
#include "edit/PreviewView.h"
#include "platform/gpu/Pipeline.h"
#include "platform/gpu/Sources.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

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
