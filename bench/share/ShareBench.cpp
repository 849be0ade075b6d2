// From the tap on "Albums" to "Saved!" for a 3000 x 3000 photo with three
// captions, on the phone's share screen and the tablet's share console: the
// activity indicator, the 0.01 s hand-over, the composition at full
// resolution on the thread pool, the JPEG and its file, and the recipe beside
// it. Real time and a real clock: what the user waits for.
//
// Meanwhile a 1 ms timer ticks on the main thread; the longest gap between its
// ticks is how long the screen stopped answering (counter max_main_block_ms).
// busy_first says the indicator was up before the composition began.
// Run on two cores with run-2-cores.sh.
#include "app/ViewController.h"
#include "captions/CaptionManager.h"
#include "captions/CaptionView.h"
#include "platform/kit/controls/Button.h"
#include "platform/kit/screens/ActivityIndicator.h"
#include "platform/kit/screens/AlertView.h"
#include "platform/sharing/Sharers.h"
#include "share/ShareConsole.h"
#include "share/ShareCore.h"
#include "share/ShareViewController.h"
#include "tests/common/MainScreenHarness.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cmath>

namespace {

QImage photo(int side)
{
    QImage img(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < side; ++x)
            row[x] = qRgb(x * 255 / (side - 1), y * 255 / (side - 1), (x ^ y) & 0xff);
    }
    return img;
}

// The longest pause of the main thread's event loop while it runs.
class BlockWatch
{
public:
    BlockWatch()
    {
        m_timer.setInterval(1);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_timer.start();
    }
    double stopMs()
    {
        m_timer.stop();
        m_longest = std::max(m_longest, m_clock.nsecsElapsed() - m_last);
        return m_longest / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// XDG_RUNTIME_DIR pointed elsewhere while it lives.
class PrivateRuntimeDir
{
public:
    explicit PrivateRuntimeDir(const QString& path) : m_saved(qgetenv("XDG_RUNTIME_DIR"))
    {
        qputenv("XDG_RUNTIME_DIR", path.toUtf8());
    }
    ~PrivateRuntimeDir() { qputenv("XDG_RUNTIME_DIR", m_saved); }
    PrivateRuntimeDir(const PrivateRuntimeDir&) = delete;
    PrivateRuntimeDir& operator=(const PrivateRuntimeDir&) = delete;

private:
    QByteArray m_saved;
};

void BM_AlbumsTapToSaved(benchmark::State& state)
{
    const bool tablet = state.range(0) != 0;
    // A private temporary folder: the photo cache is one fixed file there,
    // which other runs on this machine must not share.
    QTemporaryDir runtime;
    const PrivateRuntimeDir privateRuntime(runtime.path()); // outlives the screen below
    QTemporaryDir album;
    sharing::DesktopSharers::setAlbumDirectory(album.path());
    screenharness::ShownMainScreen screen(tablet ? QStringLiteral("tablet") : QStringLiteral("phone"), 2);
    ViewController& vc = *screen.controller;
    vc.capture().chooseImage(photo(3000));
    screen.settle();
    if (!vc.isEditMode()) {
        state.SkipWithError("no photo in edit mode");
        return;
    }
    for (const char* text : {"Sunrise", "over the bay", "Sunvale"})
        vc.captions().addNewText(QString::fromLatin1(text));

    std::shared_ptr<ShareViewController> phoneScreen;
    kit::Button* albums = nullptr;
    if (tablet) {
        vc.btnShareClicked();
        albums = qobject_cast<kit::Button*>(vc.shareConsoleView()->viewWithTag(sharetags::kAlbums));
    } else {
        phoneScreen = std::make_shared<ShareViewController>(&vc);
        albums = qobject_cast<kit::Button*>(phoneScreen->view()->viewWithTag(sharetags::kAlbums));
    }
    if (!albums) {
        state.SkipWithError("no Albums target");
        return;
    }

    kit::ActivityIndicator* indicator = kit::ActivityIndicator::shared();
    BlockWatch watch;
    double longestBlock = 0;
    int busyFirst = 1;
    for (auto _ : state) {
        watch.start();
        albums->sendActions(kit::TouchUpInside);
        if (indicator->mode() != kit::ActivityIndicator::Mode::Busy)
            busyFirst = 0;
        QElapsedTimer limit;
        limit.start();
        while (!(indicator->mode() == kit::ActivityIndicator::Mode::Success && indicator->text() == QLatin1String("Saved!"))
               && limit.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        state.PauseTiming();
        longestBlock = std::max(longestBlock, watch.stopMs());
        if (limit.elapsed() >= 30000) {
            // Say what the screen shows instead.
            QString shown = indicator->text();
            for (kit::View* v : screen.window->rootView()->subviews())
                if (auto* alert = qobject_cast<kit::AlertView*>(v))
                    shown += QStringLiteral(" / ") + alert->message();
            static QByteArray error;
            error = QStringLiteral("no \"Saved!\": %1").arg(shown).toUtf8();
            state.SkipWithError(error.constData());
            break;
        }
        indicator->hide();
        // The phone screen keeps its picture for the visit; each round here is
        // a first share.
        if (phoneScreen)
            phoneScreen->core()->clear();
        for (const QString& f : QDir(album.path()).entryList(QDir::Files))
            QFile::remove(album.filePath(f));
        state.ResumeTiming();
    }
    state.counters["max_main_block_ms"] = longestBlock;
    state.counters["busy_first"] = busyFirst;
    phoneScreen.reset();
    sharing::DesktopSharers::setAlbumDirectory(QString());
}
BENCHMARK(BM_AlbumsTapToSaved)->Arg(0)->Arg(1)->ArgName("tablet")->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace
