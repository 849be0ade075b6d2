// From a submit to the preview drawn in the window: a camera frame in capture
// mode, the hue refresh and a filter change in edit mode, on the tablet (1336 x 1336 pixels at
// scale 2) and the phone (640 x 640). Targets: 8 ms and 3 ms on two cores, one
// display frame at most. Also the repaint alone, and a burst of hue changes as a
// fast slider drag sends them: the drop rule must keep renders from piling up.
// Run on two cores with run-2-cores.sh.
#include "app/ViewController.h"
#include "tests/common/MainScreenHarness.h"
#include "edit/ImageFilter.h"
#include "edit/ResourceImage.h"
#include "platform/gpu/Pipeline.h"
#include "platform/kit/Application.h"
#include "platform/kit/Device.h"
#include "platform/kit/controls/Button.h"
#include "platform/kit/controls/Slider.h"
#include "platform/kit/screens/NavigationController.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

// The built-in sample photo stretched to the size: smooth, photo-like content.
// (The lookup stage's cost depends on the picture: noise costs about twice as
// much as a photo, so a synthetic noisy picture would not show the real case.)
QImage picture(int width, int height)
{
    const QImage sample = resourceImage(QStringLiteral("Sample.jpg"));
    return sample.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGBX8888);
}

// The main screen in a shown window at scale 2, with a hand-driven camera.
struct PreviewScreen : screenharness::ShownMainScreen {
    explicit PreviewScreen(bool tablet, bool largeFrame = false)
        : ShownMainScreen(QString::fromLatin1(tablet ? "tablet" : "phone"), 2.0),
          // What the camera layer makes of a 1280 x 960 webcam: its frames as they
          // are on the tablet, their middle 3:4 on the phone. `largeFrame` gives the
          // phone 960 x 1280 frames, as a 1707 x 1280 camera would.
          frame(tablet ? picture(1280, 960) : largeFrame ? picture(960, 1280) : picture(720, 960))
    {
    }

    // Runs events until the preview has drawn a frame received after the marks.
    // The main thread sleeps between events as it does in the application's event
    // loop: spinning here would take one of the two cores from the renderer.
    bool waitForPaint(int framesBefore, int paintedBefore)
    {
        PreviewView* preview = controller->preview().captureView();
        // Wakes the wait now and then, so a frame that never comes ends it.
        QTimer tick;
        tick.start(100);
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            if (preview->framesReceived() > framesBefore && preview->framesPainted() > paintedBefore)
                return true;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return false;
    }

    void enterEditMode()
    {
        controller->capture().setLastImage(picture(2000, 2000));
        controller->capture().btnTake()->setSelected(true);
        if (controller->preview().stillCamera()) {
            controller->preview().stillCamera()->removeTarget(controller->preview().cropFilter());
            controller->preview().stillCamera()->stop();
        }
        controller->capture().turnToEditMode();
        settle();
    }

    // Where a submit's time goes: until the frame is handed to the preview on the
    // main thread (rendering and the hop), then until it is drawn.
    struct Split {
        using Clock = std::chrono::steady_clock;
        Clock::time_point submitted, presented, painted;
        double toPresent = 0, toPaint = 0;
        int count = 0;

        void submit() { submitted = Clock::now(); }
        void add()
        {
            toPresent += std::chrono::duration<double, std::milli>(presented - submitted).count();
            toPaint += std::chrono::duration<double, std::milli>(painted - presented).count();
            ++count;
        }
        void report(benchmark::State& state) const
        {
            state.counters["submit_to_present_ms"] = toPresent / std::max(1, count);
            state.counters["present_to_paint_ms"] = toPaint / std::max(1, count);
        }
    };

    void watch(Split& split)
    {
        controller->preview().captureView()->setFrameObserver([&split](const QImage&) { split.presented = Split::Clock::now(); });
        controller->preview().captureView()->setPaintObserver([&split] { split.painted = Split::Clock::now(); });
    }

    QImage frame;
};

void useTwoCores()
{
    gpu::Pipeline::shared().setWorkerThreads(2);
}

// Capture mode: a camera frame through crop, filter, light and blend to the window.
void BM_CameraFrameToScreen(benchmark::State& state)
{
    useTwoCores();
    PreviewScreen screen(state.range(0) != 0, state.range(1) != 0);
    PreviewScreen::Split split;
    screen.watch(split);
    for (auto _ : state) {
        const int frames = screen.controller->preview().captureView()->framesReceived();
        const int painted = screen.controller->preview().captureView()->framesPainted();
        split.submit();
        screen.camera->pushFrame(screen.frame);
        if (!screen.waitForPaint(frames, painted))
            state.SkipWithError("no frame reached the screen");
        split.add();
    }
    split.report(state);
    state.counters["side_px"] = screen.controller->preview().captureView()->currentFrame().width();
}
BENCHMARK(BM_CameraFrameToScreen)
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({0, 1})
    ->ArgNames({"tablet", "large_frame"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Edit mode: one refresh, made by `change`, from its first call until drawn.
template <typename Change>
void measureEditRefresh(benchmark::State& state, Change change)
{
    useTwoCores();
    PreviewScreen screen(state.range(0) != 0);
    screen.enterEditMode();
    PreviewScreen::Split split;
    screen.watch(split);
    for (auto _ : state) {
        const int frames = screen.controller->preview().captureView()->framesReceived();
        const int painted = screen.controller->preview().captureView()->framesPainted();
        split.submit();
        change(*screen.controller);
        if (!screen.waitForPaint(frames, painted))
            state.SkipWithError("no frame reached the screen");
        split.add();
    }
    split.report(state);
    state.counters["side_px"] = screen.controller->preview().captureView()->currentFrame().width();
}

// The hue change's refresh sequence (light, photo, table).
void BM_EditRefreshToScreen(benchmark::State& state)
{
    float hue = 0.5f;
    measureEditRefresh(state, [&hue](ViewController& c) {
        hue = hue > 1.5f ? 0.5f : hue + 0.01f;
        c.preview().lightFilter()->setHue(hue);
        c.preview().lightPicture()->processImage();
        c.preview().photoPicture()->processImage();
        c.preview().photoFilter()->processImage();
    });
}
BENCHMARK(BM_EditRefreshToScreen)->Arg(1)->Arg(0)->ArgName("tablet")->UseRealTime()->Unit(benchmark::kMillisecond);

// A filter change (the new table loaded and submitted, then light and photo),
// where the photo is looked up anew; the hue refresh above reuses the photo's
// lookup once it has been asked for twice.
// Counter: the main thread's share before the first submit (decoding the table).
void BM_EditFilterChangeToScreen(benchmark::State& state)
{
    int filter = 0;
    double loading = 0;
    int changes = 0;
    measureEditRefresh(state, [&](ViewController& c) {
        filter = filter % 20 + 1; // every filter in turn
        const auto start = std::chrono::steady_clock::now();
        c.preview().photoFilter()->changeFilter(filter);
        loading += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ++changes;
        c.preview().lightPicture()->processImage();
        c.preview().photoPicture()->processImage();
    });
    state.counters["table_load_ms"] = loading / std::max(1, changes);
}
BENCHMARK(BM_EditFilterChangeToScreen)->Arg(1)->Arg(0)->ArgName("tablet")->UseRealTime()->Unit(benchmark::kMillisecond);

// The display's share: a finished frame handed to the preview until it is drawn.
void BM_PresentToScreen(benchmark::State& state)
{
    PreviewScreen screen(state.range(0) != 0);
    const int side = state.range(0) != 0 ? 1336 : 640;
    // In the format the pipeline hands to the preview (the window's own).
    const QImage finished = picture(side, side).convertToFormat(QImage::Format_RGB32);
    for (auto _ : state) {
        const int frames = screen.controller->preview().captureView()->framesReceived();
        const int painted = screen.controller->preview().captureView()->framesPainted();
        screen.controller->preview().captureView()->presentFrame(finished);
        if (!screen.waitForPaint(frames, painted))
            state.SkipWithError("no frame reached the screen");
    }
}
BENCHMARK(BM_PresentToScreen)->Arg(1)->Arg(0)->ArgName("tablet")->UseRealTime()->Unit(benchmark::kMillisecond);

// A fast hue drag in edit mode: 30 slider moves sent back to back (faster than
// any pointer), then the time until the last value is on the screen. Counters:
// renders per burst (the drop rule keeps it far below 30) and the hue shown.
void BM_HueDragBurst(benchmark::State& state)
{
    useTwoCores();
    PreviewScreen screen(state.range(0) != 0);
    screen.enterEditMode();
    auto* slider = qobject_cast<kit::Slider*>(screen.controller->lightConsoles().lightConsoleView()
                                                  ? screen.controller->lightConsoles().lightConsoleView()->viewWithTag(33)
                                                  : nullptr);
    if (!slider) {
        state.SkipWithError("no hue slider on this console page");
        return;
    }
    constexpr int kMoves = 30;
    double renders = 0;
    double bursts = 0;
    float value = 50;
    for (auto _ : state) {
        const int before = screen.controller->preview().blendFilter()->renderCount();
        const int frames = screen.controller->preview().captureView()->framesReceived();
        const int painted = screen.controller->preview().captureView()->framesPainted();
        for (int i = 0; i < kMoves; ++i) {
            value = value >= 100 ? 0 : value + 1;
            slider->setValue(value);
            screen.controller->lightControls().changeHue(slider);
        }
        gpu::Pipeline::shared().waitUntilIdle(); // the last state is rendered...
        if (!screen.waitForPaint(frames, painted)) // ...and drawn
            state.SkipWithError("no frame reached the screen");
        renders += screen.controller->preview().blendFilter()->renderCount() - before;
        bursts += 1;
        if (std::abs(screen.controller->preview().lightFilter()->hue() - value / 50.0f) > 1e-6f)
            state.SkipWithError("the last hue is not the one applied");
    }
    state.counters["renders_per_30_moves"] = renders / std::max(1.0, bursts);
}
BENCHMARK(BM_HueDragBurst)->Arg(1)->ArgName("tablet")->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
