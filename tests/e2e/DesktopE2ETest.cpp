// End to end, the whole desktop round on the phone and the tablet with real
// input: a photo opened with Ctrl+O through the desktop's file dialog, a light
// and a filter, a caption typed in and restyled, Ctrl+Z and Ctrl+Shift+Z,
// backslash held for the photo as it came, Ctrl+S to the album (the saved
// JPEG checked against sunvale-render on its recipe), and the window resized
// (the screen scales to fit, keeping its aspect between grey bars).
//
// The photo is flat and dark, so the light shows as itself and the new
// caption's pink ink is all there is of pink.
#include "CaptionInk.h"
#include "E2EHarness.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using e2e::inkIn;
using e2e::meanDifference;

// Where things are, in window pixels at scale 1.
struct Layout {
    const char* device;
    QSize window;
    int preview; // the preview's side, from the top-left corner
    QPointF light;
    QList<QPointF> toFilters;
    QPointF filter;
    QList<QPointF> toText;
    QPointF keyboardTab;
    QPointF effectsTab;
    QPointF style;
};

const Layout kLayouts[] = {
    {"tablet", {1024, 768}, 668,
     {668 + 35 + 107 * 2 + 36, 246 + 15 + 102 * 3 + 36}, // light 12
     {{668 + 89 + 44.5, 743}},                           // the filter tab
     {668 + 35 + 36, 15 + 102 * 3 + 36},                 // filter 9
     {{668 + 178 + 44.5, 743}},                          // the text tab
     {668 + 44.5, 25},
     {668 + 89 * 3 + 44.5, 25},
     {668 + 107 + 35 + 36, 52 + 102 * 2 + 15 + 36}},     // style 8
    {"phone", {320, 480}, 320,
     {10 + 70 * 2 + 25, 347 + 5.5 + 25},                 // light 3
     {{257.5, 445}, {257.5 - 41.5, 445}},                // expand, fold onto the filters
     {10 + 70 * 3 + 25, 347 + 5.5 + 25},                 // filter 3
     {{257.5, 445}, {257.5 + 41.5, 445}},                // expand, fold onto the text
     {32, 320 + 12.5},
     {64 * 4 + 32, 320 + 12.5},
     {10 + 70 * 2 + 25, 320 + 27 + 5.5 + 25}},           // style 3
};

void PrintTo(const Layout& l, std::ostream* os)
{
    *os << l.device;
}

double meanLuminance(const QImage& shot, const QRect& area)
{
    const QRect r = e2e::clipped(shot, area);
    if (r.isEmpty())
        return e2e::nothing();
    double sum = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            sum += e2e::luminance(e2e::row(shot, y)[x]);
    return sum / (double(r.width()) * r.height());
}

// Every pixel of `area` the same colour, and that colour a grey of the theme
// (not black, not white).
bool isFlatGrey(const QImage& shot, const QRect& area)
{
    const QRect r = e2e::clipped(shot, area);
    if (r.isEmpty())
        return false;
    const QRgb first = e2e::row(shot, r.top())[r.left()];
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (e2e::row(shot, y)[x] != first)
                return false;
    return qRed(first) == qGreen(first) && qGreen(first) == qBlue(first) && qRed(first) > 120 && qRed(first) < 250;
}

class DesktopE2ETest : public e2e::E2ETest, public ::testing::WithParamInterface<Layout> {
};

} // namespace

TEST_P(DesktopE2ETest, OpenEditUndoCompareSaveAndResize)
{
    const Layout& l = GetParam();
    e2e::App app(QStringLiteral("desktop-") + QString::fromLatin1(l.device));
    const QString home = e2e::homeFor(QStringLiteral("desktop-") + QString::fromLatin1(l.device));
    QDir(home).removeRecursively();
    QDir(home).mkpath(QStringLiteral("Pictures"));
    const QString photo = home + QStringLiteral("/dark.png");
    QImage flat(900, 900, QImage::Format_RGB32);
    flat.fill(QColor(24, 24, 24));
    ASSERT_TRUE(flat.save(photo));
    QString why;
    ASSERT_TRUE(app.start(QString::fromLatin1(l.device), home, &why,
                          {{QStringLiteral("XDG_PICTURES_DIR"), home + QStringLiteral("/Pictures")}}))
        << why.toStdString();
    ASSERT_EQ(app.waitForScreenshot([&](const QImage& s) { return s.size() == l.window; }).size(), l.window);
    const QRect preview(0, 0, l.preview, l.preview);
    const QRect lowerBand(0, l.preview * 3 / 4, l.preview, l.preview / 4 - 1);
    const auto tap = [&](const QPointF& p, int ms = 700) {
        app.click(p.x(), p.y());
        e2e::pause(ms);
    };

    // Ctrl+O: the desktop's file dialog; the path typed in, Return.
    app.hover(l.preview / 2.0, l.preview / 2.0);
    app.key(QStringLiteral("ctrl+o"));
    ASSERT_TRUE(app.pointAtWindow(QStringLiteral("Open Photo"))) << "the file dialog";
    e2e::pause(2000); // the dialog reads its folder before it takes keys
    app.type(photo);
    e2e::pause(500);
    app.key(QStringLiteral("Return"));
    e2e::pause(500);
    app.hover(l.preview / 2.0, l.preview / 2.0);
    const QImage opened = app.expectScreen([&](const QImage& s) {
        EXPECT_LT(meanLuminance(s, preview), 80) << "the dark photo in the preview, under light 1";
    });

    // A light and a filter.
    tap(l.light);
    const QImage lit = app.expectScreen([&](const QImage& s) {
        EXPECT_GT(meanDifference(s, opened, lowerBand), 3) << "another light";
    });
    for (const QPointF& p : l.toFilters)
        tap(p);
    tap(l.filter);
    e2e::pause(800);

    // A caption: the text console's Keyboard tab, a word, Ctrl+Enter.
    for (const QPointF& p : l.toText)
        tap(p);
    tap(l.keyboardTab, 1200);
    app.type(QStringLiteral("Sunvale"));
    e2e::pause(300);
    app.key(QStringLiteral("ctrl+Return"));
    const QImage captioned = app.expectScreens(300, [&](const QImage& s, const QImage& later) {
        EXPECT_GT(inkIn(s, preview).count, 200) << "the caption's ink";
        EXPECT_LT(meanDifference(s, later, preview), 0.2) << "at rest";
    }).second;
    const QRect captionArea = inkIn(captioned, preview).box.adjusted(-6, -6, 6, 6);

    // Another effect style for it.
    tap(l.effectsTab, 900);
    tap(l.style, 900);
    const QImage styled = app.expectScreens(300, [&](const QImage& s, const QImage& later) {
        EXPECT_GT(meanDifference(s, captioned, captionArea), 2) << "the caption restyled";
        EXPECT_LT(meanDifference(s, later, preview), 0.2) << "at rest";
    }).second;

    // Ctrl+Z takes the style back, Ctrl+Shift+Z brings it again.
    app.key(QStringLiteral("ctrl+z"));
    app.expectScreen([&](const QImage& s) {
        EXPECT_LT(meanDifference(s, captioned, captionArea), 1.0) << "the style undone";
    });
    app.key(QStringLiteral("ctrl+shift+z"));
    app.expectScreen([&](const QImage& s) {
        EXPECT_LT(meanDifference(s, styled, captionArea), 1.0) << "the style redone";
    });

    // Backslash held: the photo without light and filter, the caption still on it.
    app.keyDown(QStringLiteral("backslash"));
    app.expectScreen([&](const QImage& s) {
        EXPECT_NEAR(meanLuminance(s, lowerBand), 24, 2) << "the photo as it came: no light, no filter";
        EXPECT_GT(meanDifference(s, styled, preview), 3) << "which the edit had changed";
        EXPECT_GT(inkIn(s, preview).count, 100) << "the caption stays";
    });
    app.keyUp(QStringLiteral("backslash"));
    app.expectScreen([&](const QImage& s) { EXPECT_LT(meanDifference(s, styled, preview), 1.0) << "back"; });

    // Ctrl+S: the picture in the album at the photo's resolution, and the same
    // picture as the renderer draws from the recipe beside it.
    app.key(QStringLiteral("ctrl+s"));
    const QString album = home + QStringLiteral("/Pictures/Sunvale");
    QStringList saved;
    for (int i = 0; i < 100 && saved.isEmpty(); ++i) {
        e2e::pause(200);
        saved = QDir(album).entryList({QStringLiteral("*.jpg")}, QDir::Files);
    }
    ASSERT_EQ(saved.size(), 1) << "one picture saved";
    const QString picture = album + QLatin1Char('/') + saved.front();
    const QString recipe = picture.left(picture.size() - 4) + QStringLiteral(".sunvale.json");
    for (int i = 0; i < 50 && !QFileInfo::exists(recipe); ++i)
        e2e::pause(100);
    ASSERT_TRUE(QFileInfo::exists(recipe));
    const QImage savedImage(picture);
    ASSERT_EQ(savedImage.size(), QSize(900, 900));
    const QString rendered = home + QStringLiteral("/rendered.jpg");
    bool ok = false;
    const QString render = QFileInfo(QStringLiteral(SUNVALE_BINARY)).absolutePath() + QStringLiteral("/sunvale-render");
    const QString out = e2e::run(render,
                                 {QStringLiteral("--recipe"), recipe, QStringLiteral("--out"), rendered}, 60000, &ok);
    ASSERT_TRUE(ok) << out.toStdString();
    const QImage renderedImage(rendered);
    ASSERT_EQ(renderedImage.size(), savedImage.size());
    EXPECT_LT(meanDifference(savedImage, renderedImage, QRect(QPoint(0, 0), savedImage.size())), 1.5);
    EXPECT_GT(meanDifference(savedImage, flat, QRect(QPoint(0, 0), savedImage.size())), 3) << "light and caption in it";

    // The window made bigger (as far as the X screen of 1280 x 1024 allows):
    // the same screen, scaled.
    const QImage before = app.screenshot();
    const QSize bigger = l.window.width() * 3 / 2 <= 1280 && l.window.height() * 3 / 2 <= 1024
                             ? QSize(l.window.width() * 3 / 2, l.window.height() * 3 / 2)
                             : QSize(l.window.width() * 5 / 4, l.window.height() * 5 / 4);
    app.resize(bigger.width(), bigger.height());
    const QImage scaled = app.waitForScreenshot([&](const QImage& s) { return s.size() == bigger; });
    ASSERT_EQ(scaled.size(), bigger);
    app.expectScreen([&](const QImage& s) {
        ASSERT_EQ(s.size(), bigger);
        const QImage down = s.scaled(l.window, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_LT(meanDifference(down, before, QRect(QPoint(0, 0), l.window)), 6) << "the layout scaled as a whole";
    });

    // Wider than the screen's aspect: grey bars left and right.
    const QSize wide(std::min(l.window.width() * 2, 1280), l.window.height());
    app.resize(wide.width(), wide.height());
    app.expectScreen([&](const QImage& s) {
        ASSERT_EQ(s.size(), wide);
        const int bar = (wide.width() - l.window.width()) / 2;
        EXPECT_TRUE(isFlatGrey(s, QRect(2, 2, bar - 4, wide.height() - 4))) << "the left bar";
        EXPECT_TRUE(isFlatGrey(s, QRect(wide.width() - bar + 2, 2, bar - 4, wide.height() - 4))) << "the right bar";
        EXPECT_LT(meanDifference(s.copy(bar, 0, l.window.width(), l.window.height()), before,
                                 QRect(QPoint(0, 0), l.window)),
                  6)
            << "the screen between them at its own size";
    });
}

INSTANTIATE_TEST_SUITE_P(Devices, DesktopE2ETest, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.device); });
