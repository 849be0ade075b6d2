// Undo and redo on the main screen: each kind of edit undone and redone with
// the preview, the edit state and the consoles' marks and sliders in step; a
// drag through the window one step; captions added, retyped, moved and
// deleted and brought back; a new photo's fresh history; before/after.
#include "AppTestSupport.h"

#include "captions/CaptionManager.h"
#include "captions/CaptionView.h"
#include "captions/FxLable.h"
#include "edit/ImageFilter.h"
#include "edit/ScreenStyle.h"
#include "edit/ShareImage.h"
#include "platform/kit/EventDispatcher.h"
#include "platform/kit/RunLoop.h"
#include "platform/kit/controls/Button.h"
#include "platform/kit/controls/Label.h"
#include "platform/kit/controls/Slider.h"
#include "platform/kit/controls/TextView.h"
#include "tests/common/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Drives edits on a fully built main screen and checks that undo and redo bring back the whole
// visible state. The fixture builds the screen in a window, puts a photo into edit mode and keeps
// a copy of it. Tests that call controls directly end each change with recordHistoryStep(), while
// those that go through touches or keys leave the recording to the screen. After each undo or redo
// of a light or filter edit, the stored state is compared with the image info, the console marks
// and sliders, and a picture composed anew from the kept photo. load() has to come first in each
// test, since the other helpers reach through the screen it builds.
class HistoryTest : public ::testing::Test {
protected:
    // Animations end at once, so the tests need not advance the clock through them.
    void SetUp() override { kit::Animation::setFinishImmediatelyForTests(true); }
    void TearDown() override
    {
        // The screen is taken down while animations still finish at once and before the members
        // are destroyed. The clock is declared after the screen and would otherwise go first.
        screen.tearDown(3);
        kit::Animation::setFinishImmediatelyForTests(false);
    }

    // The main screen in its window, the window's keys and interactions
    // handed to it; a photo being edited unless `withPhoto` is false.
    void load(const char* device, bool withPhoto = true)
    {
        // The device is chosen before the screen is built, because the screen's layout and the
        // photo's size depend on it.
        apptest::useDevice(QString::fromLatin1(device));
        screen.build(nullptr);
        vc().acceptKeys(screen.window.get());
        apptest::settle();
        // The photo is made exactly as large as the preview, a size that is known only once the
        // screen exists.
        if (withPhoto)
            enterEditMode(testsupport::gradientImage(int(side()), int(side())));
    }

    void enterEditMode(const QImage& photo)
    {
        // Puts the capture part by hand into the state that follows taking a picture. The photo
        // has to be set before the switch to edit mode, which works on the last image.
        vc().capture().btnTake()->setSelected(true);
        vc().capture().setLastImage(photo);
        vc().capture().turnToEditMode();
        // The expected pictures are composed from this copy, so it must be the photo now being
        // edited.
        m_photo = photo;
        apptest::settle();
    }

    ViewController& vc() const { return *screen.controller; }
    qreal side() const { return vc().preview().previewWidth(); }
    kit::EventDispatcher& touches() const { return *screen.window->dispatcher(); }

    template <class T>
    T* inLightConsole(int tag) const
    {
        // Gives null when no view has the tag or the view is of another type, so T has to match
        // the control behind the tag.
        return qobject_cast<T*>(vc().lightConsoles().lightConsoleView()->viewWithTag(tag));
    }
    template <class T>
    T* inFilterConsole(int tag) const
    {
        // The filter console is built on demand, so a test must have opened it before calling
        // this.
        return qobject_cast<T*>(vc().lightConsoles().filterConsoleView()->viewWithTag(tag));
    }

    // An edit as a control makes it, then the end of the interaction.
    void edit(const std::function<void()>& change)
    {
        change();
        // A direct call to a control does not pass through the window, so the end of the
        // interaction is reported here. The result is true only if the state differs from the last
        // one recorded.
        EXPECT_TRUE(vc().recordHistoryStep()) << "a step";
        apptest::settle();
    }

    // The preview, the edit state and the consoles all show `state`.
    void expectShowing(const recipe::EditState& state)
    {
        apptest::settle();
        const ImageInfo& info = vc().preview().imageInfo();
        EXPECT_EQ(recipe::editStateOf(info), state);
        kit::Button* light = vc().lightConsoles().btnLastLight();
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->tag(), ui::tags::kFirstLight + state.light) << "the light marked";
        EXPECT_EQ(light->borderWidth(), 2.0);
        // The filter console may not have been built yet, and then there is no filter mark to
        // check.
        if (vc().lightConsoles().filterConsoleView()) {
            kit::Button* filter = vc().lightConsoles().btnLastFilter();
            ASSERT_NE(filter, nullptr);
            EXPECT_EQ(filter->tag(), ui::tags::kFirstFilter + state.filter) << "the filter marked";
        }
        // Hue runs at 50 slider units per 1.0 and opacity at 100, so a hue of 1.0 stands at 50.
        // The label shows the hue slider's number cut to a whole one.
        EXPECT_FLOAT_EQ(inLightConsole<kit::Slider>(ui::tags::kHueSlider)->value(), state.hue * 50);
        EXPECT_FLOAT_EQ(inLightConsole<kit::Slider>(ui::tags::kOpacitySlider)->value(), state.opacity * 100);
        EXPECT_EQ(inLightConsole<kit::Label>(ui::tags::kHueLabel)->text(),
                  QStringLiteral("%1%").arg(int(state.hue * 50)));
        // The preview is the picture the export makes of that state, once the
        // pipeline has delivered it (a loaded machine may take a few rounds).
        const QImage expected = composeLitPhoto(m_photo, info);
        // Starts below zero so that it cannot pass for a match before the first comparison.
        int difference = -1;
        // Ends as soon as the frame is within one level per channel; after 50 rounds the last
        // difference is judged as it is.
        for (int round = 0; round < 50; ++round) {
            difference = testsupport::maxChannelDifference(vc().preview().captureView()->currentFrame(), expected);
            if (difference >= 0 && difference <= 1)
                break;
            apptest::settle();
        }
        EXPECT_LE(difference, 1);
        // Needed beside the upper limit, because a negative result means no usable comparison and
        // would satisfy that limit.
        EXPECT_GE(difference, 0);
    }

    QList<CaptionView*> captions() const
    {
        QList<CaptionView*> found;
        for (kit::View* v : vc().preview().captureView()->subviews())
            if (auto* c = qobject_cast<CaptionView*>(v))
                found.append(c);
        return found;
    }

    screenharness::MainScreen screen;
    kit::TestClock clock;
    QImage m_photo;
};

} // namespace

TEST_F(HistoryTest, EachLightAndFilterEditIsUndoneAndRedoneWithTheConsolesInStep)
{
    load("tablet");
    vc().btnPhotoClicked(); // builds the filter console
    // Goes back to the light console; the filter console stays available for the filter step
    // below.
    vc().btnLightClicked();
    LightControls& controls = vc().lightControls();
    // Stands in for a user's slide: the value is set and the action is then sent, so that the
    // screen hears of it.
    const auto slide = [](kit::Slider* slider, float value) {
        slider->setValue(value);
        slider->sendActions(kit::ValueChanged);
    };
    // Turns and mirrors are mixed on purpose: their result depends on their order, so a step
    // undone wrongly shows. The lambdas look their controls up only when they run.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"light 12", [&] { inLightConsole<kit::Button>(ui::tags::kFirstLight + 12)->sendActions(kit::TouchUpInside); }},
        {"hue", [&] { slide(inLightConsole<kit::Slider>(ui::tags::kHueSlider), 23); }},
        {"opacity", [&] { slide(inLightConsole<kit::Slider>(ui::tags::kOpacitySlider), 64); }},
        {"turn left", [&] { controls.leftRotate(); }},
        {"mirror left to right", [&] { controls.flipHorizontal(); }},
        {"turn right", [&] { controls.rightRotate(); }},
        {"mirror top to bottom", [&] { controls.flipVertical(); }},
        {"filter 5", [&] { inFilterConsole<kit::Button>(ui::tags::kFirstFilter + 5)->sendActions(kit::TouchUpInside); }},
        {"turn left again", [&] { controls.leftRotate(); }},
    };
    // states[0] is the state before the first edit and states[i] the one after i edits, so the
    // nine steps give ten states.
    std::vector<recipe::EditState> states{recipe::editStateOf(vc().preview().imageInfo())};
    for (const auto& [name, change] : steps) {
        SCOPED_TRACE(name);
        edit(change);
        states.push_back(recipe::editStateOf(vc().preview().imageInfo()));
        // Two equal neighbours would let an undo that does nothing pass unnoticed.
        ASSERT_NE(states.back(), states[states.size() - 2]);
    }
    // The condition tests i and then lowers it, so the body sees 8 down to 0 for ten states. An
    // unsigned counter can reach 0 this way without wrapping inside the loop.
    for (size_t i = states.size() - 1; i-- > 0;) {
        SCOPED_TRACE(testing::Message() << "undone to step " << i);
        ASSERT_TRUE(vc().undo());
        expectShowing(states[i]);
        EXPECT_FALSE(vc().recordHistoryStep()) << "what undo put back is no new edit";
    }
    EXPECT_FALSE(vc().undo());
    for (size_t i = 1; i < states.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "redone to step " << i);
        ASSERT_TRUE(vc().redo());
        expectShowing(states[i]);
    }
    EXPECT_FALSE(vc().redo());

    // A new edit after an undo drops the redo.
    vc().undo();
    edit([&] { controls.flipHorizontal(); });
    // The undo above left one step to redo; the flip recorded after it has to discard that step.
    EXPECT_FALSE(vc().redo());
}

TEST_F(HistoryTest, ADragThroughTheWindowIsOneStepAndATapThatChangesNothingIsNone)
{
    load("tablet");
    auto* hue = inLightConsole<kit::Slider>(ui::tags::kHueSlider);
    // The dispatcher takes points in the window, so the thumb's centre is mapped out of the
    // slider's coordinates.
    const QPointF thumb = hue->localToWindow().map(hue->thumbRect().center());
    const size_t before = vc().history().size();

    touches().touchDown(thumb);
    for (int i = 1; i <= 12; ++i) {
        clock.advance(0.02);
        // Each move is measured from the starting point, not from the move before: the twelfth is
        // at -96, where the touch is then lifted.
        touches().touchMove(thumb + QPointF(-8.0 * i, 0));
    }
    touches().touchUp(thumb + QPointF(-96, 0));
    apptest::settle();
    ASSERT_LT(vc().preview().imageInfo().hue(), 1.0f) << "the drag moved the hue";
    // The test never calls recordHistoryStep() here, so this also shows that lifting the touch
    // records the step.
    EXPECT_EQ(vc().history().size(), before + 1) << "twelve changes, one step";

    // A tap beside the controls changes nothing: no step.
    clock.advance(1);
    const QPointF beside = vc().lightConsoles().lightConsoleView()->localToWindow().map(QPointF(3, 3));
    touches().touchDown(beside);
    touches().touchUp(beside);
    clock.advance(1);
    EXPECT_EQ(vc().history().size(), before + 1);

    ASSERT_TRUE(vc().undo());
    EXPECT_EQ(vc().preview().imageInfo().hue(), 1.0f);
    // The slider has to return too, not only the image info: a hue of 1.0 is 50 on it.
    EXPECT_FLOAT_EQ(hue->value(), 50);
}

TEST_F(HistoryTest, CaptionsAddedRetypedMovedAndDeletedComeBack)
{
    load("phone");
    CaptionManager& cm = vc().captions();
    const auto type = [&](const QString& text) {
        // The panel is asked for with a delay of 0.001 seconds, so the clock has to pass that
        // moment before its text view can be used.
        cm.openTextPanel(0.001);
        clock.advance(0.02);
        cm.textManager()->textView()->setText(text);
        cm.textManager()->btnCompleteClicked();
        apptest::settle();
    };
    // Sends the release along with the press, so that each key counts as a finished interaction.
    const auto press = [&](int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        EXPECT_TRUE(vc().handleKey(key, mods));
        vc().handleKeyRelease(key, mods);
    };

    edit([&] { type(QStringLiteral("Summer")); });
    ASSERT_EQ(captions().size(), 1);
    // The first caption is still selected, so the text entered now replaces its text instead of
    // making a second caption.
    edit([&] { type(QStringLiteral("Winter")); });
    const QPointF start = captions()[0]->center();
    press(Qt::Key_Right, Qt::ShiftModifier);
    press(Qt::Key_Up);
    // Adding, retyping and the two arrow keys make four steps. With Shift an arrow moves ten
    // points, without it one, which gives the offset (10, -1) checked below.
    EXPECT_EQ(vc().history().cursor(), 4u) << "each key a step";
    press(Qt::Key_Delete);
    ASSERT_TRUE(captions().isEmpty());

    // Looks the caption up on each call, because undo may have replaced the view and an earlier
    // pointer would then dangle.
    const auto translation = [&] { return QPointF(captions()[0]->transform().dx(), captions()[0]->transform().dy()); };
    ASSERT_TRUE(vc().undo());
    ASSERT_EQ(captions().size(), 1) << "the deleted caption is back";
    EXPECT_EQ(cm.activeItem(), captions()[0]) << "and selected, as it was";
    EXPECT_EQ(translation(), QPointF(10, -1));
    ASSERT_TRUE(vc().undo());
    EXPECT_EQ(translation(), QPointF(10, 0));
    ASSERT_TRUE(vc().undo());
    EXPECT_EQ(translation(), QPointF(0, 0));
    // Moving by key changes the caption's transform and leaves its centre alone, so both are
    // compared with their starting values.
    EXPECT_EQ(captions()[0]->center() , start);
    EXPECT_EQ(captions()[0]->textView()->text(), QStringLiteral("Winter"));
    ASSERT_TRUE(vc().undo());
    ASSERT_EQ(captions().size(), 1);
    EXPECT_EQ(captions()[0]->textView()->text(), QStringLiteral("Summer"));
    EXPECT_EQ(captions()[0]->delegate(), &cm) << "a caption made anew answers to the screen";
    EXPECT_FALSE(vc().recordHistoryStep()) << "the remade caption is what was recorded";
    // The fifth and last undo takes back the adding itself, which leaves no caption and no
    // selection.
    ASSERT_TRUE(vc().undo());
    EXPECT_TRUE(captions().isEmpty());
    EXPECT_EQ(cm.activeItem(), nullptr);

    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(captions().size(), 1);
    EXPECT_EQ(captions()[0]->textView()->text(), QStringLiteral("Summer"));
    // Ctrl+Shift+Z and Ctrl+Y both redo, and Ctrl+Z undoes. The three presses lead from no caption
    // to Summer, to Winter and back to Summer.
    press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(captions()[0]->textView()->text(), QStringLiteral("Winter"));
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(captions()[0]->textView()->text(), QStringLiteral("Summer"));
}

TEST_F(HistoryTest, ANewPhotoStartsANewHistoryAndTheOpenPanelHoldsUndoBack)
{
    load("phone");
    edit([&] { vc().lightControls().leftRotate(); });
    edit([&] { vc().captions().addNewText(QStringLiteral("Kept")); });
    ASSERT_TRUE(vc().history().canUndo());

    vc().captions().openTextPanel(0.001);
    EXPECT_FALSE(vc().undo()) << "the panel edits the selected caption";
    // The panel has to be gone before the new photo comes in. Undo is refused while it is open, so
    // the refusals below would otherwise say nothing about the history.
    vc().captions().textManager()->exit();
    vc().captions().clearTextManager();

    const recipe::EditState before = recipe::editStateOf(vc().preview().imageInfo());
    // A photo of another size and colour replaces the first without the screen being rebuilt, so
    // the light edit and the caption are still there to be kept.
    enterEditMode(apptest::solid(400, 400, Qt::darkCyan));
    EXPECT_FALSE(vc().history().canUndo());
    EXPECT_FALSE(vc().undo());
    EXPECT_EQ(recipe::editStateOf(vc().preview().imageInfo()), before) << "the edits stay with the new photo";
    EXPECT_EQ(captions().size(), 1);

    // A recipe opened: its edit state and captions are where the history
    // starts, not a step away from the photo before.
    edit([&] { vc().lightControls().flipHorizontal(); });
    QTemporaryDir folder;
    // Saved in the same folder as the recipe, which names the photo by its file name alone.
    apptest::solid(300, 300, Qt::darkRed).save(folder.filePath(QStringLiteral("p.png")));
    QFile json(folder.filePath(QStringLiteral("p.json")));
    ASSERT_TRUE(json.open(QIODevice::WriteOnly));
    // The recipe's preview width equals the phone's 320 points, so the centre (160, 160) is the
    // middle of the preview.
    json.write(R"({"version": 1, "photo": "p.png", "light": 7, "filter": 3, "previewWidth": 320,
                   "captions": [{"text": "Opened", "center": [160, 160], "size": [200, 200]}]})");
    // Closed first so that the whole text is on disk when the screen reads the file.
    json.close();
    ASSERT_TRUE(vc().openRecipeFile(json.fileName()));
    apptest::settle();
    EXPECT_EQ(vc().preview().imageInfo().light(), 7);
    EXPECT_FALSE(vc().recordHistoryStep());
    // The flip recorded just before opening could still be undone if the recipe had been added to
    // the old history.
    EXPECT_FALSE(vc().undo());
    ASSERT_EQ(captions().size(), 1);
    EXPECT_EQ(captions()[0]->textView()->text(), QStringLiteral("Opened"));
}

TEST_F(HistoryTest, BeforeAfterShowsThePhotoWithoutLightAndFilterUntilLetGo)
{
    load("phone");
    vc().btnPhotoClicked_Phone();
    edit([&] { vc().lightControls().flipVertical(); });
    // Builds the filter console, without which the button looked up in the next step does not
    // exist.
    vc().lightConsoles().setFilterConsoleView_Phone();
    edit([&] { inFilterConsole<kit::Button>(ui::tags::kFirstFilter + 9)->sendActions(kit::TouchUpInside); });
    // A live reference that follows later edits, unlike the copy of the state taken below for the
    // final comparison.
    const ImageInfo& info = vc().preview().imageInfo();
    const QImage lit = composeLitPhoto(m_photo, info);
    const QImage plain = ImageFilter::resizeHD(m_photo, QSizeF(side(), side()));
    // The two pictures have to be clearly different, or the comparisons below could not tell which
    // one is shown.
    ASSERT_GT(testsupport::maxChannelDifference(lit, plain), 40) << "the light and filter show";
    const recipe::EditState state = recipe::editStateOf(info);
    const auto frame = [&] {
        apptest::settle();
        return vc().preview().captureView()->currentFrame();
    };

    ASSERT_TRUE(vc().handleKey(Qt::Key_Backslash, Qt::NoModifier));
    EXPECT_LE(testsupport::maxChannelDifference(frame(), plain), 1);
    // Held, the key repeats; a change made meanwhile waits for the release.
    vc().handleKey(Qt::Key_Backslash, Qt::NoModifier);
    // The flip is made while the key is held and taken back by a second one before the release.
    // The two cancel out, so the lit picture and the recorded state must be the same as before.
    vc().lightControls().flipVertical();
    EXPECT_LE(testsupport::maxChannelDifference(frame(), plain), 1);
    vc().lightControls().flipVertical();
    vc().handleKeyRelease(Qt::Key_Backslash, Qt::NoModifier);
    EXPECT_LE(testsupport::maxChannelDifference(frame(), lit), 1);
    EXPECT_EQ(recipe::editStateOf(info), state);

    // The middle button counts on the preview only.
    vc().setShowsBeforeAfterButton(true);
    // The button has its own switch and has to show and hide the plain photo just as the key does.
    EXPECT_LE(testsupport::maxChannelDifference(frame(), plain), 1);
    vc().setShowsBeforeAfterButton(false);
    EXPECT_LE(testsupport::maxChannelDifference(frame(), lit), 1);
    EXPECT_TRUE(vc().isOnPreview(QPointF(side() / 2, side() / 2)));
    // The second point keeps the same x and goes 20 points past the preview's side in y, so only
    // the vertical bound can reject it.
    EXPECT_FALSE(vc().isOnPreview(QPointF(side() / 2, side() + 20)));
}
