// Recipes on the main screen: the picture written as a recipe and opened again
// (from the command line and by a drop) comes back as it was, consoles and
// captions included; a bad recipe is refused with the key at fault and changes
// nothing; sunvale-render draws the app's own picture from the recipe.
#include "tests/capture/CaptureFixture.h"

#include "captions/CaptionManager.h"
#include "captions/CaptionView.h"
#include "edit/ScreenStyle.h"
#include "edit/ShareImage.h"
#include "edit/light/LightConsoles.h"
#include "edit/light/LightControls.h"
#include "platform/image/ImageCodec.h"
#include "platform/kit/controls/Slider.h"
#include "styling/FontManager.h"

#include <QFile>
#include <QProcess>
#include <QTransform>

#include <cstdio>
#include <numbers>

using capturetest::CaptureFixture;
using capturetest::smoothGradient;

namespace {

// Equal recipes, shown as documents when they are not.
void expectSameRecipe(const recipe::Recipe& actual, const recipe::Recipe& expected)
{
    // EXPECT_TRUE on the recipes' own operator== lets the failure message print both as JSON, and
    // a mismatch doesn't stop the test.
    EXPECT_TRUE(actual == expected) << "got:\n" << recipe::toJson(actual).constData() << "expected:\n"
                                    << recipe::toJson(expected).constData();
}

class RecipeTest : public CaptureFixture
{
protected:
    // The fonts as the app and the renderer see them: with the recommended
    // fonts' stand-ins.
    static void SetUpTestSuite() { FontManager::loadFontConfiguration(); }

    // Looks at the direct children of the capture view and keeps their order. addTwoCaptions takes
    // back() as the caption just added, so a new caption has to come last among the subviews.
    QList<CaptionView*> captionsOnPreview() const
    {
        QList<CaptionView*> found;
        for (kit::View* v : controller->preview().captureView()->subviews())
            if (auto* c = qobject_cast<CaptionView*>(v))
                found.append(c);
        return found;
    }

    // Two captions: the first moved and turned, the second solid green at half opacity.
    void addTwoCaptions()
    {
        controller->captions().addNewText(QStringLiteral("Summer days"));
        CaptionView* turned = captionsOnPreview().back();
        turned->setRotate(0.4);
        // QTransform applies the left factor first: the caption is turned by 0.4 radians, then
        // shifted by (30, -40) along the preview's own axes. Swapped factors would turn the shift
        // as well. setRotate holds the angle separately, so both calls must use the same number.
        turned->setTransform(QTransform().rotateRadians(0.4) * QTransform::fromTranslate(30, -40));
        controller->captions().addNewText(QStringLiteral("Hi"));
        CaptionView* solid = captionsOnPreview().back();
        solid->textView()->setPureColor(QColor(30, 200, 90));
        solid->textView()->setAlpha(0.5);
        solid->setTransform(QTransform::fromTranslate(-20, 60));
        settle();
    }

    // The file is flushed and closed when f goes out of scope, before the caller opens the
    // returned path. A failed open is reported but the test goes on.
    QString writeText(const QString& name, const QByteArray& text)
    {
        QFile f(library->filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    }
};

} // namespace

TEST_F(RecipeTest, APictureWrittenAndOpenedAgainComesBackAsItWas)
{
    makeScreen("tablet");
    const QString photo = writeFile(QStringLiteral("square.png"), smoothGradient(600, 600), "PNG");
    ASSERT_TRUE(controller->openFile(photo));
    clock.advance(0.011);
    settle();
    ASSERT_TRUE(controller->isEditMode());

    // The edit state through the consoles' own operations.
    LightControls& controls = controller->lightControls();
    kit::View* lights = controller->lightConsoles().lightConsoleView();
    // The button with tag kFirstLight + 7 chooses light 7, the first value of the expected edit
    // state below.
    controls.changeLightEffect(qobject_cast<kit::Button*>(lights->viewWithTag(ui::tags::kFirstLight + 7)));
    controls.leftRotate();
    controls.flipHorizontal();
    auto* hue = qobject_cast<kit::Slider*>(lights->viewWithTag(ui::tags::kHueSlider));
    ASSERT_NE(hue, nullptr);
    // The slider's 50 stands for a hue of 1.0, so 30 gives 30 / 50 = 0.6, the hue expected below.
    // The slider is then handed to changeHue directly instead of sending its action.
    hue->setValue(30);
    controls.changeHue(hue);
    controller->btnPhotoClicked(); // builds the filter console
    controls.changePhotoFilter(qobject_cast<kit::Button*>(
        controller->lightConsoles().filterConsoleView()->viewWithTag(ui::tags::kFirstFilter + 5)));
    addTwoCaptions();
    settle();

    const recipe::Recipe before = controller->recipe();
    EXPECT_EQ(before.photo, photo) << "the file the picture was opened from";
    // The rotation is copied from the recipe itself, so this comparison settles the other six
    // values exactly. The angle gets its own check with a float tolerance.
    recipe::EditState expected{7, 0.6f, 1.0f, before.edit.rotate, true, false, 5};
    EXPECT_EQ(before.edit, expected);
    // A left turn alone gives +π/2; the horizontal mirror after it reverses the sign, hence -π/2.
    // Mirroring before turning would not test that step.
    EXPECT_FLOAT_EQ(before.edit.rotate, float(-std::numbers::pi / 2)); // a turn, then a mirror
    ASSERT_EQ(before.captions.size(), 2u);
    // The picture is kept as a value so that it outlasts the screen it was drawn from and can be
    // compared with the second screen's.
    const ShareImageResult pictureBefore = controller->getShareImage();
    ASSERT_TRUE(pictureBefore) << qPrintable(pictureBefore.error);
    const QString path = library->filePath(QStringLiteral("square.sunvale.json"));
    QString error;
    ASSERT_TRUE(controller->writeRecipe(path, &error)) << qPrintable(error);

    // A new main screen, given the recipe as the command line gives it.
    tearDown(4);
    makeScreen("tablet");
    // The same call that opened the photo takes the recipe's path. It has to bring back the photo,
    // the edit state and the captions together.
    ASSERT_TRUE(controller->openFile(path));
    settle();
    EXPECT_TRUE(controller->isEditMode());
    EXPECT_TRUE(alerts().isEmpty());
    expectSameRecipe(controller->recipe(), before);
    // One quarter turn leaves the picture on its side, so the orientation has to be restored along
    // with the angle.
    EXPECT_EQ(controller->preview().imageInfo().isPortrait(), false);
    EXPECT_EQ(controller->captions().activeItem(), nullptr);
    // The consoles show the recipe's choices.
    EXPECT_EQ(controller->lightConsoles().btnLastLight()->tag(), ui::tags::kFirstLight + 7);
    controller->btnPhotoClicked(); // built after the recipe was opened: it reads the edit state
    ASSERT_NE(controller->lightConsoles().btnLastFilter(), nullptr);
    EXPECT_EQ(controller->lightConsoles().btnLastFilter()->tag(), ui::tags::kFirstFilter + 5);
    // Looked up again because the earlier pointer belonged to the console of the screen that was
    // torn down.
    hue = qobject_cast<kit::Slider*>(controller->lightConsoles().lightConsoleView()->viewWithTag(ui::tags::kHueSlider));
    EXPECT_FLOAT_EQ(hue->value(), 30);
    // And the picture is the same, captions and all.
    const ShareImageResult pictureAfter = controller->getShareImage();
    ASSERT_TRUE(pictureAfter) << qPrintable(pictureAfter.error);
    // An exact comparison with no tolerance: the same program drew both pictures from equal
    // recipes.
    EXPECT_TRUE(pictureAfter.image == pictureBefore.image);

    // Dropped on the window it replaces the captions rather than adding to them.
    ASSERT_TRUE(controller->capture().openDroppedFile(path));
    settle();
    EXPECT_EQ(captionsOnPreview().size(), 2);
    expectSameRecipe(controller->recipe(), before);
}

// Each case fails for a different reason: a value out of range, a version too new, a photo that
// isn't there. The screen already holds a picture and a caption, so a recipe applied halfway would
// show as a difference from `before`.
TEST_F(RecipeTest, ABadRecipeIsRefusedNamingTheKeyAndNothingChanges)
{
    makeScreen("phone");
    controller->capture().chooseImage(smoothGradient(320, 320));
    settle();
    controller->captions().addNewText(QStringLiteral("Keep me"));
    const recipe::Recipe before = controller->recipe();

    struct Case {
        const char* name;
        QByteArray json;
        const char* title;
        const char* reason;
    };
    // p.png is never written, yet the first two cases expect the fault in the document. The
    // document must therefore be checked before the photo is looked for. Style 0 is one below the
    // lowest value allowed.
    const Case cases[] = {
        {"style.sunvale.json",
         R"({"photo": "p.png", "previewWidth": 320,
             "captions": [{"text": "x", "center": [160, 160], "size": [200, 200], "style": 0}]})",
         "This recipe can't be opened.", "captions[0].style: must be a whole number from 1 to 16"},
        {"newer.sunvale.json", R"({"version": 3, "photo": "p.png"})", "This recipe can't be opened.",
         "version: this recipe is version 3, newer than this program reads (up to 1)"},
        {"gone.sunvale.json", R"({"photo": "gone.png"})", "This photo can't be opened.", "The file does not exist."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeText(QString::fromLatin1(c.name), c.json);
        EXPECT_FALSE(controller->openFile(path));
        settle();
        ASSERT_EQ(alerts().size(), 1);
        EXPECT_EQ(alerts().front()->title(), QString::fromUtf8(c.title));
        // The message's first line names the file at fault: the recipe when the title speaks of a
        // recipe, otherwise the photo it points to. The third case so expects "gone.png", then the
        // reason on the next line.
        const QString shown = QString::fromLatin1(c.title).contains("recipe") ? QString::fromLatin1(c.name)
                                                                              : QStringLiteral("gone.png");
        EXPECT_EQ(alerts().front()->message().toStdString(), (shown + '\n' + c.reason).toStdString());
        // An alert left open would be counted with the next case's, and the check for exactly one
        // would fail.
        closeAlerts();
        expectSameRecipe(controller->recipe(), before);
    }
}

// The screens differ in what the captions look like: the scale they are drawn
// at and, below version 7, the older text drawing path.
struct Screen {
    const char* device;
    qreal scale;
    double systemVersion;
};

// GoogleTest finds this by the parameter's namespace, so it has to stay in the same namespace as
// Screen.
void PrintTo(const Screen& s, std::ostream* os)
{
    *os << s.device << " at scale " << s.scale << ", version " << s.systemVersion;
}

class RendererMatch : public RecipeTest, public ::testing::WithParamInterface<Screen>
{
};

// The app draws the picture in this process and the renderer draws it in its own, with the recipe
// file as the link between them. The two results are then compared pixel by pixel.
TEST_P(RendererMatch, TheRendererDrawsTheAppsPictureFromItsRecipe)
{
    makeScreen(GetParam().device, true, GetParam().scale, GetParam().systemVersion);
    controller->capture().chooseImage(smoothGradient(640, 640));
    settle();
    // The values follow the order of `expected` in the first test: light 12, hue 0.8, opacity 0.7,
    // a quarter turn, no horizontal mirror, a vertical mirror, filter 9. They differ from that
    // test's values throughout.
    ASSERT_TRUE(controller->lightControls().restoreEditState(
        {12, 0.8f, 0.7f, float(std::numbers::pi / 2), false, true, 9}));
    addTwoCaptions();
    const ShareImageResult app = controller->getShareImage();
    ASSERT_TRUE(app) << qPrintable(app.error);

    const QString recipePath = library->filePath(QStringLiteral("r.json"));
    ASSERT_TRUE(controller->writeRecipe(recipePath));
    const QString out = library->filePath(QStringLiteral("x.png"));
    QProcess render;
    render.start(QStringLiteral(SUNVALE_RENDER_BINARY), {"--recipe", recipePath, "--out", out});
    // This is false when the program could not be started as well as when it runs past 60 seconds,
    // so both stop the test before the exit code is read.
    ASSERT_TRUE(render.waitForFinished(60000));
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().constData();
    const imageio::DecodedImage rendered = imageio::decodeFile(out);
    ASSERT_TRUE(rendered) << qPrintable(rendered.message);

    // One common format for the three pictures makes their pixels comparable; alpha is left out.
    const QImage a = app.image.convertToFormat(QImage::Format_RGB32);
    const QImage b = rendered.image.convertToFormat(QImage::Format_RGB32);
    // The same lit photo without captions, the reference for telling which pixels the captions
    // changed.
    const QImage plain = composeLitPhoto(controller->preview().imageInfo()).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(a.size(), b.size());
    int worst = 0;
    int captionPixels = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y), r = plain.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
            // The three channel differences are added up: 30 + 20 + 15 = 65 counts as a caption
            // pixel, 25 + 20 + 10 = 55 does not.
            if (std::abs(qRed(p) - qRed(r)) + std::abs(qGreen(p) - qGreen(r)) + std::abs(qBlue(p) - qBlue(r)) > 60)
                ++captionPixels;
        }
    }
    // One step out of 255 is allowed in a channel. The caption count below is needed too, since
    // two pictures that both lacked their captions would also match.
    EXPECT_LE(worst, 1);
    std::printf("largest difference between the app and the renderer: %d\n", worst);
    EXPECT_GT(captionPixels, 500) << "the captions were drawn";
}

// The device name becomes the end of the test's name, where letters and digits are accepted.
// Version 6.1 on the tablet takes the older text path.
INSTANTIATE_TEST_SUITE_P(Screens, RendererMatch,
                         ::testing::Values(Screen{"phone", 1, 7.0}, Screen{"tablet", 2, 6.1}),
                         [](const auto& info) { return std::string(info.param.device); });
