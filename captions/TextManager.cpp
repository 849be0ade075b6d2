/*
 * Builds the title bar and text view above the host's top edge, and slides them in, fits them to
 * the keyboard and slides them out through animated frame changes. show() starts from the default
 * keyboard frame and then takes the focus, and later keyboard notifications rerun the same layout
 * through showWithKeyboard(). Both ways of closing meet in exit(), which sets m_closing; that flag
 * turns away further shows, key presses and keyboard changes while the hide animation runs. The
 * end of that animation calls clearResource(), after which text() answers from a saved copy.
 */
#include "captions/TextManager.h"

#include "edit/ScreenStyle.h"
#include "platform/kit/Animation.h"
#include "platform/kit/Device.h"
#include "platform/kit/Localization.h"
#include "platform/kit/RunLoop.h"
#include "platform/kit/controls/Keyboard.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>

#include <algorithm>

namespace {

constexpr qreal kBarGrey = 0.30588;
constexpr qreal kTextGrey = 0.87451;
constexpr qreal kDimmingAlpha = 0.8;
constexpr qreal kTitleFontSize = 18;
constexpr qreal kTextFontSize = 36;

// In each row the hidden frames are stacked to end at y 0, the host's top edge: on the taller
// phone the bar covers -302 to -252 and the text view -252 to 0. Keep those sums when changing a
// height, or part of the panel shows before it slides in.
const TextManager::Layout kLayouts[3] = {
    // A phone at most 480 points tall.
    {QRectF(0, -224, 320, 40), QRectF(0, 0, 320, 40), QRectF(8, 0, 40, 40), QRectF(272, 0, 40, 40),
     QRectF(60, 0, 200, 40), QRectF(0, -184, 320, 184), QRectF(0, 264, 320, 216), 0},
    // A taller phone.
    {QRectF(0, -302, 320, 50), QRectF(0, 0, 320, 50), QRectF(8, 0, 50, 50), QRectF(262, 0, 50, 50),
     QRectF(60, 0, 200, 50), QRectF(0, -252, 320, 252), QRectF(0, 352, 320, 216), 0},
    // A tablet: the panel sits in the middle of the landscape screen.
    {QRectF(312, -276, 400, 50), QRectF(312, 5, 400, 50), QRectF(8, 0, 50, 50), QRectF(342, 0, 50, 50),
     QRectF(100, 0, 200, 50), QRectF(312, -226, 400, 226), QRectF(0, 416, 1024, 352), 5},
};

QFont titleFont()
{
    QFont font = ui::helvetica(kTitleFontSize);
    font.setBold(true);
    return font;
}

QFont textFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(int(kTextFontSize));
    return font;
}

// The frame of view in the coordinates of its window's root view.
QRectF frameInRoot(const kit::View* view)
{
    // A view without a superview is itself the root, so its frame needs no conversion.
    const kit::View* super = view->superview();
    return super ? super->convertRectToView(view->frame(), nullptr) : view->frame();
}

} // namespace

const TextManager::Layout& TextManager::layout(int uiType)
{
    // Out-of-range classes take the nearest row: -1 gives row 0 and 5 gives row 2.
    return kLayouts[std::clamp(uiType, 0, 2)];
}

std::shared_ptr<TextManager> TextManager::initWithText(const QString& text, TextManagerDelegate* delegate)
{
    // The panel must be owned by a shared_ptr, because closing calls shared_from_this(). Passkey
    // is private, so outside code cannot name it and is led through this function.
    return std::make_shared<TextManager>(Passkey{}, text, delegate);
}

TextManager::TextManager(Passkey, const QString& text, TextManagerDelegate* delegate)
    : m_text(text), m_delegate(delegate), m_uiType(kit::Device::uiType())
{
    if (delegate) {
        // Only a weak reference to the token is kept, so the panel can notice the delegate's
        // destruction without prolonging anything.
        m_delegateLifetime = delegate->m_lifetime;
        m_hostView = delegate->hostView();
    }
    m_keyboardFrame = layout(m_uiType).defaultKeyboardFrame;
    // The handler captures a bare this, so the registration has to be removed before the panel is
    // destroyed; m_observing records whether that is still to be done.
    kit::NotificationCenter::defaultCenter().addObserver(
        this, kit::kKeyboardDidChangeFrameNotification, nullptr,
        [this](const kit::Notification& notification) { keyboardWillShow(notification); });
    m_observing = true;
    setUI();
}

TextManager::~TextManager()
{
    // Dropped without closing: take the views and the registration along.
    if (m_observing)
        kit::NotificationCenter::defaultCenter().removeObserver(this);
    if (m_textView && m_textView->isFirstResponder())
        m_textView->resignFirstResponder();
    removeViews();
}

TextManagerDelegate* TextManager::delegate() const
{
    // Without a delegate the weak pointer was never set and counts as expired, so this returns
    // null in that case too.
    return m_delegateLifetime.expired() ? nullptr : m_delegate;
}

void TextManager::setUI()
{
    // The dimming view is added before the bar and the text view, so that it lies behind them.
    if (m_uiType == 2)
        setBGUI();
    setTitleUI();
    setInputUI();
}

void TextManager::setBGUI()
{
    auto* dim = new kit::View(m_hostView ? m_hostView->bounds() : QRectF());
    dim->setBackgroundColor(QColor::fromRgbF(0, 0, 0, kDimmingAlpha));
    m_bgImageView = dim;
    if (m_hostView)
        m_hostView->addSubview(dim);
}

void TextManager::setTitleUI()
{
    const Layout& l = layout(m_uiType);
    auto* bar = new kit::View(l.titleBarHidden);
    bar->setBackgroundColor(ui::grey(kBarGrey));
    m_titleBar = bar;

    auto* cancel = new kit::Button(l.cancelButton);
    cancel->setImage(ui::image("TxtCancel.png"));
    cancel->setShowsTouchWhenHighlighted(true);
    cancel->addTarget(kit::TouchUpInside, [this](kit::Control*) { exit(); });
    // The buttons and the title are children of the bar, so they move with it and need no frames
    // of their own in the animations.
    bar->addSubview(cancel);
    m_cancelButton = cancel;

    auto* ok = new kit::Button(l.okButton);
    ok->setImage(ui::image("TxtOk.png"));
    ok->setShowsTouchWhenHighlighted(true);
    ok->addTarget(kit::TouchUpInside, [this](kit::Control*) { btnCompleteClicked(); });
    bar->addSubview(ok);
    m_okButton = ok;

    auto* title = new kit::Label(l.titleLabel);
    title->setText(kit::localized("Edit Text"));
    title->setTextColor(ui::grey(kTextGrey));
    title->setFont(titleFont());
    title->setBackgroundColor(Qt::transparent);
    title->setTextAlignment(kit::TextAlignment::Center);
    bar->addSubview(title);
    m_titleLabel = title;

    if (m_hostView)
        m_hostView->addSubview(bar);
}

void TextManager::setInputUI()
{
    auto* view = new kit::TextView(layout(m_uiType).textViewHidden);
    view->setBackgroundColor(ui::grey(kTextGrey));
    view->setFont(textFont());
    view->setTextColor(Qt::black);
    view->setText(m_text);
    view->setKeyPressHandler([this](QKeyEvent* event) { return handleKey(event->key(), event->modifiers()); });
    m_textView = view;
    if (m_hostView)
        m_hostView->addSubview(view);
}

bool TextManager::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Modifiers other than Control (the keypad's flag on Enter aside) leave
    // the key to editing.
    const Qt::KeyboardModifiers others = modifiers & ~(Qt::ControlModifier | Qt::KeypadModifier);
    // Escape counts only without modifiers, the keypad flag aside; Ctrl+Escape is left to the text
    // view.
    if (key == Qt::Key_Escape && !(modifiers & ~Qt::KeypadModifier)) {
        exit();
        return true;
    }
    // Ctrl with the keypad's Enter leaves others empty and completes the panel, while
    // Ctrl+Shift+Return leaves Shift in it and goes on to editing.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (modifiers & Qt::ControlModifier) && !others) {
        btnCompleteClicked();
        return true;
    }
    return false;
}

void TextManager::show()
{
    if (m_closing)
        return;
    m_keyboardFrame = layout(m_uiType).defaultKeyboardFrame;
    showWithKeyboard(kAnimationDuration);
    // Focus comes after the first layout, so a keyboard frame reported in response replaces the
    // default one set above.
    if (m_textView)
        m_textView->becomeFirstResponder();
}

void TextManager::showAfter(double seconds)
{
    // The pending call holds no ownership: a panel dropped during the delay is destroyed at once
    // and the call does nothing.
    std::weak_ptr<TextManager> weak = weak_from_this();
    kit::RunLoop::after(seconds, [weak] {
        if (auto panel = weak.lock())
            panel->show();
    });
}

void TextManager::showWithKeyboard(double duration)
{
    if (!m_titleBar || !m_textView)
        return;
    const Layout& l = layout(m_uiType);
    const qreal hostHeight = m_hostView ? frameInRoot(m_hostView).height() : kit::Device::screenSize().height();
    kit::Animation::begin(QStringLiteral("showKeyboard"));
    kit::Animation::setDuration(duration);
    m_titleBar->setFrame(l.titleBarShown);
    const QRectF bar = m_titleBar->frame();
    // Only the keyboard's height counts here, not its position. On a tablet with a host 768 high,
    // the bar ends at 55, the keyboard takes 352 and the gap 5, leaving 356 for the text. The
    // result is held at 0 when the keyboard leaves no room.
    const qreal height = hostHeight - bar.bottom() - m_keyboardFrame.height() - l.keyboardGap;
    m_textView->setFrame(QRectF(bar.x(), bar.bottom(), bar.width(), std::max<qreal>(0, height)));
    m_textView->setNeedsDisplay();
    kit::Animation::commit();
}

void TextManager::hideWithKeyboard(double duration)
{
    // Keeps the panel alive until the animation has ended, whoever drops it.
    std::shared_ptr<TextManager> self = shared_from_this();
    kit::Animation::begin(QStringLiteral("hideKeyboard"));
    kit::Animation::setDuration(duration);
    kit::Animation::setCompletion([self](bool) { self->clearResource(); });
    if (m_textView) {
        const QRectF t = m_textView->frame();
        // The negated bottom of the text view becomes the new y of both views. With the text view
        // from 50 to 352 that is -352, and as neither view is taller than 352, both end wholly
        // above the top edge.
        const qreal above = -(t.y() + t.height());
        if (m_titleBar) {
            const QRectF bar = m_titleBar->frame();
            m_titleBar->setFrame(QRectF(bar.x(), above, bar.width(), bar.height()));
        }
        m_textView->setFrame(QRectF(t.x(), above, t.width(), t.height()));
    }
    if (m_bgImageView)
        m_bgImageView->setAlpha(0);
    kit::Animation::commit();
}

void TextManager::keyboardWillShow(const kit::Notification& notification)
{
    // Once closing, the keyboard going away must not slide the panel back in.
    if (m_closing)
        return;
    const QRectF end = notification.userInfo.value(kit::kKeyboardFrameEndKey).toRectF();
    kit::View* root = m_hostView ? m_hostView->rootView() : nullptr;
    // The end frame is converted into the root view's coordinates, to match the host height it is
    // subtracted from; without a host it is used as it came.
    const QRectF frame = root ? root->convertRectFromView(end, nullptr) : end;
    // A keyboard of no height covers nothing (a desktop without a virtual
    // keyboard): the panel keeps the phone's proportions.
    m_keyboardFrame = frame.height() > 0 ? frame : layout(m_uiType).defaultKeyboardFrame;
    showWithKeyboard(kAnimationDuration);
}

void TextManager::btnCompleteClicked()
{
    if (m_closing)
        return;
    // The delegate may drop its reference inside inputCompleted(), so this one keeps the panel
    // alive for the exit() that follows.
    std::shared_ptr<TextManager> self = shared_from_this();
    // A composition in progress belongs to the text.
    if (m_textView && m_textView->isFirstResponder() && qGuiApp)
        QGuiApplication::inputMethod()->commit();
    if (TextManagerDelegate* d = delegate())
        d->inputCompleted(this);
    exit();
}

void TextManager::exit()
{
    if (m_closing)
        return;
    std::shared_ptr<TextManager> self = shared_from_this();
    // Set before the focus is given up, since that can change the keyboard's frame and the
    // notification would otherwise lay the panel out as shown again.
    m_closing = true;
    if (m_textView && m_textView->isFirstResponder())
        m_textView->resignFirstResponder();
    hideWithKeyboard(kAnimationDuration);
    // The delegate is looked up afresh, as it may have been destroyed during inputCompleted(). It
    // is told last, when the hide animation already holds its own reference to the panel.
    if (TextManagerDelegate* d = delegate())
        d->clearTextManager();
}

void TextManager::clearResource()
{
    // The flag makes a second call harmless and tells the destructor that the registration is
    // gone.
    if (m_observing) {
        kit::NotificationCenter::defaultCenter().removeObserver(this);
        m_observing = false;
    }
    removeViews();
    m_hostView = nullptr;
}

void TextManager::removeViews()
{
    // The text is saved only while the view exists, so the destructor's later call does not
    // overwrite what clearResource() saved.
    if (m_textView)
        m_lastText = m_textView->text();
    // Deleted later: clearResource can run inside a button's or a key's handler.
    for (kit::View* view : {static_cast<kit::View*>(m_titleBar), static_cast<kit::View*>(m_textView),
                            static_cast<kit::View*>(m_bgImageView)}) {
        if (view)
            view->discard();
    }
    // Cleared by hand because discarded views live on for a while, and until then the pointers
    // would still lead to them.
    m_titleBar = nullptr;
    m_textView = nullptr;
    m_bgImageView = nullptr;
    m_cancelButton = nullptr;
    m_okButton = nullptr;
    m_titleLabel = nullptr;
}

QString TextManager::text() const
{
    return m_textView ? m_textView->text() : m_lastText;
}
