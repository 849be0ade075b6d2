// The light and filter controls: slider mappings and labels, the turn and
// mirror bookkeeping against the export, choosing lights and filters, and the
// preview refresh in capture and edit mode.
#include "tests/consoles/ConsoleFixture.h"

#include "edit/ResourceImage.h"
#include "edit/ShareImage.h"

#include <QImage>
#include <QString>

#include <cmath>
#include <algorithm>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace consoletest {
namespace {

// The tests load a view controller for a named device, change the light or filter through sliders,
// buttons or direct calls, and check that the recorded imageInfo(), the live preview filters and
// the marked widgets agree. Turns and mirrors are written as short strings that applyOps() plays
// on the light controls. Pictures are checked against buildExportLight() and composeLitPhoto(),
// which get the recorded state and not the preview's own picture, so a gap between what is
// recorded and what is shown turns up as a pixel difference. load() comes before any use of vc,
// and a camera of the test's own has to be set before it.
constexpr double kPi = std::numbers::pi;

using testsupport::maxChannelDifference;

// --- Slider mappings ----------------------------------------------------------------

struct SliderCase
{
    float value;
    const char* text;
};

// The fractional values tell truncation from rounding: 37.9 and 99.99 would read 38% and 100% if
// rounded. The last entry, 0.5, is also the opacity that the independence check after the loop
// expects to find.
const SliderCase kSliderCases[] = {
    {0, "0%"}, {50, "50%"}, {100, "100%"}, {37.9f, "37%"}, {99.99f, "99%"}, {0.5f, "0%"},
};

// The parameter is the device name handed to load(), so the whole slider test runs once for each
// device in the suite.
class SliderMapping : public ConsoleFixture, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(SliderMapping, HueAndOpacityFollowTheSlidersAndLabelsTruncate)
{
    load(GetParam());
    // Where uiType() is not 2, the hue and opacity pages exist only after their tabs have been
    // opened, and the slider lookups below would otherwise find nothing.
    if (vc->uiType() != 2) {
        openTab(301);
        openTab(302);
    }
    auto* hue = light<kit::Slider>(33);
    auto* opacity = light<kit::Slider>(34);
    ASSERT_NE(hue, nullptr);
    ASSERT_NE(opacity, nullptr);
    EXPECT_EQ(hue->minimumValue(), 0);
    EXPECT_EQ(hue->maximumValue(), 100);
    EXPECT_EQ(opacity->maximumValue(), 100);

    for (const SliderCase& c : kSliderCases) {
        SCOPED_TRACE(c.value);
        slide(hue, c.value);
        // Hue runs from 0 to 2 over the slider's 0 to 100, so the middle position 50 gives 1.0.
        // The recorded value and the live filter are checked separately because either could be
        // updated without the other.
        EXPECT_FLOAT_EQ(vc->preview().imageInfo().hue(), c.value / 50.0f);
        EXPECT_FLOAT_EQ(vc->preview().lightFilter()->hue(), c.value / 50.0f);
        EXPECT_EQ(light<kit::Label>(31)->text(), QString::fromLatin1(c.text));

        slide(opacity, c.value);
        // Opacity divides by 100 rather than 50, so the same slider value 50 gives 0.5 here and
        // 1.0 for hue.
        EXPECT_FLOAT_EQ(vc->preview().imageInfo().opacity(), c.value / 100.0f);
        EXPECT_FLOAT_EQ(vc->preview().lightFilter()->opacity(), c.value / 100.0f);
        EXPECT_EQ(light<kit::Label>(32)->text(), QString::fromLatin1(c.text));
    }
    // The two controls are independent.
    slide(hue, 20);
    // The loop left opacity at 0.5 / 100 = 0.005, and moving hue to 20 must not disturb it or its
    // label.
    EXPECT_FLOAT_EQ(vc->preview().imageInfo().opacity(), 0.005f);
    EXPECT_EQ(light<kit::Label>(32)->text(), QStringLiteral("0%"));
}

INSTANTIATE_TEST_SUITE_P(Devices, SliderMapping, ::testing::Values("phone", "phone-tall", "tablet"),
                         [](const auto& info) { return testName(info.param); });

// --- Turns and mirrors --------------------------------------------------------------------

void applyOps(ViewController& vc, const std::string& ops)
{
    // Operations run from left to right, and the order matters: "LH" and "HL" generally leave
    // different pictures.
    for (char op : ops) {
        switch (op) {
        case 'L':
            vc.lightControls().leftRotate();
            break;
        case 'R':
            vc.lightControls().rightRotate();
            break;
        case 'H':
            vc.lightControls().flipHorizontal();
            break;
        case 'V':
            vc.lightControls().flipVertical();
            break;
        default:
            // FAIL() returns from this helper only. The rest of the string is skipped and the test
            // is marked as failed, but the calling test goes on.
            FAIL() << "unknown operation " << op;
        }
    }
}

// The eight placements of a square picture (turns and mirrors).
std::vector<QImage> placements(const QImage& image)
{
    std::vector<QImage> out;
    // Indices 0 to 3 are the plain image at 0, 90, 180 and 270 degrees, and 4 to 7 are the
    // mirrored image at the same turns. A top to bottom mirror needs no entry of its own, since it
    // equals a left to right mirror followed by a half turn.
    for (bool mirrored : {false, true}) {
        QImage base = mirrored ? ImageFilter::mirrorLeftRight(image) : image;
        for (int k = 0; k < 4; ++k)
            out.push_back(ImageFilter::turn(base, k * kPi / 2));
    }
    return out;
}

// One sequence to play on one device; scale is the number of pixels per point, which sets the
// pixel size of the light.
struct TurnCase
{
    const char* device;
    qreal scale;
    const char* ops;
};

void PrintTo(const TurnCase& c, std::ostream* os)
{
    *os << c.device << " at scale " << c.scale << ": " << c.ops;
}

class TurnsAgainstExport : public ConsoleFixture, public ::testing::WithParamInterface<TurnCase>
{
};

// Whatever the sequence, the recorded orientation applied by the export to a
// fresh light gives the preview's light.
TEST_P(TurnsAgainstExport, RecordedOrientationRebuildsThePreviewLight)
{
    const TurnCase& c = GetParam();
    load(c.device, c.scale);
    // Taken before any operation, so it serves both as the unturned reference and as the source of
    // the expected pixel size.
    const QImage fresh = vc->preview().lastLight();
    const QSize pixels = fresh.size();
    ASSERT_EQ(pixels.width(), qRound(vc->preview().captureView()->bounds().width() * c.scale));

    // The light must look different in each placement, or a wrong turn would pass.
    const std::vector<QImage> all = placements(fresh);
    // All 28 pairs of the eight placements must differ by more than 40 in some channel, far above
    // the tolerance of 1 used for the export below.
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j)
            ASSERT_GT(maxChannelDifference(all[i], all[j]), 40) << "placements " << i << " and " << j;

    applyOps(*vc, c.ops);

    const std::string ops = c.ops;
    // Only parity matters for these three flags, whatever the order of the operations. "RRHLV" has
    // three turns, one H and one V, so it ends not portrait and with both flips set.
    const long turns = std::count(ops.begin(), ops.end(), 'L') + std::count(ops.begin(), ops.end(), 'R');
    EXPECT_EQ(vc->preview().imageInfo().isPortrait(), turns % 2 == 0);
    EXPECT_EQ(vc->preview().imageInfo().horizontalFlip(), std::count(ops.begin(), ops.end(), 'H') % 2 == 1);
    EXPECT_EQ(vc->preview().imageInfo().verticalFlip(), std::count(ops.begin(), ops.end(), 'V') % 2 == 1);

    // The preview light keeps its pixel grid and scale.
    EXPECT_EQ(vc->preview().lastLight().size(), pixels);
    EXPECT_EQ(vc->preview().lastLight().devicePixelRatio(), c.scale);
    // The light source shows the turned light.
    EXPECT_EQ(maxChannelDifference(vc->preview().lightPicture()->image(), vc->preview().lastLight()), 0);

    // The export starts from a light of its own and gets just the recorded state and the pixel
    // size. It can match the turned preview only if the angle and flips were recorded correctly;
    // the difference of 1 leaves room for rounding.
    const QImage exported = buildExportLight(vc->preview().imageInfo(), pixels);
    EXPECT_LE(maxChannelDifference(exported, vc->preview().lastLight()), 1) << "rotate " << vc->preview().imageInfo().rotate();
}

// Sequences mix turns before, between and after mirrors, as the recorded angle depends on how they
// interleave. The test name joins device and sequence because GoogleTest needs a distinct name for
// each parameter.
INSTANTIATE_TEST_SUITE_P(
    Sequences, TurnsAgainstExport,
    ::testing::Values(TurnCase{"phone", 2, "L"}, TurnCase{"phone", 2, "R"}, TurnCase{"phone", 2, "H"},
                      TurnCase{"phone", 2, "V"}, TurnCase{"phone", 2, "LH"}, TurnCase{"phone", 2, "HL"},
                      TurnCase{"phone", 2, "LV"}, TurnCase{"phone", 2, "VR"}, TurnCase{"phone", 2, "LHL"},
                      TurnCase{"phone", 2, "HVL"}, TurnCase{"phone", 2, "LHVR"}, TurnCase{"phone", 2, "RRHLV"},
                      TurnCase{"phone", 2, "LLLL"}, TurnCase{"phone", 2, "VLHRRVHL"},
                      TurnCase{"phone", 2, "LVLHLVRRHRL"}, TurnCase{"phone-tall", 1, "RHRVLH"},
                      TurnCase{"tablet", 1, "HLLVRH"}),
    [](const auto& info) { return testName(std::string(info.param.device) + "_" + info.param.ops); });

// The state expected after playing ops from angle 0, portrait and unmirrored.
struct AngleCase
{
    const char* ops;
    double rotate;
    bool portrait;
    bool horizontal;
    bool vertical;
};

// The numbers the edit state records; several of them differ from the plain sum
// of the turns by whole turns, which the export's turn does not see.
TEST_F(ConsoleFixture, RecordedAngles)
{
    load("phone");
    // "LHH" and "VVLVV" both come to a single left turn, yet they record -3π/2 and 5π/2, each one
    // whole turn away from the π/2 of "L". The flags agree in all three.
    const AngleCase cases[] = {
        {"L", kPi / 2, false, false, false},
        {"LHL", -2 * kPi, true, true, false},
        {"LLLL", 2 * kPi, true, false, false},
        {"LR", 0, true, false, false},
        {"HH", 0, true, false, false},
        {"LHH", kPi / 2 - 2 * kPi, false, false, false},
        {"RV", kPi / 2, false, false, true},
        {"VVLVV", kPi / 2 + 2 * kPi, false, false, false},
    };
    for (const AngleCase& c : cases) {
        SCOPED_TRACE(c.ops);
        // All four values are reset because each case builds on what is recorded. The picture is
        // not restored, which does no harm as only the recorded numbers are read here.
        vc->preview().imageInfo().setRotate(0);
        vc->preview().imageInfo().setIsPortrait(true);
        vc->preview().imageInfo().setHorizontalFlip(false);
        vc->preview().imageInfo().setVerticalFlip(false);
        applyOps(*vc, c.ops);
        // The angle is a float, and floats near 5π/2 lie about 4.8e-7 apart, so 1e-6 allows
        // roughly two steps of error.
        EXPECT_NEAR(vc->preview().imageInfo().rotate(), c.rotate, 1e-6);
        EXPECT_EQ(vc->preview().imageInfo().isPortrait(), c.portrait);
        EXPECT_EQ(vc->preview().imageInfo().horizontalFlip(), c.horizontal);
        EXPECT_EQ(vc->preview().imageInfo().verticalFlip(), c.vertical);
    }
    // Single precision: a turn and its undoing need not cancel exactly, but close.
    vc->preview().imageInfo().setRotate(0);
    // Only the angle was cleared, so this pair starts from the sideways orientation left by
    // "VVLVV". Rounding π/2 to a float costs about 4.4e-8, which is within the bound of 1e-7.
    applyOps(*vc, "LR");
    EXPECT_LT(std::abs(vc->preview().imageInfo().rotate()), 1e-7);
}

// --- Choosing a light ------------------------------------------------------------------

TEST_F(ConsoleFixture, ChoosingALightResetsItsTuningButNotTheFilter)
{
    load("tablet");
    // The filter console has to be set up before its buttons are looked up by tag.
    vc->lightConsoles().setFilterConsoleView();
    tap(filter<kit::Button>(603));
    // Moves every tuning value off its default, to hue 0.4, opacity 0.3, sideways and mirrored, so
    // that a reset that missed one of them would show.
    slide(light<kit::Slider>(33), 20);
    slide(light<kit::Slider>(34), 30);
    applyOps(*vc, "LH");

    // Light buttons carry the tag 199 plus the light number, so 200 is light 1 and 211 is light
    // 12. Filter buttons use 600 plus the index, so 603 above is filter 3.
    auto* first = light<kit::Button>(200);
    auto* twelfth = light<kit::Button>(211);
    ASSERT_EQ(vc->lightConsoles().btnLastLight(), first);
    tap(twelfth);

    EXPECT_EQ(vc->preview().imageInfo().light(), 12);
    EXPECT_EQ(vc->preview().imageInfo().rotate(), 0.0f);
    EXPECT_TRUE(vc->preview().imageInfo().isPortrait());
    EXPECT_FALSE(vc->preview().imageInfo().horizontalFlip());
    EXPECT_FALSE(vc->preview().imageInfo().verticalFlip());
    EXPECT_EQ(vc->preview().imageInfo().hue(), 1.0f);
    EXPECT_EQ(vc->preview().imageInfo().opacity(), 1.0f);
    EXPECT_EQ(vc->preview().imageInfo().filter(), 3);
    EXPECT_EQ(vc->preview().lightFilter()->hue(), 1.0f);
    EXPECT_EQ(vc->preview().lightFilter()->opacity(), 1.0f);

    // The widgets must follow the reset too: hue 1.0 is slider position 50, and opacity 1.0 is
    // position 100.
    EXPECT_EQ(light<kit::Slider>(33)->value(), 50);
    EXPECT_EQ(light<kit::Slider>(34)->value(), 100);
    EXPECT_EQ(light<kit::Label>(31)->text(), QStringLiteral("50%"));
    EXPECT_EQ(light<kit::Label>(32)->text(), QStringLiteral("100%"));

    EXPECT_EQ(vc->lightConsoles().btnLastLight(), twelfth);
    EXPECT_EQ(twelfth->borderWidth(), 2.0);
    EXPECT_EQ(first->borderWidth(), 0.0);

    // The expected light is the named picture resized with no turn or mirror. An exact match shows
    // that the earlier "LH" was not carried over to the new light.
    const QImage expected = ImageFilter::resizeHD(resourceImage(QStringLiteral("Rays12.jpg")), QSizeF(668, 668));
    EXPECT_EQ(maxChannelDifference(vc->preview().lastLight(), expected), 0);
    EXPECT_EQ(maxChannelDifference(vc->preview().lightPicture()->image(), expected), 0);
}

TEST_F(ConsoleFixture, RetappingTheMarkedLightKeepsEverything)
{
    load("tablet");
    auto* button = light<kit::Button>(204);
    // This first tap selects light 5 and moves the mark, so that the second tap below is the one
    // on a marked button.
    tap(button);
    slide(light<kit::Slider>(33), 80);
    slide(light<kit::Slider>(34), 40);
    applyOps(*vc, "RV");
    const QImage turned = vc->preview().lastLight();
    const auto source = vc->preview().lightPicture();
    const float rotate = vc->preview().imageInfo().rotate();

    tap(button);

    EXPECT_EQ(vc->preview().lightPicture(), source); // not rebuilt
    // Equal cache keys mean the same image data, which is stricter than equal pixels: a light
    // rebuilt with identical content would get a new key.
    EXPECT_EQ(vc->preview().lastLight().cacheKey(), turned.cacheKey());
    EXPECT_EQ(vc->preview().imageInfo().hue(), 1.6f);
    EXPECT_EQ(vc->preview().imageInfo().opacity(), 0.4f);
    EXPECT_EQ(vc->preview().imageInfo().rotate(), rotate);
    EXPECT_TRUE(vc->preview().imageInfo().verticalFlip());
    EXPECT_EQ(light<kit::Slider>(33)->value(), 80);
    EXPECT_EQ(light<kit::Label>(32)->text(), QStringLiteral("40%"));
    EXPECT_EQ(button->borderWidth(), 2.0);
}

// A light whose picture cannot be loaded leaves the light as it was rather than
// blanking the preview's light layer.
TEST_F(ConsoleFixture, ALightThatCannotBeLoadedChangesNothing)
{
    load("tablet");
    // The turn gives the light a state that differs from a fresh one, so an unwanted reset would
    // show in isPortrait().
    applyOps(*vc, "L");
    const auto source = vc->preview().lightPicture();
    const qint64 shown = vc->preview().lastLight().cacheKey();
    // This button belongs to no console and lives only as long as the test. Its tag of 250 asks
    // for light 51, and the mark must stay on the button for light 1.
    kit::Button missing;
    missing.setTag(199 + 51);
    vc->lightControls().changeLightEffect(&missing);
    EXPECT_EQ(vc->lightConsoles().btnLastLight(), light<kit::Button>(200));
    EXPECT_EQ(missing.borderWidth(), 0.0);
    EXPECT_EQ(vc->preview().imageInfo().light(), 1);
    EXPECT_FALSE(vc->preview().imageInfo().isPortrait());
    EXPECT_EQ(vc->preview().lastLight().cacheKey(), shown);
    EXPECT_EQ(vc->preview().lightPicture(), source);
}

// --- Choosing a filter --------------------------------------------------------------------

TEST_F(ConsoleFixture, ChoosingAFilterMovesTheMarkAndLoadsItsTable)
{
    load("phone-tall");
    vc->lightConsoles().setFilterConsoleView_Phone();
    auto* original = filter<kit::Button>(600);
    auto* vivid = filter<kit::Button>(609);
    ASSERT_EQ(vc->lightConsoles().btnLastFilter(), original);

    tap(vivid);
    EXPECT_EQ(vc->preview().imageInfo().filter(), 9);
    EXPECT_EQ(vc->preview().photoFilter()->filterIndex(), 9);
    EXPECT_EQ(vc->lightConsoles().btnLastFilter(), vivid);
    EXPECT_EQ(vivid->borderWidth(), 2.0);
    EXPECT_EQ(original->borderWidth(), 0.0);
    // A filter's caption has the button's tag times ten, so button 609 goes with label 6090. The
    // mark is a border on the button together with an orange caption.
    EXPECT_EQ(vc->lightConsoles().lblLastFilter(), filter<kit::Label>(6090));
    EXPECT_EQ(filter<kit::Label>(6090)->textColor().rgba(), kOrange);
    EXPECT_EQ(filter<kit::Label>(6000)->textColor().rgba(), kWhite);
    // Only the filter changes.
    EXPECT_EQ(vc->preview().imageInfo().light(), 1);
    EXPECT_EQ(vc->preview().imageInfo().hue(), 1.0f);

    // Tapping the marked filter again loads nothing.
    const auto table = vc->preview().photoFilter()->lookupImageSource();
    tap(vivid);
    EXPECT_EQ(vc->preview().photoFilter()->lookupImageSource(), table);

    tap(original);
    EXPECT_EQ(vc->preview().imageInfo().filter(), 0);
    EXPECT_EQ(vc->preview().photoFilter()->filterIndex(), 0);
    EXPECT_NE(vc->preview().photoFilter()->lookupImageSource(), table);
    EXPECT_EQ(maxChannelDifference(vc->preview().photoFilter()->lookupImageSource()->image(),
                                   resourceImage(QStringLiteral("lookup0.png"))),
              0);
    EXPECT_EQ(filter<kit::Label>(6090)->textColor().rgba(), kWhite);
    EXPECT_EQ(filter<kit::Label>(6000)->textColor().rgba(), kOrange);
}

// --- Refreshing the preview ---------------------------------------------------------------

// In edit mode every change shows exactly one new preview frame: the screen
// blend of the current light and the photo, equal to the export of the edit
// state at preview size.
TEST_F(ConsoleFixture, EditModeShowsOneFrameEqualToTheExportAfterEachChange)
{
    load("phone");
    vc->lightConsoles().setFilterConsoleView_Phone();
    const QImage photo = testsupport::gradientImage(320, 320);
    enterEditMode(photo);
    ASSERT_TRUE(vc->isEditMode());
    ASSERT_NE(vc->preview().photoPicture(), nullptr);

    // Counts the frames leaving the blend filter. Each step compares with the count taken just
    // before it, so frames from setting up do not matter.
    auto counter = std::make_shared<FrameCounter>();
    vc->preview().blendFilter()->addTarget(counter);

    // The phone's hue and opacity pages are built by their tabs.
    openTab(301);
    openTab(302);
    // The steps build on one another without a reset. Choosing a light after several turns and
    // then turning again checks that the new light starts from a clean orientation while filter 12
    // stays on.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"hue", [&] { slide(light<kit::Slider>(33), 23); }},
        {"opacity", [&] { slide(light<kit::Slider>(34), 65); }},
        {"left", [&] { vc->lightControls().leftRotate(); }},
        {"mirror left to right", [&] { vc->lightControls().flipHorizontal(); }},
        {"right", [&] { vc->lightControls().rightRotate(); }},
        {"mirror top to bottom", [&] { vc->lightControls().flipVertical(); }},
        {"filter", [&] { tap(filter<kit::Button>(612)); }},
        {"light", [&] { tap(light<kit::Button>(206)); }},
        {"left after light", [&] { vc->lightControls().leftRotate(); }},
        {"hue after light", [&] { slide(light<kit::Slider>(33), 90); }},
        {"filter again", [&] { tap(filter<kit::Button>(604)); }},
    };
    for (const auto& [name, run] : steps) {
        SCOPED_TRACE(name);
        const int before = counter->frames();
        run();
        settle();
        // An exact count catches both a change that renders nothing and one that renders twice,
        // for instance once for the light and once for the blend.
        EXPECT_EQ(counter->frames(), before + 1);
        // The expected frame is composed afresh from the photo and the recorded state, so an error
        // in an earlier step cannot hide in a picture carried along by the preview.
        const QImage expected = composeLitPhoto(photo, vc->preview().imageInfo());
        EXPECT_LE(maxChannelDifference(vc->preview().captureView()->currentFrame(), expected), 1);
    }
}

// In capture mode a change of the light or filter waits for the next camera
// frame, which shows it.
TEST_F(ConsoleFixture, CaptureModeShowsChangesWithTheNextCameraFrame)
{
    auto manual = std::make_shared<gpu::ManualCameraSource>();
    // Set before load() so that the controller starts with this source as its still camera. Frames
    // then arrive only when the test pushes them.
    camera = manual;
    load("phone");
    vc->lightConsoles().setFilterConsoleView_Phone();
    openTab(302);
    ASSERT_EQ(vc->preview().stillCamera(), camera);
    ASSERT_FALSE(vc->isEditMode());

    auto counter = std::make_shared<FrameCounter>();
    vc->preview().blendFilter()->addTarget(counter);

    // A black photo leaves just the light (through the filter's black) to compare.
    QImage frame(240, 320, QImage::Format_RGBA8888);
    // The frame is 240 by 320 while the preview is square. As it is black all over, cropping or
    // scaling cannot affect the comparison with the 320 by 320 black image below.
    frame.fill(Qt::black);
    const QImage blackPreview = [] {
        QImage img(320, 320, QImage::Format_RGBA8888);
        img.fill(Qt::black);
        return img;
    }();

    // The first frame gives the camera side of the blend an input before the steps begin, and
    // shows that one pushed frame yields one preview frame.
    manual->pushFrame(frame);
    settle();
    ASSERT_EQ(counter->frames(), 1);

    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"opacity", [&] { slide(light<kit::Slider>(34), 30); }},
        {"left", [&] { vc->lightControls().leftRotate(); }},
        {"mirror", [&] { vc->lightControls().flipVertical(); }},
        {"filter", [&] { tap(filter<kit::Button>(612)); }},
        {"light", [&] { tap(light<kit::Button>(219)); }},
    };
    for (const auto& [name, run] : steps) {
        SCOPED_TRACE(name);
        const int before = counter->frames();
        // The change is made and settled without a camera frame, so the count must stand still.
        // The push that follows must then add exactly one frame, already showing the new state.
        run();
        settle();
        EXPECT_EQ(counter->frames(), before) << "a still alone must not render over the camera";
        manual->pushFrame(frame);
        settle();
        EXPECT_EQ(counter->frames(), before + 1);
        const QImage expected = composeLitPhoto(blackPreview, vc->preview().imageInfo());
        EXPECT_LE(maxChannelDifference(vc->preview().captureView()->currentFrame(), expected), 1);
    }
}

} // namespace
} // namespace consoletest
