// Restyling the selected caption on the shown main screen of the tablet at
// scale 2 (ten captions on the camera picture, as the caption management makes
// them): what the text console does for an effect style, a solid colour, a
// gradient and a font, from the call to the repainted window. Target on two
// cores: 8 ms each.
//
// Also reported: the device pixels the repaint covered next to those of the
// caption's own box, so that a restyle that repaints more than its caption
// shows.
#include "app/ViewController.h"
#include "captions/CaptionManager.h"
#include "captions/CaptionView.h"
#include "captions/FxLable.h"
#include "edit/ResourceImage.h"
#include "platform/gpu/Pipeline.h"
#include "styling/FontManager.h"
#include "styling/GradientColor.h"
#include "tests/common/MainScreenHarness.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPaintEvent>
#include <QRegion>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

class PaintCounter : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            paintStarted = Clock::now();
            const QRegion region = static_cast<QPaintEvent*>(event)->region();
            const QRect r = region.boundingRect();
            area += qint64(r.width()) * r.height();
            // Device pixels repainted outside the watched rectangle.
            qint64 out = 0;
            for (const QRect& part : region.subtracted(QRegion(caption)))
                out += qint64(part.width()) * part.height();
            outside = std::max(outside, out);
        }
        return QObject::eventFilter(watched, event);
    }
    int paints = 0;
    qint64 area = 0; // summed over the paints
    Clock::time_point paintStarted; // of the last paint
    QRect caption;                   // the selected caption, in device pixels
    qint64 outside = 0;              // the most pixels one repaint covered outside it
};

const char* const kTexts[] = {"Summer light", "Golden hour",  "At the harbour", "Evening rays", "Quiet dusk",
                              "Hello there",  "Light leaks",  "Over the sea",   "Good times",   "Best day ever"};

struct RestyleScreen : screenharness::ShownMainScreen {
    RestyleScreen() : ShownMainScreen(QStringLiteral("tablet"), 2.0)
    {
        gpu::Pipeline::shared().setWorkerThreads(2);
        window->viewport()->installEventFilter(&counter);
        const QImage sample = resourceImage(QStringLiteral("Sample.jpg"));
        camera->pushFrame(sample.scaled(1280, 960, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGBX8888));
        settle();
        const QPointF offsets[] = {{-190, -190}, {0, -210}, {190, -190}, {-210, 0}, {210, 0},
                                   {-190, 190},  {0, 210},  {190, 190},  {-90, 80}, {0, 0}};
        for (int i = 0; i < 10; ++i) {
            controller->captions().addNewText(QString::fromLatin1(kTexts[i]));
            controller->captions().activeItem()->setTransform(
                QTransform::fromTranslate(offsets[i].x(), offsets[i].y()));
        }
        settle();
        waitForPaint(counter.paints - 1);
    }

    CaptionView* selected() { return controller->captions().activeItem(); }

    __attribute__((noinline)) bool waitForPaint(int before)
    {
        QTimer tick;
        tick.start(100);
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            if (counter.paints > before)
                return true;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return counter.paints > before;
    }

    PaintCounter counter;
};

// kFont gives the caption a font it has not had in this run each time (up to
// 16, then again from the first); kFontAgain switches between two fonts it has had.
enum Change { kStyle = 0, kPureColor = 1, kGradient = 2, kFont = 3, kFontAgain = 4 };

// arg 0: the change; arg 1: the caption's fill while styles and fonts change
// (0 gradient, as a new caption has it; 1 solid).
void BM_RestyleToScreen(benchmark::State& state)
{
    RestyleScreen screen;
    CaptionView* c = screen.selected();
    captions::FxLable* label = c->textView();
    const auto change = Change(state.range(0));
    if (state.range(1) == 1)
        label->setPureColor(QColor(255, 255, 255));
    screen.settle();
    screen.waitForPaint(screen.counter.paints - 1);

    const QList<GradientColor> palette = GradientColor::getColors();
    const QColor colours[] = {QColor(255, 255, 255), QColor(254, 112, 34), QColor(20, 20, 20), QColor(80, 160, 255)};
    QStringList fonts;
    for (const QString& name : FontManager::getAllFonts()) {
        if (fonts.size() < 16)
            fonts.append(name);
    }
    if (fonts.isEmpty())
        fonts.append(QStringLiteral("Sans"));
    // The fill that a gradient fill cannot take is left out.
    const int styles = label->colorType() == 1 ? 14 : 16;

    // The caption's box (with its handles) in device pixels: a restyle should
    // repaint nothing outside it.
    const QRectF box = c->convertRectToView(c->bounds(), nullptr);
    screen.counter.caption = QRectF(box.topLeft() * 2, box.size() * 2).toAlignedRect();
    screen.counter.outside = 0;
    std::vector<double> times;
    double call = 0, wait = 0, paint = 0; // summed: the change itself, until the repaint starts, the repaint
    if (change == kFontAgain) {
        for (int which : {0, 1}) {
            label->setFont(FontManager::fontNamed(fonts.at(which % fonts.size()), 36));
            c->resizeSubView();
            screen.waitForPaint(screen.counter.paints);
        }
    }
    qint64 areaBefore = screen.counter.area;
    int paintsBefore = screen.counter.paints;
    int step = 0;
    for (auto _ : state) {
        ++step;
        const int before = screen.counter.paints;
        const auto start = Clock::now();
        switch (change) {
        case kStyle:
            c->setTextFX(1 + step % styles);
            c->resizeSubView();
            break;
        case kPureColor: label->setPureColor(colours[step % 4]); break;
        case kGradient:
            label->gradientLayer()->setGradient(palette.at(step % palette.size()).gradient());
            label->setColorType(1);
            label->setNeedsDisplay();
            break;
        case kFont:
        case kFontAgain: {
            const int which = change == kFont ? step % int(fonts.size()) : step % 2;
            label->setFont(FontManager::fontNamed(fonts.at(which), 36));
            c->resizeSubView();
            break;
        }
        }
        const auto changed = Clock::now();
        if (!screen.waitForPaint(before))
            state.SkipWithError("the window did not repaint");
        const auto painted = Clock::now();
        times.push_back(ms(start, painted));
        call += ms(start, changed);
        wait += ms(changed, screen.counter.paintStarted);
        paint += ms(screen.counter.paintStarted, painted);
    }
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        state.counters["median_ms"] = times[times.size() / 2];
        // The slowest twentieth: single spikes come from whatever else the two
        // cores run at that moment (the camera's frames, Qt's own pool).
        state.counters["p95_ms"] = times[std::min(times.size() - 1, times.size() * 95 / 100)];
        state.counters["worst_ms"] = times.back();
        const double n = double(times.size());
        state.counters["call_ms"] = call / n;
        state.counters["wait_ms"] = wait / n;
        state.counters["paint_ms"] = paint / n;
    }
    const int paints = std::max(1, screen.counter.paints - paintsBefore);
    // More than one: a change that asks for a second repaint.
    state.counters["paints_per_change"] = double(screen.counter.paints - paintsBefore) / double(std::max<size_t>(1, times.size()));
    state.counters["repainted_px"] = double(screen.counter.area - areaBefore) / paints;
    state.counters["caption_px"] = double(screen.counter.caption.width()) * screen.counter.caption.height();
    state.counters["outside_px"] = double(screen.counter.outside);
}
BENCHMARK(BM_RestyleToScreen)
    ->Args({kStyle, 0})
    ->Args({kStyle, 1})
    ->Args({kPureColor, 1})
    ->Args({kGradient, 0})
    ->Args({kFont, 0})
    ->Args({kFont, 1})
    ->Args({kFontAgain, 0})
    ->ArgNames({"change", "solid"}) // change 0 style, 1 solid colour, 2 gradient, 3 new font, 4 font had before
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
