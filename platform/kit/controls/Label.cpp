/*
 * Draws styled text, keeping the laid-out lines between draws. Setters that affect line breaking
 * mark the kept layout invalid, while those for colour and highlighting only ask for a redraw.
 * Layout happens in draw, which also compares the size and the font database generation with those
 * the lines were made for. The measuring methods work from the text and style directly and leave
 * the kept lines alone.
 */
#include "platform/kit/controls/Label.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPointer>

namespace kit {

namespace {

// Counts the changes of the font database (fonts added or removed), after
// which a font may resolve to another face than before.
quint64 g_fontDatabaseGeneration = 0;

quint64 fontDatabaseGeneration()
{
    static QPointer<QGuiApplication> watched;
    // Connects once per application. The QPointer turns null when an application is deleted, so a
    // later one is noticed and connected in turn.
    if (qGuiApp && watched != qGuiApp) {
        watched = qGuiApp;
        QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, [] { ++g_fontDatabaseGeneration; });
        ++g_fontDatabaseGeneration; // a new application: what was laid out before it does not count
    }
    return g_fontDatabaseGeneration;
}

} // namespace

Label::Label(const QRectF& frame) : View(frame)
{
    m_style.font.setPixelSize(17);
    setUserInteractionEnabled(false);
    setOpaque(false);
}

Label::~Label() = default;

void Label::setText(const QString& text)
{
    // Setting the same text again keeps the layout and causes no redraw.
    if (m_text == text)
        return;
    m_text = text;
    forgetLayout();
    setNeedsDisplay();
}

void Label::setFont(const QFont& font)
{
    m_style.font = font;
    forgetLayout();
    setNeedsDisplay();
}

void Label::setTextColor(const QColor& color)
{
    m_textColor = color;
    setNeedsDisplay();
}

void Label::setHighlightedTextColor(const QColor& color)
{
    m_highlightedTextColor = color;
    setNeedsDisplay();
}

void Label::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment)
{
    m_style.alignment = alignment;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines)
{
    // Negative counts become 0, which means no limit.
    m_style.numberOfLines = lines < 0 ? 0 : lines;
    forgetLayout();
    setNeedsDisplay();
}

void Label::setLineBreakMode(LineBreakMode mode)
{
    m_style.lineBreak = mode;
    forgetLayout();
    setNeedsDisplay();
}

QSizeF Label::sizeThatFits(const QSizeF& size) const
{
    // A single line is never broken, so the offered width is replaced by 0, meaning unbroken.
    return measureText(m_text, m_style, m_style.numberOfLines == 1 ? 0 : size.width());
}

QSizeF Label::textSize(qreal width) const
{
    // The limit is lifted on a copy, leaving the label's own style as it is.
    TextStyle unlimited = m_style;
    unlimited.numberOfLines = 0;
    return measureText(m_text, unlimited, width);
}

void Label::draw(QPainter* painter, const QRectF& rect)
{
    // A default QColor is invalid, so a label given no highlight colour keeps its normal one when
    // highlighted.
    const QColor color = m_highlighted && m_highlightedTextColor.isValid() ? m_highlightedTextColor : m_textColor;
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    const quint64 generation = fontDatabaseGeneration();
    // Only the size is compared, not the position, since the kept lines are placed in rect at each
    // draw.
    if (!m_layout.valid || m_layout.size != rect.size() || m_layout.fontGeneration != generation) {
        m_layout.block = layoutTextBlock(m_text, m_style, rect.size());
        m_layout.size = rect.size();
        m_layout.fontGeneration = generation;
        m_layout.valid = true;
    }
    drawTextBlock(*painter, rect, m_layout.block, m_style, color);
}

} // namespace kit
