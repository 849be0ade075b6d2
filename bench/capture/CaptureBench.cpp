// From the take button, or from a pick of a 12-megapixel JPEG, to the edit-mode
// preview drawn on the screen: the work done on the way (still capture, the
// square cut, the preview-size copy, the cache file's JPEG, the render and the
// repaint), without the 0.01 s hand-overs that let the activity indicator be
// drawn first. The hand-overs run on the test clock, so they cost no waiting, but
// the indicator is still shown and drawn. Run on two cores with run-2-cores.sh.
#include "app/ViewController.h"
#include "edit/capture/CropController.h"
#include "platform/image/ImageCodec.h"
#include "platform/kit/RunLoop.h"
#include "platform/kit/controls/Button.h"
#include "tests/common/MainScreenHarness.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

QImage photo(int width, int height)
{
    QImage img(width, height, QImage::Format_RGBX8888);
    for (int y = 0; y < height; ++y) {
        uchar* row = img.scanLine(y);
        for (int x = 0; x < width; ++x) {
            row[4 * x + 0] = uchar(x * 255 / (width - 1));
            row[4 * x + 1] = uchar(y * 255 / (height - 1));
            row[4 * x + 2] = uchar((x ^ y) & 0xff); // some detail for the encoder
            row[4 * x + 3] = 255;
        }
    }
    return img;
}

// The main screen in a window on the device at scale 2, with a hand-driven camera.
// The test clock goes first: it is the one the screen's animations and delayed
// calls must see from the moment the screen is built.
struct WithTestClock {
    kit::TestClock clock;
};

struct CaptureScreen : WithTestClock, screenharness::ShownMainScreen
{
    explicit CaptureScreen(const char* device) : ShownMainScreen(QString::fromLatin1(device), 2) {}

    // Runs events (and the test clock's due calls) until the preview has received
    // a frame after `framesBefore` and drawn it.
    void waitForEditModePreview(int framesBefore, int paintedBefore)
    {
        PreviewView* preview = controller->preview().captureView();
        while (preview->framesReceived() <= framesBefore || preview->framesPainted() <= paintedBefore) {
            clock.advance(0.011);
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }

    void backToCaptureMode()
    {
        controller->capture().turnToCaptureMode();
        settle();
    }
};

// Tablet: a 4000 x 3000 still, cut to its 2610-pixel block; phone: 3000 x 4000,
// cut to the centred 3000-pixel square.
void BM_TakeToEditModePreview(benchmark::State& state)
{
    const bool tablet = state.range(0) != 0;
    CaptureScreen screen(tablet ? "tablet" : "phone");
    screen.camera->setStill(tablet ? photo(4000, 3000) : photo(3000, 4000));
    for (auto _ : state) {
        const int frames = screen.controller->preview().captureView()->framesReceived();
        const int painted = screen.controller->preview().captureView()->framesPainted();
        screen.controller->capture().btnTakeClicked(screen.controller->capture().btnTake());
        screen.waitForEditModePreview(frames, painted);
        state.PauseTiming();
        if (!screen.controller->isEditMode())
            state.SkipWithError("the photo did not enter edit mode");
        screen.backToCaptureMode();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TakeToEditModePreview)->Arg(0)->Arg(1)->ArgName("tablet")->UseRealTime()->Unit(benchmark::kMillisecond);

// A 4000 x 3000 JPEG picked from the library: decoded (the picker does this on a
// worker thread, but the user waits for it all the same), accepted on the crop
// screen at once (the centred 3000-pixel square) and taken into edit mode.
void BM_PickToEditModePreview(benchmark::State& state)
{
    const bool tablet = state.range(0) != 0;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pick.jpg"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(imageio::encodeJpeg(photo(4000, 3000), 92));
    file.close();

    CaptureScreen screen(tablet ? "tablet" : "phone");
    struct Forward : CropControllerDelegate {
        ViewController* controller;
        void cropControllerDidFinish(const QImage& image) override { controller->capture().cropControllerDidFinish(image); }
    };
    auto forward = std::make_shared<Forward>();
    forward->controller = screen.controller.get();
    for (auto _ : state) {
        const int frames = screen.controller->preview().captureView()->framesReceived();
        const int painted = screen.controller->preview().captureView()->framesPainted();
        imageio::DecodedImage decoded = imageio::decodeFile(path);
        auto crop = std::make_shared<CropController>(decoded.image, forward);
        decoded.image = QImage();
        crop->view(); // laid out as when it is pushed
        crop->btnOKClicked();
        screen.waitForEditModePreview(frames, painted);
        state.PauseTiming();
        if (!screen.controller->isEditMode())
            state.SkipWithError("the photo did not enter edit mode");
        crop.reset();
        screen.backToCaptureMode();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PickToEditModePreview)->Arg(0)->Arg(1)->ArgName("tablet")->UseRealTime()->Unit(benchmark::kMillisecond);

// The largest single step: the cache file's JPEG of the square photo.
void BM_CacheWrite(benchmark::State& state)
{
    const QImage square = photo(int(state.range(0)), int(state.range(0)));
    ImageInfo info;
    for (auto _ : state)
        info.setImage(square);
    QFile::remove(ImageInfo::cacheFilePath());
}
BENCHMARK(BM_CacheWrite)->Arg(2610)->Arg(3000)->ArgName("side")->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
