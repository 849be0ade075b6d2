#pragma once
// A screen shown in a bubble whose arrow points at a rectangle of a view
// (a button it was opened from). Tapping anywhere outside the bubble
// dismisses it and tells the delegate; dismiss() closes it without telling.
#include "platform/kit/screens/ScreenController.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>

#include <memory>

namespace kit {

class Popover;
class View;

enum PopoverArrowDirection : unsigned {
    PopoverArrowUp = 1u << 0,    // the bubble lies below the rectangle
    PopoverArrowDown = 1u << 1,  // above it
    PopoverArrowLeft = 1u << 2,  // to its right
    PopoverArrowRight = 1u << 3, // to its left
    PopoverArrowAny = 0xfu,
};

// Every operation is optional.
class PopoverDelegate
{
public:
    virtual ~PopoverDelegate() = default;
    // A tap outside asks first; false keeps the popover open.
    virtual bool shouldDismiss(Popover*) { return true; }
    // After a tap outside closed it (not after dismiss()).
    virtual void didDismiss(Popover*) {}
};

class Popover : public QObject
{
    Q_OBJECT
public:
    explicit Popover(std::shared_ptr<ScreenController> content);
    ~Popover() override;

    ScreenController* contentController() const { return m_content.get(); }
    PopoverDelegate* delegate() const { return m_delegate; }
    void setDelegate(PopoverDelegate* delegate) { m_delegate = delegate; }

    // The content's size; by default the content's preferred size, else
    // kDefaultContentSize.
    QSizeF contentSize() const;
    void setContentSize(const QSizeF& size) { m_contentSize = size; }

    // rect is in inView's coordinates; arrows: the directions allowed.
    void presentFromRect(const QRectF& rect, View* inView, unsigned arrows, bool animated);
    void dismiss(bool animated);
    bool isVisible() const { return m_visible; }

    // The arrow's direction once shown, and the bubble in window points.
    PopoverArrowDirection arrowDirection() const { return m_direction; }
    QRectF bubbleFrame() const;
    View* backdrop() const { return m_backdrop; }

    static constexpr QSizeF kDefaultContentSize{320, 480};
    static constexpr qreal kBorder = 8.0;
    static constexpr qreal kArrowLength = 13.0;
    static constexpr qreal kArrowWidth = 34.0;
    static constexpr qreal kMargin = 10.0;
    static constexpr double kFadeDuration = 0.2;

private:
    friend class PopoverBackdrop;
    void tappedOutside();

    std::shared_ptr<ScreenController> m_content;
    PopoverDelegate* m_delegate = nullptr;
    QSizeF m_contentSize;
    QPointer<View> m_backdrop;
    class PopoverBubble* m_bubble = nullptr;
    PopoverArrowDirection m_direction = PopoverArrowUp;
    bool m_visible = false;
};

} // namespace kit
