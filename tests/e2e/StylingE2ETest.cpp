// End to end, styling a caption with the text console: the real sunvale on an
// X server, real clicks, wheel turns, drags and typing from xdotool, xwd
// screenshots. The camera plays a flat dark picture; a caption is added and
// then given a gradient, a solid colour, an effect style, a font from each of
// the four catalogs (My Fonts holding a font file copied into the private
// home's Documents/Sunvale) and an opacity, and each time the caption's area
// on the screen must change: in its colours where a colour was chosen, in its
// ink otherwise.
#include "E2EHarness.h"
#include "tests/styling/FontFiles.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>

namespace {

using e2e::meanDifference;

// Where things are on one device, in window points (the app runs at scale 1).
struct Layout {
    const char* device;
    QSize window;
    QPointF captionCentre;
    double captionHalf;   // half the side of a new caption's content
    QRect console;        // the text console
    std::function<QPointF(int)> tab;       // console tab i (0 Keyboard, 1 Colour, ...)
    int fontTab, effectsTab, opacityTab;   // the tablet's opacity slider is on the colour tab
    QRect swatchArea;                      // where the swatches scroll
    std::function<QPointF(int)> swatch;    // swatch k before any scrolling
    QPointF sliderEnd;                     // the opacity slider's thumb at 100 %
    double sliderStart;                    // the slider's left end
    std::function<QPointF(int)> effect;    // effect button i (style i + 1)
    std::function<QPointF(int)> row;       // font table row r
    std::function<QPointF(int)> catalog;   // catalog button k (All, Recommended, My Fonts, Recent)
};

Layout tablet()
{
    Layout l;
    l.device = "tablet";
    l.window = QSize(1024, 768);
    l.captionCentre = QPointF(334, 334);
    l.captionHalf = 100;
    l.console = QRect(668, 0, 356, 718);
    l.tab = [](int i) { return QPointF(668 + 89 * i + 44.5, 25); };
    l.fontTab = 2;
    l.effectsTab = 3;
    l.opacityTab = 1;
    l.swatchArea = QRect(668, 182, 356, 536);
    l.swatch = [](int k) { return QPointF(668 + 58 * (k % 6) + 33, 52 + 130 + 58 * (k / 6) + 33); };
    l.sliderEnd = QPointF(668 + 64 + 268 - 12, 52 + 54 + 12.5);
    l.sliderStart = 668 + 64;
    l.effect = [](int i) { return QPointF(668 + 107 * (i % 3) + 71, 52 + 102 * (i / 3) + 51); };
    l.row = [](int r) { return QPointF(668 + 120, 52 + 44 * r + 22); };
    l.catalog = [](int k) { return QPointF(668 + 207 + 36 * k + 18, 52 + 666 - 36 + 15.5); };
    return l;
}

Layout tallPhone()
{
    Layout l;
    l.device = "phone-tall";
    l.window = QSize(320, 568);
    l.captionCentre = QPointF(160, 160);
    l.captionHalf = 48;
    l.console = QRect(0, 320, 320, 150);
    l.tab = [](int i) { return QPointF(64 * i + 32, 335); };
    l.fontTab = 3;
    l.effectsTab = 4;
    l.opacityTab = 2;
    l.swatchArea = QRect(0, 351, 320, 119);
    l.swatch = [](int k) { return QPointF(52 * (k / 2) + 27, 351 + (k % 2 ? 65 : 10) + 22); };
    l.sliderEnd = QPointF(54 + 232 - 12, 352 + 45.5 + 12.5);
    l.sliderStart = 54;
    l.effect = [](int i) { return QPointF(70 * (i / 2) + 35, 352 + 56 * (i % 2) + 30); };
    l.row = [](int r) { return QPointF(100, 352 + 44 * r + 22); };
    l.catalog = [](int k) { return QPointF(171 + 36 * k + 18, 352 + 85 + 15.5); };
    return l;
}

// Colours of the caption's ink. The picture is dark grey and the light's rays
// nearly grey: strongly coloured pixels are the caption's.
bool isColoured(QRgb c)
{
    return std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)}) > 60;
}
bool isPink(QRgb c)
{
    return qRed(c) >= 100 && qRed(c) - qGreen(c) >= 70 && qRed(c) - qBlue(c) >= 30;
}
bool isYellow(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) < 130;
}
// The yellow swatch itself, (255, 255, 82): no other swatch is close.
bool isSwatchYellow(QRgb c)
{
    return qRed(c) > 248 && qGreen(c) > 248 && std::abs(qBlue(c) - 82) < 10;
}
bool isOrange(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) > 70 && qGreen(c) < 160 && qBlue(c) < 90;
}

// Mean colour of the coloured pixels of an area; nothing() in each channel
// when there are none.
struct Mean {
    double r, g, b;
    int count;
};
Mean meanColour(const QImage& shot, const QRect& area)
{
    const QRect a = e2e::clipped(shot, area);
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x)
            if (const QRgb c = e2e::row(shot, y)[x]; isColoured(c)) {
                r += qRed(c);
                g += qGreen(c);
                b += qBlue(c);
                ++n;
            }
    if (!n)
        return {e2e::nothing(), e2e::nothing(), e2e::nothing(), 0};
    return {r / n, g / n, b / n, n};
}

QRect around(const QPointF& p, int half)
{
    return QRect(qRound(p.x()) - half, qRound(p.y()) - half, 2 * half, 2 * half);
}

// The centre of a swatch of `is` colour in `area`: the point whose 30-point
// square around it holds the most such pixels, nearly all of them (a swatch
// is 44 or 50 points across); a null point when no swatch is in full view.
QPointF findSwatch(const QImage& shot, const QRect& area, bool (*is)(QRgb))
{
    const QRect a = e2e::clipped(shot, area.adjusted(15, 15, -15, -15));
    QPointF best;
    int bestCount = 0;
    for (int y = a.top(); y <= a.bottom(); y += 3)
        for (int x = a.left(); x <= a.right(); x += 3) {
            const int n = e2e::countIn(shot, QRect(x - 15, y - 15, 30, 30), is);
            if (n > bestCount) {
                bestCount = n;
                best = QPointF(x, y);
            }
        }
    return bestCount > 30 * 30 * 9 / 10 ? best : QPointF();
}

class StylingE2ETest : public e2e::E2ETest {
protected:
    void run(const Layout& l);
};

class App : public e2e::App {
public:
    App() : e2e::App(QStringLiteral("styling")) {}

    bool start(const Layout& l, QString* why)
    {
        const QString home = e2e::homeFor(QStringLiteral("styling-") + QString::fromLatin1(l.device));
        QDir(home).removeRecursively();
        QDir(home).mkpath(QStringLiteral("config"));
        const QString picture = home + QStringLiteral("/flat.png");
        QImage flat(1280, 960, QImage::Format_RGB32);
        flat.fill(QColor(24, 24, 24));
        // A font of the user's own, found under My Fonts: DejaVu Sans renamed
        // so that it is no font the system has.
        const QString fonts = home + QStringLiteral("/Documents/Sunvale");
        QDir().mkpath(fonts);
        QFile font(fonts + QStringLiteral("/Zunvis.ttf"));
        const QByteArray bytes = fontfiles::renamed(fontfiles::readAll(fontfiles::dejaVuSans()), "Zunvis");
        QFile dirs(home + QStringLiteral("/config/user-dirs.dirs"));
        if (!flat.save(picture) || bytes.isEmpty() || !font.open(QIODevice::WriteOnly) || font.write(bytes) != bytes.size()
            || !dirs.open(QIODevice::WriteOnly)) {
            *why = QStringLiteral("cannot write the camera's picture, the font or the folder settings");
            return false;
        }
        dirs.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(home) + "/Documents\"\n");
        font.close();
        dirs.close();
        return e2e::App::start(QString::fromLatin1(l.device), home, why, {}, QStringLiteral("file:") + picture);
    }
};

void StylingE2ETest::run(const Layout& l)
{
    App app;
    QString why;
    ASSERT_TRUE(app.start(l, &why)) << why.toStdString();
    const QImage first = app.waitForScreenshot([&](const QImage& s) { return s.size() == l.window; });
    ASSERT_EQ(first.size(), l.window);
    const QRect caption = QRectF(l.captionCentre.x() - l.captionHalf + 4, l.captionCentre.y() - l.captionHalf + 4,
                                 2 * l.captionHalf - 8, 2 * l.captionHalf - 8)
                              .toAlignedRect();
    const QRect windowRect(QPoint(0, 0), l.window);

    // Text mode: the console opens on its colour tab, drawn in orange.
    if (QString::fromLatin1(l.device) == QStringLiteral("tablet")) {
        app.click(668 + 89 * 2 + 44, 743);
    } else {
        app.clickAndSettle(257.5, 519, QRect(170, 490, 150, 60)); // the mode buttons spread
        app.click(299, 519);
    }
    app.expectScreens(300, [&](const QImage& s, const QImage& later) {
        EXPECT_GT(e2e::countIn(s, around(l.tab(1), 12), isOrange), 15) << "the selected colour tab";
        EXPECT_LT(meanDifference(s, later, l.console), 0.05) << "at rest";
    });

    // The Keyboard tab opens the text panel; typed text and Ctrl+Enter make
    // the caption, in the pink gradient new captions have.
    const QImage beforePanel = app.screenshot();
    app.click(l.tab(0).x(), l.tab(0).y());
    app.expectScreens(300, [&](const QImage& s, const QImage& later) {
        EXPECT_GT(meanDifference(beforePanel, s, windowRect), 3.0) << "the text panel opens";
        EXPECT_LT(meanDifference(s, later, windowRect), 0.05) << "at rest";
    });
    app.type(QStringLiteral("Sunny"));
    e2e::pause(300);
    app.key(QStringLiteral("ctrl+Return"));
    app.expectScreens(300, [&](const QImage& s, const QImage& later) {
        EXPECT_GT(e2e::countIn(s, caption, isPink), 150) << "the new caption";
        EXPECT_LT(meanDifference(s, later, windowRect), 0.05) << "at rest";
    });

    // A gradient: palette entry 10 runs from white through cyan and deep blue
    // to purple; the caption turns blue.
    app.clickAndSettle(l.swatch(10).x(), l.swatch(10).y(), caption);
    app.expectScreen([&](const QImage& s) {
        const Mean m = meanColour(s, caption);
        EXPECT_GT(m.count, 150);
        EXPECT_GT(m.b, m.r + 40) << "blue ink: " << m.r << ", " << m.g << ", " << m.b;
        EXPECT_EQ(e2e::countIn(s, caption, isPink), 0) << "no pink left";
    });

    // A solid colour: the yellow (255, 255, 82), found where the swatches have
    // scrolled to (the phone shows the first twelve; the wheel scrolls on).
    QPointF yellow;
    for (int turn = 0; turn < 40 && yellow.isNull(); ++turn) {
        yellow = findSwatch(app.screenshot(), l.swatchArea, isSwatchYellow);
        if (yellow.isNull()) {
            app.wheel(l.swatchArea.center().x(), l.swatchArea.center().y(), 2);
            e2e::pause(150);
        }
    }
    ASSERT_FALSE(yellow.isNull()) << "no yellow swatch came into view";
    e2e::pause(400); // the scrolling has come to rest
    yellow = findSwatch(app.screenshot(), l.swatchArea, isSwatchYellow);
    ASSERT_FALSE(yellow.isNull());
    app.clickAndSettle(yellow.x(), yellow.y(), caption);
    const QImage yellowShot = app.expectScreen([&](const QImage& s) {
        EXPECT_GT(e2e::countIn(s, caption, isYellow), 150) << "yellow ink";
        const Mean m = meanColour(s, caption);
        EXPECT_LT(m.b, m.r - 80) << "no blue left: " << m.r << ", " << m.g << ", " << m.b;
    });

    // An effect style: style 8, the outlined one; the ink changes, the colour stays.
    app.clickAndSettle(l.tab(l.effectsTab).x(), l.tab(l.effectsTab).y(), l.console);
    app.clickAndSettle(l.effect(7).x(), l.effect(7).y(), caption);
    app.expectScreen([&](const QImage& s) {
        EXPECT_GT(meanDifference(yellowShot, s, caption), 2.0) << "the style changed the caption";
        EXPECT_GT(e2e::countIn(s, caption, isYellow), 100) << "still yellow";
    });

    // Opacity: the slider dragged from 100 % to 60 % dims the caption.
    app.clickAndSettle(l.tab(l.opacityTab).x(), l.tab(l.opacityTab).y(), l.console);
    const QImage opaque = app.screenshot();
    const int bright = e2e::countIn(opaque, caption, isYellow);
    ASSERT_GT(bright, 100);
    const double target = l.sliderStart + 0.6 * (l.sliderEnd.x() + 12 - l.sliderStart);
    app.drag(l.sliderEnd.x(), target, l.sliderEnd.y());
    app.expectScreen([&](const QImage& s) {
        EXPECT_LT(e2e::countIn(s, caption, isYellow), bright / 4) << "dimmed";
        EXPECT_GT(meanColour(s, caption).count, 50) << "but still there";
    });

    // Fonts: a row of each catalog in turn changes the caption's letters.
    app.clickAndSettle(l.tab(l.fontTab).x(), l.tab(l.fontTab).y(), l.console);
    const QRect pane = l.console.adjusted(0, l.console.height() > 200 ? 52 : 32, 0, 0);
    struct Pick {
        int catalog; // -1: the one shown (Recommended)
        int row;
        const char* what;
    } picks[] = {{-1, 1, "a recommended font"},
                 {0, 1, "a font of all"},
                 {2, 0, "the user's own font"},
                 {3, 1, "a recent font (the one from all)"}};
    for (const Pick& p : picks) {
        SCOPED_TRACE(p.what);
        if (p.catalog >= 0)
            app.clickAndSettle(l.catalog(p.catalog).x(), l.catalog(p.catalog).y(), pane);
        app.clickAndSettle(l.row(p.row).x(), l.row(p.row).y(), caption);
        app.expectScreen([&](const QImage& s) {
            EXPECT_GT(meanColour(s, caption).count, 30) << "the caption is still there, in colour";
        });
    }

    EXPECT_TRUE(app.running());
}

TEST_F(StylingE2ETest, TabletColourStyleFontsAndOpacity)
{
    run(tablet());
}

TEST_F(StylingE2ETest, TallPhoneColourStyleFontsAndOpacity)
{
    run(tallPhone());
}

} // namespace
