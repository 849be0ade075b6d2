#pragma once
// Captions to and from their recipe form: what a caption on the preview is
// (text, font, style, fill, opacity, place, size, move and turn) and a live
// caption made from that, fitted and rendered by its own code.
#include "edit/Recipe.h"
#include "edit/ShareImage.h"

#include <QImage>

#include <vector>

class CaptionView;
class MakeupViewDelegate;

namespace kit {
class View;
}

namespace captions {

// The caption as a recipe records it, in preview points. Colours are kept at
// eight bits a channel, as the recipe writes them.
recipe::CaptionState describe(const CaptionView& caption);

// A new caption for `state`, not yet on any view, unselected, fitted to its box
// and moved and turned as recorded; `delegate` may be null (no owner).
CaptionView* makeCaption(const recipe::CaptionState& state, MakeupViewDelegate* delegate);

// The captions on `preview`, back to front, as recorded and as the export draws
// them. Other views on the preview are not captions and are left out.
std::vector<recipe::CaptionState> describeCaptions(const kit::View* preview);
ExportCaption exportCaption(CaptionView* caption);
std::vector<ExportCaption> exportCaptions(const kit::View* preview);

// Draws `states` over the picture `lit` as the app's export draws its captions:
// they are made as real captions on an unshown preview `previewWidth` points
// square, fitted and rendered there. `lit` is consumed.
QImage drawCaptionStates(QImage lit, qreal previewWidth, const std::vector<recipe::CaptionState>& states);

} // namespace captions
