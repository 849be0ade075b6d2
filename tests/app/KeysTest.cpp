// The window's keys on the main screen: Escape and Return on alerts, the
// crop screen and the picker; Ctrl+O through the file chooser; keys left to
// the text panel while it has the focus; the list of keys; Tab's ring.
#include "AppTestSupport.h"

#include "app/KeyHelpOverlay.h"
#include "captions/CaptionManager.h"
#include "captions/CaptionView.h"
#include "edit/ScreenStyle.h"
#include "edit/capture/CaptureFlow.h"
#include "edit/capture/CropController.h"
#include "platform/kit/EventDispatcher.h"
#include "platform/kit/RunLoop.h"
#include "platform/kit/controls/Button.h"
#include "platform/kit/controls/FocusChain.h"
#include "platform/kit/controls/Slider.h"
#include "platform/kit/controls/TextView.h"
#include "platform/kit/screens/ActivityIndicator.h"
#include "platform/kit/screens/AlertView.h"
#include "platform/kit/screens/PhotoLibrary.h"
#include "platform/kit/screens/PhotoPicker.h"
#include "platform/kit/screens/Popover.h"
#include "platform/sharing/Sharers.h"
#include "tests/common/TestSupport.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

// Drives the main screen's keys without a real keyboard. load() builds the screen for a device,
// key() hands a press and its release to the controller and then moves the test clock on, and
// modal() and cropScreen() find what the capture flow has put up, so a test can read back the
// state a key left behind. Animations finish at once here, but delayed calls still wait for the
// clock, so a test that bypasses key() has to advance it itself. The static settings made for a
// test outlive the fixture and are put back in TearDown().
class KeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kit::Animation::setFinishImmediatelyForTests(true);
        kit::PhotoLibrary::setFolder(library.path());
    }
    void TearDown() override
    {
        // The chooser is static and may hold references to locals of the test body, which are gone
        // by now, so it is cleared before anything else can ask for a file.
        kit::PhotoPicker::setFileChooser({});
        kit::ActivityIndicator::shared()->hide();
        // A tablet test may end with its popover still open; the flow is told of the dismissal
        // while its screen still exists. The controller is tested first because a test can stop
        // before load() has built one.
        if (screen.controller && vc().capture().popover())
            vc().capture().popoverControllerDidDismissPopover(nullptr);
        screen.tearDown(4);
        kit::PhotoLibrary::setFolder(QString());
        kit::Animation::setFinishImmediatelyForTests(false);
    }

    // The device has to be chosen before the screen is built, since the controller takes its
    // device class when it is created. A test may load a second device once it has torn the first
    // screen down.
    void load(const char* device)
    {
        apptest::useDevice(QString::fromLatin1(device));
        screen.build(nullptr);
        vc().acceptKeys(screen.window.get());
        // Counts the requests to quit, so that Ctrl+Q and Ctrl+W can be checked while the test
        // process goes on.
        vc().setQuitHandler([this] { ++quits; });
        apptest::settle();
    }

    ViewController& vc() const { return *screen.controller; }

    // Returns whether the press was used. The release follows even after an unused press, because
    // some work, such as the history step of a control worked by Space, is finished only by the
    // release.
    bool key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const bool used = vc().handleKey(k, mods);
        vc().handleKeyRelease(k, mods);
        clock.advance(0.5); // animations and delayed hand-overs run
        apptest::settle();
        return used;
    }

    // What the capture flow shows over the screen: the picker or the crop
    // screen's stack, in a popover on tablets.
    kit::ScreenController* modal() const
    {
        // The popover is asked first: on a tablet the picker or crop stack is its content, while
        // on a phone the same stack is presented by the controller itself.
        if (kit::Popover* popover = vc().capture().popover())
            return popover->contentController();
        return vc().presentedController();
    }
    CropController* cropScreen() const
    {
        // qobject_cast passes null through, so the result is null with nothing shown as well as
        // with some other screen on top.
        auto* navigation = qobject_cast<kit::NavigationController*>(modal());
        return navigation ? qobject_cast<CropController*>(navigation->topController()) : nullptr;
    }

    // Saves into a folder apart from the photo library, so the picture can be reached by its path
    // without also being in the library.
    QString picture(const char* name, int w, int h)
    {
        const QString path = files.filePath(QString::fromLatin1(name));
        testsupport::gradientImage(w, h).save(path);
        return path;
    }

    screenharness::MainScreen screen;
    kit::TestClock clock;
    QTemporaryDir library;
    QTemporaryDir files;
    int quits = 0;
};

} // namespace

TEST_F(KeysTest, EscapeAndReturnPressAnAlertsCancelAndDefaultButtons)
{
    load("tablet");
    // The pressed index counts the cancel button first: in the fourth row "Cancel" is 0 and "Rate"
    // is 1, so Enter expects 1. In the last row "Now" is the one expected, at index 0.
    struct Case {
        const char* cancel;
        QStringList others;
        int key;
        int pressed; // -1: the key presses nothing and the alert stays
    } cases[] = {
        {"OK", {}, Qt::Key_Escape, 0},
        {"OK", {}, Qt::Key_Return, 0},
        {"Cancel", {QStringLiteral("Rate")}, Qt::Key_Escape, 0},
        {"Cancel", {QStringLiteral("Rate")}, Qt::Key_Enter, 1},
        {"", {QStringLiteral("Now"), QStringLiteral("Later")}, Qt::Key_Escape, -1},
        {"", {QStringLiteral("Now"), QStringLiteral("Later")}, Qt::Key_Return, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cancel << " + " << c.others.size() << " key " << c.key);
        // Starts at the table's value for "nothing pressed", so a handler that never runs compares
        // equal to -1.
        int pressed = -1;
        auto* alert = new kit::AlertView(QStringLiteral("Title"), QString(), nullptr, QString::fromLatin1(c.cancel), c.others);
        alert->setHandler([&pressed](kit::AlertView*, int index) { pressed = index; });
        alert->show(vc().view());
        ASSERT_TRUE(alert->isVisible());
        // A dismissed alert may already be deleted when key() returns; the guarded pointer turns
        // null then, where the raw one would dangle.
        QPointer<kit::AlertView> guard(alert);
        EXPECT_TRUE(key(c.key)) << "an alert takes every key";
        EXPECT_EQ(pressed, c.pressed);
        EXPECT_EQ(guard.isNull() || !guard->isVisible(), c.pressed >= 0);
        // The row that presses nothing leaves its alert up. It is closed here because its handler
        // refers to this round's `pressed`, and because it would still take the keys meant for the
        // next row.
        if (guard && guard->isVisible())
            guard->dismissWithClickedButtonIndex(0, false);
        apptest::settle();
    }

    // Under an alert the screen's keys wait.
    vc().captions().addNewText(QStringLiteral("Kept"));
    auto* alert = new kit::AlertView(QStringLiteral("Title"), QString(), nullptr, QStringLiteral("OK"));
    alert->show(vc().view());
    // The alert reports Delete as used although nothing happens, so the return value alone proves
    // little; the caption still being active is the real check.
    EXPECT_TRUE(key(Qt::Key_Delete));
    EXPECT_NE(vc().captions().activeItem(), nullptr) << "Delete did not reach the caption";
    alert->dismissWithClickedButtonIndex(0, false);
}

TEST_F(KeysTest, EscapeCancelsAndReturnAcceptsTheCropScreen)
{
    for (const char* device : {"phone", "tablet"}) {
        SCOPED_TRACE(device);
        load(device);
        // The sides differ on purpose, so there is something to crop: the largest square in 900 x
        // 500 has a side of 500, the size expected after Return.
        const QString wide = picture("wide.png", 900, 500);

        ASSERT_TRUE(vc().openPhotoFile(wide));
        // The crop screen is looked for only after a little time has passed on the clock, as
        // opening a file does not promise it at once.
        clock.advance(0.02);
        ASSERT_NE(cropScreen(), nullptr);
        EXPECT_TRUE(key(Qt::Key_Escape));
        EXPECT_EQ(modal(), nullptr) << "the crop screen has gone";
        EXPECT_FALSE(vc().isEditMode());

        // The same file is opened again, which also shows that a cancelled crop leaves the flow
        // ready for another picture.
        ASSERT_TRUE(vc().openPhotoFile(wide));
        clock.advance(0.02);
        ASSERT_NE(cropScreen(), nullptr);
        EXPECT_TRUE(key(Qt::Key_Return));
        EXPECT_EQ(modal(), nullptr);
        EXPECT_TRUE(vc().isEditMode());
        EXPECT_TRUE(vc().preview().hasPhoto());
        EXPECT_EQ(vc().preview().imageInfo().image().size(), QSize(500, 500)) << "the square was cut";
        // Torn down inside the loop so that the next device starts without the old screen. After
        // the last round TearDown() repeats the call, so it has to bear being made twice.
        screen.tearDown(4);
    }
}

TEST_F(KeysTest, EscapeClosesThePickerAndCtrlOOpensAPhotoThroughTheFileChooser)
{
    load("phone");
    // Already square, so it reaches edit mode without a Return on the crop screen, unlike the 900
    // x 500 picture of the crop test.
    const QString square = picture("square.png", 300, 300);
    int asked = 0;
    QString answer;
    // Stands in for the system's file dialog. `answer` is captured by reference, so changing it
    // later changes what the next Ctrl+O receives; while still unset it plays the cancelled
    // dialog.
    kit::PhotoPicker::setFileChooser([&](const QString&) {
        ++asked;
        return answer;
    });

    vc().capture().btnAlbumClicked(vc().capture().albumButton());
    ASSERT_NE(qobject_cast<kit::PhotoPicker*>(modal()), nullptr);
    EXPECT_TRUE(key(Qt::Key_Escape));
    EXPECT_EQ(modal(), nullptr);

    // A dialog cancelled opens nothing; a file chosen opens as a pick does.
    EXPECT_TRUE(key(Qt::Key_O, Qt::ControlModifier));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(vc().isEditMode());
    answer = square;
    EXPECT_TRUE(key(Qt::Key_O, Qt::ControlModifier));
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(vc().isEditMode());
    EXPECT_EQ(vc().capture().lastPickedPath(), square);
    EXPECT_FALSE(vc().history().canUndo()) << "a new photo, a new history";

    // Inside the picker Ctrl+O is its "Open File…".
    vc().capture().turnToCaptureMode();
    // The photo just opened left the screen in edit mode, so it goes back to capture mode before
    // the album button is pressed again.
    vc().capture().btnAlbumClicked(vc().capture().albumButton());
    ASSERT_NE(modal(), nullptr);
    EXPECT_TRUE(key(Qt::Key_O, Qt::ControlModifier));
    EXPECT_EQ(asked, 3);
}

TEST_F(KeysTest, WhileTheTextPanelHasTheFocusItsKeysEditTheText)
{
    load("phone");
    CaptionManager& cm = vc().captions();
    cm.addNewText(QStringLiteral("Summer"));
    // Gives the history a step to undo; without it, a Ctrl+Z that slipped past the text view would
    // leave no trace to check.
    vc().recordHistoryStep();
    CaptionView* caption = cm.activeItem();
    ASSERT_NE(caption, nullptr);
    // Kept to show later that the Left key did not nudge the caption.
    const QTransform placed = caption->transform();

    cm.openTextPanel(0.001);
    clock.advance(0.02);
    ASSERT_TRUE(cm.textManager()->textView()->isFirstResponder());
    // The first pair fixes the element type for the rest, hence the int casts on the keys. These
    // keys act on the screen when the text view lacks the focus: Delete would remove the caption,
    // for instance, and F1 would open the list of keys.
    for (auto [k, mods] : {std::pair{int(Qt::Key_Delete), Qt::KeyboardModifiers()},
                           {int(Qt::Key_Left), Qt::KeyboardModifiers()},
                           {int(Qt::Key_Z), Qt::KeyboardModifiers(Qt::ControlModifier)},
                           {int(Qt::Key_F1), Qt::KeyboardModifiers()},
                           {int(Qt::Key_Escape), Qt::KeyboardModifiers()}}) {
        SCOPED_TRACE(k);
        EXPECT_FALSE(vc().handleKey(k, mods)) << "left to the text view";
    }
    EXPECT_EQ(cm.activeItem(), caption);
    EXPECT_EQ(caption->transform(), placed);
    EXPECT_TRUE(vc().history().canUndo()) << "nothing undone";
    EXPECT_EQ(vc().keyHelpOverlay(), nullptr);
    // Quitting works everywhere.
    EXPECT_TRUE(vc().handleKey(Qt::Key_Q, Qt::ControlModifier));
    EXPECT_EQ(quits, 1);

    // Clicked away from, the panel still closes on Escape.
    cm.textManager()->textView()->resignFirstResponder();
    // The same Escape was refused in the loop above; only the focus has changed since.
    EXPECT_TRUE(key(Qt::Key_Escape));
    EXPECT_EQ(cm.textManager(), nullptr);
    EXPECT_EQ(cm.activeItem(), caption) << "cancelled, the caption stays";
    EXPECT_TRUE(key(Qt::Key_W, Qt::ControlModifier));
    EXPECT_EQ(quits, 2);
}

TEST_F(KeysTest, TheListOfKeysOpensOnF1OrAQuestionMarkAndClosesOnEscapeOrAClick)
{
    load("tablet");
    EXPECT_TRUE(key(Qt::Key_F1));
    ASSERT_NE(vc().keyHelpOverlay(), nullptr);
    EXPECT_GT(KeyHelpOverlay::rows().size(), 8u);
    // Added while the list is open, so that Delete would have a caption to remove if it got
    // through.
    vc().captions().addNewText(QStringLiteral("Kept"));
    EXPECT_TRUE(key(Qt::Key_Delete)) << "the list covers the screen";
    EXPECT_NE(vc().captions().activeItem(), nullptr);
    EXPECT_TRUE(key(Qt::Key_Escape));
    EXPECT_EQ(vc().keyHelpOverlay(), nullptr);

    EXPECT_TRUE(key(Qt::Key_Question, Qt::ShiftModifier));
    ASSERT_NE(vc().keyHelpOverlay(), nullptr);
    EXPECT_TRUE(key(Qt::Key_Question, Qt::ShiftModifier)) << "? again closes it";
    EXPECT_EQ(vc().keyHelpOverlay(), nullptr);

    EXPECT_TRUE(key(Qt::Key_F1));
    // Goes through the window's dispatcher, as a real click does. The point lies over the preview,
    // where a click let through could reach the captions.
    screen.window->dispatcher()->touchDown(QPointF(20, 20));
    screen.window->dispatcher()->touchUp(QPointF(20, 20));
    apptest::settle();
    EXPECT_EQ(vc().keyHelpOverlay(), nullptr) << "a click closes it";
    EXPECT_NE(vc().captions().activeItem(), nullptr) << "and goes no further";
}

TEST_F(KeysTest, TabRingsTheShownConsolesControlsAndSpaceOrArrowsWorkThem)
{
    load("tablet");
    kit::View* lights = vc().lightConsoles().lightConsoleView();
    EXPECT_TRUE(key(Qt::Key_Tab));
    kit::Control* first = vc().focusChain().focused();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(lights->isAncestorOf(first));
    ASSERT_NE(vc().focusChain().ring(), nullptr);

    // Round to a light that is not chosen yet, and press it.
    const auto focusedTag = [&] { return vc().focusChain().focused() ? vc().focusChain().focused()->tag() : -1; };
    // The limit of 200 turns a ring that never reaches the button into a failed assertion instead
    // of an endless loop.
    for (int i = 0; i < 200 && focusedTag() != ui::tags::kFirstLight + 5; ++i)
        key(Qt::Key_Tab);
    ASSERT_EQ(focusedTag(), ui::tags::kFirstLight + 5);
    EXPECT_TRUE(key(Qt::Key_Space));
    EXPECT_EQ(vc().preview().imageInfo().light(), 5);
    EXPECT_EQ(vc().lightConsoles().btnLastLight()->tag(), ui::tags::kFirstLight + 5);
    EXPECT_TRUE(vc().history().canUndo()) << "the key's release ended the interaction";

    // Back to the hue slider: the arrows move it, Shift by ten.
    for (int i = 0; i < 200 && focusedTag() != ui::tags::kHueSlider; ++i)
        key(Qt::Key_Backtab);
    ASSERT_EQ(focusedTag(), ui::tags::kHueSlider);
    EXPECT_TRUE(key(Qt::Key_Right, Qt::ShiftModifier));
    EXPECT_TRUE(key(Qt::Key_Left));
    // The slider stands at 50: Shift+Right adds 10 and Left takes 1 away, giving 59, and 59 / 50
    // is a hue of 1.18.
    EXPECT_FLOAT_EQ(vc().preview().imageInfo().hue(), (50 + 10 - 1) / 50.0f);

    // Another console shown: the ring moves over its controls.
    vc().btnPhotoClicked();
    // The hue slider had the focus but its console is now hidden, so Tab has to land in the filter
    // console rather than go on from the slider.
    EXPECT_TRUE(key(Qt::Key_Tab));
    ASSERT_NE(vc().focusChain().focused(), nullptr);
    EXPECT_TRUE(vc().lightConsoles().filterConsoleView()->isAncestorOf(vc().focusChain().focused()));
    EXPECT_TRUE(key(Qt::Key_Escape));
    EXPECT_EQ(vc().focusChain().focused(), nullptr);
    EXPECT_EQ(vc().focusChain().ring(), nullptr);
}

namespace {

// Adds a temporary album to the key tests, so that saved pictures can be counted and opened. Its
// TearDown() puts the album setting back before the base class takes the screen down.
class ShareKeysTest : public KeysTest {
protected:
    void SetUp() override
    {
        KeysTest::SetUp();
        sharing::DesktopSharers::setAlbumDirectory(album.path() + QStringLiteral("/Sunvale"));
    }
    void TearDown() override
    {
        sharing::DesktopSharers::setAlbumDirectory(QString());
        KeysTest::TearDown();
    }
    // Lets a share compose off the main thread and finish; `done` is asked
    // once a round (it may press a key).
    template <class Done>
    bool waitFor(Done done)
    {
        // The condition is asked before any waiting, so one that already holds costs no time.
        // Twenty rounds of 0.1 s make 2 s on the test clock, more if the condition itself calls
        // key(), which adds 0.5 s a time.
        for (int i = 0; i < 20; ++i) {
            if (done())
                return true;
            clock.advance(0.1);
            // The order matters: the clock starts what is due, the pool is then waited for, and
            // settling last lets finished work be taken up on the main thread.
            QThreadPool::globalInstance()->waitForDone();
            apptest::settle();
        }
        return false;
    }
    QStringList saved() const
    {
        // Listing a folder that does not exist gives an empty list, so this also works before the
        // first save.
        return QDir(album.path() + QStringLiteral("/Sunvale")).entryList({QStringLiteral("*.jpg")}, QDir::Files);
    }
    QTemporaryDir album;
};

} // namespace

TEST_F(ShareKeysTest, CtrlSSavesToTheAlbumAndCtrlCCopiesOnlyWithAPhoto)
{
    load("tablet");
    EXPECT_FALSE(key(Qt::Key_S, Qt::ControlModifier)) << "no photo yet";
    EXPECT_FALSE(key(Qt::Key_C, Qt::ControlModifier));

    // Handed over as a square image, so edit mode follows without the crop screen.
    vc().capture().chooseImage(testsupport::gradientImage(400, 400));
    apptest::settle();
    ASSERT_TRUE(vc().isEditMode());
    EXPECT_TRUE(key(Qt::Key_S, Qt::ControlModifier));
    ASSERT_TRUE(waitFor([&] { return saved().size() == 1; }));
    const QImage picture(album.path() + QStringLiteral("/Sunvale/") + saved().front());
    EXPECT_EQ(picture.size(), QSize(400, 400));

    // A second save is a second picture, composed afresh.
    EXPECT_TRUE(waitFor([&] { return key(Qt::Key_S, Qt::ControlModifier); }));
    // waitFor() stops at the first press that is taken, so refused presses before it start no save
    // and the count ends at exactly two.
    EXPECT_TRUE(waitFor([&] { return saved().size() == 2; }));

    // Emptied first, so that an image left from before cannot satisfy the wait below.
    QGuiApplication::clipboard()->clear();
    // The key press is itself the condition: while the save before it is still finishing the key
    // may be refused, and it is then pressed again in the next round.
    EXPECT_TRUE(waitFor([&] { return key(Qt::Key_C, Qt::ControlModifier); }));
    EXPECT_TRUE(waitFor([&] { return !QGuiApplication::clipboard()->image().isNull(); }));
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(400, 400));
}
