/*
 * These tests run a TableView through its data source, its delegate and real touches, then check
 * its geometry, its cell reuse and its selection. One object plays both callback roles and records
 * what the table asks for and reports, so a test changes that object's fields, calls reloadData
 * and compares the records with the table's state. The expected numbers rest on a default row
 * height of 44 points. Touches go in through the driver's event dispatcher, and time passes only
 * on its test clock.
 */
#include "platform/kit/controls/TableView.h"

#include "tests/kit/controls/TouchDriver.h"

#include <gtest/gtest.h>

#include <set>

using kit::IndexPath;
using kit::TableView;
using kit::TableViewCell;

namespace {

// Data source and delegate in one, with counters. created rises only when the pool has no cell to
// give, so comparing it with cellCount() or with the rows on screen shows whether cells are being
// reused.
struct Fonts : kit::TableViewDataSource, kit::TableViewDelegate {
    int rows = 100;
    int created = 0;
    int asked = 0;
    std::set<int> rowsAsked;
    QList<IndexPath> selected;
    QList<IndexPath> deselected;
    // The default of -1 is also what heightForRow returns for the other rows, and it leaves a row
    // at the standard 44 points.
    qreal tallRowHeight = -1; // row 3's height, when set

    int numberOfRows(TableView*, int) override { return rows; }
    TableViewCell* cellForRow(TableView* table, const IndexPath& path) override
    {
        ++asked;
        rowsAsked.insert(path.row);
        // The label is set on new and reused cells alike, since a reused cell still carries the
        // text of its former row. The selected state is not touched here, so keeping it right is
        // left to the table.
        TableViewCell* cell = table->dequeueReusableCell("FontCell");
        if (!cell) {
            cell = new TableViewCell("FontCell");
            cell->setSelectedBackgroundColor(QColor(230, 115, 51));
            ++created;
        }
        cell->textLabel()->setText(QString("Font %1").arg(path.row));
        return cell;
    }
    qreal heightForRow(TableView*, const IndexPath& path) override { return path.row == 3 ? tallRowHeight : -1; }
    void didSelectRow(TableView*, const IndexPath& path) override { selected.append(path); }
    void didDeselectRow(TableView*, const IndexPath& path) override { deselected.append(path); }
};

struct TableFixture : ::testing::Test {
    TableFixture()
    {
        // At 220 points high the table shows exactly five rows of 44. The tests expect content
        // size and cells straight after this constructor, with no reloadData call.
        table = new TableView(QRectF(0, 0, 320, 220));
        touch.root->addSubview(table);
        table->setTableDelegate(&fonts);
        table->setDataSource(&fonts);
    }
    kittest::TouchDriver touch;
    TableView* table = nullptr;
    Fonts fonts;
};

} // namespace

TEST_F(TableFixture, OnlyRowsInViewHaveCellsAndCellsAreReusedWhileScrolling)
{
    EXPECT_EQ(table->contentSize(), QSizeF(320, 4400));
    EXPECT_EQ(table->visibleCells().size(), 5); // 220 / 44
    // Aligned to a row edge, five cells are enough. At offset 7 the view spans 7 to 227 and cuts
    // six rows, 0 to 5, hence the one extra cell allowed below.
    const int firstScreen = fonts.created;
    EXPECT_EQ(firstScreen, 5);

    // Scroll through the whole table, a few points at a time.
    for (qreal y = 0; y <= 4400 - 220; y += 7)
        table->setContentOffset(QPointF(0, y));
    EXPECT_EQ(fonts.rowsAsked.size(), 100u); // every row was shown
    EXPECT_LE(fonts.created, firstScreen + 1); // by the same few cells
    EXPECT_EQ(table->cellCount(), fonts.created);
    // The loop stops at 4179, the last multiple of 7 up to 4180. The view then ends at 4399,
    // inside row 99, which starts at 99 * 44 = 4356, while row 0 is long gone and has no cell.
    ASSERT_NE(table->cellForRow(IndexPath(0, 99)), nullptr);
    EXPECT_EQ(table->cellForRow(IndexPath(0, 99))->textLabel()->text(), "Font 99");
    EXPECT_EQ(table->cellForRow(IndexPath(0, 0)), nullptr);
    EXPECT_EQ(table->cellForRow(IndexPath(0, 99))->frame(), QRectF(0, 4356, 320, 44));
}

TEST_F(TableFixture, ReloadAsksAgainAndKeepsCells)
{
    fonts.rows = 3;
    table->reloadData();
    EXPECT_EQ(table->visibleCells().size(), 3);
    EXPECT_EQ(table->contentSize().height(), 132);
    EXPECT_EQ(fonts.created, 5); // the three rows took cells back from the pool
    fonts.rows = 0;
    table->reloadData();
    EXPECT_TRUE(table->visibleCells().isEmpty());
}

TEST_F(TableFixture, DelegateHeightsPlaceTheRows)
{
    fonts.tallRowHeight = 100;
    table->reloadData();
    // Rows 0 to 2 take 3 * 44 = 132 points, so row 3 runs from 132 to 232 and pushes the later
    // rows down by 56.
    EXPECT_EQ(table->rectForRow(IndexPath(0, 3)), QRectF(0, 132, 320, 100));
    EXPECT_EQ(table->rectForRow(IndexPath(0, 4)), QRectF(0, 232, 320, 44));
    EXPECT_EQ(table->contentSize().height(), 99 * 44 + 100);
    // A row owns its top edge but not its bottom one: 231 is still row 3, and 232 already belongs
    // to row 4. A point below the last row gives an invalid path, not the nearest row.
    EXPECT_EQ(table->indexPathForRow(QPointF(10, 231)), IndexPath(0, 3));
    EXPECT_EQ(table->indexPathForRow(QPointF(10, 232)), IndexPath(0, 4));
    EXPECT_FALSE(table->indexPathForRow(QPointF(10, 99999)).isValid());
}

TEST_F(TableFixture, TappingARowSelectsItAndDeselectsTheLastOne)
{
    touch.tap(QPointF(100, 50)); // row 1
    ASSERT_EQ(fonts.selected.size(), 1);
    EXPECT_EQ(fonts.selected[0], IndexPath(0, 1));
    EXPECT_EQ(table->indexPathForSelectedRow(), IndexPath(0, 1));
    EXPECT_TRUE(table->cellForRow(IndexPath(0, 1))->isSelected());

    touch.tap(QPointF(100, 150)); // row 3
    EXPECT_EQ(fonts.selected.back(), IndexPath(0, 3));
    EXPECT_EQ(fonts.deselected, QList<IndexPath>{IndexPath(0, 1)});
    EXPECT_FALSE(table->cellForRow(IndexPath(0, 1))->isSelected());

    // The selection follows the row, not the cell, through reuse.
    table->setContentOffset(QPointF(0, 2000));
    table->setContentOffset(QPointF(0, 0));
    EXPECT_TRUE(table->cellForRow(IndexPath(0, 3))->isSelected());
    EXPECT_FALSE(table->cellForRow(IndexPath(0, 1))->isSelected());
}

TEST_F(TableFixture, ProgrammaticSelectionTellsNoOneAndDraggingSelectsNothing)
{
    table->selectRow(IndexPath(0, 0));
    EXPECT_TRUE(table->cellForRow(IndexPath(0, 0))->isSelected());
    table->selectRow(IndexPath(0, 2));
    EXPECT_FALSE(table->cellForRow(IndexPath(0, 0))->isSelected());
    EXPECT_TRUE(table->cellForRow(IndexPath(0, 2))->isSelected());
    EXPECT_EQ(table->contentOffset(), QPointF(0, 0)); // no scrolling
    table->deselectRow(IndexPath(0, 2));
    EXPECT_FALSE(table->indexPathForSelectedRow().isValid());
    EXPECT_TRUE(fonts.selected.isEmpty());
    EXPECT_TRUE(fonts.deselected.isEmpty());

    // Seventy steps over 140 points make 2 points a step, which is the tolerance below: the pan
    // may start up to one step after the hysteresis is passed. The hold before the lift keeps a
    // glide from adding to the offset.
    touch.slowDrag(QPointF(100, 200), QPointF(100, 60), 70);
    EXPECT_NEAR(table->contentOffset().y(), 140 - kit::PanGestureRecognizer::kHysteresis, 2.0);
    EXPECT_TRUE(fonts.selected.isEmpty());
    // The finger came down on row 4 (200 / 44), so this makes sure the drag leaves no cell
    // highlighted.
    for (TableViewCell* cell : table->visibleCells())
        EXPECT_FALSE(cell->isHighlighted());
}

TEST_F(TableFixture, SelectedCellDrawsItsSelectedBackground)
{
    table->selectRow(IndexPath(0, 0));
    // At scale 1 a pixel is a point: y = 20 lies in row 0, which ends at 44, and y = 64 lies in
    // the unselected row 1.
    const QImage img = kit::renderToImage(table, 1);
    EXPECT_EQ(QColor(img.pixel(300, 20)), QColor(230, 115, 51));
    EXPECT_EQ(QColor(img.pixel(300, 64)), QColor(Qt::white));
}

// The font browser's All table: 2,000 rows in 356 x 666 points, scrolled by
// small steps, by whole pages and by jumps across the table. The cells made
// stay at the rows one screen shows, and every cell shows its own row.
TEST_F(TableFixture, TwoThousandRowsAreShownByAboutOneScreenOfCells)
{
    fonts.rows = 2000;
    table->setFrame(QRectF(0, 0, 356, 666));
    table->reloadData();
    // Integer division gives 15, so the limit is 17. A view from 43 to 709 reaches it, touching
    // rows 0 to 16.
    const int screenRows = 666 / 44 + 2; // a row cut at the top and one at the bottom
    const qreal bottom = 2000 * 44 - 666;
    std::vector<qreal> offsets;
    for (qreal y = 0; y <= 3000; y += 5)
        offsets.push_back(y); // a slow drag
    // Each page step moves about 15 rows, so nearly every cell changes its row at once. The loop
    // ends short of the bottom, which the jumps then visit.
    for (qreal y = 3000; y <= bottom; y += 666)
        offsets.push_back(y); // a page a frame
    for (qreal y : {bottom, 0.0, bottom / 2, 22.0, bottom - 10})
        offsets.push_back(y); // jumps
    for (const qreal y : offsets) {
        table->setContentOffset(QPointF(0, y));
        ASSERT_LE(fonts.created, screenRows) << "at " << y;
        for (const IndexPath& path : table->indexPathsForVisibleRows())
            ASSERT_EQ(table->cellForRow(path)->textLabel()->text(), QString("Font %1").arg(path.row)) << "at " << y;
    }
    EXPECT_EQ(table->cellCount(), fonts.created);
    // These hold for the last offset in the list, bottom - 10 = 87324: 87324 / 44 is 1984.6, so
    // row 1984 is cut at the top, and the lower edge at 87990 falls in row 1999.
    EXPECT_EQ(table->indexPathsForVisibleRows().front(), IndexPath(0, int((bottom - 10) / 44)));
    EXPECT_EQ(table->indexPathsForVisibleRows().back(), IndexPath(0, 1999));
}
