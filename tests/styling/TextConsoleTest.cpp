// The text console: its tabs and panes on the three devices, the swatches, the
// opacity slider, the effect styles and what a gradient does to them, and
// what each control changes on the current caption or, without one, in the
// console's memory (the font and style of the next caption, the recent list).
#include "ConsoleFixture.h"

#include "captions/TextManager.h"
#include "edit/Helper.h"
#include "platform/kit/controls/Label.h"
#include "platform/kit/controls/ScrollView.h"
#include "platform/kit/controls/Slider.h"
#include "styling/FontManager.h"
#include "styling/GradientColor.h"

#include <gtest/gtest.h>

using consoletest::Screen;
namespace tags = textconsole::tags;

namespace {

// The view the swatches are in: the colour pane on phones, the scroll view
// inside it on tablets.
kit::ScrollView* swatchView(const Screen& s)
{
    // The tag lookup has to yield the outer pane. On tablets the scroll view inside it carries the
    // same tag, so the children are searched before the pane itself is taken.
    kit::View* pane = s.view(tags::kColorPane);
    if (!pane)
        return nullptr;
    for (kit::View* v : pane->subviews())
        if (auto* scroll = qobject_cast<kit::ScrollView*>(v); scroll && scroll->tag() == tags::kColorPane)
            return scroll;
    // On phones the pane is itself the scroll view. The cast gives null if it is not, and
    // swatches() then returns an empty list.
    return qobject_cast<kit::ScrollView*>(pane);
}

// Keeps the order of the subviews, which the tests rely on: indices 0 to 41 are gradients and 42
// to 71 solid colours, so index 50 is solid colour 8. Other kinds of subview are skipped, and
// without a colour pane the list is empty, so check its size before indexing where the pane may
// not be built.
QList<kit::Button*> swatches(const Screen& s)
{
    QList<kit::Button*> found;
    if (kit::ScrollView* view = swatchView(s))
        for (kit::View* v : view->subviews())
            if (auto* b = qobject_cast<kit::Button*>(v))
                found.append(b);
    return found;
}

// The pane a tab shows: its tag plus 10.
int paneOf(int tab)
{
    return tab + tags::kPaneOffset;
}

// The tablet has no opacity tab, so its later tabs move down by one: tag 42 is the opacity tab on
// phones but the font tab on the tablet. Tests that run on several devices take the tags from
// here.
struct DeviceTabs {
    const char* device;
    int opacityTab; // 0: none (the tablet has the slider in the colour pane)
    int fontTab;
    int effectsTab;
};
const DeviceTabs kDevices[] = {{"phone", 42, 43, 44}, {"phone-tall", 42, 43, 44}, {"tablet", 0, 42, 43}};

} // namespace

// Builds the console on each device and checks it before any tab is tapped, so what is found is
// the state setTextConsoleView() leaves by itself.
TEST(TextConsole, FirstBuildShowsTheColourTabWith72SwatchesLaidOutPerDevice)
{
    // The phone has 72 columns of 52, plus 60, which gives a width of 3804. The tall phone halves
    // the columns to 36, and 26 * 72 is the same as 52 * 36, so the width is 1932. The tablet has
    // 12 rows plus one spare at 58 each, a height of 754. A 0 marks the axis that does not scroll.
    struct Case {
        const char* device;
        QRectF console;
        int rows; // distinct swatch tops
        int columns;
        QSizeF content;
    } cases[] = {
        {"phone", QRectF(0, 320, 320, 90), 1, 72, QSizeF(52 * 72 + 60, 0)},
        {"phone-tall", QRectF(0, 320, 320, 150), 2, 36, QSizeF(26 * 72 + 60, 0)},
        {"tablet", QRectF(668, 0, 356, 718), 12, 6, QSizeF(0, (72 / 6.0 + 1) * 58)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        Screen s(QString::fromLatin1(c.device));
        s->setTextConsoleView();
        ASSERT_TRUE(s->textConsoleView());
        EXPECT_EQ(s->textConsoleView()->frame(), c.console);
        EXPECT_EQ(s->textConsoleView()->superview(), s.host);

        // The colour tab alone is selected and its pane alone built.
        EXPECT_FALSE(s.button(tags::kKeyboardTab)->isSelected());
        EXPECT_TRUE(s.button(tags::kColorTab)->isSelected());
        // Tab tags run on without gaps from the keyboard tab, so tabCount() bounds the loop and
        // the tag just past it must find nothing.
        for (int tag = tags::kColorTab + 1; tag < tags::kKeyboardTab + s->tabCount(); ++tag) {
            EXPECT_FALSE(s.button(tag)->isSelected()) << tag;
            EXPECT_FALSE(s.view(paneOf(tag))) << tag;
        }
        EXPECT_FALSE(s.view(tags::kKeyboardTab + s->tabCount())) << "no tab beyond the last";
        EXPECT_EQ(s.view(tags::kColorPane)->alpha(), 1.0);

        const QList<kit::Button*> all = swatches(s);
        ASSERT_EQ(all.size(), 72);
        // Counting distinct edges gives rows and columns without fixing the spacing. The sets
        // compare exactly, so swatches of one row must share the very same top, not a nearly equal
        // one.
        QSet<qreal> tops, lefts;
        for (kit::Button* b : all) {
            tops.insert(b->frame().top());
            lefts.insert(b->frame().left());
        }
        EXPECT_EQ(tops.size(), c.rows);
        EXPECT_EQ(lefts.size(), c.columns);
        EXPECT_EQ(swatchView(s)->contentSize(), c.content);
        // Every swatch inside the scrolling extent along its axis, none overlapping.
        for (int i = 1; i < all.size(); ++i)
            EXPECT_FALSE(all[i]->frame().intersects(all[i - 1]->frame())) << i;
        // The axis with a non-zero content size is the one that scrolls, so the last swatch is
        // measured against that one.
        if (c.content.width() > 0)
            EXPECT_LE(all.back()->frame().right(), c.content.width());
        else
            EXPECT_LE(all.back()->frame().bottom(), c.content.height());

        // Gradients first in palette order, then the solid colours.
        const QList<GradientColor> palette = GradientColor::getColors();
        const QList<QColor> solids = Helper::getPureColors();
        EXPECT_EQ(all[0]->gradient(), palette[0].gradient());
        EXPECT_EQ(all[41]->gradient(), palette[41].gradient());
        // A solid swatch carries its colour as background and has an empty gradient. Index 42 is
        // the first one after the 42 gradients, and 71 is the last, solid colour 29.
        EXPECT_TRUE(all[42]->gradient().isEmpty());
        EXPECT_EQ(all[42]->backgroundColor(), solids[0]);
        EXPECT_EQ(all[71]->backgroundColor(), solids[29]);
        EXPECT_EQ(all[0]->cornerRadius(), all[0]->bounds().width() / 2) << "a circle";
    }
}

// Goes through the tabs twice. The first round records each pane as it is built; the second must
// find the same objects again, so a pane keeps its state while another tab is shown.
TEST(TextConsole, TabsShowExactlyOnePaneAndBuildEachOnce)
{
    for (const DeviceTabs& d : kDevices) {
        SCOPED_TRACE(d.device);
        Screen s(QString::fromLatin1(d.device));
        s->setTextConsoleView();
        QList<int> tabs = {tags::kColorTab, d.fontTab, d.effectsTab};
        // Inserted after the colour tab to keep the list in the order of tapping, which the check
        // for panes not yet built depends on.
        if (d.opacityTab)
            tabs.insert(1, d.opacityTab);
        QMap<int, kit::View*> built;
        for (int round = 0; round < 2; ++round) {
            for (int tab : tabs) {
                s.tap(tab);
                kit::View* pane = s.view(paneOf(tab));
                ASSERT_TRUE(pane) << tab;
                if (round == 0)
                    built[tab] = pane;
                EXPECT_EQ(pane, built[tab]) << "pane " << tab << " built again";
                for (int other : tabs) {
                    // A pane that exists must be opaque for the chosen tab and fully transparent
                    // otherwise. A missing pane is accepted in the first round alone, and just for
                    // tabs later in the list: after tapping 42 on a phone, 53 and 54 may be
                    // missing, but 51 may not.
                    EXPECT_EQ(s.button(other)->isSelected(), other == tab);
                    // Panes of tabs not chosen yet are not built.
                    if (kit::View* otherPane = s.view(paneOf(other)))
                        EXPECT_EQ(otherPane->alpha(), other == tab ? 1.0 : 0.0)
                            << "pane " << other << " after tab " << tab;
                    else
                        EXPECT_TRUE(round == 0 && tabs.indexOf(other) > tabs.indexOf(tab)) << other;
                }
            }
        }
        EXPECT_EQ(s->fontView(), built[d.fontTab]);
        // The Keyboard tab leaves tabs and panes as they were.
        s.tap(tags::kKeyboardTab);
        // Effects was the last tab tapped in the loop, so it is the one that must still be
        // selected.
        EXPECT_TRUE(s.button(d.effectsTab)->isSelected());
        EXPECT_FALSE(s.button(tags::kKeyboardTab)->isSelected());
        EXPECT_EQ(s.view(paneOf(d.effectsTab))->alpha(), 1.0);
    }
}

// Taps the keyboard tab twice. The first tap opens a panel with the caption's text, the second
// must leave that panel in place, and the colour tab stays selected throughout.
TEST(TextConsole, KeyboardTabOpensThePanelOnTheSelectedCaptionOnlyWhenNoneIsOpen)
{
    Screen s(QStringLiteral("phone"));
    s->setTextConsoleView();
    s.addCaption(QStringLiteral("Hello"));
    s.tap(tags::kKeyboardTab);
    TextManager* panel = s.captions->textManager();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->text(), QStringLiteral("Hello"));
    s.clock.advance(0.01);

    // Again while it is open: the same panel, nothing else changes.
    s.tap(tags::kKeyboardTab);
    EXPECT_EQ(s.captions->textManager(), panel);
    EXPECT_TRUE(s.button(tags::kColorTab)->isSelected());
    EXPECT_EQ(s.view(tags::kColorPane)->alpha(), 1.0);
}

// Label and caption get the same slider value in different forms: 37.6 reads "37%", where rounding
// would give 38%, while the alpha keeps the fraction as 0.376.
TEST(TextConsole, OpacitySliderShowsTruncatedPercentAndSetsTheCaptionsAlpha)
{
    for (const DeviceTabs& d : kDevices) {
        SCOPED_TRACE(d.device);
        Screen s(QString::fromLatin1(d.device));
        s->setTextConsoleView();
        // On phones the slider lies in a pane that is built when its tab is first tapped. The
        // tablet's is in the colour pane, which exists from the start.
        if (d.opacityTab)
            s.tap(d.opacityTab);
        auto* slider = qobject_cast<kit::Slider*>(s.view(tags::kOpacitySlider));
        auto* value = qobject_cast<kit::Label*>(s.view(tags::kOpacityLabel));
        ASSERT_TRUE(slider);
        ASSERT_TRUE(value);
        EXPECT_EQ(slider->minimumValue(), 0.0f);
        EXPECT_EQ(slider->maximumValue(), 100.0f);
        EXPECT_EQ(value->text(), QStringLiteral("100%"));

        // Without a caption only the label follows.
        slider->setValue(50);
        // The test sends the action itself after setting the value, in place of a finger on the
        // slider.
        slider->sendActions(kit::ValueChanged);
        EXPECT_EQ(value->text(), QStringLiteral("50%"));

        CaptionView* caption = s.addCaption();
        slider->setValue(37.6f);
        slider->sendActions(kit::ValueChanged);
        EXPECT_EQ(value->text(), QStringLiteral("37%"));
        // The slider value is a float, and 37.6 has no exact binary form, hence the tolerance.
        EXPECT_NEAR(caption->textView()->alpha(), 0.376, 1e-6);
    }
}

TEST(TextConsole, EffectsPaneOffers16StylesFrom7AndMarksStyle1)
{
    // A column is 70 wide, with 70 added at the end: 16 styles in one row give 1190, 14 give 1050.
    // The tall phone puts 16 styles in two rows of 8, so 630 wide and 116 high. The tablet's zero
    // size means that its pane does not scroll.
    struct Case {
        const char* device;
        double version;
        int styles;
        QSizeF content;
    } cases[] = {
        {"phone", 7.0, 16, QSizeF(70 * 16 + 70, 60)},
        {"phone", 6.1, 14, QSizeF(70 * 14 + 70, 60)},
        {"phone-tall", 7.0, 16, QSizeF(70 * 8 + 70, 116)},
        {"tablet", 6.1, 14, QSizeF(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + std::to_string(c.version));
        Screen s(QString::fromLatin1(c.device), c.version);
        s->setTextConsoleView();
        s.tap(s->isTablet() ? 43 : 44);
        auto* pane = qobject_cast<kit::ScrollView*>(s.view(s->isTablet() ? 53 : 54));
        ASSERT_TRUE(pane);
        EXPECT_EQ(pane->contentSize(), c.content);
        // Runs to 16 even where 14 styles are offered, so that the last two buttons and samples
        // are shown to be absent there.
        for (int i = 0; i < 16; ++i) {
            kit::Button* b = s.button(tags::kFirstEffectButton + i);
            auto* sample = qobject_cast<captions::FxLable*>(s.view(tags::kFirstEffectSample + i));
            EXPECT_EQ(b != nullptr, i < c.styles) << i;
            EXPECT_EQ(sample != nullptr, i < c.styles) << i;
            if (!b || !sample)
                continue;
            // Styles count from 1 and tags from an offset of 0, so button i stands for style i +
            // 1.
            EXPECT_EQ(sample->type(), i + 1);
            EXPECT_EQ(sample->text(), QStringLiteral("A"));
            EXPECT_EQ(sample->frame().center().x(), b->frame().center().x());
            EXPECT_GT(sample->frame().center().y(), b->frame().center().y()) << "a little lower";
            // All inside what the pane scrolls over, or inside the pane itself.
            const QSizeF extent = c.content.isEmpty() ? pane->bounds().size() : c.content;
            // With an empty content size nothing can be scrolled into view, so the tablet's
            // buttons have to fit the pane's own bounds.
            EXPECT_LE(b->frame().right(), extent.width()) << i;
            EXPECT_LE(b->frame().bottom(), extent.height()) << i;
            // A border of width 2 is the mark of the current style. With no caption yet, that is
            // style 1.
            EXPECT_EQ(b->borderWidth(), i == 0 ? 2.0 : 0.0) << i;
        }
        EXPECT_EQ(s->btnLastShadow(), s.button(tags::kFirstEffectButton));
    }
}

// A tap with no caption is kept in lastShadow(), and addCaption() takes its style from there. Once
// a caption exists, a tap changes both the caption and the remembered style.
TEST(TextConsole, AStyleChosenWithoutACaptionIsTheNextCaptionsStyle)
{
    Screen s(QStringLiteral("phone-tall"));
    s->setTextConsoleView();
    s.tap(44);
    s.tap(tags::kFirstEffectButton + 9); // style 10
    EXPECT_EQ(s.captions->lastShadow(), 10);
    EXPECT_EQ(s->btnLastShadow(), s.button(tags::kFirstEffectButton + 9));
    // The mark moves: the button that had it before must lose its border.
    EXPECT_EQ(s.button(tags::kFirstEffectButton)->borderWidth(), 0.0);

    CaptionView* caption = s.addCaption();
    EXPECT_EQ(caption->textFX(), 10);
    // With a caption: the caption follows.
    s.tap(tags::kFirstEffectButton + 3);
    EXPECT_EQ(caption->textFX(), 4);
    EXPECT_EQ(s.captions->lastShadow(), 4);
}

// The hiding depends on the current caption's fill, so the caption is added before the effects tab
// is opened.
TEST(TextConsole, GradientCaptionsHideStyles15And16UntilTheyTurnSolid)
{
    Screen s(QStringLiteral("tablet"));
    s->setTextConsoleView();
    s.addCaption(); // new captions are in gradient fill
    s.tap(43);
    for (int tag : {1054, 1055, 1154, 1155})
        EXPECT_TRUE(s.view(tag)->isHidden()) << tag;
    // The tag just below the hidden ones stays visible, so the hiding does not reach style 14.
    EXPECT_FALSE(s.view(1053)->isHidden());

    // A solid colour, then another tab: all 16 show.
    s.tap(tags::kColorTab);
    swatches(s)[50]->sendActions(kit::TouchUpInside);
    // Colour type 0 is a solid fill and 1 a gradient. Swatch 50 less the 42 gradients is solid
    // colour 8.
    EXPECT_EQ(s.captions->getCurrentCaptionView()->textView()->colorType(), 0);
    EXPECT_EQ(s.captions->getCurrentCaptionView()->textView()->pureColor(), Helper::getPureColors()[8]);
    s.tap(43);
    for (int tag : {1054, 1055, 1154, 1155})
        EXPECT_FALSE(s.view(tag)->isHidden()) << tag;
}

// Styles 15 and 16 do not go with a gradient, so choosing one makes the caption fall back to style
// 2. The fallback touches the caption and the mark, while the remembered style stays what the user
// tapped.
TEST(TextConsole, AGradientTurnsStyle15Or16IntoStyle2ButNotTheNextCaptionsStyle)
{
    for (int style : {15, 16}) {
        SCOPED_TRACE(style);
        Screen s(QStringLiteral("phone"));
        s->setTextConsoleView();
        CaptionView* caption = s.addCaption();
        // Has to come first: a new caption has a gradient fill, and with that the buttons of
        // styles 15 and 16 are hidden.
        swatches(s)[45]->sendActions(kit::TouchUpInside); // solid
        s.tap(44);
        s.tap(tags::kFirstEffectButton + style - 1);
        ASSERT_EQ(caption->textFX(), style);

        s.tap(tags::kColorTab);
        const kit::Button* swatch = swatches(s)[7];
        swatches(s)[7]->sendActions(kit::TouchUpInside);
        EXPECT_EQ(caption->textView()->colorType(), 1);
        EXPECT_EQ(caption->textView()->gradientLayer()->gradient(), swatch->gradient());
        EXPECT_EQ(caption->textFX(), 2);
        EXPECT_EQ(s->btnLastShadow(), s.button(tags::kFirstEffectButton + 1));
        EXPECT_EQ(s.button(tags::kFirstEffectButton + style - 1)->borderWidth(), 0.0);
        // Still 15 or 16, so the next caption's style is not altered by a change of colour.
        EXPECT_EQ(s.captions->lastShadow(), style);

        // Another gradient on a gradient caption changes only the colours.
        swatches(s)[3]->sendActions(kit::TouchUpInside);
        // The caption already has style 2 and a gradient here, so nothing is left to fall back
        // from.
        EXPECT_EQ(caption->textView()->gradientLayer()->gradient(), swatches(s)[3]->gradient());
        EXPECT_EQ(caption->textFX(), 2);
    }
}

// Unlike fonts and styles, a colour tapped without a caption is not remembered: the caption added
// afterwards has a gradient fill, although a solid swatch was tapped last, and it is not the
// gradient of swatch 3.
TEST(TextConsole, ColourSwatchesWithoutACaptionChangeNothing)
{
    Screen s(QStringLiteral("phone"));
    s->setTextConsoleView();
    swatches(s)[3]->sendActions(kit::TouchUpInside);
    swatches(s)[60]->sendActions(kit::TouchUpInside);
    CaptionView* caption = s.addCaption();
    EXPECT_EQ(caption->textView()->colorType(), 1) << "the new caption's own gradient";
    EXPECT_NE(caption->textView()->gradientLayer()->gradient(), swatches(s)[3]->gradient());
}

TEST(TextConsole, SelectingACaptionSetsTheSliderAndTheStyleMark)
{
    Screen s(QStringLiteral("phone"));
    s->setTextConsoleView();
    // Both tabs are opened first, because the slider and the style buttons do not exist until
    // their panes are built.
    s.tap(42);
    s.tap(44);
    CaptionView* first = s.addCaption(QStringLiteral("One"));
    // Set directly on the caption and not through the console, so the slider and the mark can take
    // these values just from the later selection.
    first->setTextFX(7);
    first->textView()->setAlpha(0.5);
    s.addCaption(QStringLiteral("Two"));
    EXPECT_EQ(s->btnLastShadow(), s.button(tags::kFirstEffectButton + 1)) << "the new caption's style 2";

    // Selecting the first caption again brings its values back into the controls: alpha 0.5
    // becomes 50 on the slider and in the label, and style 7 marks the button at offset 6.
    s.captions->setActiveItem(first);
    auto* slider = qobject_cast<kit::Slider*>(s.view(tags::kOpacitySlider));
    EXPECT_EQ(slider->value(), 50.0f);
    EXPECT_EQ(qobject_cast<kit::Label*>(s.view(tags::kOpacityLabel))->text(), QStringLiteral("50%"));
    EXPECT_EQ(s->btnLastShadow(), s.button(tags::kFirstEffectButton + 6));
    EXPECT_EQ(s.button(tags::kFirstEffectButton + 1)->borderWidth(), 0.0);
    EXPECT_EQ(s.button(tags::kFirstEffectButton + 6)->borderWidth(), 2.0);
}

// Selection changes reach the console in any state: before it is built, and when just the colour
// pane exists. They must cope with the missing slider and style buttons.
TEST(TextConsole, SyncBeforeThePanesExistSkipsThem)
{
    Screen s(QStringLiteral("phone"));
    s.addCaption(); // the hooks run with no console built
    s->setTextConsoleView();
    CaptionView* other = s.addCaption(QStringLiteral("Other"));
    // Clearing the selection and setting it again makes the console go through both changes while
    // the opacity and effects panes are absent.
    s.captions->setActiveItem(nullptr);
    s.captions->setActiveItem(other);
    // Still null afterwards: syncing must not build a pane as a side effect.
    EXPECT_FALSE(s.view(tags::kOpacitySlider));
    EXPECT_FALSE(s->btnLastShadow());
}

// --- Fonts and the recent list -----------------------------------------------------------

TEST(TextConsole, AFontWithoutACaptionIsTheNextCaptionsButNotRecent)
{
    // The console's view is not built in this test, so changing the font has to work without any
    // pane.
    Screen s(QStringLiteral("phone"));
    const QFont font = FontManager::fontNamed(QStringLiteral("Courier"), 36);
    s->changeTextFont(font, QStringLiteral("Courier"));
    EXPECT_EQ(s.captions->lastFont(), font);
    EXPECT_TRUE(FontManager::getRecentFonts().isEmpty());
    // An unchanged recent list gives the font browser nothing to reload.
    EXPECT_FALSE(s.browser().needReloadRecentFonts());

    CaptionView* caption = s.addCaption();
    // Compares just the family, which leaves the size of the new caption's text open.
    EXPECT_EQ(caption->textView()->font().family(), font.family());
}

TEST(TextConsole, AFontForACaptionGoesInFrontOfTheStoredRecentFonts)
{
    Screen s(QStringLiteral("tablet"));
    // What an earlier run stored; this run has not read it yet.
    FontManager::saveRecentFonts({}, QStringLiteral("Helvetica"));
    // The second argument goes in front of the list given first, so the stored order is now Times,
    // Helvetica.
    FontManager::saveRecentFonts({QStringLiteral("Helvetica")}, QStringLiteral("Times"));
    s->setTextConsoleView();
    CaptionView* caption = s.addCaption();
    const QFont font = FontManager::fontNamed(QStringLiteral("Courier"), 36);
    // The font goes to the caption and the name to the recent list. The stored list has to be read
    // before the name is added, or Times and Helvetica would be lost.
    s->changeTextFont(font, QStringLiteral("Courier"));
    EXPECT_EQ(caption->textView()->font().family(), font.family());
    const QStringList expected = {QStringLiteral("Courier"), QStringLiteral("Times"), QStringLiteral("Helvetica")};
    EXPECT_EQ(FontManager::getRecentFonts(), expected);
    // The browser's own list must match the stored one, and the flag tells it that its display is
    // out of date.
    EXPECT_EQ(s.browser().recentFonts(), expected);
    EXPECT_TRUE(s.browser().needReloadRecentFonts());
}
