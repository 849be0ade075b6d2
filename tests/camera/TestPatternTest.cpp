/*
 * Checks that the generated camera picture depends on its size and frame index alone, stands
 * upright in portrait and landscape, and is null for an empty size. Each size comes from
 * testPatternSize and goes straight into testPatternFrame, so no camera is involved.
 */
#include "platform/camera/TestPattern.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using testsupport::maxChannelDifference;

TEST(TestPatternTest, SameIndexSamePixelsNextIndexMoves)
{
    const QSize size = camera::testPatternSize(false);
    const QImage a = camera::testPatternFrame(size, 17);
    const QImage b = camera::testPatternFrame(size, 17);
    const QImage c = camera::testPatternFrame(size, 18);
    ASSERT_EQ(a.size(), QSize(1280, 960));
    EXPECT_EQ(a.format(), QImage::Format_RGBA8888);
    EXPECT_EQ(maxChannelDifference(a, b), 0);
    // Some channel must differ by more than 32, so a barely visible change between neighbouring
    // indices does not count as movement.
    EXPECT_GT(maxChannelDifference(a, c), 32);
}

TEST(TestPatternTest, BarsAreUprightInBothOrientations)
{
    for (bool portrait : {false, true}) {
        const QSize size = camera::testPatternSize(portrait);
        const QImage frame = camera::testPatternFrame(size, 0);
        ASSERT_EQ(frame.size(), size);
        EXPECT_EQ(portrait, size.height() > size.width());
        // White bar at the top left, black bar at the top right, bars across the top.
        const int y = size.height() / 8;
        EXPECT_EQ(frame.pixel(2, y), qRgb(255, 255, 255));
        EXPECT_EQ(frame.pixel(size.width() - 3, y), qRgb(0, 0, 0));
        // 5/16 of the width is the middle of its third eighth: x = 400 when the width is 1280.
        EXPECT_EQ(frame.pixel(size.width() * 5 / 16, y), qRgb(0, 255, 255)); // third bar: cyan
        for (int x = 0; x < size.width(); x += 7)
            EXPECT_EQ(qAlpha(frame.pixel(x, size.height() - 1)), 255);
    }
}

TEST(TestPatternTest, EmptySizeGivesNullFrame)
{
    EXPECT_TRUE(camera::testPatternFrame(QSize(0, 10), 1).isNull());
}

} // namespace
