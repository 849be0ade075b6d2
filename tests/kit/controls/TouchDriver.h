#pragma once
// A root view fed by an event dispatcher on the test clock, and finger
// gestures to drive it.
#include "platform/kit/Animation.h"
#include "platform/kit/EventDispatcher.h"
#include "platform/kit/RunLoop.h"
#include "platform/kit/View.h"

#include <QPointF>

#include <memory>

namespace kittest {

struct TouchDriver {
    explicit TouchDriver(const QSizeF& size = QSizeF(320, 480))
        : root(std::make_unique<kit::View>(QRectF(QPointF(0, 0), size))), input(root.get())
    {
    }

    void tap(const QPointF& p)
    {
        input.touchDown(p);
        clock.advance(0.05);
        input.touchUp(p);
    }

    // A finger moving from a to b in steps, dt seconds apart; lifted at b.
    void drag(const QPointF& a, const QPointF& b, int steps = 10, double dt = 0.02, bool lift = true)
    {
        input.touchDown(a);
        for (int i = 1; i <= steps; ++i) {
            clock.advance(dt);
            input.touchMove(a + (b - a) * (qreal(i) / steps));
        }
        if (lift) {
            clock.advance(dt);
            input.touchUp(b);
        }
    }

    // Holds still at the end of a drag before lifting, so no flick follows.
    void slowDrag(const QPointF& a, const QPointF& b, int steps = 10)
    {
        drag(a, b, steps, 0.02, false);
        for (int i = 0; i < 3; ++i) {
            clock.advance(0.2);
            input.touchMove(b);
        }
        input.touchUp(b);
    }

    kit::TestClock clock;
    std::unique_ptr<kit::View> root;
    kit::EventDispatcher input;
};

} // namespace kittest
