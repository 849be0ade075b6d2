#pragma once
// Internal to the view's sources: the border item, which View.cpp creates
// and keeps to the presentation bounds and which draws through
// View::paintBorder().
#include "platform/kit/View.h"

#include <QGraphicsItem>

namespace kit {

// Border: a child item above the subviews, as a layer border is drawn above
// its sublayers.
class BorderItem : public QGraphicsItem
{
public:
    static constexpr qreal kZ = 1e9;
    explicit BorderItem(View* owner) : QGraphicsItem(owner), m_owner(owner)
    {
        setZValue(kZ);
        setAcceptedMouseButtons(Qt::NoButton);
    }
    QRectF boundingRect() const override { return m_owner->m_presentation.bounds; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        m_owner->paintBorder(painter, m_owner->m_presentation.bounds);
    }
    void boundsChanged() { prepareGeometryChange(); }

private:
    View* m_owner;
};

} // namespace kit
