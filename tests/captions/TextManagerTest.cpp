/*
 * Opens the caption text panel in a real window and steps it through its life with a hand-driven
 * clock, checking its geometry, what it reports and when it dies. A device has to be chosen first,
 * since that creates the window and the host view the panel is built into. A test then opens the
 * panel, sends it taps, keys or input method events, and reads what the recording owner was told.
 * The owner holds the panel's shared pointer and lets go of it when asked, so closing shows both
 * in the call list and in that pointer.
 */
#include "captions/TextManager.h"

#include "platform/kit/Animation.h"
#include "platform/kit/Device.h"
#include "platform/kit/EventDispatcher.h"
#include "platform/kit/NotificationCenter.h"
#include "platform/kit/RunLoop.h"
#include "platform/kit/WindowHost.h"
#include "platform/kit/controls/Keyboard.h"

#include <QApplication>
#include <QClipboard>
#include <QGraphicsTextItem>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in QRectF's own
// namespace, the global one; inside the unnamed namespace below it would not be found. A failed
// frame comparison then reads (0, 40, 320, 224) instead of raw bytes.
inline void PrintTo(const QRectF& r, std::ostream* os)
{
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}

namespace {

// The main screen's side of the panel: keeps it while it is open and records
// what it is told.
struct Owner : TextManagerDelegate {
    // Borrowed from the window and set again by useDevice for the new window.
    kit::View* host = nullptr;
    // The owner's strong reference. Tests take a weak_ptr from it to see whether the panel
    // outlives its release.
    std::shared_ptr<TextManager> panel;
    // Kept in order of arrival, so comparing the list also checks that the text is handed over
    // before the panel is cleared.
    QStringList calls;
    QString completedText;
    void inputCompleted(TextManager* p) override
    {
        calls << "inputCompleted";
        // Copied during the call, because the owner gives the panel up in the clearTextManager
        // that follows.
        completedText = p->text();
    }
    void clearTextManager() override
    {
        calls << "clearTextManager";
        // Runs inside a call made by the panel itself, so from here on the panel depends on
        // whatever other reference keeps it through its hide animation.
        panel.reset();
    }
    kit::View* hostView() override { return host; }
};

class TextManagerTest : public ::testing::Test
{
protected:
    // The order matters: the panel goes while its host view still exists, the clock then runs out
    // any hide animation, and the window follows last. The keyboard rectangle and the current
    // device are global state that would otherwise leak into the next test.
    void TearDown() override
    {
        owner.panel.reset();
        clock.advance(1);
        kit::Keyboard::setInputMethodKeyboardRect(QRectF());
        window.reset();
        kit::Device::setCurrent(m_savedDevice);
    }

    // A window of the device's screen size; the owner's host view is its root.
    void useDevice(const char* name, qreal scale = 1)
    {
        // Must come before the window is built, which takes its size from the current device. The
        // name has to be a known one, as the result is dereferenced at once.
        kit::Device::setCurrent(*kit::Device::named(QString::fromLatin1(name)));
        window = std::make_unique<kit::WindowHost>(kit::Device::screenSize(), scale);
        window->show();
        window->activateWindow();
        // Lets the activation be processed, so that the window holds the focus before keys or
        // input method events are sent.
        QCoreApplication::processEvents();
        owner.host = window->rootView();
    }

    // Opens the panel as the main screen does: created, then shown a moment later.
    TextManager* open(const QString& text = QStringLiteral("Old"))
    {
        owner.panel = TextManager::initWithText(text, &owner);
        owner.panel->showAfter(0.01);
        // Fires the delayed show; the second step then runs the slide-in from its start to its
        // end.
        clock.advance(0.01);
        clock.advance(0.3);
        return owner.panel.get();
    }

    // A view's centre is in its superview's coordinates, so the conversion starts there and not at
    // the view. The tablet's OK button has its centre at (367, 25) in the bar; with the bar at
    // (312, 5) the touch lands at (679, 30).
    void tap(const kit::View* view)
    {
        const QPointF p = view->superview()->convertPointToView(view->center(), nullptr);
        window->dispatcher()->touchDown(p);
        clock.advance(0.05);
        window->dispatcher()->touchUp(p);
    }

    // A key as the window receives it from the keyboard.
    void key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString())
    {
        // sendEvent delivers before it returns, so a test can read the owner's calls right after
        // key(). The release is sent even when the press has closed the panel.
        QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
        QApplication::sendEvent(window.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, code, modifiers, text);
        QApplication::sendEvent(window.get(), &release);
    }

    // Where an input method sends its events: the application's focus object.
    QObject* inputTarget() const { return QGuiApplication::focusObject(); }

    // Declared ahead of the window and the owner, so it is destroyed after both.
    kit::TestClock clock;
    std::unique_ptr<kit::WindowHost> window;
    Owner owner;

private:
    // Read while the fixture is constructed, before a test can switch devices.
    kit::DeviceProfile m_savedDevice = kit::Device::current();
};

struct LayoutCase {
    const char* device;
    // Bar and text frames are in the host's coordinates, the buttons and the title in the bar's.
    // Hidden, the two are stacked above the top edge: on the phone the text view is 184 high and
    // starts at -184, and the bar's 40 more put it at -224.
    QRectF barHidden, barShown, cancel, ok, title, textHidden, textShown;
};

void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.device;
}

// WithParamInterface adds the parameter to the existing fixture; TestWithParam would bring in a
// second testing::Test base.
class TextManagerLayoutTest : public TextManagerTest, public ::testing::WithParamInterface<LayoutCase>
{
};

} // namespace

// Shown with the device's default keyboard: the tablet's text view ends 5
// points above the keyboard (416), the phones' touch it (264 and 352).
INSTANTIATE_TEST_SUITE_P(
    Devices, TextManagerLayoutTest,
    ::testing::Values(LayoutCase{"phone", QRectF(0, -224, 320, 40), QRectF(0, 0, 320, 40), QRectF(8, 0, 40, 40),
                                 QRectF(272, 0, 40, 40), QRectF(60, 0, 200, 40), QRectF(0, -184, 320, 184),
                                 QRectF(0, 40, 320, 224)},
                      LayoutCase{"phone-tall", QRectF(0, -302, 320, 50), QRectF(0, 0, 320, 50), QRectF(8, 0, 50, 50),
                                 QRectF(262, 0, 50, 50), QRectF(60, 0, 200, 50), QRectF(0, -252, 320, 252),
                                 QRectF(0, 50, 320, 302)},
                      LayoutCase{"tablet", QRectF(312, -276, 400, 50), QRectF(312, 5, 400, 50), QRectF(8, 0, 50, 50),
                                 QRectF(342, 0, 50, 50), QRectF(100, 0, 200, 50), QRectF(312, -226, 400, 226),
                                 QRectF(312, 55, 400, 356)}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) {
        // Test names may hold only letters, digits and underscores, so phone-tall becomes
        // phone_tall.
        std::string name = info.param.device;
        for (char& c : name)
            if (c == '-')
                c = '_';
        return name;
    });

TEST_P(TextManagerLayoutTest, BuildsOffScreenAndSlidesInAboveTheKeyboard)
{
    const LayoutCase& c = GetParam();
    useDevice(c.device);
    // Built directly and not through open(), which would already have shown it: the hidden frames
    // can be read only before show().
    owner.panel = TextManager::initWithText("Old", &owner);
    TextManager* panel = owner.panel.get();

    EXPECT_EQ(panel->titleBar()->frame(), c.barHidden);
    EXPECT_EQ(panel->textView()->frame(), c.textHidden);
    EXPECT_EQ(panel->cancelButton()->frame(), c.cancel);
    EXPECT_EQ(panel->okButton()->frame(), c.ok);
    EXPECT_EQ(panel->titleLabel()->frame(), c.title);
    EXPECT_EQ(panel->titleLabel()->text(), "Edit Text");
    EXPECT_EQ(panel->titleBar()->backgroundColor(), QColor::fromRgbF(0.30588f, 0.30588f, 0.30588f));
    EXPECT_EQ(panel->textView()->text(), "Old");
    EXPECT_EQ(panel->textView()->font().pixelSize(), 36);
    EXPECT_FALSE(panel->cancelButton()->imageForState(kit::StateNormal).isNull());
    EXPECT_FALSE(panel->okButton()->imageForState(kit::StateNormal).isNull());

    // Dimming view (tablets), title bar, text view, in this order over the host.
    QList<kit::View*> expected{panel->titleBar(), panel->textView()};
    if (QString(c.device) == "tablet") {
        ASSERT_NE(panel->bgImageView(), nullptr);
        EXPECT_EQ(panel->bgImageView()->frame(), QRectF(0, 0, 1024, 768));
        EXPECT_EQ(panel->bgImageView()->backgroundColor(), QColor::fromRgbF(0, 0, 0, 0.8f));
        expected.prepend(panel->bgImageView());
    } else {
        EXPECT_EQ(panel->bgImageView(), nullptr);
    }
    EXPECT_EQ(window->rootView()->subviews(), expected);

    panel->show();
    EXPECT_TRUE(kit::Animation::runningAnimations().contains("showKeyboard"));
    EXPECT_TRUE(panel->textView()->isFirstResponder());
    clock.advance(0.3);
    EXPECT_TRUE(kit::Animation::runningAnimations().isEmpty());
    EXPECT_EQ(panel->titleBar()->frame(), c.barShown);
    EXPECT_EQ(panel->textView()->frame(), c.textShown);
    // frame() takes its final value when an animation starts, while presentation() follows what is
    // drawn; at the end the two have to agree.
    EXPECT_EQ(panel->textView()->presentation().center, c.textShown.center());
}

TEST_F(TextManagerTest, AVirtualKeyboardReLaysTheTextViewOutAndItsGoingRestoresTheDefault)
{
    // At two pixels a point the input method's rectangle is in pixels.
    useDevice("phone", 2);
    TextManager* panel = open();
    ASSERT_EQ(panel->textView()->frame(), QRectF(0, 40, 320, 224));
    // Scales points to the units the input method reports in. At a device pixel ratio of 1 it is
    // 2, so a keyboard top set at 440 is 220 points; at a ratio of 2 it is 1.
    const qreal px = 2 / window->devicePixelRatioF();

    kit::Keyboard::setInputMethodKeyboardRect(QRectF(0, 220 * px, 320 * px, 260 * px));
    EXPECT_EQ(panel->keyboardFrame(), QRectF(0, 220, 320, 260));
    clock.advance(0.3);
    // The text view starts below the 40 point bar and now ends at the keyboard's top: 220 - 40 =
    // 180.
    EXPECT_EQ(panel->textView()->frame(), QRectF(0, 40, 320, 180));

    // The input method reports that its keyboard went away.
    emit QGuiApplication::inputMethod()->keyboardRectangleChanged();
    EXPECT_EQ(panel->keyboardFrame(), QRectF(0, 264, 320, 216));
    clock.advance(0.3);
    EXPECT_EQ(panel->textView()->frame(), QRectF(0, 40, 320, 224));
}

TEST_F(TextManagerTest, OkHandsOverTheTypedTextBeforeClosingAndCancelDoesNot)
{
    struct Case {
        const char* button;
        QStringList calls;
    };
    for (const Case& c : {Case{"ok", {"inputCompleted", "clearTextManager"}}, Case{"cancel", {"clearTextManager"}}}) {
        SCOPED_TRACE(c.button);
        useDevice("phone");
        owner.calls.clear();
        owner.completedText.clear();
        TextManager* panel = open();
        key(Qt::Key_X, Qt::NoModifier, "x");
        EXPECT_EQ(panel->text(), "Oldx");
        tap(QString(c.button) == "ok" ? panel->okButton() : panel->cancelButton());
        EXPECT_EQ(owner.calls, c.calls);
        EXPECT_EQ(owner.completedText, QString(c.button) == "ok" ? "Oldx" : "");
        EXPECT_EQ(owner.panel, nullptr);
        // Runs out the hide animation before the next case replaces the window under it.
        clock.advance(1);
    }
}

TEST_F(TextManagerTest, StaysAliveWithItsViewsUntilTheHideAnimationEnds)
{
    useDevice("tablet");
    // Compared as a difference, since other parts of the kit may have observers of their own.
    const int observersBefore = kit::NotificationCenter::defaultCenter().observerCount();
    TextManager* panel = open();
    EXPECT_EQ(kit::NotificationCenter::defaultCenter().observerCount(), observersBefore + 1);
    std::weak_ptr<TextManager> alive = owner.panel;
    // A QPointer turns null when its object is destroyed, so deletion can be checked without
    // touching a dead view.
    QPointer<kit::View> bar = panel->titleBar();
    QPointer<kit::TextView> text = panel->textView();
    QPointer<kit::View> dim = panel->bgImageView();
    const QRectF t = text->frame();

    panel->exit();
    EXPECT_EQ(owner.panel, nullptr);
    ASSERT_FALSE(alive.expired());
    EXPECT_FALSE(text->isFirstResponder());
    EXPECT_FALSE(kit::Keyboard::isVisible());
    EXPECT_TRUE(kit::Animation::runningAnimations().contains("hideKeyboard"));
    // Both above the screen, whatever the keyboard's going away announced.
    EXPECT_EQ(bar->frame(), QRectF(312, -(t.y() + t.height()), 400, 50));
    // With the text view shown at y 55 and 356 high, both views move to y -411, which leaves the
    // text view's bottom at -55.
    EXPECT_EQ(text->frame(), QRectF(312, -(t.y() + t.height()), t.width(), t.height()));
    EXPECT_EQ(dim->alpha(), 0);

    clock.advance(0.125);
    ASSERT_FALSE(alive.expired());
    EXPECT_EQ(window->rootView()->subviews(), (QList<kit::View*>{dim, bar, text}));
    EXPECT_GT(dim->presentation().alpha, 0);
    EXPECT_LT(dim->presentation().alpha, 0.8);

    // 0.325 s after exit() in total, past the end of the animation that was still running at 0.125
    // s.
    clock.advance(0.2);
    EXPECT_TRUE(alive.expired());
    EXPECT_TRUE(window->rootView()->subviews().isEmpty());
    EXPECT_EQ(kit::NotificationCenter::defaultCenter().observerCount(), observersBefore);
    // Deferred deletions wait for an event loop, which the test does not run, so they are
    // delivered by hand before the pointers are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(bar.isNull() && text.isNull() && dim.isNull());
}

TEST_F(TextManagerTest, AGoneDelegateIsNotCalledAndADroppedPanelTakesItsViewsAlong)
{
    useDevice("phone");
    // Allocated on its own so that it can die first, while the local shared pointer keeps the
    // panel.
    auto other = std::make_unique<Owner>();
    other->host = window->rootView();
    auto panel = TextManager::initWithText("Old", other.get());
    panel->show();
    other.reset();
    EXPECT_EQ(panel->delegate(), nullptr);
    panel->btnCompleteClicked(); // would reach the destroyed owner
    clock.advance(0.3);
    EXPECT_TRUE(window->rootView()->subviews().isEmpty());

    const int observersBefore = kit::NotificationCenter::defaultCenter().observerCount();
    owner.panel = TextManager::initWithText("Old", &owner);
    // Dropped without exit() and without moving the clock: the views and the observer must go at
    // once, with no animation to wait for.
    owner.panel.reset();
    EXPECT_TRUE(window->rootView()->subviews().isEmpty());
    EXPECT_EQ(kit::NotificationCenter::defaultCenter().observerCount(), observersBefore);
}

TEST_F(TextManagerTest, KeysOfTheDesktop)
{
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        QStringList calls;
        QString text;
    };
    const Case cases[] = {
        {"Escape is Cancel", Qt::Key_Escape, Qt::NoModifier, {"clearTextManager"}, "Old"},
        {"Ctrl+Return is OK", Qt::Key_Return, Qt::ControlModifier, {"inputCompleted", "clearTextManager"}, "Old"},
        {"Ctrl+Enter is OK", Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier,
         {"inputCompleted", "clearTextManager"}, "Old"},
        {"Return is a new line", Qt::Key_Return, Qt::NoModifier, {}, "Old\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useDevice("phone-tall");
        owner.calls.clear();
        open();
        std::weak_ptr<TextManager> alive = owner.panel;
        // Carries the control character a keyboard sends along with the key. Escape must not leave
        // it in the text, and Return's "\r" has to arrive as "\n".
        key(c.key, c.modifiers, c.key == Qt::Key_Escape ? "\x1b" : "\r");
        EXPECT_EQ(owner.calls, c.calls);
        // completedText is not cleared between cases, so it means something only when this case
        // reported a text.
        if (c.calls.contains("inputCompleted")) {
            EXPECT_EQ(owner.completedText, c.text);
        }
        // The clock has not moved since the key, so a closing panel is still held for its hide
        // animation and lock() gives it back.
        EXPECT_EQ(alive.lock()->text(), c.text);
        owner.panel.reset();
        clock.advance(1);
    }
}

TEST_F(TextManagerTest, AnInputMethodComposesAndCommitsIntoThePanel)
{
    useDevice("phone");
    TextManager* panel = open("");
    // The window holds the focus, and in it the panel's text view.
    ASSERT_EQ(inputTarget(), window.get());

    auto send = [&](const QString& preedit, const QString& commit) {
        QList<QInputMethodEvent::Attribute> attributes;
        if (!preedit.isEmpty()) {
            // Puts a visible cursor behind the composed text and formats all of it: for three
            // characters the cursor is at 3 and the format covers 0 to 3.
            attributes << QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, preedit.size(), 1);
            attributes << QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, 0, preedit.size(),
                                                       QTextCharFormat());
        }
        QInputMethodEvent event(preedit, attributes);
        event.setCommitString(commit);
        QApplication::sendEvent(inputTarget(), &event);
    };

    send("にほん", "");
    // Text still being composed is not the panel's text yet.
    EXPECT_EQ(panel->text(), "");
    // An empty preedit ends the composition and the commit string takes its place; the next call
    // commits with no composition before it.
    send("", "日本");
    EXPECT_EQ(panel->text(), "日本");
    send("", "你好");
    EXPECT_EQ(panel->text(), "日本你好");

    panel->btnCompleteClicked();
    EXPECT_EQ(owner.completedText, "日本你好");
}

TEST_F(TextManagerTest, PastingInsertsTheClipboardsPlainText)
{
    useDevice("phone");
    TextManager* panel = open("Old ");
    // The clipboard takes ownership in setMimeData, so it is not deleted here.
    auto* mime = new QMimeData;
    mime->setText("pasted");
    mime->setHtml("<span style=\"font-size:8pt; color:red\">pasted</span>");
    QGuiApplication::clipboard()->setMimeData(mime);

    key(Qt::Key_V, Qt::ControlModifier, "\x16");
    EXPECT_EQ(panel->text(), "Old pasted");
    // In the panel's own font and colour, not the clipboard's.
    QTextCursor cursor(panel->textView()->textItem()->document());
    // charFormat() describes the character before the cursor, so at the end it is that of the last
    // pasted letter.
    cursor.movePosition(QTextCursor::End);
    EXPECT_EQ(cursor.charFormat().font().pixelSize(), 36);
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(Qt::black));
}
