/*
 * Shows a short message that comes and goes by itself. show() fades the view in and starts a
 * timer, the timer calls hide(), and the end of hide()'s fade calls finish(), which takes the view
 * away. The flag m_finished, set in finish(), stops later calls of hide() or finish() from doing
 * anything.
 */
#include "edit/TipIndicator.h"

#include "platform/kit/Animation.h"
#include "platform/kit/RunLoop.h"
#include "platform/kit/controls/Label.h"

#include <QColor>
#include <QFont>
#include <QPointer>

TipIndicator::TipIndicator(const QRectF& frame) : kit::View(frame)
{
    setBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.5f));
    setOpaque(false);
    // Starts invisible, so that show() has a change from 0 to 1 to animate.
    setAlpha(0);
    setCornerRadius(4);
    setUserInteractionEnabled(false);
    setAutoresizesSubviews(true);
    setAutoresizingMask(kit::FlexibleLeftMargin | kit::FlexibleRightMargin | kit::FlexibleTopMargin
                        | kit::FlexibleBottomMargin);

    m_lblTip = new kit::Label(bounds());
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(16);
    m_lblTip->setFont(font);
    m_lblTip->setTextAlignment(kit::TextAlignment::Center);
    m_lblTip->setBackgroundColor(Qt::transparent);
    m_lblTip->setTextColor(Qt::white);
    m_lblTip->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    addSubview(m_lblTip);
}

TipIndicator::~TipIndicator() = default;

void TipIndicator::show(const QString& text)
{
    m_lblTip->setText(text);
    kit::Animation::begin(QStringLiteral("ShowTip"));
    kit::Animation::setDuration(kFadeInDuration);
    setAlpha(1);
    kit::Animation::commit();
    // Counted from this call, not from the end of the fade-in: 0.6 s less the 0.3 s fade leaves
    // 0.3 s at full strength.
    kit::RunLoop::after(kShowDuration, [this] { hide(); }, this);
}

void TipIndicator::hide()
{
    if (m_finished)
        return;
    QPointer<TipIndicator> self = this;
    kit::Animation::begin(QStringLiteral("HideTip"));
    kit::Animation::setDuration(kFadeOutDuration);
    // The view may be deleted before the fade ends; the QPointer is then null and finish() is
    // skipped.
    kit::Animation::setCompletion([self](bool) {
        if (self)
            self->finish();
    });
    setAlpha(0);
    kit::Animation::commit();
}

void TipIndicator::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    discard();
}
