/*
 * Converts live captions to recipe records and back, and wraps them for export. describe reads
 * from a caption what makeCaption needs to rebuild it, with the box, the move and the turn kept as
 * separate values. drawCaptionStates joins the two halves: records become captions on a temporary
 * preview, exportCaptions wraps them, and drawCaptions receives the result.
 */
#include "captions/CaptionRecipe.h"

#include "captions/CaptionView.h"
#include "captions/FxLable.h"
#include "captions/TextDrawing.h"
#include "edit/ScreenStyle.h"
#include "platform/kit/View.h"

#include <QPointer>
#include <QTransform>

#include <memory>

namespace captions {

namespace {

QColor eightBit(const QColor& colour)
{
    // Rounding to eight bits turns a channel of 0.5 into 128/255; a second pass changes nothing
    // more.
    return QColor::fromRgba(colour.rgba());
}

} // namespace

recipe::CaptionState describe(const CaptionView& caption)
{
    const FxLable* label = caption.textView();
    recipe::CaptionState s;
    s.text = label->text();
    s.font = label->font().family();
    s.fontSize = fontSize(label->font());
    s.style = label->type();
    s.color = eightBit(label->pureColor());
    s.gradientFill = label->colorType() == 1;
    if (s.gradientFill) {
        const kit::Gradient& g = label->gradientLayer()->gradient();
        for (const QColor& c : g.colors)
            s.gradientColors.append(eightBit(c));
        // Locations that do not match the colours one to one are left out, and the record's list
        // stays empty.
        if (g.locations.size() == g.colors.size())
            s.gradientLocations = g.locations;
        s.gradientStart = g.startPoint;
        s.gradientEnd = g.endPoint;
    }
    s.opacity = label->alpha();
    s.center = caption.center();
    s.size = caption.bounds().size();
    s.translation = QPointF(caption.transform().dx(), caption.transform().dy());
    // The angle comes from the caption, not the matrix, which cannot tell a turn of 370 degrees
    // from one of 10.
    s.rotation = caption.rotate();
    return s;
}

CaptionView* makeCaption(const recipe::CaptionState& s, MakeupViewDelegate* delegate)
{
    const QSizeF size = s.size;
    // A centre of (300, 200) and a size of 100 x 60 put the corner at (250, 170).
    auto* caption = new CaptionView(QRectF(QPointF(s.center.x() - size.width() / 2, s.center.y() - size.height() / 2), size));
    // The centre exactly as recorded (the frame's corner and half its size need
    // not add up to it), and the overlay's resize anchor there too.
    caption->setCenter(s.center);
    caption->setDefaultState();
    caption->setDelegate(delegate);

    FxLable* label = caption->textView();
    label->setText(s.text);
    // The recorded size is where the fitting in setTextFX starts, so text and font must be in
    // place by then.
    label->setFont(fontWithSize(QFont(s.font), s.fontSize));
    label->setPureColor(s.color);
    if (s.gradientFill) {
        kit::Gradient g;
        g.colors = s.gradientColors;
        g.locations = s.gradientLocations;
        g.startPoint = s.gradientStart;
        g.endPoint = s.gradientEnd;
        label->gradientLayer()->setGradient(g);
        label->setColorType(1);
    }
    label->setAlpha(s.opacity);
    caption->setTextFX(s.style); // fits the font to the box
    caption->setEditImage(ui::image("TxtEdit.png"));
    caption->setActive(false);

    // Moves and turns only ever compose into a turn by the accumulated angle
    // followed by the move.
    const QTransform turn = QTransform().rotateRadians(s.rotation);
    // Writing the move straight into the matrix keeps it unturned: with a quarter turn and a move
    // of (10, 20), the point (1, 0) lands on (10, 21).
    caption->setTransform(
        QTransform(turn.m11(), turn.m12(), turn.m21(), turn.m22(), s.translation.x(), s.translation.y()));
    // Stored besides the matrix, so that describe reads the same angle back.
    caption->setRotate(s.rotation);
    return caption;
}

std::vector<recipe::CaptionState> describeCaptions(const kit::View* preview)
{
    std::vector<recipe::CaptionState> states;
    if (!preview)
        return states;
    for (kit::View* view : preview->subviews()) {
        if (auto* caption = qobject_cast<CaptionView*>(view))
            states.push_back(describe(*caption));
    }
    return states;
}

ExportCaption exportCaption(CaptionView* caption)
{
    ExportCaption c;
    c.center = caption->center();
    c.translation = QPointF(caption->transform().dx(), caption->transform().dy());
    c.rotate = float(caption->rotate());
    // The label's frame, not the caption's box: fitting sizes it to the text plus room for the
    // shadow.
    c.labelSize = caption->textView()->frame().size();
    c.shadowYOffset = caption->getShadowYOffset();
    // Passed separately because getResult renders the label at full opacity.
    c.alpha = caption->textView()->alpha();
    QPointer<CaptionView> guarded(caption);
    // Rendering happens when this is called, and gives a null image if the caption has been
    // destroyed by then.
    c.render = [guarded] { return guarded ? guarded->getResult() : QImage(); };
    return c;
}

std::vector<ExportCaption> exportCaptions(const kit::View* preview)
{
    std::vector<ExportCaption> captions;
    if (!preview)
        return captions;
    for (kit::View* view : preview->subviews()) {
        if (auto* caption = qobject_cast<CaptionView*>(view))
            captions.push_back(exportCaption(caption));
    }
    return captions;
}

QImage drawCaptionStates(QImage lit, qreal previewWidth, const std::vector<recipe::CaptionState>& states)
{
    if (states.empty() || previewWidth <= 0)
        return lit;
    // The view deletes its captions with it.
    auto preview = std::make_unique<kit::View>(QRectF(0, 0, previewWidth, previewWidth));
    for (const recipe::CaptionState& s : states)
        preview->addSubview(makeCaption(s, nullptr));
    // The render functions need live captions, so the temporary preview has to last until this
    // call returns.
    return drawCaptions(std::move(lit), previewWidth, exportCaptions(preview.get()));
}

} // namespace captions
