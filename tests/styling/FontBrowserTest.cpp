// The font browser: the catalog control, one table per catalog built on first
// use, choosing rows across tables, the recent list, preview rows, the help for
// users without fonts of their own, the phones' expand toggle and the help
// screen with its fonts-folder button.
#include "ConsoleFixture.h"
#include "FontFiles.h"

#include "edit/Helper.h"
#include "edit/TipIndicator.h"
#include "platform/kit/controls/Label.h"
#include "platform/kit/screens/AlertView.h"
#include "styling/FontHelpController.h"
#include "styling/FontManager.h"
#include "styling/FontTypeControl.h"

#include <QDesktopServices>
#include <QFontInfo>
#include <QGuiApplication>
#include <QUrl>
#include <gtest/gtest.h>

using consoletest::Screen;
namespace tags = textconsole::tags;

namespace {

// The font pane of a built console.
void openFontPane(Screen& s)
{
    // The pane is made by the tap on its tab, so the console has to exist first. The tab's tag
    // depends on the layout: 42 on the tablet, 43 on the phones.
    s->setTextConsoleView();
    s.tap(s->isTablet() ? 42 : 43);
    // A fatal assertion returns from this helper only, and the test that called it carries on.
    ASSERT_TRUE(s->fontView());
}

// Looks at the direct subviews only and leaves out tips that have finished, so a tip that is over
// but still attached doesn't count as shown.
QList<TipIndicator*> tipsIn(kit::View* view)
{
    QList<TipIndicator*> found;
    for (kit::View* v : view->subviews())
        if (auto* tip = qobject_cast<TipIndicator*>(v); tip && !tip->isFinished())
            found.append(tip);
    return found;
}

// The position of a view among its siblings. Later subviews lie in front, so a larger number is
// nearer the user. Two results compare meaningfully only when both views share a superview, and a
// null or detached view gives -1, below every real position.
int stackIndex(kit::View* view)
{
    return view && view->superview() ? int(view->superview()->subviews().indexOf(view)) : -1;
}

// Follows the control's button order: 0 All, 1 Recommended, 2 My Fonts, and 3 (or anything else)
// Recent. A table is null until its catalog has been chosen once, so callers check the result.
kit::TableView* tableFor(FontBrowser& b, int index)
{
    switch (index) {
    case 0:
        return b.allFontTableView();
    case 1:
        return b.favoriteFontTableView();
    case 2:
        return b.customFontTableView();
    default:
        return b.recentFontTableView();
    }
}

void choose(FontBrowser& b, int catalog)
{
    // Goes through the button's touch action, so the control's own change handling runs as it does
    // for a user. Choosing the catalog that is already selected therefore does nothing.
    b.fontTypeControl()->btnType(catalog)->sendActions(kit::TouchUpInside);
}

// Taps row `row` of `table` the way a touch does: the table selects it and
// tells its delegate.
void tapRow(kit::TableView* table, int row)
{
    table->selectRow(kit::IndexPath(0, row));
    table->tableDelegate()->didSelectRow(table, kit::IndexPath(0, row));
}

// A copy of DejaVu Sans named "<tag>Sans" in the user's fonts folder.
void addUserFont(const Screen& s, const QByteArray& tag)
{
    // QFile::open doesn't create parent folders, and a new screen starts without the fonts folder.
    QDir().mkpath(s.documents);
    QFile file(s.documents + QStringLiteral("/") + QString::fromLatin1(tag) + QStringLiteral(".ttf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The tag appears in two forms: "Quartz" gives the PostScript name "QuartzSans", which the
    // catalogs list, and the family "Quartz Sans", which Qt reports. The file is closed when this
    // function returns, so the font is complete before the pane scans for it.
    file.write(fontfiles::renamed(fontfiles::readAll(fontfiles::dejaVuSans()), tag));
}

// Receives the URLs the desktop is asked to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // The handler is registered for the whole process and for the "file" scheme alone. Qt calls
    // the slot by its name, so "open" must match the slot below and the class needs its Q_OBJECT.
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // Ends the registration together with the object, so file URLs opened by later tests don't
    // come here.
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    // One entry per request in order of arrival; an unchanged size shows that nothing more was
    // opened.
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

} // namespace

TEST(FontTypeControl, SlidesItsHighlightAndTellsOnlyOfAChange)
{
    Screen s(QStringLiteral("phone"));
    // Four buttons share the width of 144, so each is 36 wide, and the highlight for index k is
    // shifted by 36 * k.
    FontTypeControl control(QRectF(0, 0, 144, 31), 1);
    EXPECT_EQ(control.selectedSegmentIndex(), 1);
    // The highlight moves by its transform and not by its frame: index 1 gives 36, index 3 gives
    // 108 and index 0 the identity.
    EXPECT_EQ(control.activeBG()->transform(), QTransform::fromTranslate(36, 0));
    EXPECT_EQ(control.subviews().first(), control.activeBG()) << "beneath the buttons";
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(control.btnType(k)->frame(), QRectF(36 * k, 0, 36, 31));
        EXPECT_EQ(control.btnType(k)->isSelected(), k == 1);
    }
    int changes = 0;
    control.addTarget(kit::ValueChanged, [&](kit::Control*) { ++changes; });

    // The selectedType methods count from one, the indexes from zero: selectedType2 means index 1
    // and selectedType1 index 0.
    control.selectedType2(); // already chosen
    EXPECT_EQ(changes, 0);
    control.btnType(3)->sendActions(kit::TouchUpInside);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(control.selectedSegmentIndex(), 3);
    EXPECT_EQ(control.activeBG()->transform(), QTransform::fromTranslate(108, 0));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(control.btnType(k)->isSelected(), k == 3);
    // Choosing by method call reports a change just as a button does, so the count goes from 1 to
    // 2.
    control.selectedType1();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(control.activeBG()->transform(), QTransform());
}

TEST(FontBrowser, TheFontPaneStartsOnTheRecommendedFontsWithTheFirstChosen)
{
    for (const char* device : {"phone", "phone-tall", "tablet"}) {
        SCOPED_TRACE(device);
        Screen s(QString::fromLatin1(device));
        openFontPane(s);
        FontBrowser& b = s.browser();
        ASSERT_TRUE(b.favoriteFontTableView());
        EXPECT_EQ(b.currentFontTableView(), b.favoriteFontTableView());
        EXPECT_EQ(b.selectedFontTableView(), b.favoriteFontTableView());
        EXPECT_EQ(b.selectedFontIndexPath(), kit::IndexPath(0, 0));
        EXPECT_EQ(b.favoriteFontTableView()->indexPathForSelectedRow(), kit::IndexPath(0, 0));
        // The browser answers for the table's rows, so the count must match the catalog it draws
        // from.
        EXPECT_EQ(b.numberOfRows(b.favoriteFontTableView(), 0), FontManager::getFavoriteFonts().size());
        // The other three tables stay null until their catalogs are chosen.
        EXPECT_FALSE(b.allFontTableView() || b.customFontTableView() || b.recentFontTableView());
        // The catalog control sits at the pane's bottom right, above the table.
        const QRectF pane = s->fontView()->bounds();
        const qreal m = s->isTablet() ? 5 : 2;
        // The 149 is the control's width of 144 and a gap of 5 at the right. The gap below it is
        // m, which differs between tablet and phones.
        EXPECT_EQ(b.fontTypeControl()->frame(), QRectF(pane.width() - 149, pane.height() - 31 - m, 144, 31));
        EXPECT_EQ(b.fontTypeControl()->selectedSegmentIndex(), 1);
        EXPECT_GT(stackIndex(b.fontTypeControl()), stackIndex(b.favoriteFontTableView()));
        // The tablet has no expand toggle, so looking up its tag gives null there.
        EXPECT_EQ(s.view(tags::kExpandToggle) != nullptr, !s->isTablet());
    }
}

TEST(FontBrowser, EachCatalogShowsItsOwnTableBuiltOnceWithATip)
{
    Screen s(QStringLiteral("phone-tall"));
    // The font must be there before the pane opens. With My Fonts empty its table would cover the
    // preview toggle and a help button would appear, and the stacking checks below would fail for
    // index 2.
    addUserFont(s, "Zephyr");
    openFontPane(s);
    FontBrowser& b = s.browser();
    const char* tips[4] = {"All", "Recommended", "My Fonts", "Recent"};
    // Holds the tables of the first round; the second round must meet the same objects again.
    QList<kit::TableView*> built(4, nullptr);
    for (int round = 0; round < 2; ++round) {
        // The pane starts on index 1 and each round ends there, so every step is a real change. A
        // repeated index would show no tip and break the count below.
        for (int index : {0, 2, 3, 1}) {
            SCOPED_TRACE(index);
            choose(b, index);
            kit::TableView* table = tableFor(b, index);
            ASSERT_TRUE(table);
            if (round == 0)
                built[index] = table;
            EXPECT_EQ(table, built[index]) << "built again";
            EXPECT_EQ(b.currentFontTableView(), table);
            // Tables are hidden by their alpha and stay in the view tree. In the first round some
            // are still null and are passed over.
            for (int other = 0; other < 4; ++other) {
                if (kit::TableView* t = tableFor(b, other)) {
                    EXPECT_EQ(t->alpha(), other == index ? 1.0 : 0.0) << other;
                }
            }
            // The controls stay above every table.
            for (kit::View* control : {static_cast<kit::View*>(b.fontTypeControl()), s.view(tags::kPreviewToggle),
                                       s.view(tags::kExpandToggle)})
                EXPECT_GT(stackIndex(control), stackIndex(table));
            // Exactly one, because the clock was moved on after the step before and the earlier
            // tip has gone.
            const QList<TipIndicator*> tips_ = tipsIn(s->fontView());
            ASSERT_EQ(tips_.size(), 1);
            EXPECT_EQ(tips_.front()->lblTip()->text(), QString::fromLatin1(tips[index]));
            EXPECT_EQ(tips_.front()->frame().size(), QSizeF(160, 25));
            EXPECT_EQ(tips_.front()->frame().center(), s->fontView()->bounds().center());
            s.clock.advance(1.5); // the tip goes
            EXPECT_TRUE(tipsIn(s->fontView()).isEmpty());
        }
    }
    EXPECT_EQ(b.catalogOf(b.customFontTableView()), QStringList{QStringLiteral("ZephyrSans")});
    EXPECT_FALSE(b.fontHelpButton());

    // The chosen catalog again: nothing, not even a tip.
    b.fontTypeControl()->selectedType2();
    // The loop ended on index 1 with its tip already gone, so a tip found here could only come
    // from this call.
    EXPECT_TRUE(tipsIn(s->fontView()).isEmpty());
}

TEST(FontBrowser, ChoosingARowSetsTheCaptionsFontAndDeselectsTheOtherTable)
{
    Screen s(QStringLiteral("tablet"));
    addUserFont(s, "Quartz");
    openFontPane(s);
    FontBrowser& b = s.browser();
    // The new caption becomes the selected one, so the fonts chosen below are set on it.
    CaptionView* caption = s.addCaption();

    kit::TableView* favourites = b.favoriteFontTableView();
    tapRow(favourites, 3);
    EXPECT_EQ(b.selectedFontIndexPath(), kit::IndexPath(0, 3));
    // Counts from zero like the rows: row 3 is the fourth recommended name.
    const QString third = FontManager::getFavoriteFonts()[3];
    // Only families are compared, since the caption works out its own size and whole fonts could
    // differ in it.
    EXPECT_EQ(caption->textView()->font().family(), FontManager::fontNamed(third, 36).family());
    EXPECT_EQ(s.captions->lastFont().family(), FontManager::fontNamed(third, 36).family());

    choose(b, 2);
    kit::TableView* mine = b.customFontTableView();
    tapRow(mine, 0);
    // At most one row is selected across all tables: a choice in My Fonts makes it the selected
    // table and clears the row in Recommended.
    EXPECT_EQ(b.selectedFontTableView(), mine);
    EXPECT_FALSE(favourites->indexPathForSelectedRow().isValid()) << "the first table's row is deselected";
    EXPECT_EQ(caption->textView()->font().family(), QStringLiteral("Quartz Sans"));
    // The latest choice comes first. The row chosen by itself when the pane opened isn't recorded;
    // only the two taps are.
    EXPECT_EQ(FontManager::getRecentFonts(), (QStringList{QStringLiteral("QuartzSans"), third}))
        << "the recent list keeps the catalog's names, not the families";
}

TEST(FontBrowser, TheRecentListFollowsChoicesElsewhereButNotFromItself)
{
    Screen s(QStringLiteral("phone"));
    openFontPane(s);
    FontBrowser& b = s.browser();
    s.addCaption();
    const QStringList favourites = FontManager::getFavoriteFonts();
    tapRow(b.favoriteFontTableView(), 1);

    choose(b, 3);
    kit::TableView* recent = b.recentFontTableView();
    // One row for the one tap. The list was filled before this table existed, so the table picks
    // it up when it is built.
    ASSERT_EQ(b.numberOfRows(recent, 0), 1);
    EXPECT_EQ(b.catalogOf(recent), QStringList{favourites[1]});

    // A choice while Recent is not shown reloads it when it is next shown.
    choose(b, 1);
    tapRow(b.favoriteFontTableView(), 4);
    // The choice was made while the existing Recent table was hidden, so it is only marked as out
    // of date. Showing it reloads the rows and clears the mark.
    EXPECT_TRUE(b.needReloadRecentFonts());
    choose(b, 3);
    EXPECT_FALSE(b.needReloadRecentFonts());
    const QStringList two = {favourites[4], favourites[1]};
    EXPECT_EQ(b.catalogOf(recent), two);
    // Asks the table itself and not the browser, so the count the view works with is covered as
    // well.
    EXPECT_EQ(recent->numberOfRows(0), 2);

    // Choosing from Recent itself leaves the list as it is.
    tapRow(recent, 1);
    // Row 1 is favourites[1]. Had the choice been recorded, it would have moved to the front and
    // the rows would have changed places under the user's finger.
    EXPECT_EQ(b.selectedFontTableView(), recent);
    EXPECT_EQ(FontManager::getRecentFonts(), two);
    EXPECT_EQ(b.catalogOf(recent), two);
    EXPECT_FALSE(b.needReloadRecentFonts());
}

TEST(FontBrowser, ANameThatResolvesToNothingShowsAndSetsThePlatformsDefaultFont)
{
    Screen s(QStringLiteral("tablet"));
    // The second argument goes in front of the list, so row 0 is the unknown name and row 1 is
    // Courier. It is saved before the Recent table is first built, so the table starts with both.
    FontManager::saveRecentFonts({QStringLiteral("Courier")}, QStringLiteral("No Such Font 93"));
    openFontPane(s);
    FontBrowser& b = s.browser();
    CaptionView* caption = s.addCaption();
    choose(b, 3);
    kit::TableView* recent = b.recentFontTableView();
    ASSERT_EQ(b.numberOfRows(recent, 0), 2);
    // QFontInfo tells which font is really used, while QFont only repeats the name that was asked
    // for.
    const QString fallback = QFontInfo(QGuiApplication::font()).family();
    kit::TableViewCell* cell = recent->cellForRow(kit::IndexPath(0, 0));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->textLabel()->text(), QStringLiteral("No Such Font 93"));
    EXPECT_EQ(QFontInfo(cell->textLabel()->font()).family(), fallback);
    // The counterexample: Courier resolves, so its row must not use the default font. Without this
    // the test would also pass if every row fell back.
    EXPECT_NE(QFontInfo(recent->cellForRow(kit::IndexPath(0, 1))->textLabel()->font()).family(), fallback);

    tapRow(recent, 0);
    EXPECT_EQ(QFontInfo(caption->textView()->font()).family(), fallback);
    EXPECT_EQ(s.captions->lastFont().pixelSize(), 36) << "the caption fits its own size from there";
}

TEST(FontBrowser, PreviewRowsShowTheCaptionsFirstTwelveCharactersWithoutLineBreaks)
{
    Screen s(QStringLiteral("phone-tall"));
    openFontPane(s);
    FontBrowser& b = s.browser();
    kit::TableView* table = b.favoriteFontTableView();
    // Fetches the cell anew on each call, because a reload may replace cells. A missing cell gives
    // a text that fails the comparison, where a null pointer would end the run.
    auto rowText = [&](int row) {
        kit::TableViewCell* cell = table->cellForRow(kit::IndexPath(0, row));
        return cell ? cell->textLabel()->text() : QStringLiteral("(no cell)");
    };
    EXPECT_EQ(rowText(1), FontManager::getFavoriteFonts()[1]);

    auto* toggle = s.button(tags::kPreviewToggle);
    toggle->sendActions(kit::TouchUpInside);
    EXPECT_TRUE(b.fontPreview());
    EXPECT_TRUE(toggle->isSelected());
    // With no caption selected the rows show a fixed text. It has 13 characters, so the limit of
    // twelve applies to caption text only.
    EXPECT_EQ(rowText(1), QStringLiteral("Fonts Preview"));
    EXPECT_EQ(table->indexPathForSelectedRow(), kit::IndexPath(0, 0)) << "the chosen row stays chosen";

    // A new selection reloads the rows with its text.
    s.addCaption(QStringLiteral("Hello\nWorld Wide"));
    // The line break is removed first and the text cut afterwards: "HelloWorld Wide" is cut after
    // its twelfth character, the W. Cutting first would count the break and leave "HelloWorld "
    // without the W.
    EXPECT_EQ(rowText(0), QStringLiteral("HelloWorld W"));
    EXPECT_EQ(rowText(2), QStringLiteral("HelloWorld W"));
    // Each row draws the preview text in its own font at size 20, which is the point of the
    // preview.
    EXPECT_EQ(table->cellForRow(kit::IndexPath(0, 2))->textLabel()->font(),
              FontManager::fontNamed(FontManager::getFavoriteFonts()[2], 20));

    toggle->sendActions(kit::TouchUpInside);
    EXPECT_FALSE(toggle->isSelected());
    EXPECT_EQ(rowText(2), FontManager::getFavoriteFonts()[2]);
}

TEST(FontBrowser, WithoutUserFontsMyFontsOffersTheHelpInFrontOfTheToggles)
{
    for (const char* device : {"phone", "phone-tall", "tablet"}) {
        SCOPED_TRACE(device);
        Screen s(QString::fromLatin1(device));
        openFontPane(s);
        FontBrowser& b = s.browser();
        choose(b, 2);
        kit::TableView* mine = b.customFontTableView();
        ASSERT_TRUE(mine);
        EXPECT_EQ(b.numberOfRows(mine, 0), 0);
        // The empty table lies between the two controls: the catalog control stays in front so the
        // user can leave, while the preview toggle is covered.
        EXPECT_GT(stackIndex(b.fontTypeControl()), stackIndex(mine));
        EXPECT_LT(stackIndex(s.view(tags::kPreviewToggle)), stackIndex(mine)) << "hidden behind the help";
        if (s->isTablet()) {
            EXPECT_FALSE(b.fontHelpView()) << "it comes a moment later";
            // The clock is moved by hand, so the delayed help appears only when the test advances
            // it.
            s.clock.advance(0.01);
            ASSERT_TRUE(b.fontHelpView());
            // The help belongs to the table, so it is shown and hidden along with it when the
            // catalog changes.
            EXPECT_EQ(b.fontHelpView()->superview(), mine);
            EXPECT_EQ(b.fontHelpView()->frame(), s->fontView()->bounds());
            EXPECT_FALSE(b.fontHelpButton());
        } else {
            kit::Button* help = b.fontHelpButton();
            ASSERT_TRUE(help);
            EXPECT_EQ(help->superview(), mine);
            // The short phone layout (uiType 0) leaves room for a height of 26, the other one for
            // 40. Both are centred across 320: 80 + 160 + 80.
            EXPECT_EQ(help->frame(), s->uiType() == 0 ? QRectF(80, 2, 160, 26) : QRectF(80, 22, 160, 40));
            EXPECT_EQ(help->currentTitle(), QStringLiteral("How To Install Fonts"));
            // It pushes the help screen; its back button comes back.
            help->sendActions(kit::TouchUpInside);
            // The push is animated; one second on the test clock sees it through before the top
            // screen is looked up.
            s.clock.advance(1);
            auto* screen = qobject_cast<FontHelpController*>(s.navigation->topController());
            ASSERT_TRUE(screen);
            screen->btnBackClicked();
            s.clock.advance(1);
            EXPECT_EQ(s.navigation->topController(), s.root.get());
        }
    }
}

TEST(FontBrowser, ThePhonesExpandToggleGrowsTheConsoleAndAnyTabFoldsItBack)
{
    struct Case {
        const char* device;
        QRectF collapsed;
    } cases[] = {{"phone", QRectF(0, 320, 320, 90)}, {"phone-tall", QRectF(0, 320, 320, 150)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        Screen s(QString::fromLatin1(c.device));
        openFontPane(s);
        FontBrowser& b = s.browser();
        kit::Button* expand = s.button(tags::kExpandToggle);
        kit::View* preview = s.view(tags::kPreviewToggle);
        // Both gaps are measured before expanding, so the checks below show that the controls keep
        // their distance from the bottom edge whatever the pane's height.
        const qreal controlGap = s->fontView()->bounds().height() - b.fontTypeControl()->frame().bottom();
        const qreal previewGap = s->fontView()->bounds().height() - preview->frame().bottom();

        expand->sendActions(kit::TouchUpInside);
        EXPECT_TRUE(expand->isSelected());
        EXPECT_TRUE(s->isExpanded());
        // The bottom edge stays in place while the top rises by 320 to 0. For "phone" that is 320
        // + 90 = 410 high, for "phone-tall" 320 + 150 = 470.
        EXPECT_EQ(s->textConsoleView()->frame(), QRectF(0, 0, 320, c.collapsed.height() + 320));
        EXPECT_EQ(b.favoriteFontTableView()->frame().height(), s->fontView()->bounds().height());
        EXPECT_EQ(s->fontView()->bounds().height() - b.fontTypeControl()->frame().bottom(), controlGap);
        EXPECT_EQ(s->fontView()->bounds().height() - preview->frame().bottom(), previewGap);
        EXPECT_GE(preview->frame().top(), 0) << "the preview toggle is in view";

        expand->sendActions(kit::TouchUpInside);
        EXPECT_FALSE(expand->isSelected());
        EXPECT_EQ(s->textConsoleView()->frame(), c.collapsed);

        // Expanded, then another tab: folded, the toggle shown deselected.
        expand->sendActions(kit::TouchUpInside);
        s.tap(tags::kColorTab);
        EXPECT_EQ(s->textConsoleView()->frame(), c.collapsed);
        EXPECT_FALSE(expand->isSelected());
        // The console's state and the toggle's look are kept apart, so both must be reset when
        // another tab folds it.
        EXPECT_FALSE(s->isExpanded());
    }
}

TEST(FontHelp, TheFolderButtonMakesAndOpensTheFontsFolder)
{
    Screen s(QStringLiteral("phone"));
    // Must exist before the button is pressed, or the request would go to the real desktop.
    UrlCatcher catcher;
    auto screen = std::make_shared<FontHelpController>();
    // Pushed without animation, so the clock needn't be advanced.
    s.navigation->push(screen, false);
    // The button has no tag here and is found by its title, two levels below the screen's view.
    kit::Button* open = nullptr;
    for (kit::View* v : screen->view()->subviews())
        for (kit::View* w : v->subviews())
            if (auto* b = qobject_cast<kit::Button*>(w); b && b->currentTitle() == QStringLiteral("Open Fonts Folder"))
                open = b;
    ASSERT_TRUE(open);
    // The folder must be missing at first, or the check after the press would prove nothing.
    ASSERT_FALSE(QDir(s.documents).exists());
    open->sendActions(kit::TouchUpInside);
    EXPECT_TRUE(QDir(s.documents).exists());
    EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(s.documents)});

    // A folder that cannot be made: an alert names it, nothing is opened.
    QDir().mkpath(QFileInfo(s.documents).path());
    // The first press made the folder; it has to go before a plain file can take its name.
    QDir(s.documents).removeRecursively();
    QFile blocker(s.documents);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder goes
    blocker.close();
    open->sendActions(kit::TouchUpInside);
    // Still the one URL from the first press.
    EXPECT_EQ(catcher.opened.size(), 1);
    kit::AlertView* alert = nullptr;
    // Alerts are looked for under the window's root view, not under the screen that caused them.
    for (kit::View* v : s.window->rootView()->subviews())
        if (auto* a = qobject_cast<kit::AlertView*>(v); a && a->isVisible())
            alert = a;
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), QStringLiteral("The fonts folder can't be made."));
    EXPECT_TRUE(alert->message().contains(Helper::fontFolderForDisplay()));
}

#include "FontBrowserTest.moc"
