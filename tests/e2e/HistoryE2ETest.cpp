// End to end, undo and redo on the tablet with real keys: a caption typed
// in, light 12 chosen, the caption dragged; Ctrl+Z twice takes back the drag
// and then the light, Ctrl+Shift+Z brings the light back. The camera plays a
// flat dark picture, so the light shows as itself and the caption's pink ink
// is all there is of pink.
#include "CaptionInk.h"
#include "E2EHarness.h"

#include "edit/ResourceImage.h"

#include <QDir>
#include <QLineF>
#include <gtest/gtest.h>

namespace {

using e2e::inkIn;
using e2e::meanDifference;

constexpr int kSide = 668;
const QRect kPreview(0, 0, kSide, kSide);
// Under the caption, even once it is moved: where the light is measured.
const QRect kBand(0, int(kSide * 0.78), kSide, int(kSide * 0.22) - 1);

const QPointF kLightTab(668 + 44, 743);
const QPointF kTextTab(668 + 89 * 2 + 44, 743);
// The text console's Keyboard tab (opens the text panel) and its colour tab,
// selected when the console opens.
const QPointF kKeyboardTab(668 + 44, 25);
const QPointF kColorTab(668 + 89 + 44, 25);

QRectF lightThumb(int n)
{
    const int i = n - 1;
    return QRectF(668 + 35 + 107 * (i % 3), 246 + 15 + 102 * (i / 3), 72, 72);
}

bool isOrange(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) > 70 && qGreen(c) < 160 && qBlue(c) < 90;
}

// The mark's orange down the left edge of a thumbnail.
int markOn(const QImage& shot, int light)
{
    const QRectF thumb = lightThumb(light);
    return e2e::countIn(shot, QRectF(thumb.left(), thumb.top() + 12, 2, thumb.height() - 24).toAlignedRect(), isOrange);
}

double fit(const QImage& shot, int light)
{
    return e2e::lightCorrelation(shot, resourceImage(QStringLiteral("Rays%1.jpg").arg(light)), kSide, kBand);
}

class HistoryE2ETest : public e2e::E2ETest {
};

} // namespace

TEST_F(HistoryE2ETest, CtrlZTakesBackTheDragThenTheLightAndCtrlShiftZBringsTheLightBack)
{
    e2e::App app(QStringLiteral("history"));
    const QString home = e2e::homeFor(QStringLiteral("tablet-history"));
    QDir(home).mkpath(QStringLiteral("."));
    const QString picture = home + QStringLiteral("/flat.png");
    QImage flat(1280, 960, QImage::Format_RGB32);
    flat.fill(QColor(24, 24, 24));
    ASSERT_TRUE(flat.save(picture));
    QString why;
    ASSERT_TRUE(app.start(QStringLiteral("tablet"), home, &why, {}, QStringLiteral("file:") + picture))
        << why.toStdString();
    ASSERT_EQ(app.waitForScreenshot([](const QImage& s) { return s.size() == QSize(1024, 768); }).size(),
              QSize(1024, 768));

    // A caption: the text tab, the Keyboard tab, a word, Ctrl+Enter.
    app.click(kTextTab.x(), kTextTab.y());
    app.expectScreen([](const QImage& s) {
        EXPECT_GT(e2e::countIn(s, QRectF(kColorTab - QPointF(12, 12), QSizeF(24, 24)).toAlignedRect(), isOrange), 15);
    });
    app.click(kKeyboardTab.x(), kKeyboardTab.y());
    app.expectScreen([](const QImage& s) { EXPECT_TRUE(e2e::tabletPanelOpen(s)); });
    app.type(QStringLiteral("Sunshine"));
    app.key(QStringLiteral("ctrl+Return"));
    const auto atRest = [&](auto checks) {
        return app.expectScreens(250, [&](const QImage& s, const QImage& later) {
            EXPECT_FALSE(e2e::tabletPanelOpen(later));
            EXPECT_LT(meanDifference(s, later, kPreview), 0.05) << "at rest";
            checks(later);
        }).second;
    };
    const e2e::Ink added = inkIn(atRest([](const QImage& s) { EXPECT_GT(inkIn(s, kPreview).count, 300); }), kPreview);
    ASSERT_GT(added.count, 300);

    // Light 12 from the light console.
    app.click(kLightTab.x(), kLightTab.y());
    const QImage withLight1 = atRest([](const QImage& s) {
        EXPECT_GT(markOn(s, 1), 40);
        EXPECT_GT(fit(s, 1), 0.8);
    });
    const QRectF thumb = lightThumb(12);
    app.click(thumb.center().x(), thumb.center().y());
    const QImage withLight12 = atRest([](const QImage& s) {
        EXPECT_GT(markOn(s, 12), 40);
        EXPECT_EQ(markOn(s, 1), 0);
        EXPECT_GT(fit(s, 12), 0.7) << "with light 1: " << fit(s, 1);
    });

    // The caption dragged by (60, 40).
    const QPointF drag(60, 40);
    const QPointF grip = QPointF(kSide / 2.0, kSide / 2.0) + QPointF(-30, -20);
    app.dragAlong({grip, grip + drag});
    atRest([&](const QImage& s) {
        const QPoint shift = inkIn(s, kPreview).box.topLeft() - added.box.topLeft();
        EXPECT_LT(QLineF(QPointF(shift), drag).length(), 3) << shift.x() << ", " << shift.y();
        EXPECT_GT(fit(s, 12), 0.7);
    });

    // Ctrl+Z: the caption back where it was, light 12 still on; the screen as
    // it was before the drag.
    app.key(QStringLiteral("ctrl+z"));
    atRest([&](const QImage& s) {
        EXPECT_EQ(inkIn(s, kPreview).box, added.box);
        EXPECT_GT(markOn(s, 12), 40);
        EXPECT_LT(meanDifference(withLight12, s, kPreview), 0.5) << "the preview as after choosing light 12";
    });

    // Ctrl+Z again: light 1 and its mark back.
    app.key(QStringLiteral("ctrl+z"));
    atRest([&](const QImage& s) {
        EXPECT_GT(markOn(s, 1), 40);
        EXPECT_EQ(markOn(s, 12), 0);
        EXPECT_GT(fit(s, 1), 0.8);
        EXPECT_EQ(inkIn(s, kPreview).box, added.box) << "the caption stays";
        EXPECT_LT(meanDifference(withLight1, s, kPreview), 0.5) << "the preview as before light 12";
    });

    // Ctrl+Shift+Z: light 12 again, the caption where it was then.
    app.key(QStringLiteral("ctrl+shift+z"));
    atRest([&](const QImage& s) {
        EXPECT_GT(markOn(s, 12), 40);
        EXPECT_EQ(markOn(s, 1), 0);
        EXPECT_GT(fit(s, 12), 0.7);
        EXPECT_EQ(inkIn(s, kPreview).box, added.box);
        EXPECT_LT(meanDifference(withLight12, s, kPreview), 0.5);
    });
}
