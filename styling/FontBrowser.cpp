/*
 * Fills the font pane with a table for each catalog, serves as data source and delegate for all of
 * them, and passes the chosen font to the console. The tables lie stacked in the pane and
 * switching changes their alpha, so a table built once is kept. The current table is the one
 * shown, while the selected table holds the chosen row; they differ when the user picks a font and
 * then changes the catalog. changeFontCatalog() does nothing until the catalog control has been
 * set.
 */
#include "styling/FontBrowser.h"

#include "captions/CaptionManager.h"
#include "captions/CaptionView.h"
#include "captions/FxLable.h"
#include "edit/Helper.h"
#include "edit/ScreenStyle.h"
#include "edit/TipIndicator.h"
#include "platform/kit/Animation.h"
#include "platform/kit/Localization.h"
#include "platform/kit/RunLoop.h"
#include "platform/kit/controls/Button.h"
#include "platform/kit/screens/NavigationController.h"
#include "styling/FontHelpController.h"
#include "styling/FontManager.h"
#include "styling/FontTypeControl.h"
#include "styling/TextConsole.h"

namespace {

const QString kCellIdentifier = QStringLiteral("FontCell");
const QColor kSelectedRow = QColor::fromRgbF(0.9f, 0.45f, 0.2f);
constexpr QSizeF kTipSize(160, 25);
// The height the console gains when expanded and gives back when collapsed.
constexpr qreal kExpansion = 320;

// In the order of the control's segments, since changeFontCatalog() uses one index for both the
// table and the tip.
constexpr const char* kTips[4] = {SUNVALE_TEXT("All"), SUNVALE_TEXT("Recommended"), SUNVALE_TEXT("My Fonts"),
                                   SUNVALE_TEXT("Recent")};

} // namespace

// The console is kept by reference and must outlive the browser.
FontBrowser::FontBrowser(TextConsole& console) : m_console(console) {}

FontBrowser::~FontBrowser() = default;

// --- Building ------------------------------------------------------------------------------------

kit::TableView* FontBrowser::newTable()
{
    kit::View* pane = m_console.fontView();
    return new kit::TableView(pane ? pane->bounds() : QRectF());
}

void FontBrowser::setAllFontTableView()
{
    // The list and the table pointer are stored before setFontTableView(), because catalogOf()
    // recognises a table by its pointer and gives no rows for one not stored yet. The other
    // builders keep the same order.
    m_allFonts = FontManager::getAllFonts();
    m_allFontTableView = newTable();
    setFontTableView(m_allFontTableView);
}

void FontBrowser::setFavoriteFontTableView()
{
    m_favoriteFonts = FontManager::getFavoriteFonts();
    m_favoriteFontTableView = newTable();
    setFontTableView(m_favoriteFontTableView);
    // This table is shown without going through showTable(), so it is recorded here; otherwise the
    // first switch would not know which table to hide.
    m_currentFontTableView = m_favoriteFontTableView;
}

void FontBrowser::setCustomFontTableView()
{
    m_customFonts = FontManager::getCustomFonts();
    m_customFontTableView = newTable();
    setFontTableView(m_customFontTableView);
    if (!m_customFonts.isEmpty())
        return;
    if (m_console.isTablet()) {
        // The help is added a moment later instead of during the build; setCustomFontHelp() checks
        // again that the table and pane exist.
        kit::RunLoop::after(kHelpDelay, [this] { setCustomFontHelp(); }, this);
        return;
    }
    auto* help = new kit::Button(m_console.uiType() == 0 ? QRectF(80, 2, 160, 26) : QRectF(80, 22, 160, 40));
    help->setBackgroundColor(ui::grey(220 / 255.0));
    help->setCornerRadius(4);
    help->setClipsToBounds(true);
    help->setTitle(kit::localized("How To Install Fonts"), kit::StateNormal);
    help->setTitleColor(Qt::black, kit::StateNormal);
    QFont bold = ui::helvetica(15);
    bold.setBold(true);
    help->setTitleFont(bold);
    help->addTarget(kit::TouchUpInside, [this](kit::Control*) { showFontHelpView(); });
    // As a subview of the table, the button fades in and out with it.
    m_customFontTableView->addSubview(help);
    m_fontHelpButton = help;
}

void FontBrowser::setRecentFontTableView()
{
    // The list may have changed in this run before the table was ever shown:
    // the one in memory is the newest (also when it could not be written).
    recentFonts();
    m_recentFontTableView = newTable();
    setFontTableView(m_recentFontTableView);
    // The new table already shows the list in memory, so a reload asked for earlier is no longer
    // needed.
    m_needReloadRecentFonts = false;
}

void FontBrowser::setFontTableView(kit::TableView* table)
{
    kit::View* pane = m_console.fontView();
    if (!table || !pane)
        return;
    table->setBackgroundColor(Qt::white);
    table->setSeparatorColor(Qt::transparent);
    table->setDataSource(this);
    table->setTableDelegate(this);
    // Lets the table follow the pane's height when the console is expanded or collapsed.
    table->setAutoresizingMask(kit::FlexibleHeight);
    // The table lands above the controls already in the pane, which is why changeFontCatalog()
    // calls bringControlsToFront() after building one.
    pane->addSubview(table);
}

void FontBrowser::setCustomFontHelp()
{
    kit::View* pane = m_console.fontView();
    // An existing help view ends the call, so the help is not added twice.
    if (!m_customFontTableView || !pane || m_fontHelpView)
        return;
    kit::View* help = Helper::getCustomFontHelpView(pane->bounds());
    help->setAutoresizingMask(kit::FlexibleHeight);
    m_customFontTableView->addSubview(help);
    m_fontHelpView = help;
}

void FontBrowser::showFontHelpView()
{
    if (kit::NavigationController* navigation = m_console.navigationController())
        navigation->push(std::make_shared<FontHelpController>(), true);
}

// --- Actions --------------------------------------------------------------------------------------

void FontBrowser::bringControlsToFront(bool toggles)
{
    // Callers have already checked that the pane exists. With toggles false, the preview and
    // expand toggles stay beneath the new table.
    kit::View* pane = m_console.fontView();
    if (m_fontTypeControl)
        pane->bringSubviewToFront(m_fontTypeControl);
    if (!toggles)
        return;
    for (int tag : {textconsole::tags::kPreviewToggle, textconsole::tags::kExpandToggle}) {
        if (kit::View* toggle = pane->viewWithTag(tag))
            pane->bringSubviewToFront(toggle);
    }
}

void FontBrowser::showTable(kit::TableView* table)
{
    if (!table)
        return;
    table->setAlpha(1);
    // The comparison keeps a table that is chosen again from hiding itself. Going from Recommended
    // to Recent sets Recent to alpha 1, then Recommended to 0.
    if (m_currentFontTableView && m_currentFontTableView != table)
        m_currentFontTableView->setAlpha(0);
    m_currentFontTableView = table;
}

void FontBrowser::changeFontCatalog()
{
    kit::View* pane = m_console.fontView();
    if (!m_fontTypeControl || !pane)
        return;
    const int index = m_fontTypeControl->selectedSegmentIndex();
    // Also guards the kTips lookup at the end, which has entries for 0 to 3 only.
    if (index < 0 || index > 3)
        return;

    // The alpha changes made by showTable() fall between begin and commit, so the tables
    // cross-fade.
    kit::Animation::begin(QStringLiteral("AnimateFontTable"));
    kit::Animation::setCurve(kit::Curve::EaseInOut);
    kit::Animation::setDuration(kAnimationDuration);
    switch (index) {
    case 0:
        if (!m_allFontTableView) {
            setAllFontTableView();
            bringControlsToFront(true);
        }
        showTable(m_allFontTableView);
        break;
    case 1:
        showTable(m_favoriteFontTableView);
        break;
    case 2:
        if (!m_customFontTableView) {
            setCustomFontTableView();
            // Without user fonts the help covers the toggles.
            bringControlsToFront(!m_customFonts.isEmpty());
        }
        showTable(m_customFontTableView);
        break;
    case 3:
        if (!m_recentFontTableView) {
            setRecentFontTableView();
            bringControlsToFront(true);
        }
        showTable(m_recentFontTableView);
        // The reload waits until the table is shown, so several changes to the recent list cost
        // one reload. The chosen row is marked again only when it belongs to this table.
        if (m_needReloadRecentFonts) {
            m_needReloadRecentFonts = false;
            m_recentFontTableView->reloadData();
            if (m_selectedFontTableView == m_recentFontTableView)
                m_recentFontTableView->selectRow(m_selectedFontIndexPath);
        }
        break;
    }
    kit::Animation::commit();

    const QRectF bounds = pane->bounds();
    // Centres the tip on the pane: bounds of 320 by 200 put its corner at 80, 87.5. It is added
    // after commit, outside the table animation.
    auto* tip = new TipIndicator(QRectF(bounds.center().x() - kTipSize.width() / 2,
                                        bounds.center().y() - kTipSize.height() / 2, kTipSize.width(),
                                        kTipSize.height()));
    m_fontTypeControl->superview()->addSubview(tip);
    tip->show(kit::localized(kTips[index]));
}

void FontBrowser::btnPreviewClicked(kit::Button* toggle)
{
    m_fontPreview = !m_fontPreview;
    if (toggle)
        toggle->setSelected(m_fontPreview);
    // cellForRow() reads m_fontPreview, so rows already on screen change only through this reload.
    reloadFontTables();
}

void FontBrowser::reloadFontTables()
{
    for (kit::TableView* table :
         {m_allFontTableView.data(), m_favoriteFontTableView.data(), m_customFontTableView.data(),
          m_recentFontTableView.data()}) {
        // Tables not built yet are null and are skipped; they pick up the preview state when they
        // are built.
        if (table)
            table->reloadData();
    }
    if (m_selectedFontTableView)
        m_selectedFontTableView->selectRow(m_selectedFontIndexPath);
}

void FontBrowser::btnFontUpClicked(kit::Button* toggle)
{
    kit::View* console = m_console.textConsoleView();
    if (!toggle || !console || m_console.isTablet())
        return;
    kit::Animation::begin(QStringLiteral("FontUp"));
    kit::Animation::setCurve(kit::Curve::EaseInOut);
    kit::Animation::setDuration(kAnimationDuration);
    const QRectF frame = console->frame();
    // The toggle's selected state is the only record of whether the console is expanded. A console
    // 240 high at y 320 becomes 560 high at y 0 and returns to 240 at y 320, so its bottom edge
    // stays at 560.
    if (toggle->isSelected()) {
        console->setFrame(QRectF(0, kExpansion, frame.width(), frame.height() - kExpansion));
        toggle->setSelected(false);
    } else {
        console->setFrame(QRectF(0, 0, frame.width(), frame.height() + kExpansion));
        toggle->setSelected(true);
    }
    kit::Animation::commit();
}

// --- Rows ------------------------------------------------------------------------------------------

QStringList FontBrowser::catalogOf(const kit::TableView* table) const
{
    // Needed because tables not built yet are null members: a null argument would otherwise match
    // one of them.
    if (!table)
        return {};
    if (table == m_allFontTableView)
        return m_allFonts;
    if (table == m_favoriteFontTableView)
        return m_favoriteFonts;
    if (table == m_customFontTableView)
        return m_customFonts;
    if (table == m_recentFontTableView)
        return m_recentFonts;
    return {};
}

QString FontBrowser::previewText() const
{
    CaptionView* caption = m_console.captions().getCurrentCaptionView();
    if (!caption)
        return kit::localized("Fonts Preview");
    QString text = caption->textView()->text();
    // Line breaks are removed, not replaced by spaces: "Hello" and "World again" on two lines give
    // "HelloWorld a", 12 characters.
    text.remove(QLatin1Char('\n'));
    return text.left(kPreviewLength);
}

int FontBrowser::numberOfRows(kit::TableView* table, int section)
{
    Q_UNUSED(section);
    return int(catalogOf(table).size());
}

kit::TableViewCell* FontBrowser::cellForRow(kit::TableView* table, const kit::IndexPath& indexPath)
{
    // A reused cell may still carry another row's text and font, so both are set on every call
    // below; the colours are the same for all rows and are set once.
    kit::TableViewCell* cell = table->dequeueReusableCell(kCellIdentifier);
    if (!cell) {
        cell = new kit::TableViewCell(kCellIdentifier);
        cell->setBackgroundColor(Qt::white);
        cell->setSelectedBackgroundColor(kSelectedRow);
    }
    // value() gives an empty name for a row outside the list, where indexing would be invalid.
    const QString name = catalogOf(table).value(indexPath.row);
    cell->textLabel()->setText(m_fontPreview ? previewText() : name);
    cell->textLabel()->setFont(FontManager::fontNamed(name, kRowFontSize));
    return cell;
}

void FontBrowser::didSelectRow(kit::TableView* table, const kit::IndexPath& indexPath)
{
    const QString name = catalogOf(table).value(indexPath.row);
    if (name.isEmpty())
        return;
    const QFont font = FontManager::fontNamed(name, kChosenFontSize);
    // The selection is stored before the console is told, so whatever changeTextFont() calls
    // already sees the new row as the chosen one.
    setSelection(table, indexPath);
    m_console.changeTextFont(font, name);
}

void FontBrowser::setSelection(kit::TableView* table, const kit::IndexPath& indexPath)
{
    // Keeps one chosen row across all tables. Going from row 4 of All to row 2 of Recent deselects
    // row 4 first, which needs the old index path, so the new one is stored afterwards.
    if (table != m_selectedFontTableView) {
        if (m_selectedFontTableView)
            m_selectedFontTableView->deselectRow(m_selectedFontIndexPath);
        m_selectedFontTableView = table;
    }
    m_selectedFontIndexPath = indexPath;
    // A row the table has already selected, as after a tap, is not selected a second time.
    if (table && table->indexPathForSelectedRow() != indexPath)
        table->selectRow(indexPath);
}

// --- The recent list ----------------------------------------------------------------------------------

QStringList FontBrowser::recentFonts()
{
    // A separate flag is used because an empty list is a valid result and must not cause another
    // read.
    if (!m_recentFontsRead) {
        m_recentFonts = FontManager::getRecentFonts();
        m_recentFontsRead = true;
    }
    return m_recentFonts;
}

void FontBrowser::setRecentFonts(const QStringList& list)
{
    // Marking the list as read keeps a later recentFonts() from replacing it with the stored one.
    // The table is not reloaded here; setNeedReloadRecentFonts() asks for that.
    m_recentFonts = list;
    m_recentFontsRead = true;
}
