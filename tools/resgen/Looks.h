#pragma once
// The photo filters: each is a colour function evaluated on a 64-level grid and stored
// as a 512 × 512 lookup image of 8 × 8 tiles. Tile t (column t mod 8, row t div 8)
// holds blue level t; inside a tile, pixel column r is the red level and pixel row g
// the green level.
#include "tools/resgen/Canvas.h"

#include <QImage>
#include <QString>

namespace resgen {

constexpr int kFilterCount = 21;
constexpr int kLookupSide = 512;

// The English name of filter f, as the consoles show it.
QString filterName(int f);

// Filter f's colour function on display values in [0, 1]; filter 0 returns its input.
Rgb applyLook(int f, const Rgb& c);

// The lookup image of filter f (8-bit RGB). Table 0 is the identity: at tile t,
// pixel (r, g), the colour round(255 · (r, g, t) / 63).
QImage makeLookupTable(int f);

// Runs an 8-bit picture through a lookup image with trilinear interpolation between
// the table's entries, as the photo filter stage does.
QImage applyLookupTable(const QImage& picture, const QImage& table);

} // namespace resgen
