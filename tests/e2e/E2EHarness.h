#pragma once
// What the end-to-end tests share: the real sunvale started on the X server in a
// private home, real input from xdotool, xwd screenshots, and the pixel measures
// the checks are made of.
#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace e2e {

// Runs a program to its end (or `timeoutMs`) and returns its trimmed standard
// output; `ok` says whether it finished with exit code 0.
QString run(const QString& program, const QStringList& args, int timeoutMs = 10000, bool* ok = nullptr);

void pause(int ms);

// How long the tests wait for a screen state to come about: generous, so that a
// loaded machine only makes them slower.
constexpr int kScreenDeadlineMs = 10000;
// Once the test has failed, later states get this long at most, so that a
// broken build fails in minutes, not in one deadline per check.
constexpr int kDeadlineAfterFailureMs = 2000;

// `timeoutMs`, or kDeadlineAfterFailureMs when the test has failed already.
inline int deadline(int timeoutMs)
{
    return ::testing::Test::HasFailure() ? std::min(timeoutMs, kDeadlineAfterFailureMs) : timeoutMs;
}

double luminance(QRgb c);

// `area` clipped to `image`. An area that misses the image altogether (or an
// empty area, or a null image) is a test failure, and the empty rectangle comes
// back: a measure over it gives nothing() or another value no check accepts.
QRect clipped(const QImage& image, const QRect& area);

// Row y of a screenshot (readXwd makes RGB32 pictures).
const QRgb* row(const QImage& image, int y);

// How many pixels of `area` (clipped to the shot) `is` holds for; -1 when the
// area misses the shot (and the test fails), so no count check passes on it.
int countIn(const QImage& shot, const QRect& area, bool (*is)(QRgb));

// What a measure returns when it counted no pixels: NaN, which fails every
// comparison a check makes with it.
double nothing();

// Mean absolute difference per channel over an area, clipped to both pictures.
// Pixels where `leaveOut` holds for either picture are not counted; nothing()
// when none is.
double meanDifference(const QImage& a, const QImage& b, const QRect& area, bool (*leaveOut)(QRgb) = nullptr);

// Pearson correlation between the screenshot's luminance in `band` (window
// pixels) and the light image, stretched to the preview's side, at the same
// points. Where the picture under the light is flat and dark, the screen blend
// is the light itself. Pixels `leaveOut` holds for are not counted; nothing()
// when none is left.
double lightCorrelation(const QImage& shot, const QImage& light, int previewSide, const QRect& band,
                        bool (*leaveOut)(QRgb) = nullptr);

// Whether `checks` (a block of EXPECT_... statements) runs without a failure.
// Its failures are kept out of the test's record.
template <typename Checks>
bool passesQuietly(Checks&& checks)
{
    ::testing::TestPartResultArray results;
    {
        const ::testing::ScopedFakeTestPartResultReporter quiet(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        checks();
    }
    for (int i = 0; i < results.size(); ++i)
        if (results.GetTestPartResult(i).failed())
            return false;
    return true;
}

// The folder a test run on `device` uses as the app's home.
QString homeFor(const QString& device);

// Skips without an X display; fails when xdotool or xwd is missing.
class E2ETest : public ::testing::Test {
protected:
    void SetUp() override;
};

// One running sunvale with its window.
class App {
public:
    using Environment = QList<QPair<QString, QString>>;

    // Screenshots kept through SUNVALE_E2E_SHOTS are named `<shotPrefix>-NNN.png`.
    explicit App(QString shotPrefix);
    ~App();

    // Starts sunvale on `device` with the `camera` choice (as --camera takes
    // it), in the private `home` (its config, cache and data folders are made
    // there) with `extra` added to the environment, and waits for the first
    // preview frame and the window. `why` says what went wrong.
    bool start(const QString& device, const QString& home, QString* why, const Environment& extra = {},
               const QString& camera = QStringLiteral("test-pattern"));
    void stop();
    bool running() const;

    // A real click at window point (x, y). It does not wait: the caller waits
    // for the state the click brings about.
    void click(double x, double y);
    // A click whose effect the next input needs: waits until `watch` stands
    // still, clicks, and waits until `watch` differs from before and stands
    // still again. Fails the test when that does not come about in time.
    void clickAndSettle(double x, double y, const QRect& watch);
    // A double click at (x, y), the two clicks 100 ms apart. It does not wait.
    void doubleClick(double x, double y);
    // Press at (x0, y), move in steps to (x1, y), release.
    void drag(double x0, double x1, double y);
    // Press at the first point, move through the others in paced steps of at
    // most 10 points, release at the last. It does not wait.
    void dragAlong(const QList<QPointF>& path);
    // `notches` turns of the mouse wheel over (x, y): positive towards the
    // end of the content (down, or right where only that scrolls). It does
    // not wait.
    void wheel(double x, double y, int notches);
    // Types `text` into the window that has the keyboard focus, with real key
    // events; `keys` are xdotool key names ("ctrl+Return", "Escape").
    void type(const QString& text);
    void key(const QString& keys);
    // A key held down and let go again, as xdotool names it ("backslash").
    void keyDown(const QString& keys);
    void keyUp(const QString& keys);
    // Moves the pointer into the app's window at (x, y) without clicking: with
    // no window manager the keys go to the window under the pointer.
    void hover(double x, double y);
    // Waits for another window of the app titled `title` (a dialog) and puts
    // the pointer into it, so that it gets the keys; false when none shows.
    bool pointAtWindow(const QString& title, int timeoutMs = kScreenDeadlineMs);
    // Asks for the window to be `width` x `height` pixels, as a window
    // manager's resize does. It does not wait.
    void resize(int width, int height);

    // With SUNVALE_E2E_SHOTS naming a folder, every screenshot is kept there.
    // A null image when xwd gave nothing readable.
    QImage screenshot();

    // Polls screenshots until `done(shot)` holds for one or `timeoutMs` has
    // passed (see deadline()); returns the last shot. Null shots are not shown
    // to `done`.
    template <typename Done>
    QImage waitForScreenshot(Done done, int timeoutMs = kScreenDeadlineMs)
    {
        timeoutMs = deadline(timeoutMs);
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            QImage shot = screenshot();
            if ((!shot.isNull() && done(shot)) || timer.elapsed() >= timeoutMs)
                return shot;
            pause(100);
        }
    }

    // The screen state a test expects, written as `checks(shot)`, a block of
    // EXPECT_... on one screenshot: polls until they all pass or the time is
    // up, then runs them once more on that last shot, so that what still fails
    // is reported. Returns that shot.
    template <typename Checks>
    QImage expectScreen(Checks checks, int timeoutMs = kScreenDeadlineMs)
    {
        const QImage shot = waitForScreenshot(
            [&checks](const QImage& s) { return passesQuietly([&] { checks(s); }); }, timeoutMs);
        checks(shot);
        return shot;
    }

    // The same for checks on two screenshots taken at least `spanMs` apart,
    // `checks(earlier, later)`: a picture that stands still or moves. Returns
    // the last pair.
    template <typename Checks>
    std::pair<QImage, QImage> expectScreens(int spanMs, Checks checks, int timeoutMs = kScreenDeadlineMs)
    {
        timeoutMs = deadline(timeoutMs);
        QElapsedTimer timer;
        timer.start();
        QImage earlier = screenshot();
        for (;;) {
            pause(spanMs);
            QImage later = screenshot();
            const bool readable = !earlier.isNull() && !later.isNull();
            if ((readable && passesQuietly([&] { checks(earlier, later); })) || timer.elapsed() >= timeoutMs) {
                checks(earlier, later);
                return {std::move(earlier), std::move(later)};
            }
            earlier = std::move(later);
        }
    }

private:
    QString m_shotPrefix;
    QProcess m_process;
    QString m_window;
};

} // namespace e2e
