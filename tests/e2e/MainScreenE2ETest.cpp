// End to end: the real sunvale binary on an X server (ctest runs this under
// Xvfb), driven by real input events from xdotool and checked on screenshots
// from xwd. The test-pattern camera gives a moving picture; the checks look for
// properties that only the intended screen state has: the light's rays in the
// picture's dark band, the orange marks of the chosen light and filter, the
// tab titles of the console shown, the tablet highlight.
#include "XwdImage.h"

#include "edit/ResourceImage.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>
#include <QTransform>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#ifndef SUNVALE_BINARY
#error "SUNVALE_BINARY must name the sunvale executable"
#endif

namespace {

const QColor kOrange(254, 112, 34);

bool isOrange(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) > 70 && qGreen(c) < 160 && qBlue(c) < 90;
}

int orangePixels(const QImage& shot, const QRect& area)
{
    int n = 0;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += isOrange(shot.pixel(x, y));
    return n;
}

double luminance(QRgb c)
{
    return 0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c);
}

// Pearson correlation between the screenshot's luminance in `band` (window
// pixels) and the light image, stretched to the preview's side, at the same
// points. The test pattern's band is flat dark grey apart from a travelling
// disc and the frame number, so there the screen blend is the light itself.
double lightCorrelation(const QImage& shot, const QImage& light, int previewSide, const QRect& band)
{
    const QImage scaled = light.scaled(previewSide, previewSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGB32);
    double n = 0, sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    for (int y = band.top(); y <= band.bottom(); ++y) {
        for (int x = band.left(); x <= band.right(); ++x) {
            const QRgb s = shot.pixel(x, y);
            if (qRed(s) - qBlue(s) > 120) // the orange disc
                continue;
            const double a = luminance(s), b = luminance(scaled.pixel(x, y));
            n += 1;
            sa += a;
            sb += b;
            saa += a * a;
            sbb += b * b;
            sab += a * b;
        }
    }
    const double cov = sab / n - (sa / n) * (sb / n);
    const double va = saa / n - (sa / n) * (sa / n), vb = sbb / n - (sb / n) * (sb / n);
    return va > 0 && vb > 0 ? cov / std::sqrt(va * vb) : 0;
}

// Mean absolute difference per channel over an area.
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

// Mean absolute difference over an area, leaving out pixels of the travelling
// disc in either picture: what changed in the static parts of the pattern.
double staticDifference(const QImage& a, const QImage& b, const QRect& area)
{
    double sum = 0;
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (qRed(p) - qBlue(p) > 120 || qRed(q) - qBlue(q) > 120)
                continue;
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            n += 3;
        }
    return n ? sum / n : 0;
}

// The tint of the light's rays over the pattern's neutral dark grey: the mean
// of red minus blue over the pixels clearly brighter than that grey.
double rayTint(const QImage& shot, const QRect& area, double background)
{
    double sum = 0;
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = shot.pixel(x, y);
            if (qRed(p) - qBlue(p) > 120 || luminance(p) < background + 12)
                continue;
            sum += qRed(p) - qBlue(p);
            ++n;
        }
    return n > 100 ? sum / n : 0;
}

// Mean luminance over an area, leaving out the orange disc.
double meanLuminance(const QImage& shot, const QRect& area)
{
    double sum = 0;
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = shot.pixel(x, y);
            if (qRed(p) - qBlue(p) > 120)
                continue;
            sum += luminance(p);
            ++n;
        }
    return n ? sum / n : 0;
}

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

// One running sunvale with its window.
class App {
public:
    ~App() { stop(); }

    bool start(const QString& device, const QString& home, QString* why)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("SUNVALE_REPORT_FIRST_FRAME"), QStringLiteral("1"));
        // A private home: no settings or pictures of the user's come in.
        for (const char* dir : {"config", "cache", "data", "pictures"})
            QDir(home).mkpath(QString::fromLatin1(dir));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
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

    // A real click at window point (x, y); then time for animations and frames.
    void click(double x, double y, int settleMs = 500)
    {
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), m_window,
                                        QString::number(qRound(x)), QString::number(qRound(y)),
                                        QStringLiteral("click"), QStringLiteral("1")});
        pause(settleMs);
    }

    // Press at (x0, y), move in steps to (x1, y), release.
    void drag(double x0, double x1, double y)
    {
        auto move = [this, y](double x) {
            run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), m_window,
                                            QString::number(qRound(x)), QString::number(qRound(y))});
        };
        move(x0);
        run(QStringLiteral("xdotool"), {QStringLiteral("mousedown"), QStringLiteral("1")});
        for (int i = 1; i <= 8; ++i) {
            move(x0 + (x1 - x0) * i / 8.0);
            pause(30);
        }
        run(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
        pause(500);
    }

    // With SUNVALE_E2E_SHOTS naming a folder, every screenshot is kept there.
    QImage screenshot()
    {
        QProcess xwd;
        xwd.start(QStringLiteral("xwd"), {QStringLiteral("-silent"), QStringLiteral("-id"), m_window});
        xwd.waitForFinished(10000);
        QImage shot = e2e::readXwd(xwd.readAllStandardOutput());
        const QString keep = qEnvironmentVariable("SUNVALE_E2E_SHOTS");
        if (!keep.isEmpty() && !shot.isNull())
            shot.save(QStringLiteral("%1/shot-%2.png").arg(keep).arg(++s_shots, 3, 10, QLatin1Char('0')));
        return shot;
    }

private:
    QProcess m_process;
    QString m_window;
    static inline int s_shots = 0;
};

// Where things are on each device, in window pixels at scale 1.
struct Layout {
    const char* device;
    QSize window;
    int previewSide;
    QPointF modeHome; // phones: centre of the mode buttons' home frame
    // Phones: the light console's pages start here; thumbnails are 50 wide.
    double pageTop;
    bool twoRows;
};

QRectF phoneThumb(const Layout& l, int index) // index 0-based, light n - 1 or filter f
{
    if (!l.twoRows)
        return QRectF(10 + 70 * index, l.pageTop + 5.5, 50, 50);
    return QRectF(10 + 70 * (index / 2), l.pageTop + (index % 2 == 0 ? 5 : 61), 50, 50);
}

// The 2-point border of a thumbnail: a strip along its left edge.
QRect leftBorder(const QRectF& thumb)
{
    return QRectF(thumb.left(), thumb.top() + 12, 2, thumb.height() - 24).toAlignedRect();
}

bool tooling(QString* missing)
{
    for (const char* tool : {"xdotool", "xwd"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            *missing = QString::fromLatin1(tool);
            return false;
        }
    }
    return true;
}

class MainScreenE2ETest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "no X display: run through ctest, which starts Xvfb";
        QString missing;
        ASSERT_TRUE(tooling(&missing)) << missing.toStdString() << " is missing";
    }
};

TEST_F(MainScreenE2ETest, PhoneLightAndFilterConsoles)
{
    for (const Layout& l : {Layout{"phone", {320, 480}, 320, {257.5, 445}, 347, false},
                            Layout{"phone-tall", {320, 568}, 320, {257.5, 519}, 352, true}}) {
        SCOPED_TRACE(l.device);
        App app;
        QString why;
        ASSERT_TRUE(app.start(QString::fromLatin1(l.device), testsupport::scratch().path() + QLatin1Char('/')
                                                                 + QString::fromLatin1(l.device), &why))
            << why.toStdString();
        QImage shot = app.screenshot();
        ASSERT_EQ(shot.size(), l.window);

        const QRect band(0, int(l.previewSide * 0.78), l.previewSide, int(l.previewSide * 0.22) - 1);
        const QRect tabTitles(0, 320, 320, 24);
        const QRect effectsTitle(0, 320, 80, 24);
        const QRect filtersTitle(120, 320, 80, 24);

        // At start: light 1 over the moving picture, the light console with
        // "Effects" chosen, light 1 marked.
        EXPECT_GT(lightCorrelation(shot, resourceImage(QStringLiteral("Rays1.jpg")), l.previewSide, band), 0.8);
        EXPECT_GT(orangePixels(shot, effectsTitle), 10);
        EXPECT_GT(orangePixels(shot, leftBorder(phoneThumb(l, 0))), 20);
        const QImage later = (pause(300), app.screenshot());
        EXPECT_GT(meanDifference(shot, later, QRect(0, 0, l.previewSide, l.previewSide)), 0.5) << "frames flow";

        // Expand the mode buttons, fold onto the filter button (left of home).
        app.click(l.modeHome.x(), l.modeHome.y());
        app.click(l.modeHome.x() - 41.5, l.modeHome.y());
        shot = app.screenshot();
        EXPECT_EQ(orangePixels(shot, effectsTitle), 0) << "light console hidden";
        EXPECT_GT(orangePixels(shot, filtersTitle), 10) << "filter console shown";
        EXPECT_GT(orangePixels(shot, leftBorder(phoneThumb(l, 0))), 20) << "filter 0 marked on first build";

        // Pick filter 3 ("Aqua").
        const QImage beforeFilter = app.screenshot();
        app.click(phoneThumb(l, 3).center().x(), phoneThumb(l, 3).center().y());
        shot = app.screenshot();
        EXPECT_GT(orangePixels(shot, leftBorder(phoneThumb(l, 3))), 20);
        EXPECT_EQ(orangePixels(shot, leftBorder(phoneThumb(l, 0))), 0);
        // The colour bars (static in the pattern) change colour under the filter.
        EXPECT_GT(meanDifference(beforeFilter, shot, QRect(0, 0, l.previewSide, l.previewSide / 3)), 3.0);

        // Back to the lights: expand around the filter button, light is on the left.
        app.click(l.modeHome.x(), l.modeHome.y());
        app.click(l.modeHome.x() - 41.5, l.modeHome.y());
        shot = app.screenshot();
        EXPECT_GT(orangePixels(shot, effectsTitle), 10);
        EXPECT_EQ(orangePixels(shot, filtersTitle), 0);

        // Pick light 3.
        app.click(phoneThumb(l, 2).center().x(), phoneThumb(l, 2).center().y());
        shot = app.screenshot();
        EXPECT_GT(orangePixels(shot, leftBorder(phoneThumb(l, 2))), 20);
        EXPECT_EQ(orangePixels(shot, leftBorder(phoneThumb(l, 0))), 0);
        const double with3 = lightCorrelation(shot, resourceImage(QStringLiteral("Rays3.jpg")), l.previewSide, band);
        const double with1 = lightCorrelation(shot, resourceImage(QStringLiteral("Rays1.jpg")), l.previewSide, band);
        EXPECT_GT(with3, 0.7) << "with light 1: " << with1;
        EXPECT_GT(with3, with1 + 0.2) << with3 << " vs " << with1;

        // The "Angle" tab, then turn the light left: the preview shows it turned.
        app.click(280, 332);
        const double flipY = l.pageTop + (l.twoRows ? 40.5 : 13) + 17.5;
        app.click(15 + 17.5, flipY);
        shot = app.screenshot();
        const QImage turned = resourceImage(QStringLiteral("Rays3.jpg")).transformed(QTransform().rotate(-90));
        const double turnedFit = lightCorrelation(shot, turned, l.previewSide, band);
        const double uprightFit = lightCorrelation(shot, resourceImage(QStringLiteral("Rays3.jpg")), l.previewSide, band);
        EXPECT_GT(turnedFit, 0.7) << "upright: " << uprightFit;
        EXPECT_GT(turnedFit, uprightFit + 0.2) << turnedFit << " vs " << uprightFit;
        EXPECT_GT(orangePixels(shot, QRect(240, 320, 80, 24)), 10) << "Angle tab chosen";
        EXPECT_TRUE(app.running());
    }
}

TEST_F(MainScreenE2ETest, TabletTabsLightHueTurnAndFilter)
{
    App app;
    QString why;
    ASSERT_TRUE(app.start(QStringLiteral("tablet"), testsupport::scratch().path() + QStringLiteral("/tablet"), &why))
        << why.toStdString();
    QImage shot = app.screenshot();
    ASSERT_EQ(shot.size(), QSize(1024, 768));
    const int side = 668;
    const QRect band(0, int(side * 0.78), side, int(side * 0.22) - 1);
    auto lightThumb = [](int n) {
        const int i = n - 1;
        return QRectF(668 + 35 + 107 * (i % 3), 246 + 15 + 102 * (i / 3), 72, 72);
    };
    auto filterThumb = [](int f) { return QRectF(668 + 35 + 107 * (f % 3), 15 + 102 * (f / 3), 72, 72); };
    const QRect highlightAtLight(668 + 10, 718 + 5, 20, 10), highlightAtFilter(668 + 89 + 10, 718 + 5, 20, 10);
    auto isHighlight = [&shot](const QRect& r) {
        const QRgb c = shot.pixel(r.center());
        return std::abs(qRed(c) - 43) < 12 && std::abs(qGreen(c) - 206) < 12 && std::abs(qBlue(c) - 239) < 12;
    };

    EXPECT_GT(lightCorrelation(shot, resourceImage(QStringLiteral("Rays1.jpg")), side, band), 0.8);
    EXPECT_GT(orangePixels(shot, leftBorder(lightThumb(1))), 40);
    EXPECT_TRUE(isHighlight(highlightAtLight));

    // Drag the hue slider's thumb from the middle to the right end (hue 2.0, the
    // colours turned half-way round): light 1's rays change colour, and the
    // percentage label follows.
    const QImage beforeHue = app.screenshot();
    EXPECT_LT(staticDifference(shot, beforeHue, band), 0.5) << "the band is still while nothing changes";
    const QImage labelBefore = shot.copy(668 + 10, 30, 44, 25);
    app.drag(668 + 64 + 134, 668 + 64 + 290, 30 + 12.5);
    shot = app.screenshot();
    EXPECT_GT(staticDifference(beforeHue, shot, band), 1.0) << "the light changed";
    // Light 1's warm rays (red above blue) turn cool (blue above red).
    const double grey = 26;
    EXPECT_GT(rayTint(beforeHue, band, grey), 4.0);
    EXPECT_LT(rayTint(shot, band, grey), -4.0);
    EXPECT_GT(meanDifference(labelBefore, shot.copy(668 + 10, 30, 44, 25), QRect(0, 0, 44, 25)), 1.0)
        << "the percentage label changed";

    // Light 12: fourth row, third column of the grid.
    const QRectF l12 = lightThumb(12);
    ASSERT_LT(l12.bottom(), 718);
    app.click(l12.center().x(), l12.center().y());
    shot = app.screenshot();
    EXPECT_GT(orangePixels(shot, leftBorder(l12)), 40);
    EXPECT_EQ(orangePixels(shot, leftBorder(lightThumb(1))), 0);
    const double fit12 = lightCorrelation(shot, resourceImage(QStringLiteral("Rays12.jpg")), side, band);
    const double fit1 = lightCorrelation(shot, resourceImage(QStringLiteral("Rays1.jpg")), side, band);
    EXPECT_GT(fit12, 0.7) << "with light 1: " << fit1;
    EXPECT_GT(fit12, fit1 + 0.2) << fit12 << " vs " << fit1;

    // Turn the light right (second angle button): a quarter turn clockwise.
    app.click(668 + 113 + 25, 170 + 25);
    shot = app.screenshot();
    const QImage turned = resourceImage(QStringLiteral("Rays12.jpg")).transformed(QTransform().rotate(90));
    const double turnedFit = lightCorrelation(shot, turned, side, band);
    const double uprightFit = lightCorrelation(shot, resourceImage(QStringLiteral("Rays12.jpg")), side, band);
    EXPECT_GT(turnedFit, 0.7) << "upright: " << uprightFit;
    EXPECT_GT(turnedFit, uprightFit + 0.2) << turnedFit << " vs " << uprightFit;

    // The filter tab: the filter console replaces the light console, the highlight moves.
    app.click(668 + 89 + 44.5, 718 + 25);
    shot = app.screenshot();
    EXPECT_TRUE(isHighlight(highlightAtFilter));
    EXPECT_FALSE(isHighlight(highlightAtLight));
    EXPECT_EQ(orangePixels(shot, leftBorder(lightThumb(12))), 0) << "light console hidden";
    const QRectF original = filterThumb(0), vivid = filterThumb(9);
    // Round thumbnails: the mark is a ring; look at its top.
    auto ringTop = [](const QRectF& r) { return QRect(int(r.center().x()) - 6, int(r.top()), 12, 2); };
    EXPECT_GT(orangePixels(shot, ringTop(original)), 8) << "Original marked on first build";

    // "Vivid".
    const QImage beforeVivid = shot;
    app.click(vivid.center().x(), vivid.center().y());
    shot = app.screenshot();
    EXPECT_GT(orangePixels(shot, ringTop(vivid)), 8);
    EXPECT_EQ(orangePixels(shot, ringTop(original)), 0);
    // "Vivid" leaves pure colours alone and deepens darks: the dark band darkens.
    EXPECT_LT(meanLuminance(shot, band), meanLuminance(beforeVivid, band) - 2.0) << "the filter shows";
    EXPECT_TRUE(app.running());
}

} // namespace
