// The main screen's captions: a new caption's place and look, selection, the
// text panel opened at most once, what the entered text does, the caption the
// console acts on, and the Delete key.
#include "AppTestSupport.h"

#include "captions/CaptionManager.h"
#include "captions/CaptionView.h"
#include "edit/ScreenStyle.h"
#include "platform/kit/RunLoop.h"
#include "platform/kit/controls/Button.h"
#include "platform/kit/controls/TextView.h"
#include "styling/TextConsole.h"

#include <gtest/gtest.h>

using apptest::makeScreen;

namespace {

class CaptionManagementTest : public ::testing::Test {
protected:
    void SetUp() override { kit::Animation::setFinishImmediatelyForTests(true); }
    void TearDown() override { kit::Animation::setFinishImmediatelyForTests(false); }

    static QList<CaptionView*> captionsOn(ViewController& vc)
    {
        QList<CaptionView*> found;
        for (kit::View* v : vc.preview().captureView()->subviews())
            if (auto* c = qobject_cast<CaptionView*>(v))
                found.append(c);
        return found;
    }

    // Types `text` into the open panel and presses OK.
    void complete(ViewController& vc, const QString& text)
    {
        ASSERT_TRUE(vc.captions().textManager());
        clock.advance(0.02); // the panel shows a moment after it was asked for
        vc.captions().textManager()->textView()->setText(text);
        vc.captions().textManager()->btnCompleteClicked();
        apptest::settle();
    }

    kit::TestClock clock;
};

} // namespace

TEST_F(CaptionManagementTest, ANewCaptionIsCentredStyledAndSelected)
{
    struct Case {
        const char* device;
        QRectF frame;
    } cases[] = {
        {"phone", QRectF(60, 60, 200, 200)},
        // 668 × 0.3 + 104 = 304.4 as a float; centred on the 668-point preview.
        {"tablet", QRectF((668 - double(304.4f)) / 2, (668 - double(304.4f)) / 2, double(304.4f), double(304.4f))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        auto screen = makeScreen(QString::fromLatin1(c.device));
        ViewController& vc = *screen.controller;
        vc.captions().addNewText(QStringLiteral("Summer"));
        const QList<CaptionView*> captions = captionsOn(vc);
        ASSERT_EQ(captions.size(), 1);
        CaptionView* caption = captions.front();
        EXPECT_EQ(caption->frame(), c.frame);
        EXPECT_EQ(caption->cropRect().size(), c.frame.size() - QSizeF(104, 104));
        EXPECT_EQ(caption->textView()->text(), QStringLiteral("Summer"));
        EXPECT_EQ(caption->textView()->colorType(), 1);
        EXPECT_EQ(caption->textView()->gradientLayer()->gradient().colors.size(), 5);
        EXPECT_EQ(caption->textFX(), vc.captions().lastShadow());
        EXPECT_FALSE(caption->editImage().isNull());
        EXPECT_EQ(caption->delegate(), &vc.captions());
        EXPECT_EQ(vc.captions().activeItem(), caption);
        EXPECT_TRUE(caption->isActive());
        EXPECT_EQ(vc.preview().captureView()->subviews().last(), caption);
    }
}

TEST_F(CaptionManagementTest, SelectionMovesBetweenCaptionsAndATapOnThePreviewClearsIt)
{
    auto screen = makeScreen(QStringLiteral("phone"));
    ViewController& vc = *screen.controller;
    CaptionManager& m = vc.captions();
    EXPECT_EQ(m.getCurrentCaptionView(), nullptr); // nothing to act on
    m.addNewText(QStringLiteral("one"));
    m.addNewText(QStringLiteral("two"));
    const QList<CaptionView*> captions = captionsOn(vc);
    ASSERT_EQ(captions.size(), 2);
    EXPECT_FALSE(captions[0]->isActive());
    EXPECT_EQ(m.activeItem(), captions[1]);

    // A tap on the lower caption selects it (the overlay makes itself active and
    // tells the manager), and the one selected before is deactivated.
    captions[0]->setActive(true);
    m.setActiveItem(captions[0]);
    EXPECT_EQ(m.activeItem(), captions[0]);
    EXPECT_FALSE(captions[1]->isActive());

    m.tapHandleGesture(nullptr);
    EXPECT_EQ(m.activeItem(), nullptr);
    EXPECT_FALSE(captions[0]->isActive());
    // With nothing selected the console acts on the topmost caption.
    EXPECT_EQ(m.getCurrentCaptionView(), captions[1]);
}

TEST_F(CaptionManagementTest, ThePanelOpensOnceAndWhatIsEnteredDecides)
{
    auto screen = makeScreen(QStringLiteral("phone"));
    ViewController& vc = *screen.controller;
    CaptionManager& m = vc.captions();

    // No caption selected: empty text creates nothing, other text a caption.
    m.openTextPanel(0.001);
    complete(vc, QString());
    EXPECT_TRUE(captionsOn(vc).isEmpty());
    EXPECT_EQ(m.textManager(), nullptr);
    m.openTextPanel(0.001);
    complete(vc, QStringLiteral("Hello"));
    ASSERT_EQ(captionsOn(vc).size(), 1);
    CaptionView* caption = captionsOn(vc).front();

    // Editing the selected caption: the panel starts with its text, and a second
    // request while it is open opens no second panel.
    m.editClicked(caption);
    TextManager* panel = m.textManager();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->initialText(), QStringLiteral("Hello"));
    m.editClicked(caption);
    m.openTextPanel(0.001);
    EXPECT_EQ(m.textManager(), panel);
    complete(vc, QStringLiteral("Hello again"));
    EXPECT_EQ(caption->textView()->text(), QStringLiteral("Hello again"));
    EXPECT_EQ(m.activeItem(), caption);

    // Emptied: the selected caption goes.
    m.editClicked(caption);
    complete(vc, QString());
    apptest::settle();
    EXPECT_TRUE(captionsOn(vc).isEmpty());
    EXPECT_EQ(m.activeItem(), nullptr);

    // Without a selection, editClicked opens nothing.
    m.editClicked(nullptr);
    EXPECT_EQ(m.textManager(), nullptr);
}

TEST_F(CaptionManagementTest, TheTextConsolesKeyboardTabOpensThePanelAndDeleteRemovesTheSelection)
{
    auto screen = makeScreen(QStringLiteral("tablet"));
    ViewController& vc = *screen.controller;
    vc.btnTextClicked();
    ASSERT_TRUE(vc.textConsoleView());
    auto* keyboard = qobject_cast<kit::Button*>(vc.textConsoleView()->viewWithTag(textconsole::tags::kKeyboardTab));
    ASSERT_TRUE(keyboard);
    keyboard->sendActions(kit::TouchUpInside);
    ASSERT_TRUE(vc.captions().textManager());
    // While the panel is open the keys edit its text, not the captions.
    EXPECT_FALSE(vc.handleKey(Qt::Key_Delete, Qt::NoModifier));
    complete(vc, QStringLiteral("Caption"));
    ASSERT_EQ(captionsOn(vc).size(), 1);

    EXPECT_TRUE(vc.handleKey(Qt::Key_Backspace, Qt::NoModifier));
    apptest::settle();
    EXPECT_TRUE(captionsOn(vc).isEmpty());
    EXPECT_EQ(vc.captions().activeItem(), nullptr);
    // Nothing selected: the key is left to others.
    EXPECT_FALSE(vc.handleKey(Qt::Key_Delete, Qt::NoModifier));
}

TEST_F(CaptionManagementTest, TheExportCarriesTheCaptionsWhereThePreviewShowsThem)
{
    auto screen = makeScreen(QStringLiteral("phone"));
    ViewController& vc = *screen.controller;
    vc.capture().chooseImage(apptest::solid(640, 640, QColor(128, 128, 128)));
    apptest::settle();
    ASSERT_TRUE(vc.isEditMode());
    vc.preview().imageInfo().setOpacity(0); // the photo alone under the captions
    vc.captions().addNewText(QStringLiteral("Hi"));
    CaptionView* caption = captionsOn(vc).front();

    // The ink's bounding box in the picture: where it differs from the grey photo.
    auto inkBox = [](const QImage& picture) {
        QRect box;
        const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < argb.height(); ++y)
            for (int x = 0; x < argb.width(); ++x) {
                const QRgb p = argb.pixel(x, y);
                if (std::abs(qRed(p) - 128) + std::abs(qGreen(p) - 128) + std::abs(qBlue(p) - 128) > 60)
                    box |= QRect(x, y, 1, 1);
            }
        return box;
    };
    const ShareImageResult first = vc.getShareImage();
    ASSERT_TRUE(first) << qPrintable(first.error);
    ASSERT_EQ(first.image.size(), QSize(640, 640));
    const QRect atCentre = inkBox(first.image);
    ASSERT_FALSE(atCentre.isEmpty());
    // 640 pixels under a 320-point preview: the caption's centre (160, 160) is at
    // (320, 320), its 96-point content box inside 192 pixels around it.
    EXPECT_NEAR(atCentre.center().x(), 320, 12);
    EXPECT_NEAR(atCentre.center().y(), 320, 16);
    EXPECT_LE(atCentre.width(), 192 + 8);

    // Moved 50 points right on the preview: 100 pixels right in the picture.
    caption->setTransform(QTransform::fromTranslate(50, 0));
    const QRect moved = inkBox(vc.getShareImage().image);
    EXPECT_NEAR(moved.center().x() - atCentre.center().x(), 100, 2);
    EXPECT_NEAR(moved.center().y(), atCentre.center().y(), 2);
}

TEST_F(CaptionManagementTest, TheExportScaledDownMatchesThePreviewAsShown)
{
    // A photo of twice the preview's pixel size, a light turned and tuned, a
    // filter, and two captions (one moved and turned, one at half opacity).
    for (const char* device : {"phone", "tablet"}) {
        SCOPED_TRACE(device);
        auto screen = makeScreen(QString::fromLatin1(device));
        ViewController& vc = *screen.controller;
        const int side = int(vc.preview().captureView()->frame().width());
        QImage photo(2 * side, 2 * side, QImage::Format_RGBX8888);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixelColor(x, y, QColor(40 + x * 150 / photo.width(), 60 + y * 120 / photo.height(), 90));
        vc.capture().chooseImage(photo);
        apptest::settle();
        ASSERT_TRUE(vc.isEditMode());
        kit::View* lights = vc.lightConsoles().lightConsoleView();
        vc.lightControls().changeLightEffect(qobject_cast<kit::Button*>(lights->viewWithTag(ui::tags::kFirstLight + 7)));
        vc.lightControls().leftRotate();
        if (kit::Device::isTablet())
            vc.lightConsoles().setFilterConsoleView();
        else
            vc.lightConsoles().setFilterConsoleView_Phone();
        vc.lightControls().changePhotoFilter(qobject_cast<kit::Button*>(
            vc.lightConsoles().filterConsoleView()->viewWithTag(ui::tags::kFirstFilter + 9)));
        ASSERT_EQ(vc.preview().imageInfo().filter(), 9);
        vc.captions().addNewText(QStringLiteral("Sunny day"));
        CaptionView* first = captionsOn(vc).back();
        first->setTransform(QTransform::fromTranslate(-side * 0.1, side * 0.15).rotateRadians(0.4));
        first->setRotate(0.4);
        vc.captions().addNewText(QStringLiteral("Half"));
        CaptionView* second = captionsOn(vc).back();
        second->setTransform(QTransform::fromTranslate(side * 0.2, -side * 0.2));
        second->textView()->setPureColor(QColor(250, 250, 40));
        second->textView()->setAlpha(0.5);
        vc.captions().tapHandleGesture(nullptr); // no frame or handles in either picture
        apptest::settle();

        const QImage shown = kit::renderToImage(vc.preview().captureView(), 1.0).convertToFormat(QImage::Format_RGB32);
        const ShareImageResult exported = vc.getShareImage();
        ASSERT_TRUE(exported) << qPrintable(exported.error);
        ASSERT_EQ(exported.image.size(), QSize(2 * side, 2 * side));
        const QImage down = exported.image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), down.size());
        double total = 0;
        int far = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const QRgb a = shown.pixel(x, y), b = down.pixel(x, y);
                const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                        std::abs(qBlue(a) - qBlue(b))});
                total += d;
                far += d > 48;
            }
        const double mean = total / (side * side);
        EXPECT_LT(mean, 3.0);
        EXPECT_LT(far, side * side / 200) << "pixels far apart: " << far; // edges of glyphs at most
    }
}
