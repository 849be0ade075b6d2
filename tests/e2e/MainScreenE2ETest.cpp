// End to end: the real sunvale binary on an X server (ctest runs this under
// Xvfb), driven by real input events from xdotool and checked on screenshots
// from xwd. The test-pattern camera gives a moving picture; the checks look for
// properties that only the intended screen state has: the light's rays in the
// picture's dark band, the orange marks of the chosen light and filter, the
// tab titles of the console shown, the tablet highlight.
#include "E2EHarness.h"

#include "edit/ResourceImage.h"

#include <QDir>
#include <QTransform>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using e2e::luminance;
using e2e::meanDifference;

const QColor kOrange(254, 112, 34);

bool isOrange(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) > 70 && qGreen(c) < 160 && qBlue(c) < 90;
}

// A row of a screenshot (readXwd makes them RGB32).
// -1 when the area misses the shot (and the test fails).
int orangePixels(const QImage& shot, const QRect& area)
{
    return e2e::countIn(shot, area, isOrange);
}

// The travelling orange disc of the test pattern.
bool isDisc(QRgb c)
{
    return qRed(c) - qBlue(c) > 120;
}

// The light's fit in `band`, the disc left out: apart from the disc and the
// frame number the pattern's band is flat dark grey.
double lightCorrelation(const QImage& shot, const QImage& light, int previewSide, const QRect& band)
{
    return e2e::lightCorrelation(shot, light, previewSide, band, isDisc);
}

// Mean absolute difference over an area, leaving out pixels of the travelling
// disc in either picture: what changed in the static parts of the pattern.
double staticDifference(const QImage& a, const QImage& b, const QRect& area)
{
    return meanDifference(a, b, area, isDisc);
}

// The tint of the light's rays over the pattern's neutral dark grey: the mean
// of red minus blue over the pixels clearly brighter than that grey.
double rayTint(const QImage& shot, const QRect& area, double background)
{
    const QRect r = e2e::clipped(shot, area);
    double sum = 0;
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = e2e::row(shot, y)[x];
            if (isDisc(p) || luminance(p) < background + 12)
                continue;
            sum += qRed(p) - qBlue(p);
            ++n;
        }
    return n > 100 ? sum / n : e2e::nothing();
}

// Mean luminance over an area, leaving out the orange disc.
double meanLuminance(const QImage& shot, const QRect& area)
{
    const QRect r = e2e::clipped(shot, area);
    double sum = 0;
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = e2e::row(shot, y)[x];
            if (isDisc(p))
                continue;
            sum += luminance(p);
            ++n;
        }
    return n ? sum / n : e2e::nothing();
}

// Sunvale started in a private home of its own.
class App : public e2e::App {
public:
    App() : e2e::App(QStringLiteral("shot")) {}

    bool start(const QString& device, QString* why)
    {
        const QString home = e2e::homeFor(device);
        QDir(home).mkpath(QStringLiteral("pictures"));
        return e2e::App::start(device, home, why);
    }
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

class MainScreenE2ETest : public e2e::E2ETest {
};

// Around a point: what a click there changes, to wait for before the next click.
QRect around(double x, double y)
{
    return QRect(qRound(x) - 15, qRound(y) - 15, 30, 30);
}

TEST_F(MainScreenE2ETest, PhoneLightAndFilterConsoles)
{
    for (const Layout& l : {Layout{"phone", {320, 480}, 320, {257.5, 445}, 347, false},
                            Layout{"phone-tall", {320, 568}, 320, {257.5, 519}, 352, true}}) {
        SCOPED_TRACE(l.device);
        App app;
        QString why;
        ASSERT_TRUE(app.start(QString::fromLatin1(l.device), &why)) << why.toStdString();
        QImage shot = app.waitForScreenshot([&](const QImage& s) { return s.size() == l.window; });
        ASSERT_EQ(shot.size(), l.window);

        const QRect band(0, int(l.previewSide * 0.78), l.previewSide, int(l.previewSide * 0.22) - 1);
        const QRect tabTitles(0, 320, 320, 24);
        const QRect effectsTitle(0, 320, 80, 24);
        const QRect filtersTitle(120, 320, 80, 24);

        // At start: light 1 over the moving picture, the light console with
        // "Effects" chosen, light 1 marked.
        shot = app.expectScreen([&](const QImage& s) {
            EXPECT_GT(lightCorrelation(s, resourceImage(QStringLiteral("Rays1.jpg")), l.previewSide, band), 0.8);
            EXPECT_GT(orangePixels(s, effectsTitle), 10);
            EXPECT_GT(orangePixels(s, leftBorder(phoneThumb(l, 0))), 20);
        });
        app.expectScreen([&](const QImage& later) {
            EXPECT_GT(meanDifference(shot, later, QRect(0, 0, l.previewSide, l.previewSide)), 0.5) << "frames flow";
        });

        // Expand the mode buttons, fold onto the filter button (left of home).
        const QPointF leftOfHome = l.modeHome - QPointF(41.5, 0);
        app.clickAndSettle(l.modeHome.x(), l.modeHome.y(), around(leftOfHome.x(), leftOfHome.y()));
        app.click(leftOfHome.x(), leftOfHome.y());
        shot = app.expectScreen([&](const QImage& s) {
            EXPECT_EQ(orangePixels(s, effectsTitle), 0) << "light console hidden";
            EXPECT_GT(orangePixels(s, filtersTitle), 10) << "filter console shown";
            EXPECT_GT(orangePixels(s, leftBorder(phoneThumb(l, 0))), 20) << "filter 0 marked on first build";
        });

        // Pick filter 3 ("Aqua").
        const QImage beforeFilter = app.screenshot();
        app.click(phoneThumb(l, 3).center().x(), phoneThumb(l, 3).center().y());
        app.expectScreen([&](const QImage& s) {
            EXPECT_GT(orangePixels(s, leftBorder(phoneThumb(l, 3))), 20);
            EXPECT_EQ(orangePixels(s, leftBorder(phoneThumb(l, 0))), 0);
            // The colour bars (static in the pattern) change colour under the filter.
            EXPECT_GT(meanDifference(beforeFilter, s, QRect(0, 0, l.previewSide, l.previewSide / 3)), 3.0);
        });

        // Back to the lights: expand around the filter button, light is on the left.
        app.clickAndSettle(l.modeHome.x(), l.modeHome.y(), around(leftOfHome.x(), leftOfHome.y()));
        app.click(leftOfHome.x(), leftOfHome.y());
        app.expectScreen([&](const QImage& s) {
            EXPECT_GT(orangePixels(s, effectsTitle), 10);
            EXPECT_EQ(orangePixels(s, filtersTitle), 0);
        });

        // Pick light 3.
        app.click(phoneThumb(l, 2).center().x(), phoneThumb(l, 2).center().y());
        app.expectScreen([&](const QImage& s) {
            EXPECT_GT(orangePixels(s, leftBorder(phoneThumb(l, 2))), 20);
            EXPECT_EQ(orangePixels(s, leftBorder(phoneThumb(l, 0))), 0);
            const double with3 = lightCorrelation(s, resourceImage(QStringLiteral("Rays3.jpg")), l.previewSide, band);
            const double with1 = lightCorrelation(s, resourceImage(QStringLiteral("Rays1.jpg")), l.previewSide, band);
            EXPECT_GT(with3, 0.7) << "with light 1: " << with1;
            EXPECT_GT(with3, with1 + 0.2) << with3 << " vs " << with1;
        });

        // The "Angle" tab, then turn the light left: the preview shows it turned.
        const QPointF turnLeft(15 + 17.5, l.pageTop + (l.twoRows ? 40.5 : 13) + 17.5);
        app.clickAndSettle(280, 332, around(turnLeft.x(), turnLeft.y()));
        app.click(turnLeft.x(), turnLeft.y());
        const QImage turned = resourceImage(QStringLiteral("Rays3.jpg")).transformed(QTransform().rotate(-90));
        app.expectScreen([&](const QImage& s) {
            const double turnedFit = lightCorrelation(s, turned, l.previewSide, band);
            const double uprightFit =
                lightCorrelation(s, resourceImage(QStringLiteral("Rays3.jpg")), l.previewSide, band);
            EXPECT_GT(turnedFit, 0.7) << "upright: " << uprightFit;
            EXPECT_GT(turnedFit, uprightFit + 0.2) << turnedFit << " vs " << uprightFit;
            EXPECT_GT(orangePixels(s, QRect(240, 320, 80, 24)), 10) << "Angle tab chosen";
        });
        EXPECT_TRUE(app.running());
    }
}

TEST_F(MainScreenE2ETest, TabletTabsLightHueTurnAndFilter)
{
    App app;
    QString why;
    ASSERT_TRUE(app.start(QStringLiteral("tablet"), &why)) << why.toStdString();
    const QImage first = app.waitForScreenshot([](const QImage& s) { return s.size() == QSize(1024, 768); });
    ASSERT_EQ(first.size(), QSize(1024, 768));
    const int side = 668;
    const QRect band(0, int(side * 0.78), side, int(side * 0.22) - 1);
    auto lightThumb = [](int n) {
        const int i = n - 1;
        return QRectF(668 + 35 + 107 * (i % 3), 246 + 15 + 102 * (i / 3), 72, 72);
    };
    auto filterThumb = [](int f) { return QRectF(668 + 35 + 107 * (f % 3), 15 + 102 * (f / 3), 72, 72); };
    const QRect highlightAtLight(668 + 10, 718 + 5, 20, 10), highlightAtFilter(668 + 89 + 10, 718 + 5, 20, 10);
    // The tab highlight's colour at the middle of `r`; false (and a failure)
    // when that point is not in the shot.
    auto isHighlight = [](const QImage& s, const QRect& r) {
        const QRect at = e2e::clipped(s, QRect(r.center(), QSize(1, 1)));
        if (at.isEmpty())
            return false;
        const QRgb c = s.pixel(at.topLeft());
        return std::abs(qRed(c) - 43) < 12 && std::abs(qGreen(c) - 206) < 12 && std::abs(qBlue(c) - 239) < 12;
    };

    app.expectScreen([&](const QImage& s) {
        EXPECT_GT(lightCorrelation(s, resourceImage(QStringLiteral("Rays1.jpg")), side, band), 0.8);
        EXPECT_GT(orangePixels(s, leftBorder(lightThumb(1))), 40);
        EXPECT_TRUE(isHighlight(s, highlightAtLight));
    });

    // Drag the hue slider's thumb from the middle to the right end (hue 2.0, the
    // colours turned half-way round): light 1's rays change colour, and the
    // percentage label follows.
    const QImage beforeHue = app.expectScreens(0, [&](const QImage& earlier, const QImage& later) {
        EXPECT_LT(staticDifference(earlier, later, band), 0.5) << "the band is still while nothing changes";
    }).second;
    const QImage labelBefore = beforeHue.copy(668 + 10, 30, 44, 25);
    app.drag(668 + 64 + 134, 668 + 64 + 290, 30 + 12.5);
    // Light 1's warm rays (red above blue) turn cool (blue above red).
    const double grey = 26;
    EXPECT_GT(rayTint(beforeHue, band, grey), 4.0);
    app.expectScreen([&](const QImage& s) {
        EXPECT_GT(staticDifference(beforeHue, s, band), 1.0) << "the light changed";
        EXPECT_LT(rayTint(s, band, grey), -4.0);
        EXPECT_GT(meanDifference(labelBefore, s.copy(668 + 10, 30, 44, 25), QRect(0, 0, 44, 25)), 1.0)
            << "the percentage label changed";
    });

    // Light 12: fourth row, third column of the grid.
    const QRectF l12 = lightThumb(12);
    ASSERT_LT(l12.bottom(), 718);
    app.click(l12.center().x(), l12.center().y());
    app.expectScreen([&](const QImage& s) {
        EXPECT_GT(orangePixels(s, leftBorder(l12)), 40);
        EXPECT_EQ(orangePixels(s, leftBorder(lightThumb(1))), 0);
        const double fit12 = lightCorrelation(s, resourceImage(QStringLiteral("Rays12.jpg")), side, band);
        const double fit1 = lightCorrelation(s, resourceImage(QStringLiteral("Rays1.jpg")), side, band);
        EXPECT_GT(fit12, 0.7) << "with light 1: " << fit1;
        EXPECT_GT(fit12, fit1 + 0.2) << fit12 << " vs " << fit1;
    });

    // Turn the light right (second angle button): a quarter turn clockwise.
    app.click(668 + 113 + 25, 170 + 25);
    const QImage turned = resourceImage(QStringLiteral("Rays12.jpg")).transformed(QTransform().rotate(90));
    app.expectScreen([&](const QImage& s) {
        const double turnedFit = lightCorrelation(s, turned, side, band);
        const double uprightFit = lightCorrelation(s, resourceImage(QStringLiteral("Rays12.jpg")), side, band);
        EXPECT_GT(turnedFit, 0.7) << "upright: " << uprightFit;
        EXPECT_GT(turnedFit, uprightFit + 0.2) << turnedFit << " vs " << uprightFit;
    });

    // The filter tab: the filter console replaces the light console, the highlight moves.
    app.click(668 + 89 + 44.5, 718 + 25);
    const QRectF original = filterThumb(0), vivid = filterThumb(9);
    // Round thumbnails: the mark is a ring; look at its top.
    auto ringTop = [](const QRectF& r) { return QRect(int(r.center().x()) - 6, int(r.top()), 12, 2); };
    const QImage beforeVivid = app.expectScreen([&](const QImage& s) {
        EXPECT_TRUE(isHighlight(s, highlightAtFilter));
        EXPECT_FALSE(isHighlight(s, highlightAtLight));
        EXPECT_EQ(orangePixels(s, leftBorder(lightThumb(12))), 0) << "light console hidden";
        EXPECT_GT(orangePixels(s, ringTop(original)), 8) << "Original marked on first build";
    });

    // "Vivid".
    app.click(vivid.center().x(), vivid.center().y());
    app.expectScreen([&](const QImage& s) {
        EXPECT_GT(orangePixels(s, ringTop(vivid)), 8);
        EXPECT_EQ(orangePixels(s, ringTop(original)), 0);
        // "Vivid" leaves pure colours alone and deepens darks: the dark band darkens.
        EXPECT_LT(meanLuminance(s, band), meanLuminance(beforeVivid, band) - 2.0) << "the filter shows";
    });
    EXPECT_TRUE(app.running());
}

} // namespace
