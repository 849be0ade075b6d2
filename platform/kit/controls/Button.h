#pragma once
// A push button with an image, a background image, a title and a title
// colour for each state. Values not set for a state fall back: a combined
// state (selected and highlighted) to the selected, then the highlighted
// value, and every state to the normal one.
#include "platform/kit/controls/Control.h"
#include "platform/kit/controls/EdgeInsets.h"
#include "platform/kit/controls/StateValues.h"

#include <QFont>
#include <QImage>
#include <QMap>
#include <QString>

namespace kit {

class Button : public Control
{
    Q_OBJECT
public:
    explicit Button(const QRectF& frame = QRectF());
    ~Button() override;

    void setImage(const QImage& image, ControlStates state = StateNormal);
    void setBackgroundImage(const QImage& image, ControlStates state = StateNormal);
    void setTitle(const QString& title, ControlStates state = StateNormal);
    void setTitleColor(const QColor& color, ControlStates state = StateNormal);

    // The values set for exactly this state (null or empty when none).
    QImage imageForState(ControlStates state) const { return m_images.exact(state); }
    QImage backgroundImageForState(ControlStates state) const { return m_backgrounds.exact(state); }
    QString titleForState(ControlStates state) const { return m_titles.exact(state); }
    QColor titleColorForState(ControlStates state) const { return m_titleColors.exact(state); }

    // A button's own action is a single tap: an ancestor's single-finger
    // single-tap recogniser does not begin on a touch that started on it,
    // so it cannot cancel the button's touch and the button acts instead.
    bool shouldLetGestureBegin(GestureRecognizer* recognizer) const override;

    // What the button shows in its current state, after fallback.
    QImage currentImage() const;
    QImage currentBackgroundImage() const;
    QString currentTitle() const;
    QColor currentTitleColor() const;

    QFont titleFont() const { return m_titleFont; }
    void setTitleFont(const QFont& font);

    // Insets of the area the image and title are centred in, and offsets of
    // each of them within it.
    EdgeInsets contentEdgeInsets() const { return m_contentInsets; }
    void setContentEdgeInsets(const EdgeInsets& insets);
    EdgeInsets imageEdgeInsets() const { return m_imageInsets; }
    void setImageEdgeInsets(const EdgeInsets& insets);
    EdgeInsets titleEdgeInsets() const { return m_titleInsets; }
    void setTitleEdgeInsets(const EdgeInsets& insets);

    // A soft white glow over the button while it is touched (off by default).
    bool showsTouchWhenHighlighted() const { return m_showsTouch; }
    void setShowsTouchWhenHighlighted(bool on);
    // Darkens the image while touched when no highlighted image is set (on by
    // default), and pales it when disabled without a disabled image.
    bool adjustsImageWhenHighlighted() const { return m_adjustsWhenHighlighted; }
    void setAdjustsImageWhenHighlighted(bool on) { m_adjustsWhenHighlighted = on; setNeedsDisplay(); }
    bool adjustsImageWhenDisabled() const { return m_adjustsWhenDisabled; }
    void setAdjustsImageWhenDisabled(bool on) { m_adjustsWhenDisabled = on; setNeedsDisplay(); }

    // Where the image and the title are drawn, in the button's coordinates.
    QRectF imageRect() const;
    QRectF titleRect() const;

    // The size that holds the image and the title with the content insets.
    QSizeF sizeThatFits(const QSizeF& size) const override;

    void draw(QPainter* painter, const QRectF& bounds) override;

protected:
    void stateDidChange() override;

private:
    QSizeF imageSize() const;
    QSizeF titleSize() const;
    void layoutContent(QRectF* imageRect, QRectF* titleRect) const;
    void updateGlow();

    StateValues<QImage> m_images;
    StateValues<QImage> m_backgrounds;
    StateValues<QString> m_titles;
    StateValues<QColor> m_titleColors;
    QFont m_titleFont;
    EdgeInsets m_contentInsets;
    EdgeInsets m_imageInsets;
    EdgeInsets m_titleInsets;
    bool m_showsTouch = false;
    bool m_adjustsWhenHighlighted = true;
    bool m_adjustsWhenDisabled = true;
    QPointer<View> m_glow;
};

} // namespace kit
