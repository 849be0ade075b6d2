/*
 * Checks how the text of a camera setting is read into a kind and an argument, or into an error
 * message. A table of texts runs through one parameterized test, which looks at the choice only
 * when the text is valid. Two single tests cover the expansion of the home folder and the wording
 * of the error.
 */
#include "platform/camera/CameraChoice.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using Kind = camera::CameraChoice::Kind;

struct ChoiceCase {
    const char* text;
    bool valid;
    Kind kind;
    // Compared only when `valid` is true; in a rejected row the kind and argument are mere
    // fillers.
    QString argument;
};

class CameraChoiceParsing : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(CameraChoiceParsing, ReadsTheChoice)
{
    const ChoiceCase& c = GetParam();
    const camera::CameraChoiceParse parsed = camera::parseCameraChoice(QString::fromUtf8(c.text));
    ASSERT_EQ(bool(parsed), c.valid) << c.text;
    if (c.valid) {
        EXPECT_EQ(parsed.choice->kind, c.kind) << c.text;
        EXPECT_EQ(parsed.choice->argument, c.argument) << c.text;
        EXPECT_TRUE(parsed.error.isEmpty());
    } else {
        EXPECT_FALSE(parsed.error.isEmpty()) << c.text;
    }
}

// Only the first colon separates: "file:C:odd:name.jpg" gives the argument "C:odd:name.jpg".
// Blanks around a text are dropped, upper and lower case differ, and a prefix with nothing after
// it is rejected. Empty text is valid and means the device without an argument.
INSTANTIATE_TEST_SUITE_P(
    Texts, CameraChoiceParsing,
    ::testing::Values(
        ChoiceCase{"", true, Kind::Device, {}},
        ChoiceCase{"camera", true, Kind::Device, {}},
        ChoiceCase{"  test-pattern ", true, Kind::TestPattern, {}},
        ChoiceCase{"none", true, Kind::None, {}},
        ChoiceCase{"file:/pictures/beach.jpg", true, Kind::File, "/pictures/beach.jpg"},
        ChoiceCase{"file:relative/a b.png", true, Kind::File, "relative/a b.png"},
        ChoiceCase{"file:C:odd:name.jpg", true, Kind::File, "C:odd:name.jpg"},
        ChoiceCase{"device:/dev/video2", true, Kind::Device, "/dev/video2"},
        ChoiceCase{"device:USB Camera", true, Kind::Device, "USB Camera"},
        ChoiceCase{"file:", false, Kind::None, {}},
        ChoiceCase{"device:", false, Kind::None, {}},
        ChoiceCase{"Test-Pattern", false, Kind::None, {}},
        ChoiceCase{"webcam", false, Kind::None, {}},
        ChoiceCase{"/pictures/beach.jpg", false, Kind::None, {}}));

TEST(CameraChoiceTest, HomeFolderIsExpandedInFilePaths)
{
    const auto parsed = camera::parseCameraChoice(QStringLiteral("file:~/shot.jpg"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed.choice->argument, QDir::homePath() + QStringLiteral("/shot.jpg"));
}

TEST(CameraChoiceTest, UnknownChoiceNamesItselfInTheMessage)
{
    const auto parsed = camera::parseCameraChoice(QStringLiteral("webcam"));
    EXPECT_TRUE(parsed.error.contains(QStringLiteral("\"webcam\""))) << parsed.error.toStdString();
}

} // namespace
