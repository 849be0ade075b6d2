#pragma once
// Line glyphs of the control images, drawn on a 24 x 24 grid. Each one strokes with
// the painter's pen and fills with the pen's colour; the caller places the grid.
// `knock` is the colour behind the glyph, used where a shape has to hide what it
// overlaps (transparent: the overlapped part is cleared).
#include <QColor>

class QPainter;

namespace iconsgen::glyph {

void photo(QPainter& p);              // a framed landscape over a second sheet
void camera(QPainter& p);
void check(QPainter& p);
void cross(QPainter& p);
void sun(QPainter& p);                // light effects
void filters(QPainter& p);            // three overlapping colour circles
void letterT(QPainter& p);            // text
void share(QPainter& p);              // box with an arrow out of the top
void rotateLeft(QPainter& p);         // a counter-clockwise arrow
void flipHorizontal(QPainter& p);     // two triangles mirrored across a vertical axis
void keyboard(QPainter& p);
void drop(QPainter& p);               // colour
void halfCircle(QPainter& p);         // opacity
void letters(QPainter& p);            // "Aa": fonts
void shadowedA(QPainter& p);          // a letter over its shadow: effects
void eye(QPainter& p);                // preview
void chevronUp(QPainter& p);
void list(QPainter& p);               // all fonts
void star(QPainter& p);               // recommended fonts
void importTray(QPainter& p);         // fonts of one's own
void clock(QPainter& p);              // recent fonts
void pencil(QPainter& p);
void chevronLeft(QPainter& p);
void envelope(QPainter& p);
void copySheets(QPainter& p, const QColor& knock);
void printer(QPainter& p, const QColor& knock);
void letterF(QPainter& p);
void letterLowT(QPainter& p);
void lensSquare(QPainter& p);         // a square camera
void bubbles(QPainter& p, const QColor& knock);
void aperture(QPainter& p);
void openIn(QPainter& p);             // box with an arrow out of its corner

} // namespace iconsgen::glyph
