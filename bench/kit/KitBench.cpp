// Drawing cost of a view tree shaped like the tablet main screen at scale 2:
// a full redraw of the window, and the update after one view moves.
// Targets (on 2 cores): full redraw ≤ 16 ms, one moved view ≤ 2 ms.
#include "platform/kit/View.h"
#include "platform/kit/WindowHost.h"

#include <QApplication>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <memory>

using kit::View;

namespace {

// Both the window host and makeImage use this factor, so a 72-point view and its 144-pixel picture
// agree. Changing it in one place only would add resampling to the drawing cost.
constexpr qreal kScale = 2.0;

// The seed only picks the two gradient hues, wrapped into 0 to 359: seed 10 gives 370 % 360 = 10
// and 710 % 360 = 350. Opaque pictures are a filled gradient, the others gradient-coloured text on
// a clear ground, which has to be blended when drawn.
QImage makeImage(QSizeF points, int seed, bool opaque)
{
    // Images are made at the target pixel ratio, as the app's thumbnails are.
    QImage image((points * kScale).toSize(), opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    // This must come before the painter is opened: it makes the painter work in points. Without it
    // the drawing below would cover only the top left quarter of the pixels.
    image.setDevicePixelRatio(kScale);
    // A new QImage holds undefined pixels, and the text branch leaves most of them untouched.
    image.fill(opaque ? Qt::white : Qt::transparent);
    QPainter p(&image);
    QLinearGradient g(0, 0, points.width(), points.height());
    g.setColorAt(0, QColor::fromHsv(seed * 37 % 360, 200, 230));
    g.setColorAt(1, QColor::fromHsv(seed * 71 % 360, 160, 120));
    if (opaque)
        p.fillRect(QRectF(QPointF(), points), g);
    else {
        p.setFont(QFont(QStringLiteral("Helvetica"), 28));
        p.setPen(QPen(QBrush(g), 1));
        p.drawText(QRectF(QPointF(), points), Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("Summer light"));
    }
    return image;
}

// Text is laid out and drawn again at each call of draw, unlike the views that show a ready
// picture through setContents.
class TextView : public View
{
public:
    TextView(const QRectF& frame, QString text) : View(frame), m_text(std::move(text)) {}
    void draw(QPainter* p, const QRectF& b) override
    {
        p->setFont(m_font);
        p->setPen(QColor(105, 105, 105));
        p->drawText(b, Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    QFont m_font{QStringLiteral("Helvetica"), 12};
};

// Building this does all the setup, up to the first paint, so a benchmark that makes it before its
// loop times only its own step. The raw pointers are shortcuts into the tree under the host;
// nothing here deletes them, and they must not be used after the host is gone.
struct MainScreen
{
    std::unique_ptr<kit::WindowHost> host;
    QList<View*> thumbnails;
    QList<View*> captions;
    View* filterConsole = nullptr;
    View* textConsole = nullptr;
    // Counts what goes through add, so the host's root view is left out. The constructor makes 299
    // views whatever its argument, as the argument changes only alpha values.
    int views = 0;

    View* add(View* parent, View* view)
    {
        parent->addSubview(view);
        ++views;
        return view;
    }

    explicit MainScreen(bool everyConsoleVisible)
    {
        host = std::make_unique<kit::WindowHost>(QSizeF(1024, 768), kScale);
        View* root = host->rootView();
        View* main = add(root, new View(QRectF(0, 0, 1024, 768)));
        main->setBackgroundColor(Qt::white);

        View* preview = add(main, new View(QRectF(0, 0, 668, 668)));
        preview->setContents(makeImage(QSizeF(668, 668), 1, true));
        // The frames start at (60, 100), (210, 220) and (360, 340) and overlap, and the turns are
        // 0, -12 and -24 degrees, so blended and rotated pictures are both part of the cost.
        for (int i = 0; i < 3; ++i) {
            View* caption = add(preview, new View(QRectF(60 + 150 * i, 100 + 120 * i, 304, 304)));
            caption->setContents(makeImage(QSizeF(304, 304), 10 + i, false));
            caption->setTransform(QTransform().rotate(-12.0 * i));
            captions << caption;
        }

        View* bar = add(main, new View(QRectF(0, 668, 668, 100)));
        bar->setBackgroundColor(QColor(60, 60, 60));
        for (int i = 0; i < 6; ++i) {
            View* button = add(bar, new View(QRectF(20 + 108 * i, 14, 72, 72)));
            button->setContents(makeImage(QSizeF(72, 72), 20 + i, false));
        }

        // Light console: tabs and the scrolling grid of 50 effect thumbnails.
        View* console = add(main, new View(QRectF(668, 0, 356, 718)));
        console->setBackgroundColor(Qt::white);
        console->setClipsToBounds(true);
        for (int i = 0; i < 4; ++i)
            add(console, new TextView(QRectF(89 * i, 0, 89, 30), QStringLiteral("Tab %1").arg(i)));
        View* grid = add(console, new View(QRectF(0, 46, 356, 672)));
        grid->setClipsToBounds(true);
        // Fifty thumbnails in threes make 17 rows of 102 points, hence 1734. The grid is 672 high
        // and has to clip: row 6 starts at 627 and is cut, and rows 7 to 16 lie wholly outside.
        View* content = add(grid, new View(QRectF(0, 0, 350, 1734)));
        for (int n = 0; n < 50; ++n) {
            View* thumb = add(content, new View(QRectF(35 + 107 * (n % 3), 15 + 102 * (n / 3), 72, 72)));
            thumb->setContents(makeImage(QSizeF(72, 72), 100 + n, true));
            thumb->setCornerRadius(10);
            thumb->setClipsToBounds(true);
            thumb->setBorderColor(QColor(254, 112, 34));
            // Just one thumbnail has a visible border, like a selected one: n = 11 is column 2,
            // row 3, at (249, 321).
            thumb->setBorderWidth(n == 11 ? 2 : 0);
            thumbnails << thumb;
        }

        // Filter console: 21 round thumbnails with name labels.
        filterConsole = add(main, new View(QRectF(668, 0, 356, 718)));
        filterConsole->setBackgroundColor(Qt::white);
        filterConsole->setClipsToBounds(true);
        for (int f = 0; f < 21; ++f) {
            const QRectF frame(35 + 107 * (f % 3), 15 + 102 * (f / 3), 72, 72);
            View* thumb = add(filterConsole, new View(frame));
            thumb->setContents(makeImage(QSizeF(72, 72), 200 + f, true));
            // Half of the 72-point side, which makes the clip a circle.
            thumb->setCornerRadius(36);
            thumb->setClipsToBounds(true);
            // The label is a sibling of the thumbnail, not its child: it lies below the
            // thumbnail's bounds, and the thumbnail clips to them.
            add(filterConsole, new TextView(QRectF(frame.x(), frame.bottom(), 72, 20), QStringLiteral("Filter %1").arg(f)));
        }

        // Text console: 72 colour swatches and 16 effect samples with labels.
        textConsole = add(main, new View(QRectF(668, 0, 356, 718)));
        textConsole->setBackgroundColor(Qt::white);
        textConsole->setClipsToBounds(true);
        for (int s = 0; s < 72; ++s) {
            View* swatch = add(textConsole, new View(QRectF(10 + 58 * (s % 6), 40 + 56 * (s / 6), 50, 50)));
            swatch->setCornerRadius(25);
            swatch->setClipsToBounds(true);
            // Hues must stay below 360. Here s * 8 reaches at most 328, but the second colour adds
            // 40 and needs the wrap (328 + 40 gives 8). In the other branch the last swatch gets
            // (71 - 42) * 12 = 348.
            if (s < 42) {
                kit::Gradient g;
                g.colors = {QColor::fromHsv(s * 8, 255, 255), QColor::fromHsv((s * 8 + 40) % 360, 255, 160)};
                swatch->setGradient(g);
            } else {
                swatch->setBackgroundColor(QColor::fromHsv((s - 42) * 12, 200, 220));
            }
        }
        for (int e = 0; e < 16; ++e) {
            View* effect = add(textConsole, new View(QRectF(10 + 86 * (e % 4), 720 - 160 + 40 * (e / 4), 36, 36)));
            effect->setBackgroundColor(QColor(202, 202, 202));
            effect->setCornerRadius(18);
            effect->setClipsToBounds(true);
            add(effect, new TextView(QRectF(0, 0, 36, 36), QStringLiteral("A")));
        }
        // Light console pages other than the effects grid: sliders and labels.
        for (int page = 0; page < 3; ++page) {
            View* pane = add(console, new View(QRectF(0, 46, 356, 672)));
            // These pages stay hidden even when every console is visible, so they measure what
            // views at alpha 0 cost in the tree.
            pane->setAlpha(0);
            for (int row = 0; row < 6; ++row) {
                add(pane, new TextView(QRectF(20, 40 + 90 * row, 120, 30), QStringLiteral("Value %1").arg(row)));
                View* track = add(pane, new View(QRectF(20, 75 + 90 * row, 316, 8)));
                track->setBackgroundColor(QColor(220, 220, 220));
                track->setCornerRadius(4);
                // In the track's coordinates the knob runs from -10 to 18, centred on the 8-point
                // track at 4. The track must not clip, or the 10 points above and below would be
                // lost.
                View* thumb = add(track, new View(QRectF(150, -10, 28, 28)));
                thumb->setCornerRadius(14);
                thumb->setBackgroundColor(Qt::white);
                thumb->setBorderWidth(1);
            }
        }
        // Share console: 12 target buttons with names.
        View* share = add(main, new View(QRectF(668, 0, 356, 718)));
        share->setBackgroundColor(Qt::white);
        // All four consoles share one rectangle. With everyConsoleVisible they are all left at
        // full alpha, stacked on each other.
        share->setAlpha(everyConsoleVisible ? 1 : 0);
        for (int t = 0; t < 12; ++t) {
            const QRectF frame(35 + 107 * (t % 3), 15 + 102 * (t / 3), 72, 72);
            View* button = add(share, new View(frame));
            button->setContents(makeImage(QSizeF(72, 72), 300 + t, false));
            add(share, new TextView(QRectF(frame.x(), frame.bottom(), 72, 30), QStringLiteral("Target %1").arg(t)));
        }
        if (!everyConsoleVisible) {
            // As on the screen: one console shows, the others wait at alpha 0.
            filterConsole->setAlpha(0);
            textConsole->setAlpha(0);
        }
        // Handles the events of the first show here, so that they don't fall into the first timed
        // iteration. It needs a QApplication to exist already.
        host->show();
        QCoreApplication::processEvents();
    }
};

// repaint() paints before it returns, so each iteration is one whole redraw without the event
// loop; update() would only post a request, and several could merge into one.
void BM_FullRedraw(benchmark::State& state)
{
    MainScreen screen(state.range(0) != 0);
    QWidget* viewport = screen.host->viewport();
    for (auto _ : state)
        viewport->repaint();
    state.counters["views"] = screen.views;
    // The ratio counts once per axis: 1024 x 768 at ratio 2 would be 3,145,728 pixels.
    state.counters["pixels"] = viewport->width() * viewport->height() * viewport->devicePixelRatioF() *
                               viewport->devicePixelRatioF();
}
BENCHMARK(BM_FullRedraw)->Arg(0)->Arg(1)->ArgName("all_consoles")->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

// Counts the paint events the viewport receives.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    // Returning false passes the event on to the viewport. Returning true would swallow the
    // paints, and the benchmark would time moves that draw nothing.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void BM_MoveOneView(benchmark::State& state)
{
    MainScreen screen(false);
    PaintCounter counter;
    // Installed after the screen has handled its first events, so paints from the setup are not
    // counted.
    screen.host->viewport()->installEventFilter(&counter);
    View* thumb = screen.thumbnails.at(4);
    const QPointF home = thumb->center();
    int step = 0;
    for (auto _ : state) {
        // Offsets are taken from home, so the view doesn't drift. After the first step of 3 points
        // each move is 6 points, from +3 to -3 or back, and never leaves the centre unchanged.
        thumb->setCenter(home + QPointF((++step % 2) ? 3 : -3, 0));
        QCoreApplication::processEvents(); // scene update, viewport update, paint
    }
    // Divided by the iterations: 1 means one paint for each move, less means that moves were
    // merged or not painted.
    state.counters["paints_per_move"] = benchmark::Counter(counter.paints, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MoveOneView)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

// A caption dragged (translation) or turned (a new angle every step), as by
// the overlay's gestures: only the caption's area is drawn again.
void BM_TransformCaption(benchmark::State& state)
{
    MainScreen screen(false);
    View* caption = screen.captions.at(1);
    const QTransform start = caption->transform();
    int step = 0;
    for (auto _ : state) {
        ++step;
        // Each step starts from the caption's first transform, so changes don't add up: the angle
        // alternates between -11 and -13 degrees. QTransform applies the new operation before the
        // existing turn, so a drag of 3.5 runs along the caption's own tilted axis, about (3.4,
        // -0.7) in the preview.
        QTransform t = start;
        if (state.range(0) == 0)
            t.translate((step % 2) ? 3.5 : -3.5, 0);
        else
            t.rotate(step % 2 ? 1.0 : -1.0);
        caption->setTransform(t);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_TransformCaption)->Arg(0)->Arg(1)->ArgName("turn")->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

// Nothing changes between iterations and no events are run, so this times renderWindow alone on an
// unchanged tree.
void BM_RenderWindowToImage(benchmark::State& state)
{
    MainScreen screen(false);
    for (auto _ : state) {
        QImage image = screen.host->renderWindow();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_RenderWindowToImage)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
