#pragma once
// Picking a photo from the user's photo library (the Pictures folder, see
// PhotoLibrary): a grid of thumbnails, newest first, on the picker's own
// navigation stack, so that further screens (cropping) can be pushed on it.
// The folder is read and the thumbnails are made on worker threads; the grid
// shows at once and fills in as they arrive. Picking decodes the whole photo
// upright, also off the interface thread, and hands it to the delegate.
#include "platform/kit/screens/NavigationController.h"
#include "platform/kit/screens/PhotoLibrary.h"
#include "platform/kit/screens/ScreenController.h"

#include <QCache>
#include <QFutureWatcher>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace kit {

class Button;
class ImageView;
class Label;
class PhotoPicker;
class ScrollView;

// Every operation is optional; without a delegate, cancelling dismisses the
// picker.
class PhotoPickerDelegate
{
public:
    virtual ~PhotoPickerDelegate() = default;
    virtual void didPick(PhotoPicker*, const QImage& image, const QString& path) { Q_UNUSED(image); Q_UNUSED(path); }
    // The file could not be decoded; message is a sentence for the user.
    virtual void didFailToPick(PhotoPicker*, const QString& path, const QString& message)
    {
        Q_UNUSED(path);
        Q_UNUSED(message);
    }
    virtual void didCancel(PhotoPicker*) {}
};

// The grid of one folder's photos.
class PhotoGridScreen : public ScreenController
{
    Q_OBJECT
public:
    explicit PhotoGridScreen(const QString& folder);
    ~PhotoGridScreen() override;

    QString folder() const { return m_folder; }
    // The photos found, once the folder has been read.
    QStringList paths() const { return m_paths; }
    bool isScanning() const { return m_scanning; }
    // Thumbnails received so far, and whether one is at hand for a photo.
    int receivedThumbnails() const { return m_received; }
    bool hasThumbnail(int index) const { return m_cache.contains(index); }
    // Photos with a cell on the screen now.
    QList<int> visibleIndexes() const { return m_cells.keys(); }
    ScrollView* scrollView() const { return m_scroll; }
    // "Open File…": offered when the folder has no photos (or does not exist),
    // so the user can reach pictures kept elsewhere.
    Button* openFileButton() const { return m_openFile; }
    // Where photo index lies in the grid's content.
    QRectF cellFrame(int index) const;
    int indexAt(const QPointF& contentPoint) const;

    static constexpr qreal kTargetCellSide = 75.0;
    static constexpr qreal kGap = 4.0;

    void loadView() override;
    void viewDidLoad() override;

signals:
    void scanFinished();
    void thumbnailArrived(int index);
    void tapped(int index);
    void openFileRequested();

private:
    friend class GridScrollView;
    void layoutGrid();
    void updateVisibleCells();
    void thumbnailReady(int index, const QImage& image);

    QString m_folder;
    QStringList m_paths;
    bool m_scanning = false;
    int m_received = 0;
    int m_columns = 4;
    qreal m_side = kTargetCellSide;
    ScrollView* m_scroll = nullptr;
    Label* m_status = nullptr;
    Button* m_openFile = nullptr;
    QHash<int, ImageView*> m_cells;
    QList<ImageView*> m_spareCells;
    QCache<int, QImage> m_cache;
    std::unique_ptr<ThumbnailLoader> m_loader;
    QFutureWatcher<QStringList> m_scan;
};

class PhotoPicker : public NavigationController
{
    Q_OBJECT
public:
    // folder: empty for the library's folder (PhotoLibrary::folder()).
    explicit PhotoPicker(const QString& folder = QString());
    ~PhotoPicker() override;

    // Whether there is a library to pick from.
    static bool isLibraryAvailable() { return PhotoLibrary::isAvailable(); }

    PhotoPickerDelegate* pickerDelegate() const { return m_pickerDelegate; }
    void setPickerDelegate(PhotoPickerDelegate* delegate) { m_pickerDelegate = delegate; }

    PhotoGridScreen* grid() const { return m_grid.get(); }

    // Decodes photo index of the grid and reports it; ignored while a pick
    // is being decoded.
    void pick(int index);
    void pickPath(const QString& path);
    bool isPicking() const { return m_picking; }
    // What the Cancel button does.
    void cancel();
    // Asks the user for a picture file anywhere (the desktop's file dialog) and
    // picks it as if it were in the grid; nothing happens when they cancel.
    void chooseFile();
    // What chooseFile asks: given the folder to start in, the chosen file or an
    // empty string. The default is the desktop's file dialog; tests replace it.
    using FileChooser = std::function<QString(const QString& startFolder)>;
    static void setFileChooser(FileChooser chooser);
    // What chooseFile asks, without a picker: starting in `folder` when it is
    // one, else the home folder. Empty when the user cancelled.
    static QString askForFile(const QString& folder = PhotoLibrary::folder());
    // Keys while the picker is shown: Escape is Cancel, Ctrl+O "Open File…".
    // True when the key was used.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);

    // The picker's size in a popover: room for a 320-point crop window with
    // the navigation bar and the crop screen's bottom bar.
    static constexpr QSizeF kPopoverContentSize{320, 490};

signals:
    void pickFinished();

private:
    struct Decoded {
        QString path;
        QImage image;
        QString message;
    };
    static Decoded decode(const QString& path);

    std::shared_ptr<PhotoGridScreen> m_grid;
    PhotoPickerDelegate* m_pickerDelegate = nullptr;
    bool m_picking = false;
    QFutureWatcher<Decoded> m_decode;
};

} // namespace kit
