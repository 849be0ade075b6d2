// The photo filters' lookup tables: layout, the identity, smoothness and distinctness.
#include "tests/resources/ResourceTestSupport.h"
#include "tools/resgen/Looks.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace restest;

namespace {

// Entry (r, g) of blue level t, as the filter stage reads it.
struct Table {
    QImage image;
    const uchar* at(int r, int g, int t) const
    {
        return image.constScanLine((t / 8) * 64 + g) + ((t % 8) * 64 + r) * 3;
    }
};

Table table(int f) { return {decodeRgb(tableName(f))}; }

int channelJump(const uchar* a, const uchar* b)
{
    return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

} // namespace

TEST(LookupTables, TableZeroIsExactlyTheIdentity)
{
    const Table t0 = table(0);
    ASSERT_FALSE(t0.image.isNull());
    int wrong = 0;
    for (int t = 0; t < 64; ++t)
        for (int g = 0; g < 64; ++g)
            for (int r = 0; r < 64; ++r) {
                const uchar* p = t0.at(r, g, t);
                const int want[3] = {int(std::lround(r * 255.0 / 63)), int(std::lround(g * 255.0 / 63)),
                                     int(std::lround(t * 255.0 / 63))};
                wrong += p[0] != want[0] || p[1] != want[1] || p[2] != want[2];
            }
    EXPECT_EQ(wrong, 0);
    // The corners of the layout: black top-left, white at the bottom-right tile's last pixel,
    // pure blue at the last tile's first pixel.
    EXPECT_EQ(QColor(t0.image.pixel(0, 0)), QColor(0, 0, 0));
    EXPECT_EQ(QColor(t0.image.pixel(511, 511)), QColor(255, 255, 255));
    EXPECT_EQ(QColor(t0.image.pixel(448, 448)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(t0.image.pixel(63, 0)), QColor(255, 0, 0));
}

// Neighbouring entries (one grid step in red, green or blue) never jump far, so a
// smooth photo stays smooth: an identity step is about 4 levels.
TEST(LookupTables, NoTablePosterises)
{
    constexpr int kMaxJump = 16;
    for (int f = 1; f <= 20; ++f) {
        const Table tb = table(f);
        ASSERT_FALSE(tb.image.isNull());
        int worst = 0;
        for (int t = 0; t < 64; ++t)
            for (int g = 0; g < 64; ++g)
                for (int r = 0; r < 64; ++r) {
                    if (r < 63) worst = std::max(worst, channelJump(tb.at(r, g, t), tb.at(r + 1, g, t)));
                    if (g < 63) worst = std::max(worst, channelJump(tb.at(r, g, t), tb.at(r, g + 1, t)));
                    if (t < 63) worst = std::max(worst, channelJump(tb.at(r, g, t), tb.at(r, g, t + 1)));
                }
        EXPECT_LE(worst, kMaxJump) << resgen::filterName(f).toStdString();
    }
}

// Along the grey axis every look keeps the order of tones (no inverted curves) and
// still spans a usable range from its darkest to its lightest grey.
TEST(LookupTables, GreysKeepTheirOrder)
{
    for (int f = 0; f <= 20; ++f) {
        const Table tb = table(f);
        double previous = -1;
        for (int k = 0; k < 64; ++k) {
            const uchar* p = tb.at(k, k, k);
            const double luma = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
            EXPECT_GE(luma, previous - 0.5) << resgen::filterName(f).toStdString() << " at grey " << k;
            previous = luma;
        }
        const uchar* black = tb.at(0, 0, 0);
        const uchar* white = tb.at(63, 63, 63);
        EXPECT_GT(0.299 * (white[0] - black[0]) + 0.587 * (white[1] - black[1]) + 0.114 * (white[2] - black[2]), 150)
            << resgen::filterName(f).toStdString();
    }
}

TEST(LookupTables, EveryLookDiffersFromTheIdentityAndFromEachOther)
{
    std::vector<QImage> tables;
    for (int f = 0; f <= 20; ++f)
        tables.push_back(decodeRgb(tableName(f)));
    for (int a = 0; a <= 20; ++a)
        for (int b = a + 1; b <= 20; ++b)
            EXPECT_GT(meanAbsDifference(tables[a], tables[b]), 4.0)
                << resgen::filterName(a).toStdString() << " vs " << resgen::filterName(b).toStdString();
}

// The tables in the resources are the look functions on the grid, so the code and the
// images cannot drift apart.
TEST(LookupTables, StoredTablesAreTheLookFunctions)
{
    for (int f : {0, 1, 13, 20})
        EXPECT_EQ(decodeRgb(tableName(f)), resgen::makeLookupTable(f)) << f;
}

TEST(LookupTables, TrilinearLookupOfTheIdentityReturnsThePicture)
{
    QImage picture(64, 64, QImage::Format_RGB888);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            picture.setPixelColor(x, y, QColor((x * 37 + y) % 256, (y * 53 + x * 3) % 256, (x * y) % 256));
    const QImage out = resgen::applyLookupTable(picture, resgen::makeLookupTable(0));
    int worst = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const QColor a = picture.pixelColor(x, y), b = out.pixelColor(x, y);
            worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                              std::abs(a.blue() - b.blue())});
        }
    EXPECT_LE(worst, 1);
}
