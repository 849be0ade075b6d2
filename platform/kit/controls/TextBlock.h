#pragma once
// Laying out and measuring a label's text: lines broken at words within a
// width, limited to a number of lines, the last visible line truncated.
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

class QPainter;

namespace kit {

enum class LineBreakMode {
    WordWrap,       // break between words
    CharacterWrap,  // break anywhere
    Clip,           // one line per paragraph, cut at the edge
    TruncateHead,   // "...end"
    TruncateTail,   // "start..."
    TruncateMiddle, // "sta...end"
};

enum class TextAlignment { Left, Center, Right };

struct TextStyle {
    QFont font;
    TextAlignment alignment = TextAlignment::Left;
    int numberOfLines = 1; // 0: as many as the text needs
    LineBreakMode lineBreak = LineBreakMode::TruncateTail;
};

// Size the text needs when lines may be at most `width` wide (<= 0: no limit).
// Heights are whole line heights including the font's leading; widths are
// the widest line. An empty text measures zero.
QSizeF measureText(const QString& text, const TextStyle& style, qreal width);

// Draws the text into rect, the block of lines centred vertically, each line
// aligned horizontally; lines that do not fit the height are left out.
void drawText(QPainter& painter, const QRectF& rect, const QString& text, const TextStyle& style, const QColor& color);

// What drawText draws into a rectangle of `size`, laid out once, to be drawn
// again (drawTextBlock) for as long as the text, the style's font, line limit
// and line break mode and the size stay the same (the alignment is applied
// when drawing).
struct TextBlockLayout {
    struct Line {
        QString text;
        qreal width = 0;
        qreal ascent = 0;
        qreal height = 0;
    };
    std::vector<Line> lines;
    qreal height = 0; // of all the lines
};
TextBlockLayout layoutTextBlock(const QString& text, const TextStyle& style, const QSizeF& size);
void drawTextBlock(QPainter& painter, const QRectF& rect, const TextBlockLayout& block, const TextStyle& style,
                   const QColor& color);

} // namespace kit
