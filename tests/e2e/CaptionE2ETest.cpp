// End to end, captions on the tablet: the real sunvale on an X server, real
// clicks, drags and typing from xdotool, xwd screenshots. The camera plays a
// flat dark picture, so that the only strongly pink pixels on the preview are
// the ink of a caption's pink gradient; where that ink lies, and how its
// bounding box changes, tells where the caption is, how big and how turned.
#include "CaptionInk.h"
#include "E2EHarness.h"

#include <QDir>
#include <QLineF>
#include <QTransform>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

using e2e::Ink;
using e2e::inkIn;
using e2e::isInk;

using e2e::luminance;
using e2e::meanDifference;

constexpr int kSide = 668; // the preview, at the window's top left
const QRect kPreview(0, 0, kSide, kSide);
const QPointF kCentre(kSide / 2.0, kSide / 2.0);
// A new caption's content: 30 % of the preview's width, centred.
constexpr double kNewHalf = 100;
// Handle centres from the content's edges (see MakeupView).
constexpr double kCorner = 18; // per axis, from a corner
constexpr double kEdge = 36;   // from the middle of an edge

// The tablet's text tab; the text console's Keyboard tab (which opens the
// text panel) and its colour tab, selected when the console opens.
const QPointF kTextTab(668 + 89 * 2 + 44, 743);
const QPointF kKeyboardTab(668 + 44, 25);
const QPointF kColorTab(668 + 89 + 44, 25);

bool isOrange(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) > 70 && qGreen(c) < 160 && qBlue(c) < 90;
}

bool isPanelGrey(QRgb c)
{
    return std::abs(qRed(c) - 223) < 8 && std::abs(qGreen(c) - 223) < 8 && std::abs(qBlue(c) - 223) < 8;
}

bool isDarkText(QRgb c)
{
    return luminance(c) < 90;
}

bool isWhite(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200;
}

bool isHandleBlue(QRgb c)
{
    return qBlue(c) > qRed(c) + 50 && qBlue(c) > qGreen(c) + 20;
}

bool isHandleGreen(QRgb c)
{
    return qGreen(c) > qRed(c) + 40 && qGreen(c) > qBlue(c) + 40;
}

// The text panel (tablet): its text view, light grey, lies below the title
// bar at (312, 5, 400, 50) and reaches down to above the keyboard's place.
// Typed text shows on its first line, inside the dashed frame the text view
// draws round that line while it has the focus.
const QRect kPanelFirstLine(323, 66, 378, 36);

bool panelOpen(const QImage& shot)
{
    // Mostly light grey below the first lines (the text is black on it).
    const QRect lower(330, 250, 360, 140);
    return e2e::countIn(shot, lower, isPanelGrey) > lower.width() * lower.height() * 9 / 10;
}

// The square of side 2·half centred on c.
QRect square(const QPointF& c, double half)
{
    return QRectF(c.x() - half, c.y() - half, 2 * half, 2 * half).toAlignedRect();
}

QRect around(const QPointF& p, int half)
{
    return QRect(qRound(p.x()) - half, qRound(p.y()) - half, 2 * half, 2 * half);
}

QString describe(const QRect& r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The ink of a caption whose content is the square of `half` about `centre`:
// enough of it inside, none anywhere else on the preview.
void expectCaptionAt(const QImage& shot, const QPointF& centre, double half)
{
    const QRect content = square(centre, half);
    const Ink inside = inkIn(shot, content);
    const Ink all = inkIn(shot, kPreview);
    EXPECT_GT(inside.count, 300) << "ink in the content " << describe(content).toStdString();
    EXPECT_EQ(all.count - inside.count, 0) << "ink outside the content " << describe(content).toStdString()
                                           << ", all ink in " << describe(all.box).toStdString();
}

// The handles of a selected caption turned by `quarterTurns` clockwise: the
// delete cross (white), the blue corner circles and the green edge circles,
// at their places around its content turned with it.
void expectHandles(const QImage& shot, const QPointF& centre, double half, int quarterTurns = 0)
{
    const QTransform turn = QTransform().rotate(90.0 * quarterTurns);
    const double k = half + kCorner, e = half + kEdge;
    auto at = [&](double x, double y) { return centre + turn.map(QPointF(x, y)); };
    EXPECT_GT(e2e::countIn(shot, around(at(-k, -k), 6), isWhite), 10) << "the delete cross";
    for (const QPointF& corner : {at(-k, k), at(k, k)})
        EXPECT_GT(e2e::countIn(shot, around(corner, 5), isHandleBlue), 60)
            << "a blue corner handle at " << corner.x() << ", " << corner.y();
    for (const QPointF& edge : {at(0, -e), at(0, e), at(-e, 0), at(e, 0)})
        EXPECT_GT(e2e::countIn(shot, around(edge, 5), isHandleGreen), 60)
            << "a green edge handle at " << edge.x() << ", " << edge.y();
}

class CaptionE2ETest : public e2e::E2ETest {
};

// Sunvale on the tablet with a camera playing a flat dark grey picture.
class App : public e2e::App {
public:
    App() : e2e::App(QStringLiteral("caption")) {}

    bool start(QString* why)
    {
        const QString home = e2e::homeFor(QStringLiteral("tablet-captions"));
        QDir(home).mkpath(QStringLiteral("."));
        const QString picture = home + QStringLiteral("/flat.png");
        QImage flat(1280, 960, QImage::Format_RGB32);
        flat.fill(QColor(24, 24, 24));
        if (!flat.save(picture)) {
            *why = QStringLiteral("cannot write the camera's picture");
            return false;
        }
        return e2e::App::start(QStringLiteral("tablet"), home, why, {}, QStringLiteral("file:") + picture);
    }

    // Opens the text panel from the console's Keyboard tab and waits for it.
    void openPanel()
    {
        click(kKeyboardTab.x(), kKeyboardTab.y());
        expectScreen([](const QImage& s) { EXPECT_TRUE(panelOpen(s)) << "the text panel opens"; });
    }

    // Types into the open panel and waits until the text shows there.
    void typeIntoPanel(const QString& text, const QImage& before)
    {
        type(text);
        expectScreen([&](const QImage& s) {
            EXPECT_GT(meanDifference(before, s, kPanelFirstLine), 2.0) << "the typed text shows";
            EXPECT_GT(e2e::countIn(s, kPanelFirstLine, isDarkText), 100);
        });
    }

    // Waits until the panel has gone, the screen is at rest and `checks(shot)`
    // pass on it.
    template <typename Checks>
    QImage afterPanel(Checks checks)
    {
        return expectScreens(200, [&](const QImage& s, const QImage& later) {
            EXPECT_FALSE(panelOpen(later)) << "the panel closed";
            EXPECT_LT(meanDifference(s, later, s.rect()), 0.05) << "at rest";
            checks(later);
        }).second;
    }
};

TEST_F(CaptionE2ETest, AddMoveResizeTurnEditAndDeleteWithMouseAndKeys)
{
    App app;
    QString why;
    ASSERT_TRUE(app.start(&why)) << why.toStdString();
    const QImage first = app.waitForScreenshot([](const QImage& s) { return s.size() == QSize(1024, 768); });
    ASSERT_EQ(first.size(), QSize(1024, 768));
    // What the captions and the panel can change: all but the tab bar (where
    // the tab highlight's slide may leave a strip behind for a while).
    const QRect window(0, 0, 1024, 718);

    // The text tab: its console opens on the colour tab, drawn orange, and the
    // screen comes to rest (the tab highlight slides over).
    app.click(kTextTab.x(), kTextTab.y());
    const QImage textMode = app.expectScreens(300, [&](const QImage& s, const QImage& later) {
        EXPECT_GT(e2e::countIn(s, around(kColorTab, 12), isOrange), 15) << "the selected colour tab";
        EXPECT_EQ(inkIn(s, kPreview).count, 0) << "no caption yet";
        EXPECT_LT(meanDifference(s, later, window), 0.05) << "at rest";
    }).second;

    // Escape on an open panel: no caption, the screen as before.
    app.openPanel();
    app.typeIntoPanel(QStringLiteral("Never"), app.screenshot());
    app.key(QStringLiteral("Escape"));
    app.expectScreens(300, [&](const QImage& s, const QImage& later) {
        EXPECT_FALSE(panelOpen(s));
        EXPECT_LT(meanDifference(textMode, s, window), 0.05) << "the screen as before the panel";
        EXPECT_LT(meanDifference(textMode, later, window), 0.05) << "and it stays so";
        EXPECT_EQ(inkIn(later, kPreview).count, 0) << "no caption";
    });

    // A new caption: typed, then Ctrl+Enter. Selected, centred, one wide word.
    app.openPanel();
    app.typeIntoPanel(QStringLiteral("Sunshine"), app.screenshot());
    app.key(QStringLiteral("ctrl+Return"));
    QPointF centre = kCentre;
    double half = kNewHalf;
    const Ink added = inkIn(app.afterPanel([&](const QImage& s) {
        expectCaptionAt(s, centre, half);
        expectHandles(s, centre, half);
        const QRect box = inkIn(s, kPreview).box;
        EXPECT_GT(box.width(), 3 * box.height()) << "one wide word: " << describe(box).toStdString();
        EXPECT_GT(box.width(), 150) << "the font fits the box: " << describe(box).toStdString();
    }), kPreview);
    ASSERT_GT(added.count, 0);

    // Move: drag the content by (60, 40); the ink follows the pointer, also
    // when the pan recogniser takes over from the overlay's own touch handling.
    const QPointF drag(60, 40);
    const QPointF grip = centre + QPointF(-30, -20);
    app.dragAlong({grip, grip + drag});
    QPointF shift;
    const Ink moved = inkIn(app.expectScreen([&](const QImage& s) {
        const Ink ink = inkIn(s, kPreview);
        shift = QPointF(ink.box.topLeft() - added.box.topLeft());
        EXPECT_LT(QLineF(shift, drag).length(), 3)
            << "moved by " << shift.x() << ", " << shift.y() << " for a drag of 60, 40";
        EXPECT_GT(QPointF::dotProduct(shift, drag), QPointF::dotProduct(drag, drag) - 100) << "not short of it";
        EXPECT_EQ(ink.box.size(), added.box.size()) << describe(ink.box).toStdString();
        expectCaptionAt(s, centre + shift, half);
        expectHandles(s, centre + shift, half);
    }), kPreview);
    centre += shift;

    // Resize: the bottom-right handle dragged 30 points out on both axes grows
    // the content by 60 each way about its centre; the font refits larger.
    const QPointF grow(30, 30);
    const QPointF bottomRight = centre + QPointF(half + kCorner, half + kCorner);
    app.dragAlong({bottomRight, bottomRight + grow});
    const Ink resized = inkIn(app.expectScreen([&](const QImage& s) {
        const Ink ink = inkIn(s, kPreview);
        EXPECT_GT(ink.box.width(), moved.box.width() * 1.15) << describe(ink.box).toStdString();
        EXPECT_GT(ink.box.height(), moved.box.height() * 1.15) << describe(ink.box).toStdString();
        EXPECT_GT(ink.count, moved.count * 1.3);
        EXPECT_NEAR(ink.box.center().x(), moved.box.center().x(), 2) << "about the centre";
        expectCaptionAt(s, centre, half + grow.x());
        expectHandles(s, centre, half + grow.x());
    }), kPreview);
    half += grow.x();

    // Turn: the right green handle dragged a quarter turn round the content's
    // centre, clockwise on the screen: the wide word stands upright, turned
    // about the centre, and the handle stays under the pointer.
    QList<QPointF> arc;
    for (int i = 0; i <= 9; ++i) {
        const double a = M_PI / 2 * i / 9;
        arc << centre + (half + kEdge) * QPointF(std::cos(a), std::sin(a));
    }
    app.dragAlong(arc);
    const QTransform quarter = QTransform().rotate(90);
    const QPointF turnedCentre = centre + quarter.map(QPointF(resized.box.center()) - centre);
    const QImage turned = app.expectScreen([&](const QImage& s) {
        const Ink ink = inkIn(s, kPreview);
        EXPECT_GT(ink.box.height(), 3 * ink.box.width()) << "turned: " << describe(ink.box).toStdString();
        EXPECT_NEAR(ink.box.height(), resized.box.width(), 6) << describe(ink.box).toStdString();
        EXPECT_NEAR(ink.box.width(), resized.box.height(), 6) << describe(ink.box).toStdString();
        EXPECT_NEAR(ink.box.center().x(), turnedCentre.x(), 4) << describe(ink.box).toStdString();
        EXPECT_NEAR(ink.box.center().y(), turnedCentre.y(), 4) << describe(ink.box).toStdString();
        expectCaptionAt(s, centre, half); // the square content turns into itself
        expectHandles(s, centre, half, 1);
    });
    const Ink turnedInk = inkIn(turned, kPreview);

    // Edit: a double click on the content opens the panel with the caption's
    // text; more text, Ctrl+Enter, and the caption shows it on two lines, side
    // by side now that it is turned.
    app.doubleClick(centre.x(), centre.y());
    const QImage editing = app.expectScreen([](const QImage& s) {
        EXPECT_TRUE(panelOpen(s)) << "the panel opens on a double click";
        EXPECT_GT(e2e::countIn(s, kPanelFirstLine, isDarkText), 100) << "with the caption's text";
    });
    app.key(QStringLiteral("ctrl+End"));
    app.typeIntoPanel(QStringLiteral(" and sea"), editing);
    app.key(QStringLiteral("ctrl+Return"));
    app.afterPanel([&](const QImage& s) {
        const Ink ink = inkIn(s, kPreview);
        EXPECT_GT(ink.box.width(), turnedInk.box.width() * 1.6) << "two lines: " << describe(ink.box).toStdString();
        EXPECT_GT(ink.box.height(), ink.box.width()) << "still turned: " << describe(ink.box).toStdString();
        expectCaptionAt(s, centre, half);
        expectHandles(s, centre, half, 1);
    });

    // Delete by the delete handle, turned with the caption from the content's
    // top-left corner to its top right.
    const QPointF del = centre + quarter.map(QPointF(-half - kCorner, -half - kCorner));
    app.click(del.x(), del.y());
    app.expectScreens(300, [&](const QImage& s, const QImage& later) {
        EXPECT_EQ(inkIn(s, kPreview).count, 0) << "the caption is gone";
        EXPECT_LT(meanDifference(textMode, later, window), 0.05) << "with its handles";
    });

    // Another caption, deleted with the Delete key.
    app.openPanel();
    app.typeIntoPanel(QStringLiteral("Again"), app.screenshot());
    app.key(QStringLiteral("ctrl+Return"));
    app.afterPanel([&](const QImage& s) {
        expectCaptionAt(s, kCentre, kNewHalf);
        expectHandles(s, kCentre, kNewHalf);
    });
    app.key(QStringLiteral("Delete"));
    app.expectScreens(300, [&](const QImage& s, const QImage& later) {
        EXPECT_EQ(inkIn(s, kPreview).count, 0) << "the Delete key removed it";
        EXPECT_LT(meanDifference(textMode, later, window), 0.05) << "with its handles";
    });
    EXPECT_TRUE(app.running());
}

} // namespace
