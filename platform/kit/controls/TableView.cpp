/*
 * Stacks rows from a data source into a scrolling column and keeps cells only for the rows in
 * view. A reload pools the cells on show, measures every row into running offsets per section,
 * then lets the layout pass pick the rows that meet the visible bounds. Scrolling repeats only
 * that last pass, so cells circulate between the visible map and the reuse pool. Cells pass their
 * touches back to the table, which decides on selection and tells the delegate. The selection is
 * held as an index path, not in a cell, so it outlives the cell that showed it.
 */
#include "platform/kit/controls/TableView.h"

#include "platform/kit/Touch.h"

#include <QPainter>

#include <algorithm>
#include <set>

namespace kit {

namespace {

// Used on both sides of the content and as the left indent of the separator, so text without an
// image lines up with the line below it.
constexpr qreal kTextInset = 15.0;
constexpr qreal kImageGap = 15.0;

} // namespace

// --- Cell --------------------------------------------------------------------------------

TableViewCell::TableViewCell(const QString& reuseIdentifier) : View(QRectF(0, 0, 320, 44)), m_reuseIdentifier(reuseIdentifier)
{
    setBackgroundColor(Qt::white);
    setClipsToBounds(true);
    m_contentView = new View(bounds());
    // The content view has to follow the cell, because layoutCells gives the cell its real frame
    // after the 320 by 44 it starts with.
    m_contentView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    addSubview(m_contentView);
}

View* TableViewCell::hitTest(const QPointF& point)
{
    // A hit on the bare content view becomes a hit on the cell, so that the cell's own touch
    // handlers run; hits on deeper views pass through unchanged.
    View* hit = View::hitTest(point);
    return hit == m_contentView ? this : hit;
}

TableViewCell::~TableViewCell() = default;

Label* TableViewCell::textLabel()
{
    if (!m_textLabel) {
        m_textLabel = new Label(QRectF(kTextInset, 0, std::max<qreal>(0, bounds().width() - 2 * kTextInset), bounds().height()));
        m_textLabel->setHighlightedTextColor(Qt::white);
        // The label may be created after the cell was selected or highlighted, so it takes over
        // the current look here.
        m_textLabel->setHighlighted(m_selected || m_highlighted);
        m_contentView->addSubview(m_textLabel);
        setNeedsLayout();
    }
    return m_textLabel;
}

ImageView* TableViewCell::imageView()
{
    if (!m_imageView) {
        m_imageView = new ImageView(QRectF(kTextInset, 0, 0, bounds().height()));
        m_imageView->setContentMode(ContentMode::Center);
        m_contentView->addSubview(m_imageView);
        setNeedsLayout();
    }
    return m_imageView;
}

void TableViewCell::layoutSubviews()
{
    const QRectF b = bounds();
    qreal x = kTextInset;
    if (m_imageView && !m_imageView->image().isNull()) {
        const QSizeF s = m_imageView->imageSize();
        m_imageView->setFrame(QRectF(x, (b.height() - s.height()) / 2, s.width(), s.height()));
        // With a 29-point image in a 320-point cell, x goes from 15 to 59 and the label gets 320 -
        // 59 - 15 = 246 points; without an image it gets 290.
        x += s.width() + kImageGap;
    }
    if (m_textLabel)
        m_textLabel->setFrame(QRectF(x, 0, std::max<qreal>(0, b.width() - x - kTextInset), b.height()));
}

void TableViewCell::setSelected(bool selected, bool animated)
{
    Q_UNUSED(animated);
    if (m_selected == selected)
        return;
    m_selected = selected;
    updateHighlightLooks();
}

void TableViewCell::setHighlighted(bool highlighted, bool animated)
{
    Q_UNUSED(animated);
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    updateHighlightLooks();
}

void TableViewCell::setSelectedBackgroundColor(const QColor& color)
{
    m_selectedBackgroundColor = color;
    setNeedsDisplay();
}

void TableViewCell::updateHighlightLooks()
{
    if (m_textLabel)
        m_textLabel->setHighlighted(m_selected || m_highlighted);
    setNeedsDisplay();
}

void TableViewCell::prepareForReuse()
{
    setHighlighted(false);
    setSelected(false);
}

void TableViewCell::draw(QPainter* painter, const QRectF& rect)
{
    if ((m_selected || m_highlighted) && m_selectedBackgroundColor.isValid())
        painter->fillRect(rect, m_selectedBackgroundColor);
    if (m_separatorColor.isValid() && m_separatorColor.alpha() > 0) {
        // A hairline: one device pixel, whatever the scale.
        const qreal scale = std::sqrt(std::abs(painter->deviceTransform().determinant()));
        const qreal h = scale > 0 ? 1.0 / scale : 1.0;
        painter->fillRect(QRectF(rect.left() + kTextInset, rect.bottom() - h, rect.width() - kTextInset, h), m_separatorColor);
    }
}

void TableViewCell::touchesBegan(const TouchSet&)
{
    m_touchDown = true;
    if (m_table)
        m_table->cellTouchBegan(this);
}

void TableViewCell::touchesMoved(const TouchSet& touches)
{
    if (!m_touchDown || !touches.anyTouch())
        return;
    // The highlight follows the finger, going off when it leaves the cell and on again when it
    // returns; setHighlighted ignores repeats of the same value.
    setHighlighted(bounds().contains(touches.anyTouch()->locationIn(this)) && m_table && m_table->allowsSelection() &&
                   m_selectable);
}

void TableViewCell::touchesEnded(const TouchSet& touches)
{
    if (!m_touchDown)
        return;
    // Cleared before the table is called, since that call can run delegate code; nothing in the
    // cell is touched after it.
    m_touchDown = false;
    const bool inside = touches.anyTouch() && bounds().contains(touches.anyTouch()->locationIn(this));
    if (m_table)
        m_table->cellTouchEnded(this, inside);
}

void TableViewCell::touchesCancelled(const TouchSet&)
{
    if (!m_touchDown)
        return;
    m_touchDown = false;
    if (m_table)
        m_table->cellTouchCancelled(this);
}

// --- Table -------------------------------------------------------------------------------

TableView::TableView(const QRectF& frame) : ScrollView(frame)
{
    setBackgroundColor(Qt::white);
    setAlwaysBounceVertical(true);
    setShowsHorizontalScrollIndicator(false);
}

TableView::~TableView()
{
    // Cells waiting for reuse are not in the hierarchy, so they are ours.
    for (auto& list : m_reuse) {
        for (TableViewCell* cell : list) {
            if (!cell->superview())
                delete cell;
        }
    }
}

void TableView::setDataSource(TableViewDataSource* dataSource)
{
    m_dataSource = dataSource;
    reloadData();
}

void TableView::setRowHeight(qreal height)
{
    m_rowHeight = height;
    reloadData();
}

void TableView::setSeparatorColor(const QColor& color)
{
    m_separatorColor = color;
    for (auto& [path, cell] : m_visible) {
        cell->m_separatorColor = color;
        cell->setNeedsDisplay();
    }
}

int TableView::numberOfRows(int section) const
{
    if (section < 0 || section >= int(m_sections.size()))
        return 0;
    // Relies on rebuildGeometry giving even an empty section its one end entry, so the result is
    // never below zero.
    return int(m_sections[size_t(section)].tops.size()) - 1;
}

bool TableView::isValidPath(const IndexPath& path) const
{
    return path.isValid() && path.row < numberOfRows(path.section);
}

void TableView::rebuildGeometry()
{
    m_sections.clear();
    if (!m_dataSource) {
        setContentSize(QSizeF(bounds().width(), 0));
        return;
    }
    const int sections = std::max(0, m_dataSource->numberOfSections(this));
    qreal y = 0;
    for (int s = 0; s < sections; ++s) {
        Section section;
        const int rows = std::max(0, m_dataSource->numberOfRows(this, s));
        section.tops.reserve(size_t(rows) + 1);
        for (int r = 0; r < rows; ++r) {
            section.tops.push_back(y);
            // Heights are read only here, so a height that changes later takes effect at the next
            // reload.
            qreal h = m_tableDelegate ? m_tableDelegate->heightForRow(this, IndexPath(s, r)) : -1;
            if (h < 0)
                h = m_rowHeight;
            y += h;
        }
        // The offsets run on across sections. Two sections of 2 and 3 rows at 44 points give {0,
        // 44, 88} and {88, 132, 176, 220}, and a content height of 220.
        section.tops.push_back(y);
        m_sections.push_back(std::move(section));
    }
    setContentSize(QSizeF(bounds().width(), y));
}

QRectF TableView::rectForRow(const IndexPath& path) const
{
    if (!isValidPath(path))
        return QRectF();
    const auto& tops = m_sections[size_t(path.section)].tops;
    return QRectF(0, tops[size_t(path.row)], bounds().width(), tops[size_t(path.row) + 1] - tops[size_t(path.row)]);
}

IndexPath TableView::indexPathForRow(const QPointF& point) const
{
    if (point.x() < 0 || point.x() >= bounds().width())
        return IndexPath();
    for (int s = 0; s < int(m_sections.size()); ++s) {
        const auto& tops = m_sections[size_t(s)].tops;
        if (tops.size() < 2 || point.y() < tops.front() || point.y() >= tops.back())
            continue;
        // Finds the first top beyond the point; the row is the one before it. With tops {0, 44,
        // 88}, y = 44 or 50 gives index 2, so row 1. A row of zero height is never returned,
        // because the search passes over equal tops.
        auto it = std::upper_bound(tops.begin(), tops.end(), point.y());
        return IndexPath(s, int(it - tops.begin()) - 1);
    }
    return IndexPath();
}

TableViewCell* TableView::dequeueReusableCell(const QString& identifier)
{
    auto it = m_reuse.find(identifier);
    if (it == m_reuse.end() || it->isEmpty())
        return nullptr;
    TableViewCell* cell = it->takeLast();
    cell->prepareForReuse();
    return cell;
}

void TableView::enqueue(TableViewCell* cell)
{
    cell->setHighlighted(false);
    // A cell that leaves the table in the middle of a touch must not take the later touch end as a
    // tap; touchesEnded returns at once when this is false.
    cell->m_touchDown = false;
    cell->removeFromSuperview();
    m_reuse[cell->reuseIdentifier()].append(cell);
}

void TableView::reloadData()
{
    for (auto& [path, cell] : m_visible)
        enqueue(cell);
    m_visible.clear();
    rebuildGeometry();
    // Checked against the new geometry, so a selected row that no longer exists is forgotten
    // before layoutCells applies the selection to cells.
    if (!isValidPath(m_selected))
        m_selected = IndexPath();
    const QPointF offset = contentOffset();
    const QPointF clamped = clampedOffset(offset);
    // Fewer rows can leave the offset past the end. During a drag it is left alone, so the content
    // does not jump under the finger.
    if (clamped != offset && !isDragging())
        setContentOffset(clamped);
    layoutCells();
}

void TableView::contentOffsetDidChange()
{
    if (m_sections.empty() && m_visible.empty())
        return;
    // Rows are as wide as the table, so a change of width is carried into the content size here
    // while the measured height stays.
    if (contentSize().width() != bounds().width())
        setContentSize(QSizeF(bounds().width(), contentSize().height()));
    layoutCells();
}

void TableView::layoutCells()
{
    if (m_layingOut || !m_dataSource)
        return;
    // The data source and the view calls below may lead back here; the flag turns such a nested
    // call into a no-op while m_visible is being changed.
    m_layingOut = true;
    const QRectF visible = bounds();
    std::set<IndexPath> wanted;
    for (int s = 0; s < int(m_sections.size()); ++s) {
        const auto& tops = m_sections[size_t(s)].tops;
        if (tops.size() < 2 || tops.back() <= visible.top() || tops.front() >= visible.bottom())
            continue;
        auto first = std::upper_bound(tops.begin(), tops.end(), visible.top());
        // With 44-point rows and bounds from 50 to 150, the search gives row 1 and the loop takes
        // rows 1 to 3, as row 4 starts at 176. When the table is pulled above its top the search
        // gives -1, which is raised to 0.
        int row = std::max(0, int(first - tops.begin()) - 1);
        for (; row < int(tops.size()) - 1 && tops[size_t(row)] < visible.bottom(); ++row) {
            if (tops[size_t(row) + 1] > tops[size_t(row)])
                wanted.insert(IndexPath(s, row));
        }
    }
    // Rows that left the view are pooled before new ones are requested, so the data source can
    // reuse their cells in the same pass.
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (!wanted.count(it->first)) {
            enqueue(it->second);
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    for (const IndexPath& path : wanted) {
        TableViewCell* cell = nullptr;
        auto found = m_visible.find(path);
        if (found != m_visible.end()) {
            cell = found->second;
        } else {
            cell = m_dataSource->cellForRow(this, path);
            // The row stays out of m_visible, so the data source is asked for it again on the next
            // pass.
            if (!cell)
                continue;
            // A cell the data source took from the reuse pool and did not
            // hand back here stays in the pool's care; one it returns is ours.
            for (auto& list : m_reuse)
                list.removeAll(cell);
            if (cell->superview() != this)
                addSubview(cell);
            m_visible[path] = cell;
        }
        cell->m_table = this;
        cell->m_indexPath = path;
        cell->m_separatorColor = m_separatorColor;
        cell->setFrame(rectForRow(path));
        // Reused cells come back unselected from prepareForReuse; this restores the look when the
        // selected row scrolls in again.
        cell->setSelected(path == m_selected);
    }
    m_layingOut = false;
}

TableViewCell* TableView::cellForRow(const IndexPath& indexPath) const
{
    auto it = m_visible.find(indexPath);
    return it == m_visible.end() ? nullptr : it->second;
}

QList<TableViewCell*> TableView::visibleCells() const
{
    QList<TableViewCell*> cells;
    for (const auto& [path, cell] : m_visible)
        cells.append(cell);
    return cells;
}

QList<IndexPath> TableView::indexPathsForVisibleRows() const
{
    QList<IndexPath> paths;
    for (const auto& [path, cell] : m_visible)
        paths.append(path);
    return paths;
}

int TableView::cellCount() const
{
    int n = int(m_visible.size());
    for (const auto& list : m_reuse)
        n += int(list.size());
    return n;
}

void TableView::selectRow(const IndexPath& indexPath, bool animated)
{
    if (m_selected.isValid() && m_selected != indexPath) {
        if (TableViewCell* old = cellForRow(m_selected))
            old->setSelected(false, animated);
    }
    // An invalid path clears the selection. A valid row out of view is only recorded, and
    // layoutCells marks its cell once it appears.
    m_selected = isValidPath(indexPath) ? indexPath : IndexPath();
    if (TableViewCell* cell = cellForRow(m_selected))
        cell->setSelected(true, animated);
}

void TableView::deselectRow(const IndexPath& indexPath, bool animated)
{
    if (TableViewCell* cell = cellForRow(indexPath))
        cell->setSelected(false, animated);
    if (indexPath == m_selected)
        m_selected = IndexPath();
}

void TableView::cellTouchBegan(TableViewCell* cell)
{
    if (m_allowsSelection && cell->isSelectable())
        cell->setHighlighted(true);
}

void TableView::cellTouchEnded(TableViewCell* cell, bool inside)
{
    cell->setHighlighted(false);
    if (!inside || !m_allowsSelection || !cell->isSelectable())
        return;
    const IndexPath path = cell->m_indexPath;
    // A pooled cell keeps its last path, so the path counts only if the table still shows this
    // very cell there.
    if (!isValidPath(path) || cellForRow(path) != cell)
        return;
    // The delegate may delete the table while handling the deselection, so the pointer is checked
    // before any member is used again.
    QPointer<TableView> self(this);
    if (m_selected.isValid() && m_selected != path) {
        // A copy, because deselectRow resets m_selected and the delegate still needs the old path.
        // Tapping the row already selected skips this block but still reports didSelectRow.
        const IndexPath old = m_selected;
        deselectRow(old);
        if (m_tableDelegate)
            m_tableDelegate->didDeselectRow(this, old);
        if (!self)
            return;
    }
    selectRow(path);
    if (m_tableDelegate)
        m_tableDelegate->didSelectRow(this, path);
}

void TableView::cellTouchCancelled(TableViewCell* cell)
{
    cell->setHighlighted(false);
}

} // namespace kit
