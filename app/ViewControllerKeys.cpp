// The main screen's keys and the ends of interactions the undo history
// records at.
#include "app/ViewController.h"

#include "share/ShareCore.h"

#include "app/KeyHelpOverlay.h"
#include "captions/CaptionManager.h"
#include "edit/PreviewChain.h"
#include "edit/capture/CaptureFlow.h"
#include "edit/capture/CropController.h"
#include "edit/light/LightConsoles.h"
#include "platform/kit/EventDispatcher.h"
#include "platform/kit/WindowHost.h"
#include "platform/kit/controls/TextView.h"
#include "platform/kit/screens/AlertView.h"
#include "platform/kit/screens/Overlay.h"
#include "platform/kit/screens/PhotoPicker.h"
#include "platform/kit/screens/Popover.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace {

// One arrow press moves the selected caption this far (points); with Shift
// ten times as far.
constexpr qreal kNudge = 1.0;
constexpr qreal kShiftNudge = 10.0;

Qt::KeyboardModifiers plain(Qt::KeyboardModifiers modifiers)
{
    return modifiers & ~Qt::KeypadModifier;
}

// The window's keys and the preview's middle button for the main screen.
class InputFilter : public QObject
{
public:
    InputFilter(ViewController* controller, QObject* parent) : QObject(parent), m_controller(controller) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_controller)
            return QObject::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (m_controller->handleKey(key->key(), key->modifiers()))
                return true;
            break;
        }
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            // A held key repeats as release and press pairs; only the last
            // release ends the interaction (an arrow held down is one move).
            if (!key->isAutoRepeat())
                m_controller->handleKeyRelease(key->key(), key->modifiers());
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::MiddleButton) {
                auto* host = qobject_cast<kit::WindowHost*>(watched->parent());
                if (event->type() == QEvent::MouseButtonRelease)
                    m_controller->setShowsBeforeAfterButton(false);
                else if (host && m_controller->isOnPreview(host->viewportToWindow(mouse->position())))
                    m_controller->setShowsBeforeAfterButton(true);
                return true;
            }
            break;
        }
        case QEvent::FocusOut:
        case QEvent::WindowDeactivate:
            // A key or button let go in another window never comes back here.
            m_controller->setShowsBeforeAfterButton(false);
            m_controller->handleKeyRelease(Qt::Key_Backslash, Qt::NoModifier);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<ViewController> m_controller;
};

} // namespace

void ViewController::acceptKeys(QWidget* window)
{
    if (!window)
        return;
    m_keyWindow = window;
    window->installEventFilter(new InputFilter(this, window));
    watchInteractions(window);
}

void ViewController::watchInteractions(QWidget* window)
{
    auto* host = qobject_cast<kit::WindowHost*>(window);
    if (!host)
        return;
    // The middle button arrives at the viewport, which the window host's
    // own handling ignores for any button but the left.
    host->viewport()->installEventFilter(new InputFilter(this, host->viewport()));
    connect(host->dispatcher(), &kit::EventDispatcher::interactionEnded, this, [this] { recordHistoryStep(); });
}

bool ViewController::isOnPreview(const QPointF& windowPoint) const
{
    PreviewView* preview = m_preview->captureView();
    return preview && preview->localToWindow().mapRect(preview->bounds()).contains(windowPoint);
}

void ViewController::setShowsBeforeAfterButton(bool held)
{
    m_beforeAfterButton = held;
    setShowsBeforeAfter(m_beforeAfterKey || m_beforeAfterButton);
}

bool ViewController::textHasFocus() const
{
    const kit::TextView* focused = kit::TextView::firstResponder();
    return focused && focused->scene();
}

kit::View* ViewController::shownConsole() const
{
    for (Console c : {Console::Light, Console::Filter, Console::Text, Console::Share}) {
        kit::View* console = consoleView(c);
        if (console && console->alpha() > 0 && !console->isHidden())
            return console;
    }
    return nullptr;
}

bool ViewController::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers mods = plain(modifiers);
    if ((key == Qt::Key_Q || key == Qt::Key_W) && mods == Qt::ControlModifier) {
        quit();
        return true;
    }
    // The text view takes every other key itself: arrows, Delete and Ctrl+Z
    // edit the text; Escape and Ctrl+Return reach the panel through it.
    if (textHasFocus())
        return false;
    if (m_keyHelp) {
        if (key == Qt::Key_Escape || key == Qt::Key_F1 || key == Qt::Key_Question)
            hideKeyHelp();
        return true; // the list covers the screen
    }
    if (handleModalKey(key, modifiers))
        return true;
    return handleScreenKey(key, modifiers);
}

bool ViewController::handleModalKey(int key, Qt::KeyboardModifiers modifiers)
{
    // An alert is the topmost thing there is, and takes every key.
    kit::View* root = view() ? kit::overlayHost(view()) : nullptr;
    if (kit::AlertView* alert = kit::AlertView::topmostVisible(root)) {
        alert->handleKey(key, modifiers);
        return true;
    }
    // The picker, or the crop screen pushed on it (or on its own stack for
    // an import), in a popover on tablets, presented over the screen on
    // phones. Keys for the main screen wait until it has gone.
    kit::ScreenController* modal =
        m_capture->popover() ? m_capture->popover()->contentController() : presentedController();
    if (modal) {
        kit::ScreenController* top = modal;
        if (auto* navigation = qobject_cast<kit::NavigationController*>(modal))
            top = navigation->topController();
        if (auto* crop = qobject_cast<CropController*>(top))
            crop->handleKey(key, modifiers);
        else if (auto* picker = qobject_cast<kit::PhotoPicker*>(modal))
            picker->handleKey(key, modifiers);
        return true;
    }
    // The text panel open without the focus (clicked away from): Escape
    // still cancels it.
    if (TextManager* panel = m_captions->textManager()) {
        if (key == Qt::Key_Escape && plain(modifiers) == Qt::NoModifier) {
            panel->exit();
            return true;
        }
    }
    // On phones the share screen pushed over the main screen has the keys.
    if (kit::NavigationController* navigation = navigationController()) {
        if (navigation->topController() != this)
            return true;
    }
    return false;
}

bool ViewController::handleScreenKey(int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers mods = plain(modifiers);
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const bool alt = mods & (Qt::AltModifier | Qt::MetaModifier);

    if ((key == Qt::Key_F1 && mods == Qt::NoModifier) || (key == Qt::Key_Question && !ctrl && !alt)) {
        showKeyHelp();
        return true;
    }
    if (ctrl && !alt) {
        if (key == Qt::Key_O && !shift) {
            openPhotoWithDialog();
            return true;
        }
        if (key == Qt::Key_Z) {
            if (shift)
                redo();
            else
                undo();
            return true;
        }
        if (key == Qt::Key_Y && !shift) {
            redo();
            return true;
        }
        if (!shift) {
            switch (key) {
            case Qt::Key_S:
                return shareByKey(sharetags::kAlbums);
            case Qt::Key_C:
                return shareByKey(sharetags::kCopy);
            case Qt::Key_P:
                return shareByKey(sharetags::kPrint);
            default:
                break;
            }
        }
        return false;
    }
    if (alt)
        return false;
    if (key == Qt::Key_Backslash && !shift) {
        m_beforeAfterKey = true;
        setShowsBeforeAfter(true);
        return true;
    }
    if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && !shift)
        return m_captions->deleteActiveCaption();

    // Tab's ring goes over the console shown now.
    m_focusChain->setRoot(shownConsole());
    if (m_focusChain->handleKey(key, modifiers))
        return true;
    if (key == Qt::Key_Escape && m_focusChain->focused()) {
        m_focusChain->clear();
        return true;
    }

    const qreal step = shift ? kShiftNudge : kNudge;
    switch (key) {
    case Qt::Key_Left:
        return m_captions->nudgeActiveCaption(QPointF(-step, 0));
    case Qt::Key_Right:
        return m_captions->nudgeActiveCaption(QPointF(step, 0));
    case Qt::Key_Up:
        return m_captions->nudgeActiveCaption(QPointF(0, -step));
    case Qt::Key_Down:
        return m_captions->nudgeActiveCaption(QPointF(0, step));
    default:
        return false;
    }
}

void ViewController::handleKeyRelease(int key, Qt::KeyboardModifiers modifiers)
{
    Q_UNUSED(modifiers);
    if (key == Qt::Key_Backslash) {
        m_beforeAfterKey = false;
        setShowsBeforeAfter(m_beforeAfterButton);
        return;
    }
    // What the key did (a move, a slider step, a button pressed, Ctrl+Return
    // in the text panel) is one step.
    recordHistoryStep();
}

void ViewController::openPhotoWithDialog()
{
    // The import path, which a pick shares: a photo that is not square goes
    // to the crop screen, one that cannot be read gives its alert.
    if (!m_capture->canImport())
        return;
    const QString path = kit::PhotoPicker::askForFile();
    if (!path.isEmpty())
        m_capture->openPhotoFile(path);
}

void ViewController::showKeyHelp()
{
    if (m_keyHelp || !view())
        return;
    m_focusChain->clear();
    QPointer<ViewController> self(this);
    auto* overlay = new KeyHelpOverlay(view(), [self] {
        if (self)
            self->m_keyHelp = nullptr;
    });
    view()->addSubview(overlay);
    m_keyHelp = overlay;
}

void ViewController::hideKeyHelp()
{
    if (m_keyHelp)
        m_keyHelp->discard();
    m_keyHelp = nullptr;
}

kit::View* ViewController::keyHelpOverlay() const
{
    return m_keyHelp;
}

void ViewController::quit()
{
    if (m_quit) {
        m_quit();
        return;
    }
    if (m_keyWindow)
        m_keyWindow->close();
    QCoreApplication::quit();
}

bool ViewController::shareByKey(int shareTag)
{
    if (!isEditMode() || (m_keyShare && m_keyShare->isFetching()))
        return false;
    // A hub of its own each time: the picture may have changed since the last
    // share, and a hub composes once and reuses its picture.
    m_keyShare.reset(); // before the next hub takes the sharers' root screen
    m_keyShare = std::make_unique<ShareCore>(this, this);
    m_keyShare->btnShareClicked(shareTag);
    return true;
}
