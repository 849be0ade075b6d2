#pragma once
// What the end-to-end tests share: the real sunvale started on the X server in a
// private home, real input from xdotool, xwd screenshots, and the pixel measures
// the checks are made of.
#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace e2e {

// Runs a program to its end (or `timeoutMs`) and returns its trimmed standard
// output; `ok` says whether it finished with exit code 0.
QString run(const QString& program, const QStringList& args, int timeoutMs = 10000, bool* ok = nullptr);

void pause(int ms);

double luminance(QRgb c);

// Mean absolute difference per channel over an area. Pixels where `leaveOut`
// holds for either picture are not counted.
double meanDifference(const QImage& a, const QImage& b, const QRect& area, bool (*leaveOut)(QRgb) = nullptr);

// Pearson correlation between the screenshot's luminance in `band` (window
// pixels) and the light image, stretched to the preview's side, at the same
// points. Where the picture under the light is flat and dark, the screen blend
// is the light itself. Pixels `leaveOut` holds for are not counted.
double lightCorrelation(const QImage& shot, const QImage& light, int previewSide, const QRect& band,
                        bool (*leaveOut)(QRgb) = nullptr);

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

    // Starts sunvale on `device` with the test-pattern camera, in the private
    // `home` (its config, cache and data folders are made there) with `extra`
    // added to the environment, and waits for the first preview frame and the
    // window. `why` says what went wrong.
    bool start(const QString& device, const QString& home, QString* why, const Environment& extra = {});
    void stop();
    bool running() const;

    // A real click at window point (x, y); then time for animations and frames.
    void click(double x, double y, int settleMs = 500);
    // Press at (x0, y), move in steps to (x1, y), release.
    void drag(double x0, double x1, double y);

    // With SUNVALE_E2E_SHOTS naming a folder, every screenshot is kept there.
    QImage screenshot();

    // Polls screenshots until `done` holds or the time is up; the last shot.
    template <typename Done>
    QImage waitFor(Done done, int ms = 8000)
    {
        QElapsedTimer timer;
        timer.start();
        QImage shot = screenshot();
        while (!done(shot) && timer.elapsed() < ms) {
            pause(200);
            shot = screenshot();
        }
        return shot;
    }

private:
    QString m_shotPrefix;
    QProcess m_process;
    QString m_window;
};

} // namespace e2e
