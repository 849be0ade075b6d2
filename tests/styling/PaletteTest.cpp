// The gradient palette and the solid colours: every entry's invariants, a few
// entries' exact stops, and that each call hands out lists of its own.
#include "edit/Helper.h"
#include "styling/GradientColor.h"

#include <gtest/gtest.h>

namespace {

// Maps 0 to 0.0 and 0xFF to exactly 1.0, so hex stops can be written as they are: 0x33 becomes
// 0.2. Alpha is fixed at 1.
QColor byte(int r, int g, int b)
{
    return QColor::fromRgbF(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, 1.0f);
}

} // namespace

TEST(GradientPalette, EveryEntryIsAnOpaqueTopToBottomGradientOfTwoToElevenStops)
{
    const QList<GradientColor> palette = GradientColor::getColors();
    // Fatal on purpose: the tests index entries by number, here up to 35, which needs a list of
    // full length.
    ASSERT_EQ(palette.size(), 42);
    for (int i = 0; i < palette.size(); ++i) {
        SCOPED_TRACE(i);
        const GradientColor& e = palette[i];
        // Stop k is colors()[k] at locations()[k]. The checks below use one list's size to index
        // the other, so a mismatch ends the test here.
        ASSERT_EQ(e.colors().size(), e.locations().size());
        EXPECT_GE(e.colors().size(), 2);
        EXPECT_LE(e.colors().size(), 11);
        EXPECT_EQ(e.locations().front(), 0.0);
        EXPECT_EQ(e.locations().back(), 1.0);
        // Equal neighbours pass, since a repeated location is how an entry makes a hard edge; a
        // location that steps back fails.
        for (int k = 1; k < e.locations().size(); ++k)
            EXPECT_LE(e.locations()[k - 1], e.locations()[k]);
        for (const QColor& c : e.colors())
            EXPECT_EQ(c.alphaF(), 1.0f);
    }
    // The mirror-symmetric entries.
    for (int i : {0, 7, 8, 9, 13, 14, 24, 32, 33, 34, 35}) {
        SCOPED_TRACE(i);
        const GradientColor& e = palette[i];
        const qsizetype n = e.colors().size();
        // Compares stop k with its mirror n - 1 - k. For entry 0, k = 1 pairs 0.4 with 1 - 0.6,
        // and the middle stop at 0.5 meets itself.
        for (qsizetype k = 0; k < n; ++k) {
            EXPECT_EQ(e.colors()[k], e.colors()[n - 1 - k]);
            // Subtracting from 1.0 can leave a rounding error, hence a tolerance here where the
            // colours must match exactly.
            EXPECT_NEAR(e.locations()[k], 1.0 - e.locations()[n - 1 - k], 1e-9);
        }
    }
}

TEST(GradientPalette, EntriesHaveTheirExactStops)
{
    const QList<GradientColor> palette = GradientColor::getColors();
    // Entry 0 is new captions' gradient.
    EXPECT_EQ(palette[0].colors(), (QList<QColor>{byte(0, 0, 0), byte(0xF7, 0x17, 0x4E), byte(0xFC, 0xAA, 0xD4),
                                                  byte(0xF7, 0x17, 0x4E), byte(0, 0, 0)}));
    EXPECT_EQ(palette[0].locations(), (QList<qreal>{0, 0.4, 0.5, 0.6, 1}));
    EXPECT_EQ(palette[12].colors().size(), 10);
    EXPECT_EQ(palette[12].colors()[2], byte(0xFF, 0x33, 0x00));
    // Both 0.6 and 0.7 occur twice, so this entry has two hard edges.
    EXPECT_EQ(palette[21].locations(), (QList<qreal>{0, 0.5, 0.6, 0.6, 0.7, 0.7, 1}));
    EXPECT_EQ(palette[35].colors()[5], byte(0xFF, 0xF5, 0xC7));
    EXPECT_EQ(palette[41].colors().back(), byte(0x6D, 0xA0, 0x00));
    EXPECT_EQ(palette[41].locations(), (QList<qreal>{0, 0.25, 0.5, 0.5, 1}));
}

TEST(GradientPalette, EqualNeighbouringLocationsMakeAHardEdge)
{
    // Entry 21 changes from FAD6E5 to F7126D at 0.7 without a blend.
    const GradientColor entry = GradientColor::getColors()[21];
    // At 1000 units high and scale 1, a pixel row covers 0.001 of the gradient, so row 700 is
    // location 0.7.
    kit::View swatch(QRectF(0, 0, 4, 1000));
    swatch.setGradient(entry.gradient());
    const QImage image = kit::renderToImage(&swatch, 1.0).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(image.pixel(0, 500)), 255); // opaque wherever it is drawn
    // Five rows to either side of the edge, clear of the boundary row itself.
    const QColor above = image.pixelColor(0, 695), below = image.pixelColor(0, 705);
    // Red hardly differs across the edge (0xFA against 0xF7), so green decides: 0xD6 and 0x12 are
    // 196 apart, far beyond the tolerance of 12.
    EXPECT_LT(std::abs(above.red() - 0xFA) + std::abs(above.green() - 0xD6), 12);
    EXPECT_LT(std::abs(below.red() - 0xF7) + std::abs(below.green() - 0x12), 12);
}

TEST(GradientPalette, EachCallHandsOutItsOwnEqualLists)
{
    QList<GradientColor> a = GradientColor::getColors();
    const QList<GradientColor> b = GradientColor::getColors();
    EXPECT_EQ(a, b);
    // Changes a list already handed out. Neither the earlier copy b nor a list fetched afterwards
    // may show the change.
    a[3].setColors({Qt::red, Qt::blue});
    EXPECT_NE(a[3], b[3]);
    EXPECT_EQ(GradientColor::getColors()[3], b[3]);
}

TEST(SolidColours, ThirtyColoursWhiteFirstAndBlackFourth)
{
    const QList<QColor> colours = Helper::getPureColors();
    ASSERT_EQ(colours.size(), 30);
    EXPECT_EQ(colours[0], QColor::fromRgbF(1, 1, 1, 1));
    EXPECT_EQ(colours[3], QColor::fromRgbF(0, 0, 0, 1));
    EXPECT_EQ(colours[4], QColor::fromRgbF(0.68f, 0.05f, 0.11f, 1.0f));
    EXPECT_EQ(colours[29], QColor::fromRgbF(0.24f, 0.27f, 0.11f, 1.0f));
    for (const QColor& c : colours)
        EXPECT_EQ(c.alphaF(), 1.0f);
    EXPECT_EQ(Helper::getPureColors(), colours);
}
