/*
 * Creates, selects, edits and removes the caption views among the preview's subviews, whose order
 * is the stacking order. Most operations act on m_activeItem, a guarded pointer that becomes null
 * when its caption is destroyed, and an open panel in m_textManager blocks deleting, nudging and
 * opening another. Text goes from openTextPanel through the panel to inputCompleted, which
 * rewrites the selected caption or, with none selected, calls addNewText. Selection changes made
 * through setActiveItem reach the text console by two hooks. setViews must come first, since
 * without a preview no caption is made.
 */
#include "captions/CaptionManager.h"

#include "captions/CaptionRecipe.h"
#include "captions/CaptionView.h"
#include "captions/FxLable.h"
#include "edit/ScreenStyle.h"
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/RunLoop.h"
#include "platform/kit/View.h"

#include <QColor>
#include <QTransform>

namespace {

// A new caption's box: 30 % of the preview's width plus the overlay's margins.
constexpr double kBoxShare = 0.3;
constexpr double kMargins = 104.0;
// The panel appears a moment after it is asked for, so the tap that asked has
// ended first.
constexpr double kPanelDelay = 0.01;

// The gradient new captions start with: black, a deep pink with a pale pink
// band in the middle, black again.
kit::Gradient newCaptionGradient()
{
    kit::Gradient g;
    const auto rgb = [](int r, int gr, int b) { return QColor(r, gr, b); };
    // Colours and locations pair up by position, so both lists need the same length; a recipe
    // drops locations whose count differs.
    g.colors = {rgb(0, 0, 0), rgb(247, 23, 78), rgb(252, 170, 212), rgb(247, 23, 78), rgb(0, 0, 0)};
    g.locations = {0.0, 0.4, 0.5, 0.6, 1.0};
    return g;
}

} // namespace

CaptionManager::CaptionManager()
{
    m_lastFont = QFont(QStringLiteral("GillSans-Light"));
    // A starting size: addNewText applies this font, and the fitting then searches up or down from
    // it.
    m_lastFont.setPixelSize(36);
}

void CaptionManager::setViews(kit::View* host, kit::View* preview)
{
    m_host = host;
    m_preview = preview;
}

CaptionManager::~CaptionManager()
{
    if (m_textManager)
        m_textManager->clearResource();
}

void CaptionManager::setConsoleHooks(std::function<void()> syncUI, std::function<void()> hideShadowFxForGradient)
{
    m_syncUI = std::move(syncUI);
    m_hideShadowFxForGradient = std::move(hideShadowFxForGradient);
}

void CaptionManager::syncUI()
{
    // The console removes its hooks by installing empty functions, and calling an empty
    // std::function throws.
    if (m_syncUI)
        m_syncUI();
}

void CaptionManager::hideShadowFxForGradient()
{
    if (m_hideShadowFxForGradient)
        m_hideShadowFxForGradient();
}

void CaptionManager::addNewText(const QString& text)
{
    if (!m_preview)
        return;
    const double width = m_preview->bounds().width();
    // For a preview 1000 points wide the side is 300 + 104 = 404 and the inset d is 298, used for
    // both x and y, which centres the box on a square preview.
    const float side = float(width * kBoxShare + kMargins);
    const double d = (width - double(side)) / 2;
    auto* caption = new CaptionView(QRectF(d, d, side, side));
    caption->setDelegate(this);
    caption->textView()->setText(text);
    caption->textView()->setFont(m_lastFont);
    caption->textView()->gradientLayer()->setGradient(newCaptionGradient());
    caption->textView()->setColorType(1);
    // Setting the style also refits the text, and fitting returns early on empty text, so the text
    // and font are set before this.
    caption->setTextFX(m_lastShadow);
    caption->setEditImage(ui::image("TxtEdit.png"));
    m_preview->addSubview(caption);
    setActiveItem(caption);
    caption->resizeSubView();
}

CaptionView* CaptionManager::getCurrentCaptionView() const
{
    if (m_activeItem)
        return m_activeItem;
    if (!m_preview)
        return nullptr;
    const QList<kit::View*> views = m_preview->subviews();
    // Later subviews lie on top, so walking backwards finds the topmost caption first.
    for (auto it = views.crbegin(); it != views.crend(); ++it) {
        if (auto* caption = qobject_cast<CaptionView*>(*it))
            return caption;
    }
    return nullptr;
}

void CaptionManager::tapHandleGesture(kit::GestureRecognizer* recognizer)
{
    // A null recognizer passes this test and clears the selection like a finished tap.
    if (recognizer && recognizer->state() != kit::GestureRecognizer::State::Recognized)
        return;
    if (!m_activeItem)
        return;
    // Clears the selection directly instead of through setActiveItem, so the console hooks do not
    // run.
    m_activeItem->setActive(false);
    m_activeItem = nullptr;
}

void CaptionManager::setActiveItem(MakeupView* item)
{
    // Null, or an item that is not a caption, casts to null and so clears the selection.
    auto* caption = qobject_cast<CaptionView*>(item);
    if (caption == m_activeItem.data())
        return;
    if (m_activeItem)
        m_activeItem->setActive(false);
    // The new caption's own active state is not touched here: selectCaptionAt and a caption's
    // double tap set it before calling.
    m_activeItem = caption;
    syncUI();
    hideShadowFxForGradient();
}

void CaptionManager::editClicked(MakeupView* item)
{
    Q_UNUSED(item); // the panel always edits the selected caption
    if (!m_activeItem)
        return;
    openTextPanel(kPanelDelay);
}

void CaptionManager::openTextPanel(double delay)
{
    if (m_textManager)
        return;
    const QString text = m_activeItem ? m_activeItem->textView()->text() : QString();
    m_textManager = TextManager::initWithText(text, this);
    // The delayed call holds the panel weakly, so a panel released during the delay is neither
    // kept alive nor shown.
    std::weak_ptr<TextManager> panel = m_textManager;
    kit::RunLoop::after(
        delay,
        [panel] {
            if (auto open = panel.lock())
                open->show();
        },
        this);
}

bool CaptionManager::deleteActiveCaption()
{
    if (!m_activeItem || m_textManager)
        return false;
    // Keeps the pointer, because clearing the selection on the next line empties m_activeItem.
    CaptionView* caption = m_activeItem;
    setActiveItem(nullptr);
    caption->discard();
    return true;
}

void CaptionManager::inputCompleted(TextManager* panel)
{
    if (!panel)
        return;
    const QString text = panel->text();
    if (m_activeItem) {
        if (!text.isEmpty()) {
            m_activeItem->textView()->setText(text);
            m_activeItem->resizeSubView();
        } else {
            // Emptied: the caption goes, without a console sync.
            CaptionView* caption = m_activeItem;
            m_activeItem = nullptr;
            caption->discard();
        }
        // The selected caption has been dealt with; going on would add a second caption with the
        // same text.
        return;
    }
    if (!text.isEmpty())
        addNewText(text);
}

void CaptionManager::clearTextManager()
{
    m_textManager.reset();
}

kit::View* CaptionManager::hostView()
{
    return m_host;
}

std::vector<ExportCaption> CaptionManager::exportCaptions() const
{
    return captions::exportCaptions(m_preview);
}

void CaptionManager::replaceCaptions(const std::vector<recipe::CaptionState>& states)
{
    if (!m_preview)
        return;
    // Deselects while the old captions still exist, so the hooks run before any of them is
    // discarded.
    setActiveItem(nullptr);
    for (kit::View* view : m_preview->subviews()) {
        if (auto* caption = qobject_cast<CaptionView*>(view))
            caption->discard();
    }
    for (const recipe::CaptionState& state : states)
        m_preview->addSubview(captions::makeCaption(state, this));
}

QList<CaptionView*> CaptionManager::captionViews() const
{
    QList<CaptionView*> captions;
    if (!m_preview)
        return captions;
    // This order gives the indexes that activeCaptionIndex and selectCaptionAt share, and matches
    // captionStates.
    for (kit::View* view : m_preview->subviews()) {
        if (auto* caption = qobject_cast<CaptionView*>(view))
            captions.append(caption);
    }
    return captions;
}

bool CaptionManager::nudgeActiveCaption(const QPointF& delta)
{
    if (!m_activeItem || m_textManager)
        return false;
    // The move applies after the caption's turn, so it is in the preview's
    // points whatever the turn.
    m_activeItem->setTransform(m_activeItem->transform() * QTransform::fromTranslate(delta.x(), delta.y()));
    return true;
}

std::vector<recipe::CaptionState> CaptionManager::captionStates() const
{
    return captions::describeCaptions(m_preview);
}

int CaptionManager::activeCaptionIndex() const
{
    return m_activeItem ? int(captionViews().indexOf(m_activeItem.data())) : -1;
}

void CaptionManager::selectCaptionAt(int index)
{
    const QList<CaptionView*> captions = captionViews();
    // An index such as -1 gives null here, which setActiveItem below takes as selecting nothing.
    CaptionView* caption = index >= 0 && index < captions.size() ? captions.at(index) : nullptr;
    if (caption)
        caption->setActive(true);
    setActiveItem(caption);
}
