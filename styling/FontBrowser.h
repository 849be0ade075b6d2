#pragma once
// The font pane's browser: one table per catalog (All, Recommended, My Fonts,
// Recent), switched by the catalog control; a preview toggle that makes every
// row show the caption's own text in the row's font; on phones an expand
// toggle that enlarges the console over the photo. Choosing a row gives the
// text console the font (changeTextFont).
//
// Rows hold catalog names; a row is drawn, and a caption set, in what
// FontManager::fontNamed makes of its name (the platform's default font when
// the name resolves to nothing). The name stays beside the font, since a
// resolved font's family is not the catalog's name.
//
// Each catalog is read once, when its table is built; the favourites table is
// built with the pane, the others the first time their catalog is chosen.
// When the user has no fonts of their own, the My Fonts table tells how to add
// them: in place on tablets, through a help screen on phones.
#include "platform/kit/controls/Button.h"
#include "platform/kit/controls/TableView.h"
#include "styling/FontTypeControl.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class TextConsole;

class FontBrowser : public QObject, public kit::TableViewDataSource, public kit::TableViewDelegate
{
    Q_OBJECT
public:
    explicit FontBrowser(TextConsole& console);
    ~FontBrowser() override;

    // --- Building (into the console's font pane) -------------------------------------
    void setAllFontTableView();
    void setFavoriteFontTableView();
    void setCustomFontTableView();
    void setRecentFontTableView();
    // Styles `table`, answers for it and puts it on top of the font pane.
    void setFontTableView(kit::TableView* table);
    // Tablets: the installation help inside the empty My Fonts table.
    void setCustomFontHelp();
    // Phones: pushes the installation help screen.
    void showFontHelpView();
    // The catalog control, kept to answer changeFontCatalog.
    void setFontTypeControl(FontTypeControl* control) { m_fontTypeControl = control; }

    // --- Actions -------------------------------------------------------------------------
    // The catalog control's value changed: shows that catalog's table.
    void changeFontCatalog();
    void btnPreviewClicked(kit::Button* toggle);
    void btnFontUpClicked(kit::Button* toggle);
    // Reloads every table built so far and selects the chosen row again.
    void reloadFontTables();

    // --- Table answers -------------------------------------------------------------------
    int numberOfRows(kit::TableView* table, int section) override;
    kit::TableViewCell* cellForRow(kit::TableView* table, const kit::IndexPath& indexPath) override;
    void didSelectRow(kit::TableView* table, const kit::IndexPath& indexPath) override;

    // The catalog behind a table (empty for any other table).
    QStringList catalogOf(const kit::TableView* table) const;
    // What preview rows read: the current caption's text without line breaks,
    // its first 12 characters; "Fonts Preview" without a caption.
    QString previewText() const;

    // --- State -----------------------------------------------------------------------------
    kit::TableView* allFontTableView() const { return m_allFontTableView; }
    kit::TableView* favoriteFontTableView() const { return m_favoriteFontTableView; }
    kit::TableView* customFontTableView() const { return m_customFontTableView; }
    kit::TableView* recentFontTableView() const { return m_recentFontTableView; }
    kit::TableView* currentFontTableView() const { return m_currentFontTableView; }
    kit::TableView* selectedFontTableView() const { return m_selectedFontTableView; }
    kit::IndexPath selectedFontIndexPath() const { return m_selectedFontIndexPath; }
    void setSelection(kit::TableView* table, const kit::IndexPath& indexPath);
    FontTypeControl* fontTypeControl() const { return m_fontTypeControl; }
    // Phones with no user fonts: the button that opens the help screen.
    kit::Button* fontHelpButton() const { return m_fontHelpButton; }
    // Tablets with no user fonts: the help inside the My Fonts table.
    kit::View* fontHelpView() const { return m_fontHelpView; }

    bool fontPreview() const { return m_fontPreview; }
    bool needReloadRecentFonts() const { return m_needReloadRecentFonts; }
    void setNeedReloadRecentFonts(bool on) { m_needReloadRecentFonts = on; }
    // The recent list, read from its file the first time it is asked for.
    QStringList recentFonts();
    void setRecentFonts(const QStringList& list);

    static constexpr qreal kRowFontSize = 20;
    static constexpr qreal kChosenFontSize = 36;
    static constexpr int kPreviewLength = 12;
    static constexpr double kHelpDelay = 0.001;
    static constexpr double kAnimationDuration = 0.25;

private:
    kit::TableView* newTable();
    void showTable(kit::TableView* table);
    void bringControlsToFront(bool toggles);

    TextConsole& m_console;
    QStringList m_allFonts;
    QStringList m_favoriteFonts;
    QStringList m_customFonts;
    QStringList m_recentFonts;
    bool m_recentFontsRead = false;

    QPointer<kit::TableView> m_allFontTableView;
    QPointer<kit::TableView> m_favoriteFontTableView;
    QPointer<kit::TableView> m_customFontTableView;
    QPointer<kit::TableView> m_recentFontTableView;
    QPointer<kit::TableView> m_currentFontTableView;
    QPointer<kit::TableView> m_selectedFontTableView;
    kit::IndexPath m_selectedFontIndexPath;
    QPointer<FontTypeControl> m_fontTypeControl;
    QPointer<kit::Button> m_fontHelpButton;
    QPointer<kit::View> m_fontHelpView;

    bool m_fontPreview = false;
    bool m_needReloadRecentFonts = false;
};
