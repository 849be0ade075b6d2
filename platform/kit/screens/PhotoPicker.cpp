/*
 * Shows one folder's photos as a scrolling grid and turns a choice into a decoded image for the
 * delegate. Loading the grid's view starts a folder scan on a worker thread; its result sets the
 * paths, from which the layout derives columns and cell frames. Each scroll or resize then rebinds
 * a small set of reused cells to the visible indexes, taking thumbnails from the cache or
 * requesting them from the loader. Taps, the file dialog and Ctrl+O all end in pickPath, where
 * m_picking lets one decode run at a time.
 */
#include "platform/kit/screens/PhotoPicker.h"

#include "platform/image/ImageCodec.h"
#include "platform/kit/Device.h"
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/Localization.h"
#include "platform/kit/controls/Button.h"
#include "platform/kit/controls/ImageView.h"
#include "platform/kit/controls/Label.h"
#include "platform/kit/controls/ScrollView.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// Thumbnails kept in memory, in bytes; those of photos far off screen go first.
constexpr int kThumbnailCacheBytes = 96 * 1024 * 1024;
// Fills a cell while its thumbnail is on the way, and for good when the file could not be read.
const QColor kPlaceholder(228, 228, 228);

} // namespace

// The grid's scroll view: lays out the cells whenever it scrolls or resizes.
class GridScrollView : public ScrollView
{
public:
    GridScrollView(const QRectF& frame, PhotoGridScreen* screen) : ScrollView(frame), m_screen(screen) {}

protected:
    void contentOffsetDidChange() override
    {
        if (m_screen)
            m_screen->updateVisibleCells();
    }
    void layoutSubviews() override
    {
        // The grid goes first, so that the base class lays out with the new content size.
        if (m_screen)
            m_screen->layoutGrid();
        ScrollView::layoutSubviews();
    }

private:
    // Guarded because the view can outlive its screen: a view that still has a superview is
    // discarded later, not deleted with the controller.
    QPointer<PhotoGridScreen> m_screen;
};

// --- Grid -----------------------------------------------------------------------------

PhotoGridScreen::PhotoGridScreen(const QString& folder) : m_folder(folder), m_cache(kThumbnailCacheBytes)
{
    setTitle(localized("Photos"));
}

PhotoGridScreen::~PhotoGridScreen()
{
    // A scan still running finishes on its own; its result is dropped.
    m_scan.disconnect(this);
    // The loader goes while the cells and the cache that thumbnailReady uses still exist.
    m_loader.reset();
}

// Builds the whole view tree and must set m_scroll, m_status and m_openFile, which the scan's
// finished handler uses without checking them.
void PhotoGridScreen::loadView()
{
    auto* root = new View(QRectF(QPointF(0, 0), Device::screenSize()));
    root->setBackgroundColor(Qt::white);
    root->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    m_scroll = new GridScrollView(root->bounds(), this);
    m_scroll->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    m_scroll->setAlwaysBounceVertical(true);
    m_scroll->setShowsHorizontalScrollIndicator(false);
    // The navigation bar lies over the top of the grid.
    m_scroll->setContentInset(EdgeInsets{NavigationBar::kHeight, 0, 0, 0});
    // Starts scrolled up by the inset, so that the first row appears below the bar instead of
    // under it.
    m_scroll->setContentOffset(QPointF(0, -NavigationBar::kHeight));
    root->addSubview(m_scroll);

    auto* tap = new TapGestureRecognizer([this](GestureRecognizer* g) {
        if (g->state() != GestureRecognizer::State::Recognized)
            return;
        // The scroll view's bounds move with its offset, so this point is already in content
        // coordinates, as indexAt expects.
        const int index = indexAt(g->locationInView(m_scroll));
        if (index >= 0)
            emit tapped(index);
    });
    m_scroll->addGestureRecognizer(tap);

    // The label is centred and the button starts 4 points under it: in a 480-point view they span
    // 220 to 260 and 264 to 300. The flexible top and bottom margins keep the pair in the middle
    // on resize.
    m_status = new Label(QRectF(0, root->bounds().height() / 2 - 20, root->bounds().width(), 40));
    m_status->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin | FlexibleBottomMargin);
    m_status->setTextAlignment(TextAlignment::Center);
    m_status->setTextColor(QColor(142, 142, 147));
    m_status->setText(localized("Loading..."));
    root->addSubview(m_status);

    m_openFile = new Button(QRectF(0, root->bounds().height() / 2 + 24, root->bounds().width(), 36));
    m_openFile->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin | FlexibleBottomMargin);
    m_openFile->setBackgroundColor(Qt::transparent);
    m_openFile->setTitle(localized("Open File\u2026"), StateNormal);
    m_openFile->setTitleColor(QColor(0, 122, 255), StateNormal);
    m_openFile->setHidden(true);
    m_openFile->addTarget(TouchUpInside, [this](Control*) { emit openFileRequested(); });
    root->addSubview(m_openFile);
    setView(root);
}

void PhotoGridScreen::viewDidLoad()
{
    const qreal scale = std::max<qreal>(1, Device::scale());
    // Thumbnails are made for the target cell side, not the current m_side, so a resize does not
    // call for new ones. At scale 2 the edge is 75 * 2 = 150 pixels.
    m_loader = std::make_unique<ThumbnailLoader>(int(std::ceil(kTargetCellSide * scale)));
    connect(m_loader.get(), &ThumbnailLoader::thumbnailReady, this, &PhotoGridScreen::thumbnailReady);
    m_scanning = true;
    // Connected before setFuture, so that a scan that ends at once is not missed.
    connect(&m_scan, &QFutureWatcher<QStringList>::finished, this, [this] {
        m_scanning = false;
        m_paths = m_scan.result();
        m_status->setText(m_paths.isEmpty() ? localized("No Photos") : QString());
        m_status->setHidden(!m_paths.isEmpty());
        m_openFile->setHidden(!m_paths.isEmpty());
        // Laid out before scanFinished is emitted, so that listeners find the cells in place.
        layoutGrid();
        emit scanFinished();
    });
    // The worker gets its own copy of the path and never touches the screen, which may be gone
    // before the scan ends.
    const QString folder = m_folder;
    m_scan.setFuture(QtConcurrent::run([folder] { return PhotoLibrary::scan(folder); }));
}

// Does not check index against the number of photos; callers do. With 4 columns and a side of 75,
// index 5 is row 1, column 1, so its cell starts at (4 + 79, 4 + 79) = (83, 83).
QRectF PhotoGridScreen::cellFrame(int index) const
{
    if (index < 0 || m_columns <= 0)
        return QRectF();
    const int row = index / m_columns;
    const int column = index % m_columns;
    return QRectF(kGap + column * (m_side + kGap), kGap + row * (m_side + kGap), m_side, m_side);
}

// Each cell answers for half the gap around it, so a tap between two photos goes to the nearer
// one. With a side of 75, x = 80 gives 78 / 79, column 0, and x = 82 gives 80 / 79, column 1.
int PhotoGridScreen::indexAt(const QPointF& p) const
{
    if (m_columns <= 0 || p.x() < 0 || p.y() < 0)
        return -1;
    const int column = int((p.x() - kGap / 2) / (m_side + kGap));
    const int row = int((p.y() - kGap / 2) / (m_side + kGap));
    const int index = row * m_columns + std::clamp(column, 0, m_columns - 1);
    // Rejects what the arithmetic lets through: a point right of the last column, an index past
    // the last photo, and the outer edge. At x = 1 the division truncates to column 0, but that
    // cell's area starts at 2.
    if (column >= m_columns || index >= m_paths.size() || !cellFrame(index).adjusted(-kGap / 2, -kGap / 2, kGap / 2, kGap / 2).contains(p))
        return -1;
    return index;
}

void PhotoGridScreen::layoutGrid()
{
    if (!m_scroll)
        return;
    const qreal width = m_scroll->bounds().width();
    // As many target-size cells as fit, but at least three; the next line spreads the leftover
    // width over them. A width of 375 gives int(371 / 79) = 4 columns and a side of (375 - 20) / 4
    // = 88.75.
    m_columns = std::max(3, int((width - kGap) / (kTargetCellSide + kGap)));
    m_side = std::max<qreal>(1, (width - kGap * (m_columns + 1)) / m_columns);
    // Rounds up so that a partly filled last row counts: 9 photos in 4 columns make (9 + 3) / 4 =
    // 3 rows.
    const int rows = (int(m_paths.size()) + m_columns - 1) / m_columns;
    m_scroll->setContentSize(QSizeF(width, kGap + rows * (m_side + kGap)));
    for (auto it = m_cells.begin(); it != m_cells.end(); ++it)
        it.value()->setFrame(cellFrame(it.key()));
    updateVisibleCells();
}

void PhotoGridScreen::updateVisibleCells()
{
    // Scrolling during loadView can lead here before viewDidLoad has made the loader.
    if (!m_scroll || !m_loader || m_paths.isEmpty())
        return;
    const QRectF visible = m_scroll->bounds();
    const qreal pitch = m_side + kGap;
    // With a pitch of 79, visible content from 200 to 600 covers rows 2 to 7, so 4 columns need
    // indexes 8 to 31, cut to the last photo. The offset is negative while content is pulled below
    // the bar, hence the clamp to row 0.
    const int firstRow = std::max(0, int(std::floor((visible.top() - kGap) / pitch)));
    const int lastRow = std::max(0, int(std::floor((visible.bottom() - kGap) / pitch)));
    const int first = firstRow * m_columns;
    const int last = std::min(int(m_paths.size()) - 1, (lastRow + 1) * m_columns - 1);

    // Cells that left the range are freed before new ones are bound, so the same pass can reuse
    // them and their number stays near a screenful.
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        if (it.key() < first || it.key() > last) {
            m_loader->cancel(it.key());
            it.value()->setHidden(true);
            m_spareCells.append(it.value());
            it = m_cells.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = first; i <= last; ++i) {
        // A bound cell is left alone, so a photo that failed is asked for again only after it has
        // scrolled away and back.
        if (m_cells.contains(i))
            continue;
        ImageView* cell = m_spareCells.isEmpty() ? nullptr : m_spareCells.takeLast();
        if (!cell) {
            cell = new ImageView;
            cell->setContentMode(ContentMode::AspectFill);
            cell->setClipsToBounds(true);
            cell->setBackgroundColor(kPlaceholder);
            m_scroll->addSubview(cell);
        }
        cell->setHidden(false);
        cell->setFrame(cellFrame(i));
        m_cells.insert(i, cell);
        if (QImage* thumb = m_cache.object(i)) {
            cell->setImage(*thumb, std::max<qreal>(1, Device::scale()));
        } else {
            // A reused cell still shows its former photo; clear it until the right one arrives.
            cell->setImage(QImage());
            m_loader->request(i, m_paths[i]);
        }
    }
}

void PhotoGridScreen::thumbnailReady(int index, const QImage& image)
{
    ++m_received;
    // The cache owns the copy and counts its cost in bytes, capped to fit an int. At 4 bytes a
    // pixel a 150-pixel thumbnail costs 90,000, so about 1,100 fit. Failed ones are not stored.
    if (!image.isNull())
        m_cache.insert(index, new QImage(image), int(std::min<qsizetype>(image.sizeInBytes(), kThumbnailCacheBytes)));
    // Looked up by photo index, so a late thumbnail cannot land in a cell since given to another
    // photo; it is just cached.
    if (ImageView* cell = m_cells.value(index))
        cell->setImage(image, std::max<qreal>(1, Device::scale()));
    emit thumbnailArrived(index);
}

// --- Picker -----------------------------------------------------------------------------

namespace {

// One chooser for all pickers; while it is empty, askForFile uses the desktop's dialog.
PhotoPicker::FileChooser& fileChooser()
{
    static PhotoPicker::FileChooser chooser;
    return chooser;
}

QString askWithDialog(const QString& startFolder)
{
    const QString filter = localized("Pictures") +
                           QStringLiteral(" (*.jpg *.jpeg *.png *.bmp *.gif *.tif *.tiff *.webp "
                                          "*.JPG *.JPEG *.PNG *.BMP *.GIF *.TIF *.TIFF *.WEBP)");
    return QFileDialog::getOpenFileName(nullptr, localized("Open Photo"), startFolder, filter);
}

} // namespace

void PhotoPicker::setFileChooser(FileChooser chooser)
{
    fileChooser() = std::move(chooser);
}

void PhotoPicker::chooseFile()
{
    // Checked before asking, so that no dialog opens whose answer pickPath would drop. pickPath
    // checks again, because a pick can start while the dialog is open.
    if (m_picking)
        return;
    const QString path = askForFile(m_grid ? m_grid->folder() : QString());
    if (!path.isEmpty())
        pickPath(path);
}

QString PhotoPicker::askForFile(const QString& folder)
{
    // The library's folder when there is one, else the home folder.
    const QString start = QFileInfo(folder).isDir() ? folder : QDir::homePath();
    return fileChooser() ? fileChooser()(start) : askWithDialog(start);
}

bool PhotoPicker::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
    if (key == Qt::Key_Escape && mods == Qt::NoModifier) {
        // Escape counts as used even during a decode, when it does nothing.
        if (!m_picking)
            cancel();
        return true;
    }
    if (key == Qt::Key_O && mods == Qt::ControlModifier) {
        chooseFile();
        return true;
    }
    return false;
}

PhotoPicker::PhotoPicker(const QString& folder)
{
    m_grid = std::make_shared<PhotoGridScreen>(folder.isEmpty() ? PhotoLibrary::folder() : folder);
    m_grid->setRightBarButton(localized("Cancel"), [this] { cancel(); });
    connect(m_grid.get(), &PhotoGridScreen::tapped, this, [this](int index) { pick(index); });
    connect(m_grid.get(), &PhotoGridScreen::openFileRequested, this, [this] { chooseFile(); });
    push(m_grid, false);
    setPreferredContentSize(kPopoverContentSize);
    connect(&m_decode, &QFutureWatcher<Decoded>::finished, this, [this] {
        // Cleared before the delegate is called, so that it can start another pick from its
        // callback.
        m_picking = false;
        if (isViewLoaded())
            view()->setUserInteractionEnabled(true);
        const Decoded result = m_decode.result();
        // The delegate may destroy the picker; the result was copied out of m_decode above, and
        // self tells whether the signal can still be emitted.
        QPointer<PhotoPicker> self(this);
        if (m_pickerDelegate) {
            if (!result.image.isNull())
                m_pickerDelegate->didPick(this, result.image, result.path);
            else
                m_pickerDelegate->didFailToPick(this, result.path, result.message);
        }
        if (self)
            emit pickFinished();
    });
}

PhotoPicker::~PhotoPicker()
{
    m_decode.disconnect(this);
}

// Runs on a worker thread and is static, so a picker destroyed meanwhile does not matter. On
// failure the message is the decoder's own, else the text for its error code, else a general
// sentence.
PhotoPicker::Decoded PhotoPicker::decode(const QString& path)
{
    imageio::DecodedImage decoded = imageio::decodeFile(path);
    Decoded result;
    result.path = path;
    if (decoded) {
        result.image = std::move(decoded.image);
    } else {
        result.message = decoded.message.isEmpty() ? imageio::errorMessage(decoded.error) : decoded.message;
        if (result.message.isEmpty())
            result.message = localized("The photo could not be opened.");
    }
    return result;
}

void PhotoPicker::pick(int index)
{
    const QStringList paths = m_grid->paths();
    if (index < 0 || index >= paths.size())
        return;
    pickPath(paths[index]);
}

void PhotoPicker::pickPath(const QString& path)
{
    if (m_picking)
        return;
    m_picking = true;
    // No second pick while the first one decodes.
    if (isViewLoaded())
        view()->setUserInteractionEnabled(false);
    // The finished handler in the constructor clears m_picking and turns touches back on.
    m_decode.setFuture(QtConcurrent::run([path] { return decode(path); }));
}

// With a delegate the picker does not close itself; that is left to didCancel. Nothing is touched
// after that call, since the delegate may release the picker in it.
void PhotoPicker::cancel()
{
    if (m_pickerDelegate) {
        m_pickerDelegate->didCancel(this);
        return;
    }
    dismiss(true);
}

} // namespace kit
