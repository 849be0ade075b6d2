/*
 * Drives a running sunvale from outside and measures what it draws. App::start launches the
 * program, waits for its report of a first frame and stores the window id that the pointer, resize
 * and screenshot calls then use, so it has to succeed before them. Input goes out through
 * short-lived xdotool processes run by run(), and pictures come back through xwd as QImages. The
 * free measuring functions clip an area first, then walk its pixels row by row, and report an area
 * they cannot measure as a test failure plus a value that comparisons reject.
 */
#include "E2EHarness.h"

#include "XwdImage.h"

#include "tests/common/TestSupport.h"

#include <QDir>
#include <QHash>
#include <QLineF>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

#ifndef SUNVALE_BINARY
#error "SUNVALE_BINARY must name the sunvale executable"
#endif

namespace e2e {

QString run(const QString& program, const QStringList& args, int timeoutMs, bool* ok)
{
    QProcess p;
    p.start(program, args);
    const bool finished = p.waitForFinished(timeoutMs);
    // A program that could not be started also ends up here with finished false, so ok covers a
    // missing executable, a timeout, a crash and a non-zero exit code alike.
    if (ok)
        *ok = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!finished)
        p.kill();
    // After a timeout this still returns whatever was printed so far, so a caller that cares must
    // look at ok and not only at the text.
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

void pause(int ms)
{
    QThread::msleep(ms);
}

// The weights add up to 1, so the result stays in 0 to 255 and a grey pixel keeps its value: (24,
// 24, 24) gives 24.
double luminance(QRgb c)
{
    return 0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c);
}

QRect clipped(const QImage& image, const QRect& area)
{
    // QRect::intersected gives a null rectangle when the two do not meet. Its bottom lies above
    // its top, so loops over it run zero times even where a caller does not test for it.
    const QRect inside = area.intersected(image.rect());
    if (inside.isEmpty())
        ADD_FAILURE() << "the measured area " << area.x() << "," << area.y() << " " << area.width() << "x"
                      << area.height() << " misses the " << image.width() << "x" << image.height() << " screenshot";
    return inside;
}

double nothing()
{
    return std::numeric_limits<double>::quiet_NaN();
}

// The cast holds only for formats with 32 bits per pixel, and y is not checked, so callers take it
// from a clipped rectangle. The pointer looks into the image's own data and is good only as long
// as that image lives unchanged.
const QRgb* row(const QImage& image, int y)
{
    return reinterpret_cast<const QRgb*>(image.constScanLine(y));
}

int countIn(const QImage& shot, const QRect& area, bool (*is)(QRgb))
{
    const QRect r = clipped(shot, area);
    if (r.isEmpty())
        return -1;
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += is(row(shot, y)[x]);
    return n;
}

double meanDifference(const QImage& a, const QImage& b, const QRect& area, bool (*leaveOut)(QRgb))
{
    QRect r = clipped(a, area);
    if (r.isEmpty())
        return nothing();
    // The second clip narrows the area to what both pictures have. If nothing is left, the loops
    // are skipped, n stays 0 and the result is nothing().
    r = clipped(b, r);
    // Converting makes the row() cast valid whatever format came in. The copies are named locals
    // because the row pointers below point into them.
    const QImage pa = a.convertToFormat(QImage::Format_RGB32), pb = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const QRgb* ra = row(pa, y);
        const QRgb* rb = row(pb, y);
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = ra[x], q = rb[x];
            if (leaveOut && (leaveOut(p) || leaveOut(q)))
                continue;
            // Three channel differences go into the sum, so n grows by 3: a single pixel that is
            // off by 6, 3 and 0 gives 9 / 3 = 3.
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            n += 3;
        }
    }
    return n ? sum / n : nothing();
}

double lightCorrelation(const QImage& shot, const QImage& light, int previewSide, const QRect& band,
                        bool (*leaveOut)(QRgb))
{
    // The light is forced into a square without keeping its proportions, so that point (x, y) of
    // it lies under point (x, y) of the screenshot. That relies on the preview starting at the
    // window's top left corner.
    const QImage scaled = light.scaled(previewSide, previewSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGB32);
    QRect r = clipped(shot, band);
    if (r.isEmpty())
        return nothing();
    r = clipped(scaled, r);
    const QImage s32 = shot.convertToFormat(QImage::Format_RGB32);
    double n = 0, sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const QRgb* rs = row(s32, y);
        const QRgb* rl = row(scaled, y);
        for (int x = r.left(); x <= r.right(); ++x) {
            if (leaveOut && leaveOut(rs[x]))
                continue;
            const double a = luminance(rs[x]), b = luminance(rl[x]);
            n += 1;
            sa += a;
            sb += b;
            saa += a * a;
            sbb += b * b;
            sab += a * b;
        }
    }
    if (n == 0)
        return nothing();
    // Covariance as the mean of the products minus the product of the means. For luminances 10, 20
    // against 30, 50: 1300 / 2 - 15 * 40 = 50, with variances 25 and 100, so the result is 50 /
    // sqrt(2500) = 1.
    const double cov = sab / n - (sa / n) * (sb / n);
    const double va = saa / n - (sa / n) * (sa / n), vb = sbb / n - (sb / n) * (sb / n);
    // A side of one even luminance has no variance, and rounding could push it slightly below
    // zero. Both cases give 0, no correlation, instead of a division by zero or the root of a
    // negative number.
    return va > 0 && vb > 0 ? cov / std::sqrt(va * vb) : 0;
}

QString homeFor(const QString& device)
{
    return testsupport::scratch().path() + QLatin1Char('/') + device;
}

// Skipping or a failed ASSERT here keeps the test body from running. The display is looked at
// first, so a machine without one skips even if the tools are missing too.
void E2ETest::SetUp()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "no X display: run through ctest, which starts Xvfb";
    for (const char* tool : {"xdotool", "xwd"})
        ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) << tool << " is missing";
}

App::App(QString shotPrefix)
    : m_shotPrefix(std::move(shotPrefix))
{
}

App::~App()
{
    stop();
}

// `why` is written without a null check, so it must point to a string. A false result can leave
// the process running; stop() or the destructor ends it.
bool App::start(const QString& device, const QString& home, QString* why, const Environment& extra,
                const QString& camera)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("SUNVALE_REPORT_FIRST_FRAME"), QStringLiteral("1"));
    // A private home: no settings or pictures of the user's come in.
    for (const char* dir : {"config", "cache", "data"})
        QDir(home).mkpath(QString::fromLatin1(dir));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    // Inserted last, so an entry in `extra` replaces a variable of the same name set above, the
    // private folders included.
    for (const auto& [name, value] : extra)
        env.insert(name, value);
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QStringLiteral(SUNVALE_BINARY),
                    {QStringLiteral("--device"), device, QStringLiteral("--scale"), QStringLiteral("1"),
                     QStringLiteral("--camera"), camera});
    if (!m_process.waitForStarted(10000)) {
        *why = QStringLiteral("sunvale did not start");
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    QByteArray out;
    // The output is collected in `out` because the message may arrive split over two reads. Each
    // round waits 200 ms at most, so an early exit is noticed soon and reported with its error
    // output rather than after the full 20 s.
    while (!out.contains("first preview frame") && timer.elapsed() < 20000) {
        if (m_process.state() != QProcess::Running) {
            *why = QStringLiteral("sunvale exited: ") + QString::fromLocal8Bit(m_process.readAllStandardError());
            return false;
        }
        m_process.waitForReadyRead(200);
        out += m_process.readAllStandardOutput();
    }
    if (!out.contains("first preview frame")) {
        *why = QStringLiteral("no first preview frame within 20 s");
        return false;
    }
    bool ok = false;
    // With --sync xdotool itself waits for a window to show, and the 10 s limit of run() bounds
    // that wait. The search may list several ids, one per line; the first is kept.
    m_window = run(QStringLiteral("xdotool"),
                   {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                    QStringLiteral("--pid"), QString::number(m_process.processId())},
                   10000, &ok)
                   .section(QLatin1Char('\n'), 0, 0);
    if (!ok || m_window.isEmpty()) {
        *why = QStringLiteral("no window found");
        return false;
    }
    return true;
}

void App::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // A polite request first, with 5 s to shut down; only a process that ignores it is killed.
    // Waiting after the kill lets QProcess take note of the end.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

bool App::running() const
{
    return m_process.state() == QProcess::Running;
}

void App::click(double x, double y)
{
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), m_window,
                                    QString::number(qRound(x)), QString::number(qRound(y)),
                                    QStringLiteral("click"), QStringLiteral("1")});
}

void App::hover(double x, double y)
{
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), m_window,
                                    QString::number(qRound(x)), QString::number(qRound(y))});
}

bool App::pointAtWindow(const QString& title, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    QString id;
    // The deadline is worked out anew each round. There is no --sync here, so the loop alone
    // decides how long to wait. xdotool reads the title as a regular expression.
    while (id.isEmpty() && timer.elapsed() < deadline(timeoutMs)) {
        id = run(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                  QString::number(m_process.processId()), QStringLiteral("--name"), title})
                 .section(QLatin1Char('\n'), 0, 0);
        if (id.isEmpty())
            pause(100);
    }
    if (id.isEmpty())
        return false;
    // Only the pointer moves to the other window; m_window stays, so later clicks still go to the
    // main one.
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), id,
                                    QStringLiteral("40"), QStringLiteral("40")});
    return true;
}

void App::wheel(double x, double y, int notches)
{
    // X reports wheel turns as button clicks, 5 for down and 4 for up, so -3 notches become three
    // clicks of button 4.
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), m_window,
                                    QString::number(qRound(x)), QString::number(qRound(y)), QStringLiteral("click"),
                                    QStringLiteral("--repeat"), QString::number(std::abs(notches)),
                                    QStringLiteral("--delay"), QStringLiteral("30"),
                                    notches >= 0 ? QStringLiteral("5") : QStringLiteral("4")});
}

void App::clickAndSettle(double x, double y, const QRect& watch)
{
    // Two shots in a row the same in `watch`, and `also` holding for the later.
    auto settle = [&](auto also) {
        QImage prior, latest;
        auto settled = [&] {
            EXPECT_LT(meanDifference(prior, latest, watch), 0.5)
                << "still moving around the click at " << x << "," << y;
            also(latest);
        };
        waitForScreenshot([&](const QImage& shot) {
            // Moves the window of two shots on by one. The first shot has no predecessor and
            // cannot settle anything.
            prior = std::exchange(latest, shot);
            return !prior.isNull() && passesQuietly(settled);
        });
        // Run once more outside passesQuietly, so that after a timeout the failures reach the
        // test's record.
        settled();
        return latest;
    };
    const QImage before = settle([](const QImage&) {});
    click(x, y);
    // Stillness alone is not enough: while the app has not reacted yet, two equal shots still
    // match `before`, the 2.0 check fails and polling goes on.
    settle([&](const QImage& after) {
        EXPECT_GT(meanDifference(before, after, watch), 2.0) << "the click at " << x << "," << y << " changed nothing";
    });
}

void App::doubleClick(double x, double y)
{
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), m_window,
                                    QString::number(qRound(x)), QString::number(qRound(y)),
                                    QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                                    QStringLiteral("--delay"), QStringLiteral("100"), QStringLiteral("1")});
}

void App::drag(double x0, double x1, double y)
{
    auto move = [this, y](double x) {
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), m_window,
                                        QString::number(qRound(x)), QString::number(qRound(y))});
    };
    move(x0);
    run(QStringLiteral("xdotool"), {QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int i = 1; i <= 8; ++i) {
        // The button is already down at x0, so each step is seen as part of the drag. From 100 to
        // 180 the stops are 110, 120 and so on, and the eighth is exactly x1.
        move(x0 + (x1 - x0) * i / 8.0);
        pause(30); // a paced drag, as a hand makes it
    }
    run(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
}

void App::dragAlong(const QList<QPointF>& path)
{
    if (path.isEmpty())
        return;
    auto move = [this](const QPointF& p) {
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), m_window,
                                        QString::number(qRound(p.x())), QString::number(qRound(p.y()))});
    };
    move(path.first());
    run(QStringLiteral("xdotool"), {QStringLiteral("mousedown"), QStringLiteral("1")});
    for (qsizetype i = 1; i < path.size(); ++i) {
        const QPointF from = path[i - 1], to = path[i];
        // A stretch of (60, 40) is about 72.1 long and gets 8 steps of about 9 each. The minimum
        // of 1 gives a repeated point one move as well. A path of one point is a press and a
        // release in place.
        const int steps = std::max(1, int(std::ceil(QLineF(from, to).length() / 10)));
        for (int k = 1; k <= steps; ++k) {
            move(from + (to - from) * k / double(steps));
            pause(30);
        }
    }
    run(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
}

void App::type(const QString& text)
{
    run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
}

void App::key(const QString& keys)
{
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
}

void App::keyDown(const QString& keys)
{
    // The key stays down on the X server until keyUp, also for input sent by the other methods in
    // between.
    run(QStringLiteral("xdotool"), {QStringLiteral("keydown"), keys});
}

void App::keyUp(const QString& keys)
{
    run(QStringLiteral("xdotool"), {QStringLiteral("keyup"), keys});
}

void App::resize(int width, int height)
{
    run(QStringLiteral("xdotool"),
        {QStringLiteral("windowsize"), m_window, QString::number(width), QString::number(height)});
}

QImage App::screenshot()
{
    QProcess xwd;
    xwd.start(QStringLiteral("xwd"), {QStringLiteral("-silent"), QStringLiteral("-id"), m_window});
    xwd.waitForFinished(10000);
    QImage shot = readXwd(xwd.readAllStandardOutput());
    const QString keep = qEnvironmentVariable("SUNVALE_E2E_SHOTS");
    if (!keep.isEmpty() && !shot.isNull()) {
        // Numbered per prefix: each test file's shots count from 001.
        static QHash<QString, int> shots;
        shot.save(QStringLiteral("%1/%2-%3.png")
                      .arg(keep, m_shotPrefix)
                      .arg(++shots[m_shotPrefix], 3, 10, QLatin1Char('0')));
    }
    return shot;
}

} // namespace e2e
