// End to end, capture and import: the real sunvale on an X server with the
// test-pattern camera, a photo in the Pictures folder of a private home, real
// clicks from xdotool and xwd screenshots. The photo is picked through the
// picker (full screen on the phone, in the popover on the tablet), cropped on
// the crop screen, and checked in edit mode: the preview stops following the
// moving camera, shows the photo's colours and still has the light over it.
#include "XwdImage.h"

#include "edit/ResourceImage.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <cmath>

#ifndef SUNVALE_BINARY
#error "SUNVALE_BINARY must name the sunvale executable"
#endif

namespace {

QString run(const QString& program, const QStringList& args, int timeoutMs = 10000, bool* ok = nullptr)
{
    QProcess p;
    p.start(program, args);
    const bool finished = p.waitForFinished(timeoutMs);
    if (ok)
        *ok = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!finished)
        p.kill();
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

void pause(int ms)
{
    QThread::msleep(ms);
}

double luminance(QRgb c)
{
    return 0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c);
}

struct Means {
    double red = 0, green = 0, blue = 0;
};

Means meanColour(const QImage& shot, const QRect& area)
{
    Means m;
    int n = 0;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = shot.pixel(x, y);
            m.red += qRed(p);
            m.green += qGreen(p);
            m.blue += qBlue(p);
            ++n;
        }
    if (n) {
        m.red /= n;
        m.green /= n;
        m.blue /= n;
    }
    return m;
}

double meanDifference(const QImage& a, const QImage& b, const QRect& area)
{
    double sum = 0;
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            n += 3;
        }
    return n ? sum / n : 0;
}

// Correlation of the screenshot's luminance in `band` with the light image
// stretched to the preview: over a flat dark photo, the screen blend is the light.
double lightCorrelation(const QImage& shot, const QImage& light, int previewSide, const QRect& band)
{
    const QImage scaled = light.scaled(previewSide, previewSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGB32);
    double n = 0, sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x) {
            const double a = luminance(shot.pixel(x, y)), b = luminance(scaled.pixel(x, y));
            n += 1;
            sa += a;
            sb += b;
            saa += a * a;
            sbb += b * b;
            sab += a * b;
        }
    const double cov = sab / n - (sa / n) * (sb / n);
    const double va = saa / n - (sa / n) * (sa / n), vb = sbb / n - (sb / n) * (sb / n);
    return va > 0 && vb > 0 ? cov / std::sqrt(va * vb) : 0;
}

// 640 x 480: the left and right 80 columns red (cut away by the centred crop),
// the top half of the middle blue, the bottom half flat dark grey.
QImage pictureToPick()
{
    QImage img(640, 480, QImage::Format_RGB32);
    img.fill(QColor(24, 24, 24));
    QPainter p(&img);
    p.fillRect(QRect(0, 0, 80, 480), QColor(220, 0, 0));
    p.fillRect(QRect(560, 0, 80, 480), QColor(220, 0, 0));
    p.fillRect(QRect(80, 0, 480, 240), QColor(0, 0, 210));
    p.end();
    return img;
}

class App {
public:
    ~App() { stop(); }

    bool start(const QString& device, const QString& home, QString* why)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("SUNVALE_REPORT_FIRST_FRAME"), QStringLiteral("1"));
        for (const char* dir : {"config", "cache", "data", "Pictures"})
            QDir(home).mkpath(QString::fromLatin1(dir));
        pictureToPick().save(home + QStringLiteral("/Pictures/wide.png"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_PICTURES_DIR"), home + QStringLiteral("/Pictures"));
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral(SUNVALE_BINARY),
                        {QStringLiteral("--device"), device, QStringLiteral("--scale"), QStringLiteral("1"),
                         QStringLiteral("--camera"), QStringLiteral("test-pattern")});
        if (!m_process.waitForStarted(10000)) {
            *why = QStringLiteral("sunvale did not start");
            return false;
        }
        QElapsedTimer timer;
        timer.start();
        QByteArray out;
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
        m_window = run(QStringLiteral("xdotool"),
                       {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                        QStringLiteral("--pid"), QString::number(m_process.processId())},
                       10000, &ok)
                       .section(QLatin1Char('\n'), 0, 0);
        if (!ok || m_window.isEmpty()) {
            *why = QStringLiteral("no window found");
            return false;
        }
        pause(300);
        return true;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }

    bool running() const { return m_process.state() == QProcess::Running; }

    void click(double x, double y, int settleMs = 700)
    {
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), m_window,
                                        QString::number(qRound(x)), QString::number(qRound(y)),
                                        QStringLiteral("click"), QStringLiteral("1")});
        pause(settleMs);
    }

    QImage screenshot()
    {
        QProcess xwd;
        xwd.start(QStringLiteral("xwd"), {QStringLiteral("-silent"), QStringLiteral("-id"), m_window});
        xwd.waitForFinished(10000);
        QImage shot = e2e::readXwd(xwd.readAllStandardOutput());
        const QString keep = qEnvironmentVariable("SUNVALE_E2E_SHOTS");
        if (!keep.isEmpty() && !shot.isNull())
            shot.save(QStringLiteral("%1/capture-%2.png").arg(keep).arg(++s_shots, 3, 10, QLatin1Char('0')));
        return shot;
    }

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
    QProcess m_process;
    QString m_window;
    static inline int s_shots = 0;
};

// Where things are, in window pixels at scale 1.
struct Layout {
    const char* device;
    int previewSide;
    QPointF album;        // centre of the album button
    QPointF firstPhoto;   // centre of the picker's first cell
    QPointF accept;       // centre of the crop screen's accept button
    QRect cropWindow;     // the crop screen's 320-point window
};

bool isPhotoInEditMode(const QImage& shot, int side)
{
    // Top half blue, bottom half dark (the light may brighten it), no red.
    const Means top = meanColour(shot, QRect(side / 4, side / 8, side / 2, side / 4));
    const Means bottom = meanColour(shot, QRect(side / 4, side * 5 / 8, side / 2, side / 4));
    return top.blue > top.red + 80 && bottom.blue < top.blue - 60;
}

class CaptureE2ETest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "no X display: run through ctest, which starts Xvfb";
        for (const char* tool : {"xdotool", "xwd"})
            ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) << tool << " is missing";
    }
};

TEST_F(CaptureE2ETest, PickCropAndEditOnPhoneAndTablet)
{
    // Tablet: the popover opens above the album button (10 points from the
    // window's left edge, its content 8 further in, 490 tall, above y 696 - 13).
    const QPointF tabletContent(10 + 8, 696 - 13 - 506 + 8);
    const Layout layouts[] = {
        {"phone", 320, {40.5 + 22, 410 + 13 + 22}, {4 + 37.5, 44 + 4 + 37.5}, {160, 400 + 40}, {0, 62, 320, 320}},
        {"tablet", 668, {123.5 + 22, 668 + 28 + 22}, tabletContent + QPointF(4 + 37.5, 44 + 4 + 37.5),
         tabletContent + QPointF(160, 44 + 356 + 40), QRect(int(tabletContent.x()), int(tabletContent.y()) + 44 + 23, 320, 320)},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.device);
        App app;
        QString why;
        ASSERT_TRUE(app.start(QString::fromLatin1(l.device),
                              testsupport::scratch().path() + QLatin1Char('/') + QString::fromLatin1(l.device), &why))
            << why.toStdString();
        const QRect preview(0, 0, l.previewSide, l.previewSide);
        const QImage camera1 = app.screenshot();
        pause(300);
        EXPECT_GT(meanDifference(camera1, app.screenshot(), preview), 0.5) << "the camera's frames flow";

        // The picker, then the first (only) photo: not square, so the crop screen.
        app.click(l.album.x(), l.album.y(), 1200);
        app.click(l.firstPhoto.x(), l.firstPhoto.y(), 300);
        const QRect window = l.cropWindow;
        QImage shot = app.waitFor([&](const QImage& s) {
            // The photo's blue top half shows through the crop window.
            const Means m = meanColour(s, QRect(window.x() + 100, window.y() + 40, 120, 60));
            return m.blue > 150 && m.red < 60;
        });
        {
            const Means inWindow = meanColour(shot, QRect(window.x() + 100, window.y() + 40, 120, 60));
            EXPECT_GT(inWindow.blue, 150) << "the crop screen shows the photo";
        }

        // Accept: the centred square goes into edit mode, the picker goes away.
        app.click(l.accept.x(), l.accept.y(), 300);
        shot = app.waitFor([&](const QImage& s) { return isPhotoInEditMode(s, l.previewSide); });
        EXPECT_TRUE(isPhotoInEditMode(shot, l.previewSide)) << "the photo is the preview";
        // The red side columns were cut away.
        const Means edges = meanColour(shot, QRect(0, 0, 8, l.previewSide));
        EXPECT_LT(edges.red, edges.blue + 40) << "the crop kept the middle";
        // Light 1 over the photo's flat dark half.
        const QRect band(0, int(l.previewSide * 0.55), l.previewSide, int(l.previewSide * 0.4));
        EXPECT_GT(lightCorrelation(shot, resourceImage(QStringLiteral("Rays1.jpg")), l.previewSide, band), 0.8);
        // A still photo: the preview no longer changes with the camera.
        pause(400);
        EXPECT_LT(meanDifference(shot, app.screenshot(), preview), 0.2);
        EXPECT_TRUE(app.running());
    }
}

// The take button with the test-pattern camera: the picture freezes in edit mode
// and flows again back in capture mode (phone: the album button, now "No";
// tablet: the take button again).
TEST_F(CaptureE2ETest, TakeAPhotoAndGoBackToTheCamera)
{
    struct Case {
        const char* device;
        int side;
        QPointF take;
        QPointF back;
    } cases[] = {
        {"phone-tall", 320, {125 + 35, 470 + 14 + 35}, {40.5 + 22, 470 + 27 + 22}},
        {"tablet", 668, {291 + 43, 668 + 7 + 43}, {291 + 43, 668 + 7 + 43}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        App app;
        QString why;
        ASSERT_TRUE(app.start(QString::fromLatin1(c.device),
                              testsupport::scratch().path() + QLatin1Char('/') + QString::fromLatin1(c.device), &why))
            << why.toStdString();
        const QRect preview(0, 0, c.side, c.side);
        app.click(c.take.x(), c.take.y(), 1000);
        const QImage still = app.screenshot();
        pause(400);
        EXPECT_LT(meanDifference(still, app.screenshot(), preview), 0.2) << "edit mode: the photo stands still";
        // The pattern's colour bars are in the photo.
        const Means bars = meanColour(still, QRect(0, 0, c.side, c.side / 3));
        EXPECT_GT(bars.red + bars.green + bars.blue, 300);

        app.click(c.back.x(), c.back.y(), 800);
        const QImage live = app.screenshot();
        pause(400);
        EXPECT_GT(meanDifference(live, app.screenshot(), preview), 0.5) << "capture mode: frames flow again";
        EXPECT_TRUE(app.running());
    }
}

} // namespace
