// The standard controls' builders, the WeChat check and the tip indicator.
#include "edit/Helper.h"
#include "edit/TipIndicator.h"

#include "platform/kit/Animation.h"
#include "platform/kit/RunLoop.h"
#include "platform/kit/controls/Label.h"
#include "platform/kit/controls/ScrollView.h"
#include "platform/kit/controls/Slider.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <memory>

// Checks the values the control builders set, the answer to whether a weixin handler is
// registered, and the life of a tip from its first show to its deletion. The builders' results
// have no parent, so each test holds them in a unique_ptr. The handler test points the desktop's
// configuration variables at a scratch folder and puts them back before judging the second answer.
// The tip tests share a fixture with a parent view and a hand-driven clock: a tip is added to the
// parent, shown, and followed through its fades by advancing that clock. Its deletion is deferred,
// so the tests deliver that event themselves.
TEST(HelperTest, ThumbnailCaptionTakesOnlyTheRectanglesSize)
{
    // The label fills the lowest 30% of the thumbnail in the thumbnail's own coordinates, so the
    // frame's origin plays no part. A height of 72 gives y = 72 × 0.7 = 50.4 and a height of 72 ×
    // 0.3 = 21.6, for a thumbnail at (-5, 300) as for one at (0, 0).
    struct Case {
        QRectF frame;
        QRectF expected;
    } cases[] = {
        {{0, 0, 100, 100}, {0, 70, 100, 30}},
        {{35, 15, 100, 100}, {0, 70, 100, 30}},
        {{-5, 300, 72, 72}, {0, 50.4, 72, 21.6}},
        {{10, 10, 50, 50}, {0, 35, 50, 15}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<kit::Label> label(Helper::getLable(c.frame, QStringLiteral("Vivid"), 12, 6090));
        // Compared with a tolerance because products such as 72 × 0.7 have no exact binary form.
        EXPECT_NEAR(label->frame().x(), c.expected.x(), 1e-9);
        EXPECT_NEAR(label->frame().y(), c.expected.y(), 1e-9);
        EXPECT_NEAR(label->frame().width(), c.expected.width(), 1e-9);
        EXPECT_NEAR(label->frame().height(), c.expected.height(), 1e-9);
        EXPECT_EQ(label->tag(), 6090);
        EXPECT_EQ(label->text(), QStringLiteral("Vivid"));
        EXPECT_EQ(label->textColor(), QColor(Qt::white));
        EXPECT_EQ(label->backgroundColor(), QColor::fromRgbF(0, 0, 0, 0.5f));
        EXPECT_EQ(label->textAlignment(), kit::TextAlignment::Center);
        EXPECT_EQ(label->superview(), nullptr);
        EXPECT_EQ(label->font().pixelSize(), 12);
    }
}

TEST(HelperTest, SmallCaptionIsGreyCentredAndEmpty)
{
    std::unique_ptr<kit::Label> label(Helper::getLable(QRectF(10, 18, 44, 25)));
    EXPECT_EQ(label->frame(), QRectF(10, 18, 44, 25));
    EXPECT_TRUE(label->text().isEmpty());
    EXPECT_EQ(label->font().pixelSize(), 9);
    EXPECT_EQ(label->textColor(), QColor::fromRgbF(0.41176f, 0.41176f, 0.41176f, 1.0f));
    // 0.41176 × 255 is 104.999, which has to round to 105 and not be cut to 104.
    EXPECT_EQ(label->textColor().red(), 105);
    // Two forms of no background are accepted: an invalid colour, or a valid one that is fully
    // transparent.
    EXPECT_FALSE(label->backgroundColor().isValid() && label->backgroundColor().alpha() > 0);
    EXPECT_EQ(label->textAlignment(), kit::TextAlignment::Center);
}

TEST(HelperTest, SliderKeepsDefaultRangeAndUsesStretchableTracks)
{
    std::unique_ptr<kit::Slider> slider(Helper::createSlider(QRectF(64, 30, 268, 25)));
    EXPECT_EQ(slider->frame(), QRectF(64, 30, 268, 25));
    EXPECT_EQ(slider->minimumValue(), 0.0f);
    EXPECT_EQ(slider->maximumValue(), 1.0f);
    EXPECT_EQ(slider->value(), 0.0f);
    // A left cap of 14 keeps the track's rounded end from being stretched; a top cap of 0 reserves
    // no fixed rows.
    EXPECT_EQ(slider->currentMinimumTrackImage().leftCapWidth, 14);
    EXPECT_EQ(slider->currentMinimumTrackImage().topCapHeight, 0);
    EXPECT_EQ(slider->currentMaximumTrackImage().leftCapWidth, 14);
}

TEST(HelperTest, ScrollStripShowsOnlyTheVerticalIndicatorAndClips)
{
    std::unique_ptr<kit::ScrollView> scroll(Helper::getScrollContent(QRectF(0, 246, 356, 472)));
    EXPECT_EQ(scroll->frame(), QRectF(0, 246, 356, 472));
    EXPECT_FALSE(scroll->isMultipleTouchEnabled());
    EXPECT_FALSE(scroll->scrollsToTop());
    EXPECT_TRUE(scroll->isScrollEnabled());
    EXPECT_FALSE(scroll->showsHorizontalScrollIndicator());
    EXPECT_TRUE(scroll->showsVerticalScrollIndicator());
    EXPECT_TRUE(scroll->clipsToBounds());
}

// The desktop answers can-open-URL from its handler registrations; a scratch
// configuration with and without a "weixin" handler decides the answer.
TEST(HelperTest, WeChatIsInstalledExactlyWhenTheDesktopHasAWeixinHandler)
{
    // The skip comes before the environment is changed, so nothing has to be restored on this
    // path.
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
        GTEST_SKIP() << "xdg-mime is not installed";
    // qgetenv returns a null array for an unset variable and an empty one for a variable set to
    // nothing. The restore step below relies on that difference.
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    const QByteArray oldDirs = qgetenv("XDG_DATA_DIRS");
    const QString root = testsupport::scratch().path();
    QDir(root).mkpath(QStringLiteral("config"));
    QDir(root).mkpath(QStringLiteral("data/applications"));
    // All three variables lead into the scratch folder, so handlers registered for the user or the
    // whole system cannot influence the answer.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(root + QStringLiteral("/data")));

    // Asked once before the handler exists and again afterwards in the same process, so an answer
    // remembered from the first call would fail the test.
    EXPECT_FALSE(Helper::isWXAppInstalled());

    QFile desktop(root + QStringLiteral("/data/applications/chat.desktop"));
    ASSERT_TRUE(desktop.open(QIODevice::WriteOnly));
    desktop.write("[Desktop Entry]\nType=Application\nName=Chat\nExec=true %u\n"
                  "MimeType=x-scheme-handler/weixin;\n");
    desktop.close();
    QFile list(root + QStringLiteral("/config/mimeapps.list"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // The registration has two halves: the desktop entry declares that it handles the scheme, and
    // this list names that entry as the default for it.
    list.write("[Default Applications]\nx-scheme-handler/weixin=chat.desktop\n");
    // Closing flushes the buffered text, which must be on disk before the next lookup.
    list.close();
    // Kept in a variable so that the environment is already restored when the result is judged.
    const bool installed = Helper::isWXAppInstalled();

    auto restore = [](const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    restore("XDG_CONFIG_HOME", oldConfig);
    restore("XDG_DATA_HOME", oldData);
    restore("XDG_DATA_DIRS", oldDirs);
    EXPECT_TRUE(installed);
}

// --- Tip indicator --------------------------------------------------------------------------

class TipIndicatorTest : public ::testing::Test {
protected:
    // Declared before the parent and so destroyed after it: the views go while the test clock is
    // still in place.
    kit::TestClock clock;
    kit::View parent{QRectF(0, 0, 320, 480)};
};

TEST_F(TipIndicatorTest, StartsInvisibleAndNeverTakesTouches)
{
    auto* tip = new TipIndicator(QRectF(80, 227.5, 160, 25));
    parent.addSubview(tip);
    EXPECT_EQ(tip->alpha(), 0.0);
    EXPECT_FALSE(tip->isUserInteractionEnabled());
    EXPECT_FALSE(tip->isOpaque());
    EXPECT_EQ(tip->cornerRadius(), 4);
    EXPECT_EQ(tip->backgroundColor(), QColor::fromRgbF(0, 0, 0, 0.5f));
    EXPECT_EQ(tip->lblTip()->frame(), QRectF(0, 0, 160, 25));
    EXPECT_EQ(tip->lblTip()->textColor(), QColor(Qt::white));
    EXPECT_EQ(tip->lblTip()->font().pixelSize(), 16);

    tip->show(QStringLiteral("Favorites"));
    clock.advance(0.35);
    EXPECT_EQ(tip->presentation().alpha, 1.0);
    // (160, 240) is the tip's exact middle: 80 + 160 / 2 and 227.5 + 25 / 2. The hit still has to
    // reach the parent behind it.
    EXPECT_EQ(parent.hitTest(QPointF(160, 240)), &parent); // fully visible, still passes touches
}

TEST_F(TipIndicatorTest, FadesInShowsAndRemovesItselfAboutOneSecondLater)
{
    // The tip deletes itself, so it is held by a QPointer, which turns null at that moment and can
    // still be asked afterwards.
    QPointer<TipIndicator> tip = new TipIndicator(QRectF(80, 227.5, 160, 25));
    parent.addSubview(tip);
    tip->show(QStringLiteral("Recent"));
    EXPECT_EQ(tip->lblTip()->text(), QStringLiteral("Recent"));
    // alpha() is the value the animation is heading for and changes at once; presentation() gives
    // what is on screen at the clock's current time. That is why alpha() already reads 0 below
    // while the tip is still visible.
    EXPECT_EQ(tip->alpha(), 1.0);
    clock.advance(0.15);
    EXPECT_GT(tip->presentation().alpha, 0.0);
    EXPECT_LT(tip->presentation().alpha, 1.0);
    clock.advance(0.5); // 0.65 s: fading out
    EXPECT_EQ(tip->alpha(), 0.0);
    EXPECT_GT(tip->presentation().alpha, 0.0);
    EXPECT_EQ(tip->superview(), &parent);
    clock.advance(0.3); // 0.95 s
    EXPECT_EQ(tip->superview(), &parent);
    clock.advance(0.1); // 1.05 s
    // Either outcome is right here: the tip may be gone already, or finished and waiting for its
    // deferred deletion.
    ASSERT_TRUE(tip.isNull() || tip->isFinished());
    if (tip) {
        EXPECT_EQ(tip->superview(), nullptr);
    }
    // No event loop is running that would deliver the deferred deletion, so it is sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tip.isNull());
    EXPECT_TRUE(parent.subviews().isEmpty());
}

TEST_F(TipIndicatorTest, ShowingTwiceRemovesTheTipAfterTheFirstFadeOut)
{
    QPointer<TipIndicator> tip = new TipIndicator(QRectF(0, 0, 160, 25));
    parent.addSubview(tip);
    tip->show(QStringLiteral("One"));
    clock.advance(0.2);
    tip->show(QStringLiteral("Two"));
    EXPECT_EQ(tip->lblTip()->text(), QStringLiteral("Two"));
    // The second show does not extend the tip's life: removal is timed from the first show, and
    // 0.2 + 0.85 = 1.05 seconds have passed since then.
    clock.advance(0.85); // 1.05 s after the first show: its fade-out has ended
    EXPECT_TRUE(tip.isNull() || tip->isFinished());
    clock.advance(1.0); // the second fade-out finds nothing to do
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tip.isNull());
}

TEST_F(TipIndicatorTest, StaysCentredWhenItsParentChangesSize)
{
    auto* tip = new TipIndicator(QRectF(80, 227.5, 160, 25));
    parent.addSubview(tip);
    // Width and height swap, so the centre has to move from (160, 240) to (240, 160) while the tip
    // keeps its size.
    parent.setBounds(QRectF(0, 0, 480, 320));
    EXPECT_EQ(tip->frame().size(), QSizeF(160, 25));
    EXPECT_NEAR(tip->center().x(), 240, 1e-9);
    EXPECT_NEAR(tip->center().y(), 160, 1e-9);
}
