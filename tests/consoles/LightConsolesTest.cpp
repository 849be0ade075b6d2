// The light and filter consoles on the three device classes: catalogues and
// their layout, the phone's lazily built tab pages, the marks and names, and
// the controls driven by touches.
#include "tests/consoles/ConsoleFixture.h"

#include "edit/PhotoLookupFilter.h"
#include "edit/UserFilter.h"
#include "edit/light/LightConsoles.h"
#include "platform/kit/EventDispatcher.h"
#include "platform/kit/RunLoop.h"

#include <QColor>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <numbers>
#include <string>
#include <vector>

namespace consoletest {
namespace {

// --- Catalogue layout ------------------------------------------------------------------

struct CatalogueCase
{
    const char* device;
    // The light and the filter console are both expected at this frame.
    QRectF console;
    QSizeF effectContent;
    // Effects 1, 2, 49 and 50.
    QRectF effect1, effect2, effect49, effect50;
    qreal effectCorner;
    QSizeF filterContent;
    // Filters 0, 1 and 20.
    QRectF filter0, filter1, filter20;
    // On the tablet this is half of the 72-point side, which makes the filter buttons round.
    qreal filterCorner;
    // In the button's own coordinates: the lowest 30 percent, for example 50 × 0.3 = 15 points
    // high starting at 35.
    QRectF nameStrip;
};

// The figures follow from the slot steps. On "phone" the step is 70: effect 49 starts at 10 + 48 ×
// 70 = 3370 and the content ends at 10 + 50 × 70 = 3510. On the tablet rows are 102 apart, so 17
// rows of effects take 1734. The filter content has room for 22 slots, the import button being the
// last: 10 + 22 × 70 = 1550 on "phone", and 8 rows or 816 on the tablet.
const CatalogueCase kCatalogues[] = {
    {"phone", QRectF(0, 320, 320, 90), QSizeF(3510, 60), QRectF(10, 5.5, 50, 50), QRectF(80, 5.5, 50, 50),
     QRectF(3370, 5.5, 50, 50), QRectF(3440, 5.5, 50, 50), 7, QSizeF(1550, 60), QRectF(10, 5.5, 50, 50),
     QRectF(80, 5.5, 50, 50), QRectF(1410, 5.5, 50, 50), 7, QRectF(0, 35, 50, 15)},
    // Two rows, filled down then across.
    {"phone-tall", QRectF(0, 320, 320, 150), QSizeF(1760, 115), QRectF(10, 5, 50, 50), QRectF(10, 61, 50, 50),
     QRectF(1690, 5, 50, 50), QRectF(1690, 61, 50, 50), 7, QSizeF(780, 115), QRectF(10, 5, 50, 50),
     QRectF(10, 61, 50, 50), QRectF(710, 5, 50, 50), 7, QRectF(0, 35, 50, 15)},
    // Three columns; the seventeenth row holds effects 49 and 50 only.
    {"tablet", QRectF(668, 0, 356, 718), QSizeF(350, 1734), QRectF(35, 15, 72, 72), QRectF(142, 15, 72, 72),
     QRectF(35, 1647, 72, 72), QRectF(142, 1647, 72, 72), 10, QSizeF(350, 816), QRectF(35, 15, 72, 72),
     QRectF(142, 15, 72, 72), QRectF(249, 627, 72, 72), 36, QRectF(0, 50.4, 72, 21.6)},
};

void PrintTo(const CatalogueCase& c, std::ostream* os)
{
    *os << c.device;
}

class Catalogues : public ConsoleFixture, public ::testing::WithParamInterface<CatalogueCase>
{
protected:
    void buildFilterConsole()
    {
        // The type 2 screen is the tablet; both phone sizes share the other builder.
        if (vc->uiType() == 2)
            vc->lightConsoles().setFilterConsoleView();
        else
            vc->lightConsoles().setFilterConsoleView_Phone();
    }
};

// Checks the light console as the screen builds it, then builds the filter console by hand and
// checks that in the same way. Positions are sampled at the first and last buttons, while tags,
// corners and marks are checked on each button.
TEST_P(Catalogues, FiftyEffectsAndTwentyOneFiltersWhereTheyBelong)
{
    const CatalogueCase& c = GetParam();
    load(c.device);
    ASSERT_NE(vc->lightConsoles().lightConsoleView(), nullptr);
    EXPECT_EQ(vc->lightConsoles().lightConsoleView()->frame(), c.console);
    EXPECT_EQ(vc->lightConsoles().lightConsoleView()->superview(), vc->view());
    EXPECT_EQ(vc->lightConsoles().lightConsoleView()->backgroundColor(), QColor(Qt::white));

    // Every effect once, and nothing past the last.
    auto* effects = qobject_cast<kit::ScrollView*>(light<kit::Button>(200)->superview());
    ASSERT_NE(effects, nullptr);
    // Effect n carries tag 199 + n, so the tags 200 to 249 cover effects 1 to 50.
    for (int tag = 200; tag <= 249; ++tag) {
        auto* button = light<kit::Button>(tag);
        ASSERT_NE(button, nullptr) << tag;
        EXPECT_EQ(button->superview(), effects) << tag;
        EXPECT_FALSE(button->currentImage().isNull()) << "thumbnail of effect " << tag - 199;
        EXPECT_EQ(button->cornerRadius(), c.effectCorner);
        EXPECT_TRUE(button->clipsToBounds());
        EXPECT_EQ(button->borderColor().rgba(), kOrange);
        EXPECT_EQ(button->borderWidth(), tag == 200 ? 2.0 : 0.0) << tag;
    }
    // With 50 different tags found above, a count of 50 leaves no room for a stray or repeated
    // view.
    EXPECT_EQ(effects->subviews().size(), 50);
    EXPECT_EQ(effects->contentSize(), c.effectContent);
    EXPECT_EQ(light<kit::Button>(200)->frame(), c.effect1);
    EXPECT_EQ(light<kit::Button>(201)->frame(), c.effect2);
    EXPECT_EQ(light<kit::Button>(248)->frame(), c.effect49);
    EXPECT_EQ(light<kit::Button>(249)->frame(), c.effect50);
    EXPECT_EQ(vc->lightConsoles().btnLastLight(), light<kit::Button>(200));

    // The filter console waits for its first use.
    EXPECT_EQ(vc->lightConsoles().filterConsoleView(), nullptr);
    buildFilterConsole();
    ASSERT_NE(vc->lightConsoles().filterConsoleView(), nullptr);
    EXPECT_EQ(vc->lightConsoles().filterConsoleView()->frame(), c.console);
    EXPECT_EQ(vc->lightConsoles().filterConsoleView()->superview(), vc->view());

    auto* filters = qobject_cast<kit::ScrollView*>(filter<kit::Button>(600)->superview());
    ASSERT_NE(filters, nullptr);
    // The 21 filters and the button that imports one of the user's own.
    EXPECT_EQ(filters->subviews().size(), 22);
    for (int tag = 600; tag <= 620; ++tag) {
        auto* button = filter<kit::Button>(tag);
        ASSERT_NE(button, nullptr) << tag;
        EXPECT_FALSE(button->currentImage().isNull()) << "thumbnail of filter " << tag - 600;
        EXPECT_EQ(button->cornerRadius(), c.filterCorner);
        // A name label's tag is ten times its button's: 600 has 6000 and 620 has 6200. The later
        // checks reach the labels as 6000 + 10 × f.
        auto* name = qobject_cast<kit::Label*>(button->viewWithTag(10 * tag));
        ASSERT_NE(name, nullptr) << tag;
        EXPECT_EQ(name->superview(), button);
        EXPECT_EQ(name->frame(), c.nameStrip);
    }
    EXPECT_EQ(filters->contentSize(), c.filterContent);
    EXPECT_EQ(filter<kit::Button>(600)->frame(), c.filter0);
    EXPECT_EQ(filter<kit::Button>(601)->frame(), c.filter1);
    EXPECT_EQ(filter<kit::Button>(620)->frame(), c.filter20);

    // Built before any filter could be chosen: "Original" is marked.
    EXPECT_EQ(vc->lightConsoles().btnLastFilter(), filter<kit::Button>(600));
    EXPECT_EQ(vc->lightConsoles().lblLastFilter(), filter<kit::Label>(6000));
    for (int f = 0; f <= 20; ++f) {
        EXPECT_EQ(filter<kit::Button>(600 + f)->borderWidth(), f == 0 ? 2.0 : 0.0) << f;
        EXPECT_EQ(filter<kit::Label>(6000 + 10 * f)->textColor().rgba(), f == 0 ? kOrange : kWhite) << f;
    }

    // Built once: a second call keeps the console.
    kit::View* console = vc->lightConsoles().filterConsoleView();
    // Comparing the pointers shows that the first console was kept and not replaced by an equal
    // one.
    buildFilterConsole();
    EXPECT_EQ(vc->lightConsoles().filterConsoleView(), console);
}

TEST_P(Catalogues, FilterNamesInOrder)
{
    load(GetParam().device);
    buildFilterConsole();
    // The place in this list is the filter's number in the edit state, so the order matters as
    // much as the wording.
    const char* names[21] = {"Original", "Dusk",  "Sweet", "Aqua",    "Laguna",  "Haze",  "Violet",
                             "Clarify",  "IceBlue", "Vivid", "Memory", "Mild",    "Faded", "Sepia",
                             "Bronze",   "Elegant", "Holiday", "Fresh", "Film",   "Pop",   "Fashion"};
    for (int f = 0; f <= 20; ++f)
        EXPECT_EQ(filter<kit::Label>(6000 + 10 * f)->text(), QString::fromLatin1(names[f])) << f;
}

INSTANTIATE_TEST_SUITE_P(Devices, Catalogues, ::testing::ValuesIn(kCatalogues),
                         [](const auto& info) { return testName(info.param.device); });

// The mark is the edit state's at the moment a console is built.
TEST_F(ConsoleFixture, ConsolesMarkTheEditStateWhenBuilt)
{
    load("phone");
    // Set on the edit state directly, before the console exists, so the mark can't come from a
    // tap. Filter 14 belongs to button 614 and label 6140.
    vc->preview().imageInfo().setFilter(14);
    vc->lightConsoles().setFilterConsoleView_Phone();
    EXPECT_EQ(vc->lightConsoles().btnLastFilter(), filter<kit::Button>(614));
    EXPECT_EQ(filter<kit::Button>(614)->borderWidth(), 2.0);
    EXPECT_EQ(filter<kit::Button>(600)->borderWidth(), 0.0);
    EXPECT_EQ(filter<kit::Label>(6140)->textColor().rgba(), kOrange);
    EXPECT_EQ(filter<kit::Label>(6000)->textColor().rgba(), kWhite);
}

// --- The user's own filters ---------------------------------------------------------------

// A table that swaps red and blue: easy to see in a rendered table.
QByteArray swapCube()
{
    // In a .cube file red changes fastest, so bit 0 of i is the red input, bit 1 green and bit 2
    // blue. Each row writes bit 2 first, as the red output. Row 1, pure red, becomes "0 0 1",
    // which is blue; row 4, pure blue, becomes "1 0 0".
    QByteArray text = "TITLE \"Swap\"\nLUT_3D_SIZE 2\n";
    for (int i = 0; i < 8; ++i)
        text += QByteArray(i & 4 ? "1 " : "0 ") + (i & 2 ? "1 " : "0 ") + (i & 1 ? "1\n" : "0\n");
    return text;
}

// Runs on the same device cases as Catalogues, with the shared filter catalogue pointed at a
// scratch directory. The catalogue and the file chooser both outlive a test, so TearDown has to
// put them back.
class UserFilters : public Catalogues
{
protected:
    void SetUp() override
    {
        Catalogues::SetUp();
        // Loaded before the test builds a console, which would otherwise show whatever filters the
        // catalogue held.
        UserFilterCatalog::shared().load(UserFilterStore(m_dir.path() + "/filters"));
    }
    void TearDown() override
    {
        LightConsoles::setTableFileChooser({});
        // The base class takes the screen down first, so no console is left when the catalogue
        // changes under it.
        Catalogues::TearDown();
        // Nothing is ever stored under this path, so the tests that follow start with no user
        // filters.
        UserFilterCatalog::shared().load(UserFilterStore(m_dir.path() + "/none"));
    }
    QString file(const char* name, const QByteArray& bytes)
    {
        QFile f(m_dir.path() + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    void choose(const QString& path)
    {
        // Stands in for the file dialog and answers with the path at once. The path is captured by
        // value because the chooser is called after this function has returned.
        LightConsoles::setTableFileChooser([path](const QString&) { return path; });
    }
    QTemporaryDir m_dir;
};

// Follows one filter through its life: a refused file, a successful import, the choice that comes
// with it, and its removal. The import button's frame is the guide throughout, as it moves on by a
// slot and comes back.
TEST_P(UserFilters, ImportedAfterTheBuiltInOnesChosenAndRemoved)
{
    load(GetParam().device);
    buildFilterConsole();
    LightConsoles& consoles = vc->lightConsoles();
    auto* import = filter<kit::Button>(LightConsoles::kImportFilterTag);
    ASSERT_NE(import, nullptr);
    // Filters 0 to 20 fill the first 21 slots, so the import button stands where filter 21 will
    // go.
    const QRectF slot21 = import->frame();
    EXPECT_EQ(slot21.size(), filter<kit::Button>(620)->frame().size());

    // A bad file: told, nothing added.
    choose(file("bad.cube", "LUT_3D_SIZE 2\n0 0 0\n"));
    // A table of size 2 needs 2 × 2 × 2 = 8 rows and this file has one. importUserFilter returns
    // the message to show; an empty string means success.
    EXPECT_TRUE(consoles.importUserFilter().contains(QStringLiteral("LUT_3D_SIZE 2 needs 8")));
    EXPECT_EQ(filter<kit::Button>(621), nullptr);
    EXPECT_TRUE(UserFilterCatalog::shared().items().empty());

    // A good one takes the import button's place and is chosen at once.
    choose(file("swap.cube", swapCube()));
    EXPECT_TRUE(consoles.importUserFilter().isEmpty());
    auto* mine = filter<kit::Button>(621);
    ASSERT_NE(mine, nullptr);
    // The new filter gets number 21, button tag 621 and label tag 6210, in line with the built-in
    // ones. Its name comes from the TITLE line of the file.
    EXPECT_EQ(mine->frame(), slot21);
    EXPECT_EQ(filter<kit::Label>(6210)->text(), QStringLiteral("Swap"));
    EXPECT_FALSE(mine->currentImage().isNull());
    EXPECT_NE(filter<kit::Button>(LightConsoles::kImportFilterTag)->frame(), slot21);
    EXPECT_EQ(vc->preview().imageInfo().filter(), 21);
    EXPECT_EQ(consoles.btnLastFilter(), mine);
    EXPECT_EQ(filter<kit::Button>(600)->borderWidth(), 0.0);
    ASSERT_NE(vc->preview().photoFilter(), nullptr);
    EXPECT_EQ(vc->preview().photoFilter()->filterIndex(), 21);
    // The stage's table is the user's: pure red comes out blue.
    const QImage table = PhotoLookupFilter::tableImage(21);
    // The pixel at (63, 0) holds the answer for full red without green or blue.
    EXPECT_EQ(table.pixel(63, 0), qRgb(0, 0, 255));

    // Removing the chosen filter goes back to "Original" and closes the gap.
    EXPECT_NE(filter<kit::Button>(LightConsoles::kUserFilterRemoveTag), nullptr);
    EXPECT_TRUE(consoles.removeUserFilter(21));
    EXPECT_EQ(filter<kit::Button>(621), nullptr);
    EXPECT_EQ(filter<kit::Button>(LightConsoles::kImportFilterTag)->frame(), slot21);
    EXPECT_EQ(vc->preview().imageInfo().filter(), 0);
    EXPECT_EQ(consoles.btnLastFilter(), filter<kit::Button>(600));
    EXPECT_TRUE(UserFilterCatalog::shared().items().empty());
    // Number 21 is free again, so a second removal finds nothing and says so.
    EXPECT_FALSE(consoles.removeUserFilter(21));
}

INSTANTIATE_TEST_SUITE_P(Devices, UserFilters, ::testing::ValuesIn(kCatalogues),
                         [](const auto& info) { return testName(info.param.device); });

// --- Phone pages ------------------------------------------------------------------------

class PhonePages : public ConsoleFixture, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(PhonePages, PagesAreBuiltOnFirstChoiceAndThenOnlyShown)
{
    load(GetParam());
    // Type 1 is the tall phone. In both sizes the page reaches the bottom of the console: 32 + 118
    // = 150 and 27 + 63 = 90.
    const bool tall = vc->uiType() == 1;
    const QRectF page = tall ? QRectF(0, 32, 320, 118) : QRectF(0, 27, 320, 63);

    const char* titles[4] = {"Effects", "Hue", "Opacity", "Angle"};
    for (int i = 0; i < 4; ++i) {
        auto* tab = light<kit::Button>(300 + i);
        ASSERT_NE(tab, nullptr);
        // Four tabs of 80 points fill the 320-point width.
        EXPECT_EQ(tab->frame(), QRectF(80 * i, 0, 80, tall ? 30 : 25));
        EXPECT_EQ(tab->titleForState(kit::StateNormal), QString::fromLatin1(titles[i]));
        EXPECT_EQ(tab->titleColorForState(kit::StateNormal).rgba(), kGrey);
        EXPECT_EQ(tab->titleColorForState(kit::StateSelected).rgba(), kOrange);
        EXPECT_EQ(tab->isSelected(), i == 0);
    }
    // Only the effects page exists at first.
    kit::View* effects = light(310);
    // A page's tag is its tab's plus 10, so tab 300 shows page 310.
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(effects->frame(), page);
    EXPECT_EQ(effects->alpha(), 1.0);
    for (int tag : {311, 312, 313})
        EXPECT_EQ(light(tag), nullptr) << tag;

    // The tabs are opened out of order, so that a page has to come from its own tab and not from
    // its turn. Earlier pages are hidden by an alpha of 0 and stay in the console; pages not built
    // yet are skipped in the inner loop.
    for (int tab : {301, 303, 302}) {
        openTab(tab);
        kit::View* shown = light(tab + 10);
        ASSERT_NE(shown, nullptr) << tab;
        EXPECT_EQ(shown->frame(), page);
        EXPECT_EQ(shown->alpha(), 1.0);
        for (int other = 300; other <= 303; ++other) {
            EXPECT_EQ(light<kit::Button>(other)->isSelected(), other == tab);
            if (other != tab && light(other + 10)) {
                EXPECT_EQ(light(other + 10)->alpha(), 0.0) << other;
            }
        }
    }
    // Going back shows the pages already built.
    kit::View* hue = light(311);
    openTab(300);
    EXPECT_EQ(light(310), effects);
    EXPECT_EQ(effects->alpha(), 1.0);
    EXPECT_EQ(hue->alpha(), 0.0);
    // A second tap on the chosen tab keeps it chosen and its page shown.
    openTab(301);
    // The tab is already selected here, so code that toggled the selection or hid the previous
    // page last would fail.
    openTab(301);
    EXPECT_EQ(light(311), hue);
    EXPECT_EQ(hue->alpha(), 1.0);
    EXPECT_TRUE(light<kit::Button>(301)->isSelected());
    // Nine views in all; a page built a second time would raise the count even if it were hidden.
    EXPECT_EQ(vc->lightConsoles().lightConsoleView()->subviews().size(), 1 + 4 + 4); // line, tabs, pages

    // The value pages: slider and label where they belong.
    const qreal y = tall ? 45.5 : 18;
    // Tags 33 and 31 are the hue slider and its label, 34 and 32 those of the opacity. The slider
    // starts where the label ends: 10 + 44 = 54.
    EXPECT_EQ(light<kit::Slider>(33)->frame(), QRectF(54, y, 232, 25));
    EXPECT_EQ(light<kit::Label>(31)->frame(), QRectF(10, y, 44, 25));
    EXPECT_EQ(light<kit::Slider>(34)->frame(), QRectF(54, y, 232, 25));
    EXPECT_EQ(light<kit::Label>(32)->frame(), QRectF(10, y, 44, 25));
}

TEST_P(PhonePages, PagesBuiltLaterShowTheEditState)
{
    load(GetParam());
    // The hue page is built and moved; the opacity page is not built yet.
    openTab(301);
    // Moves the hue away from its default of 50, so the reset below can be seen.
    slide(light<kit::Slider>(33), 20);
    // The test means nothing if this page already exists, so it stops here in that case.
    ASSERT_EQ(light(312), nullptr);

    // Choosing a light with only some pages built resets what exists.
    openTab(300);
    // Tag 230 is effect 31. Choosing it has to reset the hue page while the opacity page is still
    // missing.
    tap(light<kit::Button>(230));
    EXPECT_EQ(light<kit::Slider>(33)->value(), 50);
    EXPECT_EQ(light<kit::Label>(31)->text(), QStringLiteral("50%"));
    EXPECT_EQ(vc->preview().imageInfo().light(), 31);

    openTab(302);
    EXPECT_EQ(light<kit::Slider>(34)->value(), 100);
    EXPECT_EQ(light<kit::Label>(32)->text(), QStringLiteral("100%"));

}

// A page built at any later moment reads the values it shows from the edit
// state, not from the defaults.
TEST_P(PhonePages, PagesReadTheirValuesFromTheEditState)
{
    load(GetParam());
    // The edit state's hue of 0.5 shows as 0.5 × 50 = 25 on the slider. The opacity of 0.377 shows
    // as 37.7, and its label cuts the fraction off: 37%.
    vc->preview().imageInfo().setHue(0.5f);
    vc->preview().imageInfo().setOpacity(0.377f);
    openTab(301);
    openTab(302);
    EXPECT_EQ(light<kit::Slider>(33)->value(), 25);
    EXPECT_EQ(light<kit::Label>(31)->text(), QStringLiteral("25%"));
    EXPECT_FLOAT_EQ(light<kit::Slider>(34)->value(), 37.7f);
    EXPECT_EQ(light<kit::Label>(32)->text(), QStringLiteral("37%"));
}

// The names come from the index, because the hyphen in "phone-tall" is not allowed in a test name.
INSTANTIATE_TEST_SUITE_P(Phones, PhonePages, ::testing::Values("phone", "phone-tall"),
                         [](const auto& info) { return info.index == 0 ? "short" : "tall"; });

// --- Angle buttons ----------------------------------------------------------------------

// The four turn and mirror buttons of a console, left to right.
std::vector<kit::Button*> angleButtons(kit::View* container, qreal side)
{
    // The buttons are recognised by their size among the container's direct children, so
    // thumbnails inside the scroll view are not considered. The order of the subviews need not be
    // the order on screen, hence the sort by x.
    std::vector<kit::Button*> out;
    for (kit::View* v : container->subviews()) {
        auto* b = qobject_cast<kit::Button*>(v);
        if (b && b->bounds().size() == QSizeF(side, side))
            out.push_back(b);
    }
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->frame().x() < b->frame().x(); });
    return out;
}

struct AngleLayout
{
    const char* device;
    qreal side;
    qreal y;
    // Left edges in the container's coordinates. They are spaced evenly with equal margins: on the
    // phones 270 + 35 = 305 leaves 15 of 320, on the tablet 273 + 50 = 323 leaves 33 of 356.
    qreal xs[4];
};

void PrintTo(const AngleLayout& c, std::ostream* os)
{
    *os << c.device;
}

class AngleButtons : public ConsoleFixture, public ::testing::WithParamInterface<AngleLayout>
{
};

// The taps build on each other. The right turn has to undo the left one, so the mirrors are then
// tried at an angle of 0 and their flags can be read without a turn in the way.
TEST_P(AngleButtons, TurnLeftTurnRightMirrorAcrossMirrorDown)
{
    const AngleLayout& c = GetParam();
    load(c.device);
    kit::View* container = vc->lightConsoles().lightConsoleView();
    // On phones the buttons sit on the angle page, which doesn't exist until its tab is chosen.
    // The tablet has them in the console itself.
    if (vc->uiType() != 2) {
        openTab(303);
        container = light(313);
    }
    const std::vector<kit::Button*> buttons = angleButtons(container, c.side);
    // Stops before the indexing below if a button is missing.
    ASSERT_EQ(buttons.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(buttons[size_t(i)]->frame(), QRectF(c.xs[i], c.y, c.side, c.side)) << i;

    tap(buttons[0]);
    EXPECT_FALSE(vc->preview().imageInfo().isPortrait());
    // A left turn counts as positive and puts a portrait picture on its side.
    EXPECT_NEAR(vc->preview().imageInfo().rotate(), std::numbers::pi / 2, 1e-6);
    tap(buttons[1]);
    EXPECT_TRUE(vc->preview().imageInfo().isPortrait());
    EXPECT_NEAR(vc->preview().imageInfo().rotate(), 0, 1e-6);
    tap(buttons[2]);
    EXPECT_TRUE(vc->preview().imageInfo().horizontalFlip());
    // The first mirror must leave the other flag alone; the second then sets it.
    EXPECT_FALSE(vc->preview().imageInfo().verticalFlip());
    tap(buttons[3]);
    EXPECT_TRUE(vc->preview().imageInfo().verticalFlip());
}

INSTANTIATE_TEST_SUITE_P(Devices, AngleButtons,
                         ::testing::Values(AngleLayout{"phone", 35, 13, {15, 100, 185, 270}},
                                           AngleLayout{"phone-tall", 35, 40.5, {15, 100, 185, 270}},
                                           AngleLayout{"tablet", 50, 170, {33, 113, 193, 273}}),
                         [](const auto& info) { return testName(info.param.device); });

// --- Tablet light console -------------------------------------------------------------

TEST_F(ConsoleFixture, TabletLightConsoleShowsEverythingAtOnce)
{
    load("tablet");
    EXPECT_TRUE(vc->lightConsoles().lightConsoleView()->clipsToBounds());
    EXPECT_EQ(light<kit::Slider>(33)->frame(), QRectF(64, 30, 268, 25));
    EXPECT_EQ(light<kit::Slider>(33)->value(), 50);
    EXPECT_EQ(light<kit::Label>(31)->frame(), QRectF(10, 30, 44, 25));
    EXPECT_EQ(light<kit::Label>(31)->text(), QStringLiteral("50%"));
    EXPECT_EQ(light<kit::Slider>(34)->frame(), QRectF(64, 100, 268, 25));
    EXPECT_EQ(light<kit::Slider>(34)->value(), 100);
    EXPECT_EQ(light<kit::Label>(32)->text(), QStringLiteral("100%"));
    EXPECT_TRUE(light<kit::Slider>(33)->isContinuous());

    QStringList titles;
    for (kit::View* v : vc->lightConsoles().lightConsoleView()->subviews()) {
        auto* label = qobject_cast<kit::Label*>(v);
        // The headings have no tag of their own, while the value labels carry 31 and 32 and are
        // passed over.
        if (label && label->tag() == 0)
            titles << label->text();
    }
    // The order is that of the subviews, so this also fixes the order in which the sections are
    // added.
    EXPECT_EQ(titles, QStringList({"Hue", "Opacity", "Angle", "Effects"}));
    auto* effects = qobject_cast<kit::ScrollView*>(light<kit::Button>(200)->superview());
    // The effects take the rest of the console below the controls: 246 + 472 = 718, its full
    // height.
    EXPECT_EQ(effects->frame(), QRectF(0, 246, 356, 472));
}

// --- Touches --------------------------------------------------------------------------

// The phone's controls as a finger uses them: a tab, a thumbnail in the
// scrolling strip and a slider dragged continuously.
TEST_F(ConsoleFixture, PhoneControlsAnswerTouches)
{
    // Time moves when the test says so, so the length of a tap doesn't depend on the speed of the
    // machine.
    kit::TestClock clock;
    load("phone");
    kit::EventDispatcher input(vc->view());
    // A press of 0.05 seconds, then half a second of rest that keeps one tap apart from the next.
    auto tapAt = [&](const QPointF& p) {
        input.touchDown(p);
        clock.advance(0.05);
        input.touchUp(p);
        clock.advance(0.5);
    };

    // Effect 3 in the strip: x 150..200, y 320 + 27 + 5.5 ... + 50.
    tapAt(QPointF(175, 377));
    EXPECT_EQ(vc->preview().imageInfo().light(), 3);
    EXPECT_EQ(vc->lightConsoles().btnLastLight(), light<kit::Button>(202));

    // The "Hue" tab, then the thumb from the middle to past the right end.
    tapAt(QPointF(120, 332));
    ASSERT_NE(light(311), nullptr);
    EXPECT_EQ(light(311)->alpha(), 1.0);
    auto* slider = light<kit::Slider>(33);
    // The dispatcher takes points in the screen's coordinates, so the thumb's centre is converted
    // out of the slider first.
    const QPointF thumb = slider->convertPointToView(slider->thumbRect().center(), nullptr);
    input.touchDown(thumb);
    std::vector<float> seen;
    for (int i = 1; i <= 10; ++i) {
        clock.advance(0.02);
        // Ten steps of 15 points make 150. The slider is 232 wide and the thumb starts at its
        // middle, so the last steps go past the right end.
        input.touchMove(thumb + QPointF(15 * i, 0));
        seen.push_back(vc->preview().imageInfo().hue());
        EXPECT_EQ(light<kit::Label>(31)->text(), QStringLiteral("%1%").arg(int(slider->value())));
    }
    input.touchUp(thumb + QPointF(150, 0));
    // The hue followed the finger, not just its release.
    EXPECT_GT(seen.front(), 1.0f);
    // The fifth reading, after 75 points, must be beyond the first: the value grows during the
    // drag.
    EXPECT_LT(seen.front(), seen[4]);
    // Past the end the slider stays at 100, which is 100 / 50 = 2.0 as a hue.
    EXPECT_FLOAT_EQ(vc->preview().imageInfo().hue(), 2.0f);
    EXPECT_EQ(light<kit::Label>(31)->text(), QStringLiteral("100%"));

    // Under the hue page the effects strip takes no touches.
    tapAt(QPointF(35, 377));
    EXPECT_EQ(vc->preview().imageInfo().light(), 3);
}

} // namespace
} // namespace consoletest
