/*
 * Shows a screen's view in an arrowed bubble above the rest of the window. presentFromRect works
 * out the geometry in the overlay host's coordinates, picks a side of the anchor and nests
 * backdrop, bubble, clipping view and content view. A touch on the backdrop asks the delegate and
 * then goes through dismiss, which fades the backdrop and discards it. The content's view belongs
 * to its controller, so it is taken out before the backdrop goes.
 */
#include "platform/kit/screens/Popover.h"

#include "platform/kit/Animation.h"
#include "platform/kit/Touch.h"
#include "platform/kit/View.h"
#include "platform/kit/screens/Overlay.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kit {

namespace {

// Also keeps the arrow's base off the rounded corners; see the inset in presentFromRect.
constexpr qreal kCornerRadius = 10.0;

} // namespace

// Covers the window while the popover is open; a touch on it is a touch
// outside the bubble.
class PopoverBackdrop : public View
{
public:
    PopoverBackdrop(const QRectF& frame, Popover* owner) : View(frame), m_owner(owner) { setOpaque(false); }
    void touchesBegan(const TouchSet&) override
    {
        if (m_owner)
            m_owner->tappedOutside();
    }

private:
    // Guarded because the backdrop stays on during the fade, when the popover may already be gone.
    QPointer<Popover> m_owner;
};

// The body with its arrow; the content sits inside the body's border.
class PopoverBubble : public View
{
public:
    PopoverBubble() { setOpaque(false); }
    // Body and tip are in the bubble's own coordinates, not the window's.
    void setShape(const QRectF& body, PopoverArrowDirection direction, const QPointF& tip)
    {
        m_body = body;
        m_direction = direction;
        m_tip = tip;
        setNeedsDisplay();
    }
    // Joins the rounded body and the arrow's triangle into one outline. The triangle's base is
    // sunk one point into the body so that the two overlap; with edges merely touching, a line
    // could show between them. The base is 34 wide, so a tip at x = 100 has it from 83 to 117.
    QPainterPath path() const
    {
        QPainterPath body;
        body.addRoundedRect(m_body, kCornerRadius, kCornerRadius);
        QPainterPath arrow;
        const qreal half = Popover::kArrowWidth / 2;
        switch (m_direction) {
        case PopoverArrowUp:
            arrow.moveTo(m_tip.x() - half, m_body.top() + 1);
            arrow.lineTo(m_tip);
            arrow.lineTo(m_tip.x() + half, m_body.top() + 1);
            break;
        case PopoverArrowDown:
            arrow.moveTo(m_tip.x() - half, m_body.bottom() - 1);
            arrow.lineTo(m_tip);
            arrow.lineTo(m_tip.x() + half, m_body.bottom() - 1);
            break;
        case PopoverArrowLeft:
            arrow.moveTo(m_body.left() + 1, m_tip.y() - half);
            arrow.lineTo(m_tip);
            arrow.lineTo(m_body.left() + 1, m_tip.y() + half);
            break;
        default:
            arrow.moveTo(m_body.right() - 1, m_tip.y() - half);
            arrow.lineTo(m_tip);
            arrow.lineTo(m_body.right() - 1, m_tip.y() + half);
            break;
        }
        arrow.closeSubpath();
        return body.united(arrow);
    }
    void draw(QPainter* painter, const QRectF&) override
    {
        painter->setRenderHint(QPainter::Antialiasing, true);
        const QPainterPath p = path();
        painter->setPen(QPen(QColor(0, 0, 0, 60), 1.0));
        painter->setBrush(QColor(247, 247, 247));
        painter->drawPath(p);
    }

private:
    QRectF m_body;
    PopoverArrowDirection m_direction = PopoverArrowUp;
    QPointF m_tip;
};

Popover::Popover(std::shared_ptr<ScreenController> content) : m_content(std::move(content))
{
}

Popover::~Popover()
{
    // Detached first, so that the content's view is not discarded along with the backdrop. After
    // dismiss() m_visible is false and the closing callback does this instead.
    if (m_visible && m_content && m_content->isViewLoaded())
        m_content->view()->removeFromSuperview();
    if (m_backdrop)
        m_backdrop->discard();
}

// A size with a zero or negative side counts as unset. A photo picker, for example, prefers 320 x
// 490, which is used unless setContentSize gave another.
QSizeF Popover::contentSize() const
{
    if (!m_contentSize.isEmpty())
        return m_contentSize;
    if (m_content && !m_content->preferredContentSize().isEmpty())
        return m_content->preferredContentSize();
    return kDefaultContentSize;
}

QRectF Popover::bubbleFrame() const
{
    // m_bubble is a plain pointer to a child of the backdrop, so the guarded m_backdrop tells
    // whether it is still alive.
    return m_bubble && m_backdrop ? m_bubble->frame() : QRectF();
}

// Does nothing when already shown, without content, or when no host view is found; isVisible()
// tells whether it worked.
void Popover::presentFromRect(const QRectF& rect, View* inView, unsigned arrows, bool animated)
{
    if (m_visible || !m_content || !inView)
        return;
    View* host = overlayHost(inView);
    if (!host)
        return;
    // A mask with none of the four directions allows all of them, so at least one choice exists
    // below.
    if (!(arrows & PopoverArrowAny))
        arrows = PopoverArrowAny;
    const QRectF anchor = inView->convertRectToView(rect, host);
    const QRectF area = host->bounds();
    const QSizeF content = contentSize();
    // The body is the content plus the border on both sides: 320 x 490 becomes 336 x 506.
    const QSizeF body(content.width() + 2 * kBorder, content.height() + 2 * kBorder);

    // room is the space left between the body and the window's margin on the side away from the
    // anchor; negative means it does not fit.
    struct Choice {
        PopoverArrowDirection direction;
        QRectF body;
        qreal room;
    };
    // Keeps the body inside the margins. The inner max covers a body too large for that, as clamp
    // needs its upper limit not below the lower: a 336-wide body in a 320-wide window gives -26,
    // raised to 10, so it sits at the left margin.
    auto clampX = [&](qreal x) { return std::clamp(x, area.left() + kMargin, std::max(area.left() + kMargin, area.right() - kMargin - body.width())); };
    auto clampY = [&](qreal y) { return std::clamp(y, area.top() + kMargin, std::max(area.top() + kMargin, area.bottom() - kMargin - body.height())); };
    std::vector<Choice> choices;
    // The order of these blocks is the order of preference. In an 800-high window, an anchor
    // ending at 60 puts a 506-high body at 73 to 579, leaving 800 - 10 - 579 = 211, so it fits
    // below.
    if (arrows & PopoverArrowUp) {
        const QRectF r(QPointF(clampX(anchor.center().x() - body.width() / 2), anchor.bottom() + kArrowLength), body);
        choices.push_back({PopoverArrowUp, r, area.bottom() - kMargin - r.bottom()});
    }
    if (arrows & PopoverArrowDown) {
        const QRectF r(QPointF(clampX(anchor.center().x() - body.width() / 2), anchor.top() - kArrowLength - body.height()), body);
        choices.push_back({PopoverArrowDown, r, r.top() - area.top() - kMargin});
    }
    if (arrows & PopoverArrowLeft) {
        const QRectF r(QPointF(anchor.right() + kArrowLength, clampY(anchor.center().y() - body.height() / 2)), body);
        choices.push_back({PopoverArrowLeft, r, area.right() - kMargin - r.right()});
    }
    if (arrows & PopoverArrowRight) {
        const QRectF r(QPointF(anchor.left() - kArrowLength - body.width(), clampY(anchor.center().y() - body.height() / 2)), body);
        choices.push_back({PopoverArrowRight, r, r.left() - area.left() - kMargin});
    }
    // The first direction where the bubble fits, else the one with most room.
    auto pick = std::find_if(choices.begin(), choices.end(), [](const Choice& c) { return c.room >= 0; });
    // If the anchor spans 360 to 400 in that window, below lacks 129 points and above lacks 169,
    // so of these two below wins.
    if (pick == choices.end())
        pick = std::max_element(choices.begin(), choices.end(), [](const Choice& a, const Choice& b) { return a.room < b.room; });
    const Choice choice = *pick;
    m_direction = choice.direction;

    const QRectF b = choice.body;
    // 10 + 17 = 27 points from the body's edge to the tip, so the arrow's base starts past the
    // corner. The clamps below rely on the body being at least 54 points along that edge.
    const qreal inset = kCornerRadius + kArrowWidth / 2;
    QPointF tip;
    QRectF frame = b;
    switch (m_direction) {
    case PopoverArrowUp:
        tip = QPointF(std::clamp(anchor.center().x(), b.left() + inset, b.right() - inset), anchor.bottom());
        // The frame grows from the body to the tip so that the arrow is inside the view: with an
        // anchor ending at 60 the body starts at 73 and the frame at 60.
        frame.setTop(tip.y());
        break;
    case PopoverArrowDown:
        tip = QPointF(std::clamp(anchor.center().x(), b.left() + inset, b.right() - inset), anchor.top());
        frame.setBottom(tip.y());
        break;
    case PopoverArrowLeft:
        tip = QPointF(anchor.right(), std::clamp(anchor.center().y(), b.top() + inset, b.bottom() - inset));
        frame.setLeft(tip.x());
        break;
    default:
        tip = QPointF(anchor.left(), std::clamp(anchor.center().y(), b.top() + inset, b.bottom() - inset));
        frame.setRight(tip.x());
        break;
    }

    auto* backdrop = new PopoverBackdrop(area, this);
    m_backdrop = backdrop;
    m_bubble = new PopoverBubble;
    m_bubble->setFrame(frame);
    // From here on positions are relative to the bubble; in the example the body starts at y = 13
    // and the tip is at y = 0.
    const QPointF origin = frame.topLeft();
    m_bubble->setShape(b.translated(-origin), m_direction, tip - origin);
    backdrop->addSubview(m_bubble);

    View* contentView = m_content->view();
    // A transform left from an earlier showing would distort the frame set next.
    contentView->setTransform(QTransform());
    contentView->setFrame(QRectF(b.topLeft() - origin + QPointF(kBorder, kBorder), content));
    // The clip takes over the rectangle just given to the content's view, which then moves to the
    // clip's origin. It rounds the content's corners without cutting the arrow.
    View* clip = new View(contentView->frame());
    clip->setCornerRadius(kCornerRadius - kBorder / 2);
    clip->setClipsToBounds(true);
    contentView->setFrame(QRectF(QPointF(0, 0), content));
    clip->addSubview(contentView);
    m_bubble->addSubview(clip);

    host->addSubview(backdrop);
    m_visible = true;
    m_content->viewWillAppear(animated);
    // The callback holds the content itself, not the popover, which may be gone before the fade
    // ends.
    std::shared_ptr<ScreenController> content_ = m_content;
    auto appeared = [content_, animated](bool) { content_->viewDidAppear(animated); };
    if (!animated) {
        appeared(true);
        return;
    }
    // Set outside the animation block, so that only the change back to 1 is animated.
    backdrop->setAlpha(0);
    Animation::begin(QStringLiteral("ShowPopover"));
    Animation::setDuration(kFadeDuration);
    Animation::setCompletion(appeared);
    backdrop->setAlpha(1);
    Animation::commit();
}

void Popover::dismiss(bool animated)
{
    if (!m_visible)
        return;
    // State is cleared before the content hears of it, so a dismiss made from viewWillDisappear
    // returns at once.
    m_visible = false;
    std::shared_ptr<ScreenController> content = m_content;
    QPointer<View> backdrop = m_backdrop;
    m_backdrop = nullptr;
    m_bubble = nullptr;
    content->viewWillDisappear(animated);
    // Captures no pointer to the popover: it may be destroyed while the fade runs, and the content
    // still gets its last callback.
    auto gone = [content, backdrop, animated](bool) {
        // The content's view stays its controller's; only the bubble goes.
        if (content->isViewLoaded())
            content->view()->removeFromSuperview();
        if (backdrop)
            backdrop->discard();
        content->viewDidDisappear(animated);
    };
    // Without a backdrop, as when its window was destroyed, there is nothing to fade and the
    // callbacks run at once.
    if (!animated || !backdrop) {
        gone(true);
        return;
    }
    backdrop->setUserInteractionEnabled(false);
    Animation::begin(QStringLiteral("HidePopover"));
    Animation::setDuration(kFadeDuration);
    Animation::setCompletion(gone);
    backdrop->setAlpha(0);
    Animation::commit();
}

void Popover::tappedOutside()
{
    if (!m_visible)
        return;
    // shouldDismiss may destroy the popover, so self is checked before any member is used again.
    // didDismiss comes when the fade has begun, not when it has ended.
    QPointer<Popover> self(this);
    if (m_delegate && !m_delegate->shouldDismiss(this))
        return;
    if (!self)
        return;
    dismiss(true);
    // Last: the delegate commonly lets go of the popover here.
    if (m_delegate)
        m_delegate->didDismiss(this);
}

} // namespace kit
