// The All table of the font browser on the tablet at scale 2: a table of
// 356 x 666 points in the console's place, one row per font name, each row's
// text drawn in its font at size 20, cells reused under "FontCell".
//
// The machine has far fewer than 2,000 fonts, so the catalog of 2,000 names is
// the installed fonts' names repeated, with every fourth name one that
// resolves to nothing (those rows are drawn in the default font).
//
// Targets on two cores (taskset -c 0,1):
// - building the table, from the list of names to the first painted frame:
//   150 ms;
// - a fling through all 2,000 rows at 60 frames a second: every frame within
//   16 ms, cells coming into view included, by name and in preview mode (the
//   same 12 characters in every font). Reported as the median and the worst
//   frame; the first fling of a run resolves every name for the first time.
#include "platform/kit/View.h"
#include "platform/kit/WindowHost.h"
#include "platform/kit/controls/TableView.h"
#include "styling/FontManager.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

using kit::IndexPath;
using kit::TableView;
using kit::TableViewCell;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

constexpr int kRows = 2000;
const QRectF kTableFrame(668, 52, 356, 666);

// 2,000 names: the machine's fonts over and over, every fourth one unknown.
QStringList catalog()
{
    static const QStringList names = [] {
        const QStringList installed = FontManager::getAllFonts();
        QStringList list;
        list.reserve(kRows);
        for (int i = 0; list.size() < kRows; ++i) {
            if (i % 4 == 3 || installed.isEmpty())
                list.append(QStringLiteral("Unknown Font %1").arg(i, 4, 10, QLatin1Char('0')));
            else
                list.append(installed.at((i - i / 4) % installed.size()));
        }
        return list;
    }();
    return names;
}

// The browser's rows: the name, or in preview mode the caption's first 12
// characters, in the row's font at size 20.
struct FontRows : kit::TableViewDataSource {
    QStringList names;
    bool preview = false;
    QString previewText = QStringLiteral("HelloWorld W");
    int made = 0;

    int numberOfRows(TableView*, int) override { return int(names.size()); }
    TableViewCell* cellForRow(TableView* table, const IndexPath& path) override
    {
        TableViewCell* cell = table->dequeueReusableCell(QStringLiteral("FontCell"));
        if (!cell) {
            cell = new TableViewCell(QStringLiteral("FontCell"));
            cell->setBackgroundColor(Qt::white);
            cell->setSelectedBackgroundColor(QColor::fromRgbF(0.9f, 0.45f, 0.2f));
            ++made;
        }
        const QString& name = names.at(path.row);
        cell->textLabel()->setText(preview ? previewText : name);
        cell->textLabel()->setFont(FontManager::fontNamed(name, 20));
        return cell;
    }
};

class PaintCounter : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
    int paints = 0;
};

// The tablet window at scale 2 with an empty console where the table goes.
struct Screen {
    Screen()
    {
        host = std::make_unique<kit::WindowHost>(QSizeF(1024, 768), 2.0);
        kit::View* root = host->rootView();
        root->setBackgroundColor(Qt::white);
        auto* preview = new kit::View(QRectF(0, 0, 668, 668));
        preview->setBackgroundColor(QColor(40, 40, 40));
        root->addSubview(preview);
        pane = new kit::View(kTableFrame);
        pane->setBackgroundColor(Qt::white);
        root->addSubview(pane);
        host->viewport()->installEventFilter(&counter);
        host->show();
        const int before = counter.paints;
        waitForPaint(before);
    }

    // Runs events until the window has repainted after `before` paints.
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

    TableView* addTable(FontRows& rows)
    {
        auto* table = new TableView(QRectF(QPointF(), kTableFrame.size()));
        table->setSeparatorColor(Qt::transparent);
        table->setDataSource(&rows);
        pane->addSubview(table);
        return table;
    }

    std::unique_ptr<kit::WindowHost> host;
    kit::View* pane = nullptr;
    PaintCounter counter;
};

// From the list of names to the first painted frame of a new table.
void BM_BuildAllTable(benchmark::State& state)
{
    Screen screen;
    const QStringList names = catalog();
    std::vector<double> times;
    for (auto _ : state) {
        const int before = screen.counter.paints;
        const auto start = Clock::now();
        FontRows rows;
        rows.names = names;
        TableView* table = screen.addTable(rows);
        if (!screen.waitForPaint(before))
            state.SkipWithError("the window did not repaint");
        times.push_back(msSince(start));
        state.PauseTiming();
        delete table;
        screen.waitForPaint(screen.counter.paints);
        state.ResumeTiming();
    }
    if (!times.empty()) {
        state.counters["first_ms"] = times.front();
        state.counters["worst_ms"] = *std::max_element(times.begin(), times.end());
    }
}
BENCHMARK(BM_BuildAllTable)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);

// One fling from the top to the bottom: every frame moves the content by
// `step` points (arg 1; 132 points is three rows a frame, 666 a whole table
// height, so every cell in view is new), then the window repaints.
void BM_FlingAllRows(benchmark::State& state)
{
    Screen screen;
    FontRows rows;
    rows.names = catalog();
    rows.preview = state.range(0) != 0;
    TableView* table = screen.addTable(rows);
    screen.waitForPaint(screen.counter.paints - 1);
    const qreal step = qreal(state.range(1));
    const qreal bottom = table->contentSize().height() - table->bounds().height();
    std::vector<double> frames;
    int maxVisible = 0;
    for (auto _ : state) {
        table->setContentOffset(QPointF(0, 0));
        screen.waitForPaint(screen.counter.paints);
        for (qreal y = step; y < bottom + step; y += step) {
            const int before = screen.counter.paints;
            const auto start = Clock::now();
            table->setContentOffset(QPointF(0, std::min(y, bottom)));
            if (!screen.waitForPaint(before)) {
                state.SkipWithError("the window did not repaint");
                break;
            }
            frames.push_back(msSince(start));
            maxVisible = std::max(maxVisible, int(table->visibleCells().size()));
        }
    }
    std::sort(frames.begin(), frames.end());
    if (!frames.empty()) {
        state.counters["frames"] = double(frames.size());
        state.counters["median_ms"] = frames[frames.size() / 2];
        state.counters["p99_ms"] = frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
        state.counters["worst_ms"] = frames.back();
    }
    state.counters["cells_made"] = rows.made;
    state.counters["rows_in_view"] = maxVisible;
    delete table;
}
// The first fling of the run meets every name for the first time.
BENCHMARK(BM_FlingAllRows)
    ->Args({0, 132})
    ->Args({0, 132})
    ->Args({1, 132})
    ->Args({0, 666})
    ->Args({1, 666})
    ->ArgNames({"preview", "step"})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
