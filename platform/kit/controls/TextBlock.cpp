/*
 * Breaks a string into lines for a given style and width, measures them and paints them. Measuring
 * and drawing both go through layoutLines, so a size from measureText rests on the same line
 * breaks that later get painted. layoutTextBlock adds the height limit by running layoutLines a
 * second time with a smaller line count, and drawTextBlock only places the finished lines. No
 * state is kept between calls.
 */
#include "platform/kit/controls/TextBlock.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <limits>
#include <vector>

namespace kit {

namespace {

using Line = TextBlockLayout::Line;

bool wraps(LineBreakMode mode)
{
    return mode == LineBreakMode::WordWrap || mode == LineBreakMode::CharacterWrap;
}

// The wrapping modes and Clip have no ellipsis side of their own. layoutLines still puts one at
// the end of wrapped text that is cut off, so Clip is the only mode that stays without.
Qt::TextElideMode elideMode(LineBreakMode mode)
{
    switch (mode) {
    case LineBreakMode::TruncateHead: return Qt::ElideLeft;
    case LineBreakMode::TruncateMiddle: return Qt::ElideMiddle;
    case LineBreakMode::TruncateTail: return Qt::ElideRight;
    default: return Qt::ElideNone;
    }
}

// Breaks the text into the lines that are shown. With a line limit the last
// shown line carries the rest of the text, truncated as the mode says.
std::vector<Line> layoutLines(const QString& text, const TextStyle& style, qreal width)
{
    std::vector<Line> lines;
    if (text.isEmpty())
        return lines;
    const QFontMetricsF metrics(style.font);
    // A negative leading counts as zero, so a line is never lower than its ascent plus descent.
    const qreal lineHeight = metrics.ascent() + metrics.descent() + std::max<qreal>(0, metrics.leading());
    const bool limited = width > 0;
    // The huge value is only a filler: each use of maxWidth below is reached only when limited is
    // true.
    const qreal maxWidth = limited ? width : std::numeric_limits<qreal>::max() / 4;
    const int maxLines = style.numberOfLines > 0 ? style.numberOfLines : std::numeric_limits<int>::max();

    // Paragraphs: hard line breaks always start a new line.
    QString normalized = text;
    // This has to come before the split, or a carriage return would stay at the end of each
    // paragraph.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QChar::LineSeparator, QChar('\n'));
    // Empty parts are kept: "a\n\nb" gives three paragraphs, and the blank one takes up a line's
    // height.
    const QStringList paragraphs = normalized.split(QChar('\n'));

    // A line before truncation. endInParagraph minus the length of text is where the line starts
    // in its paragraph, which the cut-off case below needs.
    struct Raw {
        QString text;
        int paragraph;
        int endInParagraph;
    };
    std::vector<Raw> raw;
    for (int p = 0; p < paragraphs.size(); ++p) {
        const QString& para = paragraphs[p];
        if (para.isEmpty() || !wraps(style.lineBreak) || !limited) {
            raw.push_back({para, p, int(para.size())});
            continue;
        }
        QTextLayout layout(para, style.font);
        QTextOption option;
        option.setWrapMode(style.lineBreak == LineBreakMode::CharacterWrap ? QTextOption::WrapAnywhere
                                                                            : QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        // The width must be set before the next createLine, because the next line starts where
        // this one ends. An invalid line means the paragraph is used up.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(maxWidth);
            QString piece = para.mid(line.textStart(), line.textLength());
            raw.push_back({piece, p, line.textStart() + line.textLength()});
        }
        layout.endLayout();
    }

    const int shown = int(std::min<size_t>(raw.size(), size_t(maxLines)));
    for (int i = 0; i < shown; ++i) {
        QString lineText = raw[size_t(i)].text;
        const bool last = i == shown - 1;
        const bool cutOff = last && size_t(shown) < raw.size();
        // Trailing spaces at a soft break take no room.
        while (lineText.endsWith(QChar(' ')) && !lineText.trimmed().isEmpty() && wraps(style.lineBreak))
            lineText.chop(1);
        const Qt::TextElideMode elide = elideMode(style.lineBreak);
        if (cutOff) {
            // The last visible line stands for all the text after it.
            const Raw& r = raw[size_t(i)];
            // Starts at the beginning of this line, not after it, since the truncation needs the
            // whole remaining text. For "one two three four" with the line "two " ending at 8, the
            // start is 8 - 4 = 4 and the rest is "two three four". The length comes from r.text
            // because lineText may have lost its trailing spaces.
            QString rest = paragraphs[r.paragraph].mid(r.endInParagraph - int(r.text.size()));
            for (int p = r.paragraph + 1; p < paragraphs.size(); ++p)
                rest += QChar(' ') + paragraphs[p];
            const Qt::TextElideMode mode = elide == Qt::ElideNone && wraps(style.lineBreak) ? Qt::ElideRight : elide;
            if (mode != Qt::ElideNone && limited)
                lineText = metrics.elidedText(rest.trimmed(), mode, maxWidth);
            else if (mode != Qt::ElideNone)
                lineText = lineText + QStringLiteral("…");
        } else if (elide != Qt::ElideNone && limited && metrics.horizontalAdvance(lineText) > maxWidth) {
            lineText = metrics.elidedText(lineText, elide, maxWidth);
        }
        Line line;
        line.text = lineText;
        // A clipped line can be wider than the limit. Capping its width keeps centred or
        // right-aligned text from starting left of the rectangle it was laid out for.
        line.width = std::min(metrics.horizontalAdvance(lineText), limited ? maxWidth : metrics.horizontalAdvance(lineText));
        line.ascent = metrics.ascent();
        line.height = lineHeight;
        lines.push_back(line);
    }
    return lines;
}

} // namespace

QSizeF measureText(const QString& text, const TextStyle& style, qreal width)
{
    const std::vector<Line> lines = layoutLines(text, style, width);
    qreal w = 0;
    qreal h = 0;
    for (const Line& line : lines) {
        w = std::max(w, line.width);
        h += line.height;
    }
    // Whole points, as a label's fitting size is used to size frames.
    return QSizeF(std::ceil(w), std::ceil(h));
}

TextBlockLayout layoutTextBlock(const QString& text, const TextStyle& style, const QSizeF& size)
{
    TextBlockLayout block;
    block.lines = layoutLines(text, style, size.width());
    if (block.lines.empty())
        return block;
    // Lines past the bottom are dropped, but at least one line is drawn
    // (clipped) as a too-short label does.
    qreal total = 0;
    size_t fit = 0;
    for (const Line& line : block.lines) {
        // The half point absorbs rounding: three lines of 15 fit a height of 44.6, since 45 is
        // below 45.1, but not one of 44.4.
        if (fit > 0 && total + line.height > size.height() + 0.5)
            break;
        total += line.height;
        ++fit;
    }
    if (fit < block.lines.size()) {
        // The text goes on past the bottom: lay it out again with only the
        // lines that fit, so the last one is truncated like a line limit.
        TextStyle limited = style;
        // fit is at least 1 here, which matters because 0 would mean no line limit.
        limited.numberOfLines = int(fit);
        block.lines = layoutLines(text, limited, size.width());
    }
    // Still right after the second layout: it yields exactly fit lines, and all lines have the
    // same height.
    block.height = total;
    return block;
}

void drawTextBlock(QPainter& painter, const QRectF& rect, const TextBlockLayout& block, const TextStyle& style,
                   const QColor& color)
{
    if (block.lines.empty())
        return;
    painter.save();
    painter.setFont(style.font);
    painter.setPen(color);
    qreal y = rect.top() + (rect.height() - block.height) / 2;
    for (const Line& line : block.lines) {
        qreal x = rect.left();
        if (style.alignment == TextAlignment::Center)
            x += (rect.width() - line.width) / 2;
        else if (style.alignment == TextAlignment::Right)
            x += rect.width() - line.width;
        // drawText takes a point on the baseline, hence the ascent added to the line's top.
        painter.drawText(QPointF(x, y + line.ascent), line.text);
        y += line.height;
    }
    painter.restore();
}

void drawText(QPainter& painter, const QRectF& rect, const QString& text, const TextStyle& style, const QColor& color)
{
    drawTextBlock(painter, rect, layoutTextBlock(text, style, rect.size()), style, color);
}

} // namespace kit
