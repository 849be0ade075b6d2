/*
 * Puts a dark box with a spinner, a check mark or plain text over the overlay host and takes it
 * away again. The three show methods all end in present, which chooses the visible parts, attaches
 * the view, has layoutBox size the box and then starts either the spin timer or a delayed hide.
 * hide stops both and detaches the view, and shared hands out the same instance for the next use.
 */
#include "platform/kit/screens/ActivityIndicator.h"

#include "platform/kit/controls/Label.h"
#include "platform/kit/screens/Overlay.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

constexpr qreal kSpinnerSide = 37.0;
constexpr qreal kBoxMinWidth = 120.0;
constexpr qreal kBoxMaxWidth = 260.0;
constexpr qreal kPadding = 15.0;
constexpr int kSpokes = 12;

} // namespace

// Twelve spokes, the brightest one moving round.
class SpinnerView : public View
{
public:
    SpinnerView() : View(QRectF(0, 0, kSpinnerSide, kSpinnerSide))
    {
        setUserInteractionEnabled(false);
        setOpaque(false);
    }
    void step()
    {
        m_phase = (m_phase + 1) % kSpokes;
        setNeedsDisplay();
    }
    void draw(QPainter* painter, const QRectF& rect) override
    {
        painter->setRenderHint(QPainter::Antialiasing, true);
        const QPointF c = rect.center();
        const qreal r = rect.width() / 2;
        for (int i = 0; i < kSpokes; ++i) {
            // The number of steps since spoke i was the brightest. kSpokes is added because %
            // keeps a negative sign: with phase 2 and spoke 11 this is (2 - 11 + 12) % 12 = 3, and
            // the alpha is 255 - 50 = 205. The oldest spoke, at age 11, still has 72, so none
            // vanishes.
            const int age = (m_phase - i + kSpokes) % kSpokes;
            QColor color(255, 255, 255, 255 - age * 200 / kSpokes);
            painter->save();
            painter->translate(c);
            // Each spoke is the same upright line, turned by 30 degrees more than the one before.
            // Rotations add up, so the painter is saved and restored around each.
            painter->rotate(360.0 * i / kSpokes);
            painter->setPen(QPen(color, r * 0.2, Qt::SolidLine, Qt::RoundCap));
            painter->drawLine(QPointF(0, -r * 0.45), QPointF(0, -r * 0.9));
            painter->restore();
        }
    }

private:
    int m_phase = 0;
};

class CheckView : public View
{
public:
    CheckView() : View(QRectF(0, 0, kSpinnerSide, kSpinnerSide))
    {
        setUserInteractionEnabled(false);
        setOpaque(false);
    }
    void draw(QPainter* painter, const QRectF& rect) override
    {
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath path;
        path.moveTo(rect.left() + rect.width() * 0.15, rect.top() + rect.height() * 0.55);
        path.lineTo(rect.left() + rect.width() * 0.4, rect.top() + rect.height() * 0.8);
        path.lineTo(rect.left() + rect.width() * 0.85, rect.top() + rect.height() * 0.25);
        painter->drawPath(path);
    }
};

ActivityIndicator* ActivityIndicator::shared()
{
    // The QPointer becomes null if the instance is ever deleted, and the next call then makes a
    // new one instead of returning a dangling pointer.
    static QPointer<ActivityIndicator> instance;
    if (!instance)
        instance = new ActivityIndicator;
    return instance;
}

ActivityIndicator::ActivityIndicator() : View(QRectF(0, 0, 320, 480))
{
    setOpaque(false);
    m_box = new View(QRectF(0, 0, kBoxMinWidth, kBoxMinWidth));
    m_box->setBackgroundColor(QColor(0, 0, 0, 190));
    m_box->setCornerRadius(10);
    m_box->setUserInteractionEnabled(false);
    addSubview(m_box);
    m_spinner = new SpinnerView;
    m_box->addSubview(m_spinner);
    m_check = new CheckView;
    m_box->addSubview(m_check);
    m_label = new Label;
    m_label->setTextColor(Qt::white);
    m_label->setTextAlignment(TextAlignment::Center);
    m_label->setNumberOfLines(0);
    m_label->setLineBreakMode(LineBreakMode::WordWrap);
    QFont font;
    font.setPixelSize(16);
    font.setBold(true);
    m_label->setFont(font);
    m_box->addSubview(m_label);
    // Twelve steps of 80 ms make one turn in just under a second.
    m_spin.setInterval(80);
    QObject::connect(&m_spin, &QTimer::timeout, this, [this] { m_spinner->step(); });
}

ActivityIndicator::~ActivityIndicator()
{
    m_hideCall.cancel();
}

QString ActivityIndicator::text() const
{
    return m_label->text();
}

void ActivityIndicator::show(const QString& text)
{
    present(Mode::Busy, text);
}

void ActivityIndicator::showSuccess(const QString& text)
{
    present(Mode::Success, text);
}

void ActivityIndicator::showMessage(const QString& text)
{
    present(Mode::Message, text);
}

void ActivityIndicator::present(Mode mode, const QString& text)
{
    // An earlier message's hide would otherwise close this one too soon: with messages at 0 s and
    // 1 s, the second would go at 1.5 s instead of 2.5 s.
    m_hideCall.cancel();
    View* host = overlayHost(superview());
    if (!host)
        return;
    m_mode = mode;
    m_label->setText(text);
    m_spinner->setHidden(mode != Mode::Busy);
    m_check->setHidden(mode != Mode::Success);
    // Busy: the window waits; a message lets touches through.
    setUserInteractionEnabled(mode == Mode::Busy);
    // When already attached, the view only has to be raised above subviews added since.
    if (superview() != host)
        host->addSubview(this);
    else
        host->bringSubviewToFront(this);
    setFrame(host->bounds());
    setAlpha(1);
    // Needs the mode, the text and the frame, so it runs after all three are set.
    layoutBox();
    if (mode == Mode::Busy) {
        m_spin.start();
    } else {
        m_spin.stop();
        m_hideCall = RunLoop::after(kMessageDuration, [this] { hide(); }, this);
    }
}

// Also the target of the delayed call from present. It can be called when nothing is showing, as
// the view is detached only if it has a superview.
void ActivityIndicator::hide()
{
    m_hideCall.cancel();
    m_spin.stop();
    m_mode = Mode::Hidden;
    if (superview())
        removeFromSuperview();
}

void ActivityIndicator::layoutBox()
{
    const QRectF b = bounds();
    const bool icon = m_mode == Mode::Busy || m_mode == Mode::Success;
    // The text is first measured with width 0 and the result capped at 260 - 30 = 230. The second
    // measurement, at that width, gives the height of the wrapped text.
    const qreal textWidth = std::min(kBoxMaxWidth - 2 * kPadding, std::max<qreal>(0, m_label->textSize(0).width()));
    const QSizeF textSize = m_label->text().isEmpty() ? QSizeF() : m_label->textSize(textWidth);
    const qreal width = std::clamp(textSize.width() + 2 * kPadding, kBoxMinWidth, kBoxMaxWidth);
    // The gap of 10 counts only between an icon and a text. An icon with text 20 high needs 15 +
    // 37 + 10 + 20 + 15 = 97; an icon alone needs 67 and is raised to 96 below.
    qreal height = kPadding + (icon ? kSpinnerSide : 0) + (icon && !textSize.isEmpty() ? 10 : 0) + textSize.height() + kPadding;
    if (icon)
        height = std::max(height, kBoxMinWidth * 0.8);
    const QRectF box(b.center().x() - width / 2, b.center().y() - height / 2, width, height);
    m_box->setFrame(box);
    // Centres the content in the box, which matters when the minimum height has added room: an
    // icon alone starts at (96 - 37) / 2 = 29.5.
    qreal y = (height - (icon ? kSpinnerSide : 0) - (icon && !textSize.isEmpty() ? 10 : 0) - textSize.height()) / 2;
    const QRectF iconRect((width - kSpinnerSide) / 2, y, kSpinnerSide, kSpinnerSide);
    // Both icons share one place, since present shows at most one of them.
    m_spinner->setFrame(iconRect);
    m_check->setFrame(iconRect);
    if (icon)
        y += kSpinnerSide + 10;
    m_label->setFrame(QRectF((width - textSize.width()) / 2, y, textSize.width(), textSize.height()));
}

} // namespace kit
