// The shadow blur: three box passes each way, as a plain reference computes
// them (a running sum per row and per column, a division per sample), for
// narrow and wide boxes and masks narrower than the box.
#include "captions/Blur.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// The box radii for sigma, as the blur chooses them: odd widths just below
// and above the ideal one, mixed so that the variances add up to sigma².
std::vector<int> radiiFor(double sigma)
{
    const double ideal = std::sqrt(12.0 * sigma * sigma / 3 + 1.0);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    lower = std::max(lower, 1);
    const double m = (12.0 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9.0) / (-4.0 * lower - 4.0);
    const int smaller = int(std::lround(m));
    std::vector<int> radii;
    for (int i = 0; i < 3; ++i)
        radii.push_back(((i < smaller ? lower : lower + 2) - 1) / 2);
    return radii;
}

// One box pass over n samples of `at`, transparent outside.
void referenceBox(std::vector<int>& at, int radius)
{
    const int width = 2 * radius + 1;
    const int n = int(at.size());
    std::vector<int> out(at.size());
    for (int i = 0; i < n; ++i) {
        int sum = 0;
        for (int k = i - radius; k <= i + radius; ++k)
            sum += k >= 0 && k < n ? at[size_t(k)] : 0;
        out[size_t(i)] = (sum + width / 2) / width;
    }
    at = out;
}

QImage referenceBlur(const QImage& mask, double sigma)
{
    QImage out = mask.copy();
    const std::vector<int> radii = radiiFor(sigma);
    for (int y = 0; y < out.height(); ++y) {
        std::vector<int> row(out.constScanLine(y), out.constScanLine(y) + out.width());
        for (int r : radii)
            if (r > 0)
                referenceBox(row, r);
        std::copy(row.begin(), row.end(), out.scanLine(y));
    }
    for (int x = 0; x < out.width(); ++x) {
        std::vector<int> column;
        for (int y = 0; y < out.height(); ++y)
            column.push_back(out.constScanLine(y)[x]);
        for (int r : radii)
            if (r > 0)
                referenceBox(column, r);
        for (int y = 0; y < out.height(); ++y)
            out.scanLine(y)[x] = uchar(column[size_t(y)]);
    }
    return out;
}

} // namespace

TEST(BlurTest, MatchesThreeBoxPassesComputedPlainly)
{
    std::mt19937 random(7);
    struct Case {
        QSize size;
        double sigma;
    };
    // Narrow boxes, a mask narrower than its box, and boxes wider than 255
    // samples, whose averages are divided rather than multiplied out.
    const Case cases[] = {{{61, 47}, 0.6}, {{61, 47}, 1.0}, {{90, 33}, 3.7}, {{9, 70}, 6.0},
                          {{301, 40}, 140.0}, {{40, 601}, 150.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height() << " sigma " << c.sigma);
        QImage mask(c.size, QImage::Format_Alpha8);
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x)
                mask.scanLine(y)[x] = random() % 3 == 0 ? uchar(random() % 256) : (x / 7 + y / 5) % 2 ? 255 : 0;
        const QImage expected = referenceBlur(mask, c.sigma);
        QImage blurred = mask.copy();
        captions::blurAlphaMask(blurred, c.sigma);
        EXPECT_EQ(blurred, expected);
    }
}

TEST(BlurTest, NoBlurAndOtherFormatsLeaveTheMask)
{
    QImage mask(20, 10, QImage::Format_Alpha8);
    mask.fill(0);
    mask.scanLine(5)[10] = 200;
    QImage same = mask.copy();
    captions::blurAlphaMask(same, 0);
    EXPECT_EQ(same, mask);
    QImage argb(20, 10, QImage::Format_ARGB32_Premultiplied);
    argb.fill(Qt::red);
    QImage untouched = argb.copy();
    captions::blurAlphaMask(untouched, 2);
    EXPECT_EQ(untouched, argb);
}
