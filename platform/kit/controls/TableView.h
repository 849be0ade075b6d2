#pragma once
// A plain table: rows of cells stacked top to bottom in sections, scrolling
// through a ScrollView. Only the rows in view have cells; a cell that scrolls
// out is kept under its reuse identifier and handed back by
// dequeueReusableCell for the next row that scrolls in.
#include "platform/kit/controls/Label.h"
#include "platform/kit/controls/ImageView.h"
#include "platform/kit/controls/ScrollView.h"

#include <QHash>
#include <QString>

#include <map>
#include <vector>

namespace kit {

struct IndexPath {
    int section = -1;
    int row = -1;

    IndexPath() = default;
    IndexPath(int s, int r) : section(s), row(r) {}
    bool isValid() const { return section >= 0 && row >= 0; }
    bool operator==(const IndexPath& o) const = default;
    bool operator<(const IndexPath& o) const { return section != o.section ? section < o.section : row < o.row; }
};

class TableView;

class TableViewCell : public View
{
    Q_OBJECT
public:
    explicit TableViewCell(const QString& reuseIdentifier = QString());
    ~TableViewCell() override;

    QString reuseIdentifier() const { return m_reuseIdentifier; }

    // The default layout: an optional image at the left, then the text label.
    // Created on first use.
    Label* textLabel();
    ImageView* imageView();
    // Where custom content goes; fills the cell.
    View* contentView() const { return m_contentView; }

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted, bool animated = false);
    // Fills the cell while it is selected or highlighted; invalid: no change.
    QColor selectedBackgroundColor() const { return m_selectedBackgroundColor; }
    void setSelectedBackgroundColor(const QColor& color);
    // Whether touching the cell selects it (on).
    bool isSelectable() const { return m_selectable; }
    void setSelectable(bool on) { m_selectable = on; }

    // Called when the cell is handed out again by dequeueReusableCell.
    virtual void prepareForReuse();

    void layoutSubviews() override;
    void draw(QPainter* painter, const QRectF& bounds) override;
    // Touches on the content view (not on a control in it) are the cell's.
    View* hitTest(const QPointF& point) override;

protected:
    void touchesBegan(const TouchSet& touches) override;
    void touchesMoved(const TouchSet& touches) override;
    void touchesEnded(const TouchSet& touches) override;
    void touchesCancelled(const TouchSet& touches) override;

private:
    friend class TableView;
    void updateHighlightLooks();

    QString m_reuseIdentifier;
    View* m_contentView = nullptr;
    Label* m_textLabel = nullptr;
    ImageView* m_imageView = nullptr;
    QColor m_selectedBackgroundColor{217, 217, 217};
    QColor m_separatorColor;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_selectable = true;
    bool m_touchDown = false;
    QPointer<TableView> m_table;
    IndexPath m_indexPath;
};

class TableViewDataSource
{
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(TableView*) { return 1; }
    virtual int numberOfRows(TableView* table, int section) = 0;
    // A cell from table->dequeueReusableCell(identifier) or a new one; the
    // table takes ownership.
    virtual TableViewCell* cellForRow(TableView* table, const IndexPath& indexPath) = 0;
};

// Every operation is optional.
class TableViewDelegate
{
public:
    virtual ~TableViewDelegate() = default;
    // Negative: the table's rowHeight.
    virtual qreal heightForRow(TableView*, const IndexPath&) { return -1; }
    virtual void didSelectRow(TableView*, const IndexPath&) {}
    virtual void didDeselectRow(TableView*, const IndexPath&) {}
};

class TableView : public ScrollView
{
    Q_OBJECT
public:
    explicit TableView(const QRectF& frame = QRectF());
    ~TableView() override;

    TableViewDataSource* dataSource() const { return m_dataSource; }
    void setDataSource(TableViewDataSource* dataSource);
    TableViewDelegate* tableDelegate() const { return m_tableDelegate; }
    void setTableDelegate(TableViewDelegate* delegate) { m_tableDelegate = delegate; }

    qreal rowHeight() const { return m_rowHeight; }
    void setRowHeight(qreal height);
    // The line between rows; transparent or invalid: none.
    QColor separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(const QColor& color);
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool on) { m_allowsSelection = on; }

    // Asks the data source again for everything; the selection is kept when
    // its row still exists.
    void reloadData();
    // A cell kept for reuse under identifier, or nullptr.
    TableViewCell* dequeueReusableCell(const QString& identifier);

    int numberOfSections() const { return int(m_sections.size()); }
    int numberOfRows(int section) const;
    // The cell showing the row, when it is in view.
    TableViewCell* cellForRow(const IndexPath& indexPath) const;
    QList<TableViewCell*> visibleCells() const;
    QList<IndexPath> indexPathsForVisibleRows() const;
    QRectF rectForRow(const IndexPath& indexPath) const;
    // The row at a point in content coordinates, or an invalid path.
    IndexPath indexPathForRow(const QPointF& point) const;

    // Programmatic selection: no delegate calls and no scrolling.
    void selectRow(const IndexPath& indexPath, bool animated = false);
    void deselectRow(const IndexPath& indexPath, bool animated = false);
    IndexPath indexPathForSelectedRow() const { return m_selected; }

    // Cells made by the data source and not yet deleted (for diagnostics).
    int cellCount() const;

protected:
    void contentOffsetDidChange() override;

private:
    friend class TableViewCell;
    struct Section {
        std::vector<qreal> tops; // row tops; one extra entry: the section's end
    };

    void rebuildGeometry();
    void layoutCells();
    void enqueue(TableViewCell* cell);
    bool isValidPath(const IndexPath& path) const;
    // From a cell's touches.
    void cellTouchBegan(TableViewCell* cell);
    void cellTouchEnded(TableViewCell* cell, bool inside);
    void cellTouchCancelled(TableViewCell* cell);

    TableViewDataSource* m_dataSource = nullptr;
    TableViewDelegate* m_tableDelegate = nullptr;
    qreal m_rowHeight = 44.0;
    QColor m_separatorColor{200, 199, 204};
    bool m_allowsSelection = true;
    std::vector<Section> m_sections;
    std::map<IndexPath, TableViewCell*> m_visible;
    QHash<QString, QList<TableViewCell*>> m_reuse;
    IndexPath m_selected;
    bool m_layingOut = false;
};

} // namespace kit
