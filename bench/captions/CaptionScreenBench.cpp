// Captions on the shown main screen of the tablet at scale 2, with ten captions
// of a few words on the camera picture, each as the caption management makes
// them (the new-caption gradient, effect style 2). Targets on two cores:
// - a drag, a turn or a resize of the selected caption by its handles, from the
//   touch event to the repainted window: 4 ms;
// - the refit after a resize (CaptionView::resizeSubView): 2 ms;
// - a new caption, from OK in the text panel to the repainted window: 20 ms;
// - the refit of a caption of 10,000 characters (plain Latin, Latin with
//   combining marks, right-to-left): 50 ms.
// Run on two cores with run-2-cores.sh.
#include "app/ViewController.h"
#include "captions/CaptionManager.h"
#include "captions/CaptionView.h"
#include "captions/FxLable.h"
#include "captions/TextDrawing.h"
#include "captions/TextManager.h"
#include "edit/ResourceImage.h"
#include "platform/gpu/Pipeline.h"
#include "platform/kit/EventDispatcher.h"
#include "platform/kit/controls/TextView.h"
#include "tests/common/MainScreenHarness.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start, Clock::time_point end = Clock::now())
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Counts the window's repaints and the device pixels they covered.
class PaintCounter : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            paintStarted = Clock::now();
            const QRect r = static_cast<QPaintEvent*>(event)->region().boundingRect();
            lastArea = qint64(r.width()) * r.height();
        }
        return QObject::eventFilter(watched, event);
    }
    int paints = 0;
    qint64 lastArea = 0;
    Clock::time_point paintStarted; // of the last paint
};

const char* const kTexts[] = {"Summer light", "Golden hour",  "At the harbour", "Evening rays", "Quiet dusk",
                              "Hello there",  "Light leaks",  "Over the sea",   "Good times",   "Best day ever"};

// The main screen of the tablet at scale 2 with a camera picture and ten
// captions spread over it; the last one added is selected and lies in the
// middle.
struct CaptionScreen : screenharness::ShownMainScreen {
    explicit CaptionScreen(int count = 10) : ShownMainScreen(QStringLiteral("tablet"), 2.0)
    {
        gpu::Pipeline::shared().setWorkerThreads(2);
        window->viewport()->installEventFilter(&counter);
        // What the camera layer makes of a 1280 x 960 webcam.
        const QImage sample = resourceImage(QStringLiteral("Sample.jpg"));
        camera->pushFrame(sample.scaled(1280, 960, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGBX8888));
        settle();
        // Around the middle, where the selected one goes last.
        const QPointF offsets[] = {{-190, -190}, {0, -210}, {190, -190}, {-210, 0}, {210, 0},
                                   {-190, 190},  {0, 210},  {190, 190},  {-90, 80}, {0, 0}};
        for (int i = 10 - count; i < 10; ++i) {
            captions().addNewText(QString::fromLatin1(kTexts[i]));
            CaptionView* c = captions().activeItem();
            c->setTransform(QTransform::fromTranslate(offsets[i].x(), offsets[i].y()));
        }
        settle();
        waitForPaint(counter.paints - 1);
    }

    CaptionManager& captions() { return controller->captions(); }
    kit::EventDispatcher& dispatcher() { return *window->dispatcher(); }
    CaptionView* selected() { return captions().activeItem(); }
    // A point of the caption's own coordinates in window points.
    QPointF inWindow(CaptionView* c, const QPointF& p) { return c->convertPointToView(p, nullptr); }

    // Runs events until the window has repainted after `paintsBefore` paints.
    bool waitForPaint(int paintsBefore);

    PaintCounter counter;
};

// The main thread sleeps between events, as in the application's event loop;
// a timer wakes the wait now and then so a missing paint ends it. Out of line,
// so that a profiler can be told to record only this.
__attribute__((noinline)) bool CaptionScreen::waitForPaint(int paintsBefore)
{
    QTimer tick;
    tick.start(100);
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (counter.paints > paintsBefore)
            return true;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return counter.paints > paintsBefore;
}

// Where a step's time goes: handling the input, then waiting until the
// window's repaint starts, then the repaint.
struct Split {
    double input = 0, wait = 0, paint = 0, area = 0;
    int count = 0;
    void add(Clock::time_point start, Clock::time_point handled, const PaintCounter& counter)
    {
        const Clock::time_point painted = Clock::now();
        input += msSince(start, handled);
        wait += msSince(handled, counter.paintStarted);
        paint += msSince(counter.paintStarted, painted);
        area += double(counter.lastArea);
        ++count;
    }
    void report(benchmark::State& state) const
    {
        const int n = std::max(1, count);
        state.counters["input_ms"] = input / n;
        state.counters["wait_ms"] = wait / n;
        state.counters["paint_ms"] = paint / n;
        state.counters["repainted_px"] = area / n;
    }
};

// A triangle wave over 0 .. 1 .. 0 in `period` steps, so a drag goes back and
// forth without two neighbouring steps landing on the same place.
double sweep(int step, int period)
{
    const int s = step % period;
    const int half = period / 2;
    return s < half ? double(s) / half : double(period - s) / half;
}

enum Gesture { kMove = 0, kTurn = 1, kResize = 2 };

// One finger on the selected caption: on its content (move), on its top
// handle (turn) or on its bottom-right handle (resize); each iteration is one
// touch move, measured until the window has repainted.
void BM_CaptionGestureToScreen(benchmark::State& state)
{
    CaptionScreen screen(int(state.range(1)));
    CaptionView* c = screen.selected();
    const auto gesture = Gesture(state.range(0));
    const QPointF centre = screen.inWindow(c, c->cropRect().center());
    QPointF down;
    switch (gesture) {
    case kMove: down = screen.inWindow(c, c->cropRect().center() + QPointF(20, 10)); break;
    case kTurn: down = screen.inWindow(c, c->hitSquare(MakeupView::kTopHandle).center()); break;
    case kResize: down = screen.inWindow(c, c->hitSquare(MakeupView::kBottomRightHandle).center()); break;
    }
    // Where the finger is at a step of the gesture.
    auto at = [&](int step) -> QPointF {
        switch (gesture) {
        case kMove: return down + QPointF(12 + 90.3 * sweep(step, 40), 6 + 30.7 * sweep(step, 40));
        case kTurn: {
            const qreal a = (-0.35 + 0.7 * sweep(step, 40));
            const QPointF v = down - centre;
            return centre + QPointF(v.x() * std::cos(a) - v.y() * std::sin(a), v.x() * std::sin(a) + v.y() * std::cos(a));
        }
        case kResize: return down + QPointF(1, 1) * (1 + 40 * sweep(step, 80));
        }
        return down;
    };
    screen.dispatcher().touchDown(down);
    screen.dispatcher().touchMove(at(0)); // past the pan's hysteresis
    screen.settle();
    screen.waitForPaint(screen.counter.paints);

    Split split;
    int step = 1;
    const int paintsBefore = screen.counter.paints;
    for (auto _ : state) {
        const int paints = screen.counter.paints;
        const auto start = Clock::now();
        screen.dispatcher().touchMove(at(step++));
        const auto handled = Clock::now();
        if (!screen.waitForPaint(paints))
            state.SkipWithError("the window did not repaint");
        split.add(start, handled, screen.counter);
    }
    // More than one: a step that asks for a second repaint.
    state.counters["paints_per_step"] = double(screen.counter.paints - paintsBefore) / std::max(1, step - 1);
    screen.dispatcher().touchUp(at(step));
    split.report(state);
    state.counters["angle_deg"] = c->rotate() * 180 / M_PI;
    state.counters["content_w"] = c->cropRect().width();
}
BENCHMARK(BM_CaptionGestureToScreen)
    ->Args({kMove, 10})
    ->Args({kTurn, 10})
    ->Args({kResize, 10})
    ->Args({kMove, 1}) // the selected caption alone, for comparison
    ->Args({kTurn, 1})
    ->Args({kResize, 1})
    ->ArgNames({"gesture", "captions"}) // gesture 0 move, 1 turn, 2 resize
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The refit after a box change: the selected caption resized by 2 points in
// one step after another (widths it has not had just before), then refitted.
// Each refit starts with no cached layouts, as one at a new width does.
void BM_RefitAfterResize(benchmark::State& state)
{
    CaptionScreen screen;
    CaptionView* c = screen.selected();
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double d = step++ % 60 < 30 ? 2 : -2;
        // changeSize refits too; the refit measured is the one after it.
        c->changeSize(QSizeF(d, d));
        captions::clearTextLayoutCache();
        state.ResumeTiming();
        c->resizeSubView();
    }
    state.counters["font_px"] = captions::fontSize(c->textView()->font());
}
// The whole window repainted at once (10 captions or none), for comparison.
void BM_WindowRepaint(benchmark::State& state)
{
    CaptionScreen screen(int(state.range(0)));
    for (auto _ : state)
        screen.window->viewport()->repaint();
}
BENCHMARK(BM_WindowRepaint)->Arg(10)->Arg(0)->ArgName("captions")->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK(BM_RefitAfterResize)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A new caption: the panel opened for it and the text typed (untimed), then
// OK pressed and the time until the window has repainted. The caption is
// removed again afterwards, so every iteration adds the eleventh.
void BM_AddCaptionToScreen(benchmark::State& state)
{
    CaptionScreen screen;
    CaptionManager& m = screen.captions();
    Split split;
    for (auto _ : state) {
        state.PauseTiming();
        m.tapHandleGesture(nullptr); // nothing selected: OK makes a new caption
        m.openTextPanel(0);
        QElapsedTimer open;
        open.start();
        while (m.textManager() && !m.textManager()->textView()->isFirstResponder() && open.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!m.textManager()) {
            state.SkipWithError("no text panel");
            break;
        }
        m.textManager()->textView()->setText(QStringLiteral("Sunset at the pier"));
        screen.settle();
        screen.waitForPaint(screen.counter.paints - 1);
        const int paints = screen.counter.paints;
        state.ResumeTiming();

        const auto start = Clock::now();
        m.textManager()->btnCompleteClicked();
        const auto handled = Clock::now();
        if (!screen.waitForPaint(paints))
            state.SkipWithError("the window did not repaint");
        split.add(start, handled, screen.counter);

        state.PauseTiming();
        if (!m.deleteActiveCaption())
            state.SkipWithError("OK made no caption");
        screen.settle();
        state.ResumeTiming();
    }
    split.report(state);
}
BENCHMARK(BM_AddCaptionToScreen)->UseRealTime()->Unit(benchmark::kMillisecond);

// 10,000 characters of words; kind 1 adds a combining accent now and then
// (which sends the text through full shaping), kind 2 is Hebrew.
QString tenThousandCharacters(int kind)
{
    static const char* const latin[] = {"light", "summer", "the", "photo", "caption", "rays", "of", "golden",
                                        "evening", "leaks", "over", "a", "quiet", "harbour", "at", "dusk"};
    static const char16_t* const hebrew[] = {u"אור", u"קיץ", u"תמונה", u"כיתוב", u"קרני", u"של", u"זהב", u"ערב",
                                             u"מעל", u"נמל", u"שקט", u"בין", u"ערביים", u"ים", u"חוף", u"יום"};
    QString text;
    for (int i = 0; text.size() < 10000; ++i) {
        if (kind == 2)
            text += QString::fromUtf16(hebrew[(i * 7) % 16]);
        else
            text += QString::fromLatin1(latin[(i * 7) % 16]);
        if (kind == 1 && i % 50 == 0)
            text += QChar(0x0301);
        text += QChar(' ');
    }
    text.truncate(10000);
    return text;
}

// The selected caption given 10,000 characters at the font size its few words
// had, then refitted, as after a paste into the panel. No cached layouts.
void BM_Refit10kCaption(benchmark::State& state)
{
    CaptionScreen screen;
    CaptionView* c = screen.selected();
    const QFont start = c->textView()->font();
    c->textView()->setText(tenThousandCharacters(int(state.range(0))));
    for (auto _ : state) {
        state.PauseTiming();
        c->textView()->setFont(start);
        captions::clearTextLayoutCache();
        state.ResumeTiming();
        c->resizeSubView();
    }
    state.counters["start_font_px"] = captions::fontSize(start);
    state.counters["font_px"] = captions::fontSize(c->textView()->font());
}
BENCHMARK(BM_Refit10kCaption)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("kind") // 0 Latin, 1 combining marks, 2 Hebrew
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
