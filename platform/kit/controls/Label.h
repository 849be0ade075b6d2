#pragma once
// A view showing text: a font, a colour, an alignment, a number of lines and a
// line break mode. The block of lines is centred vertically in the bounds.
// Labels take no touches by default, so a caption over a button leaves the
// touches to the button.
#include "platform/kit/View.h"
#include "platform/kit/controls/TextBlock.h"

#include <QFont>
#include <QString>

namespace kit {

class Label : public View
{
    Q_OBJECT
public:
    explicit Label(const QRectF& frame = QRectF());
    ~Label() override;

    QString text() const { return m_text; }
    void setText(const QString& text);
    QFont font() const { return m_style.font; }
    void setFont(const QFont& font);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);
    // Used instead of textColor while highlighted (a selected table row), when valid.
    QColor highlightedTextColor() const { return m_highlightedTextColor; }
    void setHighlightedTextColor(const QColor& color);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    TextAlignment textAlignment() const { return m_style.alignment; }
    void setTextAlignment(TextAlignment alignment);
    // 0: as many lines as the text needs.
    int numberOfLines() const { return m_style.numberOfLines; }
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return m_style.lineBreak; }
    void setLineBreakMode(LineBreakMode mode);

    // The size the text needs: with one line as wide as the text; with more,
    // broken to size's width. Setting a frame from it shows the whole text.
    QSizeF sizeThatFits(const QSizeF& size) const override;
    // The text's size when broken at width (<= 0: unbroken), whatever
    // numberOfLines says about the maximum.
    QSizeF textSize(qreal width) const;

    const TextStyle& textStyle() const { return m_style; }

    void draw(QPainter* painter, const QRectF& bounds) override;

private:
    // Drops the laid-out lines kept for drawing.
    void forgetLayout() { m_layout.valid = false; }

    QString m_text;
    TextStyle m_style;
    QColor m_textColor = Qt::black;
    QColor m_highlightedTextColor;
    bool m_highlighted = false;
    // The lines last drawn, kept while the text, font, line settings and size
    // stay the same and no fonts were added or removed (after which the font
    // may resolve to another face): a table row or a title redrawn as it
    // scrolls or its neighbours change is not laid out again. (A QFont keeps
    // the family it was made with, so a new application font changes nothing.)
    struct Layout {
        bool valid = false;
        QSizeF size;
        quint64 fontGeneration = 0;
        TextBlockLayout block;
    } m_layout;
};

} // namespace kit
