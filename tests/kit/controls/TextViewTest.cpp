/*
 * These tests check editing in a TextView and the keyboard state that follows its focus. A view
 * placed in a WindowHost becomes first responder, by call or by mouse click; text arrives as input
 * method events, and the delegate and the notification center report what happened. The keyboard's
 * visibility, emulated height and input method rectangle are static state shared by all text
 * views, so a test that sets one of them puts it back before it ends.
 */
#include "platform/kit/controls/TextView.h"

#include "platform/kit/NotificationCenter.h"
#include "platform/kit/WindowHost.h"
#include "platform/kit/controls/Keyboard.h"

#include <QGraphicsTextItem>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using kit::TextView;

namespace {

// Records keyboard notifications in the order they arrive. The frame list grows only on a frame
// change, so its size is the number of such changes since construction.
struct Keyboards {
    Keyboards()
    {
        auto& center = kit::NotificationCenter::defaultCenter();
        for (const char* name : {kit::kKeyboardWillShowNotification, kit::kKeyboardDidShowNotification,
                                 kit::kKeyboardWillHideNotification, kit::kKeyboardDidHideNotification,
                                 kit::kKeyboardDidChangeFrameNotification}) {
            center.addObserver(this, name, nullptr, [this](const kit::Notification& n) {
                names.append(n.name);
                if (n.name == kit::kKeyboardDidChangeFrameNotification)
                    endFrames.append(n.userInfo.value(kit::kKeyboardFrameEndKey).toRectF());
            });
        }
    }
    // The observers hold this pointer and sit in the process-wide center, so they have to go
    // before the object does, or the next notification would reach a dead recorder.
    ~Keyboards() { kit::NotificationCenter::defaultCenter().removeObserver(this); }
    QStringList names;
    QList<QRectF> endFrames;
};

struct Typing : kit::TextViewDelegate {
    int changes = 0;
    int began = 0;
    int ended = 0;
    void didChange(TextView*) override { ++changes; }
    void didBeginEditing(TextView*) override { ++began; }
    void didEndEditing(TextView*) override { ++ended; }
};

// Text as an input method commits it.
void commit(TextView& view, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    // Delivery goes through the item's scene, and QGraphicsItem::scene() is null for an item in no
    // scene, so use this only on a view that is already in a window.
    view.textItem()->scene()->sendEvent(view.textItem(), &event);
}

} // namespace

TEST(TextViewEditing, TypedTextReachesTheDelegateAndProgrammaticTextDoesNot)
{
    kit::WindowHost host(QSizeF(320, 480), 1);
    auto* view = new TextView(QRectF(0, 40, 320, 200));
    host.rootView()->addSubview(view);
    Typing typing;
    int handled = 0;
    view->setDelegate(&typing);
    view->setTextChangedHandler([&](TextView*) { ++handled; });

    // Set after both listeners are attached, so the zero below means that setText stayed silent,
    // not that nobody was listening.
    view->setText("Hello");
    EXPECT_EQ(view->text(), "Hello");
    EXPECT_EQ(typing.changes, 0);

    ASSERT_TRUE(view->becomeFirstResponder());
    EXPECT_EQ(typing.began, 1);
    commit(*view, " World");
    EXPECT_EQ(view->text(), "Hello World"); // typed at the end
    // One commit may be reported more than once, so the exact count is left open. What must hold
    // is that the delegate and the handler are told equally often.
    EXPECT_GE(typing.changes, 1);
    EXPECT_EQ(handled, typing.changes);
    view->resignFirstResponder();
    EXPECT_EQ(typing.ended, 1);
    EXPECT_FALSE(view->isFirstResponder());
}

TEST(TextViewEditing, FontColourAndAlignmentApplyToAllTheText)
{
    TextView view(QRectF(0, 0, 320, 200));
    view.setText("caption");
    QFont f;
    f.setPixelSize(36);
    // Font, colour and alignment are set after the text, so each setter has to reformat characters
    // that are already there.
    view.setFont(f);
    view.setTextColor(Qt::red);
    view.setTextAlignment(kit::TextAlignment::Center);
    QTextCursor c(view.textItem()->document());
    // charFormat() describes the character before the cursor, so the cursor steps past the "c" to
    // read the format of real text.
    c.movePosition(QTextCursor::NextCharacter);
    EXPECT_EQ(c.charFormat().font().pixelSize(), 36);
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(Qt::red));
    // The alignment flags can also carry vertical bits, so only the horizontal part is compared.
    EXPECT_EQ(c.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(view.font().pixelSize(), 36);
}

TEST(TextViewKeyboard, FirstResponderBringsTheKeyboardAndResigningTakesItAway)
{
    kit::WindowHost host(QSizeF(320, 568), 1);
    auto* a = new TextView(QRectF(0, 0, 320, 100));
    auto* b = new TextView(QRectF(0, 100, 320, 100));
    host.rootView()->addSubview(a);
    host.rootView()->addSubview(b);
    Keyboards keyboards;

    a->becomeFirstResponder();
    EXPECT_TRUE(kit::Keyboard::isVisible());
    // The frame change comes between will-show and did-show, and hiding keeps the same pattern, so
    // a listener knows the end frame before the did-notification arrives.
    EXPECT_EQ(keyboards.names, (QStringList{kit::kKeyboardWillShowNotification, kit::kKeyboardDidChangeFrameNotification,
                                            kit::kKeyboardDidShowNotification}));
    // On the desktop nothing covers the window: a keyboard of no height at its bottom.
    ASSERT_EQ(keyboards.endFrames.size(), 1);
    EXPECT_EQ(keyboards.endFrames[0], QRectF(0, 568, 320, 0));

    // Moving the focus to another text view keeps the keyboard up.
    keyboards.names.clear();
    // Taking the focus makes the first view give it up without an explicit resign. The list was
    // cleared just before, so even a hide followed at once by a show would be seen here.
    b->becomeFirstResponder();
    EXPECT_TRUE(b->isFirstResponder());
    EXPECT_FALSE(a->isFirstResponder());
    EXPECT_TRUE(keyboards.names.isEmpty());

    b->resignFirstResponder();
    EXPECT_FALSE(kit::Keyboard::isVisible());
    EXPECT_EQ(keyboards.names, (QStringList{kit::kKeyboardWillHideNotification, kit::kKeyboardDidChangeFrameNotification,
                                            kit::kKeyboardDidHideNotification}));
}

TEST(TextViewKeyboard, AnEmulatedHeightDescribesAPhoneKeyboard)
{
    kit::WindowHost host(QSizeF(320, 480), 1);
    auto* view = new TextView(QRectF(0, 0, 320, 100));
    host.rootView()->addSubview(view);
    Keyboards keyboards;
    // The height is static and would reach later tests, so it goes back to 0 before the first
    // ASSERT, which can leave the test early. The single recorded frame also shows that resetting
    // it while the keyboard is up announces no change.
    kit::Keyboard::setEmulatedHeight(216);
    view->becomeFirstResponder();
    kit::Keyboard::setEmulatedHeight(0);
    ASSERT_EQ(keyboards.endFrames.size(), 1);
    // The keyboard stands on the window's bottom edge: 480 - 216 = 264.
    EXPECT_EQ(keyboards.endFrames[0], QRectF(0, 264, 320, 216));
    view->resignFirstResponder();
    // Deleting the first responder takes the keyboard down too.
    view->becomeFirstResponder();
    delete view;
    EXPECT_FALSE(kit::Keyboard::isVisible());
}

TEST(TextViewEditing, NotEditableTakesNoFocus)
{
    // No window is needed here, since the refusal comes from the view not being editable.
    TextView view(QRectF(0, 0, 100, 100));
    view.setEditable(false);
    EXPECT_FALSE(view.becomeFirstResponder());
    EXPECT_FALSE(view.isFirstResponder());
    EXPECT_FALSE(view.acceptsNativeMouseEvents());
}

TEST(TextViewEditing, AMouseClickInTheWindowStartsEditing)
{
    kit::WindowHost host(QSizeF(320, 480), 1);
    auto* view = new TextView(QRectF(0, 100, 320, 200));
    view->setText("Hello");
    host.rootView()->addSubview(view);
    Keyboards keyboards;
    QWidget* vp = host.viewport();
    // Viewport pixels per point at host scale 1. Mouse events carry viewport positions, while the
    // tests think in points.
    const qreal f = 1.0 / host.devicePixelRatioF();
    auto click = [&](QPointF points) {
        const QPointF pos = points * f;
        QMouseEvent press(QEvent::MouseButtonPress, pos, vp->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &press);
        // A release names the button that caused it but reports no buttons held any more, unlike
        // the press, where the left button appears in both places.
        QMouseEvent release(QEvent::MouseButtonRelease, pos, vp->mapToGlobal(pos), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &release);
    };
    // Below the text, in the empty part of the view.
    click(QPointF(160, 250));
    EXPECT_TRUE(view->isFirstResponder());
    // A click below the single line puts the caret after its last character, at position 5 of
    // "Hello".
    EXPECT_EQ(view->textItem()->textCursor().position(), 5);
    EXPECT_TRUE(keyboards.names.contains(kit::kKeyboardDidShowNotification));
    view->resignFirstResponder();
    EXPECT_FALSE(view->isFirstResponder());
    // On the text itself.
    click(QPointF(12, 112));
    EXPECT_TRUE(view->isFirstResponder());
    view->resignFirstResponder();
}

TEST(TextViewKeyboard, AVirtualKeyboardOfTheInputMethodIsTheFrameWhileTheKeyboardIsUp)
{
    // Two pixels a point: the input method's rectangle is in the window's pixels.
    kit::WindowHost host(QSizeF(320, 480), 2);
    host.show();
    auto* view = new TextView(QRectF(0, 0, 320, 100));
    host.rootView()->addSubview(view);
    // Viewport pixels per point at scale 2. With a device pixel ratio of 1 it is 2, so a keyboard
    // top at 200 points is passed as 400 and has to come back from frame() as 200.
    const qreal px = 2 / host.devicePixelRatioF();
    Keyboards keyboards;

    view->becomeFirstResponder();
    kit::Keyboard::setInputMethodKeyboardRect(QRectF(0, 200 * px, 320 * px, 280 * px));
    EXPECT_EQ(kit::Keyboard::frame(), QRectF(0, 200, 320, 280));
    // A change while the keyboard is up: its frame changes, it does not show again.
    EXPECT_EQ(keyboards.names, (QStringList{kit::kKeyboardWillShowNotification, kit::kKeyboardDidChangeFrameNotification,
                                            kit::kKeyboardDidShowNotification,
                                            kit::kKeyboardDidChangeFrameNotification}));
    // The first frame is the desktop one with no height, at y = 480; the second covers 200 to 480,
    // hence the height of 280.
    EXPECT_EQ(keyboards.endFrames, (QList<QRectF>{QRectF(0, 480, 320, 0), QRectF(0, 200, 320, 280)}));

    // Gone: back to the keyboard of no height.
    kit::Keyboard::setInputMethodKeyboardRect(QRectF());
    // An empty rectangle means that the input method shows no keyboard, and that change is
    // announced as well.
    EXPECT_EQ(keyboards.endFrames.last(), QRectF(0, 480, 320, 0));
    view->resignFirstResponder();

    // While no text view edits, a rectangle is only remembered.
    keyboards.names.clear();
    kit::Keyboard::setInputMethodKeyboardRect(QRectF(0, 200 * px, 320 * px, 280 * px));
    EXPECT_TRUE(keyboards.names.isEmpty());
    view->becomeFirstResponder();
    // The rectangle remembered while nobody was editing is used as soon as the keyboard comes up.
    EXPECT_EQ(keyboards.endFrames.last(), QRectF(0, 200, 320, 280));
    view->resignFirstResponder();
    // Cleared because the rectangle is static and would give the next test's keyboard a height.
    kit::Keyboard::setInputMethodKeyboardRect(QRectF());
}
