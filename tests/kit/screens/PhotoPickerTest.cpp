/*
 * Runs the photo picker against a small folder tree written to disk for each test, with good
 * pictures, a text file, a hidden folder and a file that has a picture's name but no picture in
 * it. Scans, thumbnails and decoded photos arrive later through the Qt event loop, so a test
 * starts an action, spins waitFor until a flag or counter changes, and then checks. Outcomes land
 * in a recording delegate. The library folder, file chooser and animation switch are set through
 * static calls and outlive a picker, so the tests that change them set them back.
 */
#include "platform/kit/screens/PhotoPicker.h"

#include "platform/kit/Animation.h"
#include "platform/kit/Application.h"
#include "platform/kit/EventDispatcher.h"
#include "platform/kit/controls/Button.h"
#include "platform/kit/controls/ScrollView.h"
#include "tests/common/TestSupport.h"
#include "tests/kit/screens/ScreenRecorder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>

using kit::PhotoPicker;

namespace {

// Polls the condition while running the event loop on the calling thread, which is what lets
// queued results from background work be delivered. The condition is tested first, so one that
// already holds returns true without any event being processed. After ms milliseconds it gives up
// with false, and callers wrap it in ASSERT_TRUE to stop there.
bool waitFor(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // A short sleep keeps the loop from using a whole core when no events are pending.
        QThread::msleep(2);
    }
    return true;
}

// A JPEG whose stored pixels are turned by its EXIF orientation (6: shown
// turned a quarter clockwise).
QByteArray jpegWithOrientation(const QImage& stored, quint16 orientation)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    stored.save(&buffer, "JPEG", 95);
    // The array is 32 bytes: 6 of identifier, 8 of TIFF header, 2 of entry count, 12 for the one
    // entry and 4 for the next-directory offset. The offset 8 counts from the "II", not from the
    // start of the segment.
    const char exif[] = {
        'E', 'x', 'i', 'f', 0, 0,                    // APP1 identifier
        'I', 'I', 0x2a, 0, 8, 0, 0, 0,               // little-endian TIFF, first directory at 8
        1, 0,                                        // one entry
        0x12, 0x01, 3, 0, 1, 0, 0, 0,                // Orientation, SHORT, one value
        char(orientation & 0xff), char(orientation >> 8), 0, 0,
        0, 0, 0, 0,                                  // no next directory
    };
    QByteArray app1("\xff\xe1", 2);
    // A JPEG segment's length counts its own two bytes but not the marker, and is stored high byte
    // first: 32 + 2 = 34 becomes 00 22.
    const int length = int(sizeof(exif)) + 2;
    app1.append(char(length >> 8)).append(char(length & 0xff)).append(exif, sizeof(exif));
    // After SOI and the JFIF segment.
    int at = 2;
    // The JFIF length is counted from offset 4, so the segment ends at 4 + length; a length of 16
    // puts the new segment at byte 20. Without a JFIF segment it goes straight after the two SOI
    // bytes.
    if (uchar(jpeg[2]) == 0xff && uchar(jpeg[3]) == 0xe0)
        at = 4 + ((uchar(jpeg[4]) << 8) | uchar(jpeg[5]));
    jpeg.insert(at, app1);
    return jpeg;
}

// Columns below w / 2 take the left colour: for 40 × 20, columns 0 to 19 are left and 20 to 39
// right. The unequal halves make a wrong turn visible.
QImage halves(int w, int h, const QColor& left, const QColor& right)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixelColor(x, y, x < w / 2 ? left : right);
    return img;
}

// Returns void because gtest's ASSERT macros return from the function they stand in. That also
// lets the fixture's constructor use it, where an ASSERT could not be written directly. Parent
// folders are made first, since QFile does not create them.
void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// gtest builds a new fixture for each test, so the files are written again every time. Of the six,
// four count as library pictures: notes.txt and the file below .thumbnails do not.
struct Pictures : ::testing::Test {
    Pictures() : root(testsupport::scratch().path())
    {
        write(root + "/beach.jpg", testsupport::encoded(testsupport::gradientImage(64, 48), "JPEG"));
        write(root + "/Trips/2013/rays.png", testsupport::encoded(testsupport::gradientImage(30, 30), "PNG"));
        // The capital extension checks that names are matched without regard to case, and the red
        // and blue halves show which way the photo was turned.
        write(root + "/Trips/turned.JPG", jpegWithOrientation(halves(40, 20, Qt::red, Qt::blue), 6));
        write(root + "/Trips/notes.txt", "not a picture");
        write(root + "/.thumbnails/cache.jpg", testsupport::encoded(testsupport::gradientImage(8, 8), "JPEG"));
        // Listed like a picture because of its name, but fails when decoded; the error tests
        // depend on both.
        write(root + "/broken.jpg", "this is not a JPEG at all");
    }
    QString at(const QString& name) const { return root + "/" + name; }
    QString root;
};

// Success and failure both raise picks, so a test can wait for picks > 0 without hanging until the
// timeout when the wrong outcome comes; image and failure then tell which it was.
struct Picks : kit::PhotoPickerDelegate {
    QImage image;
    QString path;
    QString failure;
    int cancels = 0;
    int picks = 0;
    void didPick(PhotoPicker*, const QImage& i, const QString& p) override
    {
        image = i;
        path = p;
        ++picks;
    }
    void didFailToPick(PhotoPicker*, const QString& p, const QString& message) override
    {
        path = p;
        failure = message;
        ++picks;
    }
    void didCancel(PhotoPicker*) override { ++cancels; }
};

} // namespace

TEST_F(Pictures, LibraryListsImagesRecursivelyAndNothingElse)
{
    QStringList found = kit::PhotoLibrary::scan(root);
    // Both lists are sorted because the order of the scan is not part of what is checked here.
    found.sort();
    QStringList expected{at("Trips/2013/rays.png"), at("Trips/turned.JPG"), at("beach.jpg"), at("broken.jpg")};
    expected.sort();
    EXPECT_EQ(found, expected);

    kit::PhotoLibrary::setFolder(root);
    EXPECT_EQ(kit::PhotoLibrary::folder(), root);
    EXPECT_TRUE(PhotoPicker::isLibraryAvailable());
    kit::PhotoLibrary::setFolder(root + "/missing");
    EXPECT_FALSE(PhotoPicker::isLibraryAvailable());
    // The folder is shared by the whole process, so it is set back to null for the tests that
    // follow.
    kit::PhotoLibrary::setFolder(QString());
}

TEST_F(Pictures, GridFillsInWithThumbnailsWithoutHoldingUpTheInterface)
{
    kit::PhotoLibrary::setFolder(root);
    auto picker = std::make_shared<PhotoPicker>();
    // Clearing the shared folder straight after construction shows that the picker took its folder
    // when it was made: the grid must still report root.
    kit::PhotoLibrary::setFolder(QString());
    kit::PhotoGridScreen* grid = picker->grid();
    EXPECT_EQ(grid->folder(), root);
    // Asking for the view starts the scan. No events have run between here and the next checks, so
    // the list cannot have arrived yet.
    picker->view();
    // Reading the folder happens off this thread: nothing is known yet.
    EXPECT_TRUE(grid->isScanning());
    EXPECT_TRUE(grid->paths().isEmpty());
    // When the folder's list arrives the cells are made; their thumbnails are
    // made elsewhere and arrive through the event loop later, so none can be
    // there at that moment. (Looked at when the list arrives: events run while
    // waiting could bring the first thumbnails too.)
    int visibleAtScan = -1, thumbnailsAtScan = -1;
    QObject::connect(grid, &kit::PhotoGridScreen::scanFinished, grid, [&] {
        visibleAtScan = int(grid->visibleIndexes().size());
        thumbnailsAtScan = grid->receivedThumbnails();
    });
    ASSERT_TRUE(waitFor([&] { return !grid->isScanning(); }));
    ASSERT_EQ(grid->paths().size(), 4);
    EXPECT_EQ(visibleAtScan, 4);
    EXPECT_EQ(thumbnailsAtScan, 0);
    // The broken file is counted as received too, so the wait ends at 4 although just three cells
    // get a thumbnail.
    ASSERT_TRUE(waitFor([&] { return grid->receivedThumbnails() == 4; }));
    for (int i = 0; i < 4; ++i) {
        const bool broken = grid->paths()[i].endsWith("broken.jpg");
        EXPECT_EQ(grid->hasThumbnail(i), !broken) << grid->paths()[i].toStdString();
    }
    // Cells lie in rows of equal squares.
    EXPECT_EQ(grid->cellFrame(1).top(), grid->cellFrame(0).top());
    // Hit testing must undo the layout: the centre of cell 2 leads back to index 2.
    EXPECT_EQ(grid->indexAt(grid->cellFrame(2).center()), 2);
}

TEST_F(Pictures, PickingDecodesTheWholePhotoUpright)
{
    auto picker = std::make_shared<PhotoPicker>(root);
    Picks picks;
    picker->setPickerDelegate(&picks);
    picker->pickPath(at("Trips/turned.JPG"));
    EXPECT_TRUE(picker->isPicking());
    // The request is dropped, not queued: picks stays at 1 and the path stays that of the first
    // photo.
    picker->pickPath(at("beach.jpg")); // ignored while the first decodes
    ASSERT_TRUE(waitFor([&] { return picks.picks > 0; }));
    EXPECT_FALSE(picker->isPicking());
    EXPECT_EQ(picks.picks, 1);
    EXPECT_EQ(picks.path, at("Trips/turned.JPG"));
    // Stored as 40 × 20, so a quarter turn gives 20 × 40. ASSERT, because the pixels read below
    // would lie outside an unturned image.
    ASSERT_EQ(picks.image.size(), QSize(20, 40));
    // Stored left (red) half is shown on top after the quarter turn clockwise.
    const QColor top = picks.image.pixelColor(10, 6);
    const QColor bottom = picks.image.pixelColor(10, 33);
    EXPECT_GT(top.red(), 200);
    EXPECT_LT(top.blue(), 60);
    EXPECT_GT(bottom.blue(), 200);
    EXPECT_LT(bottom.red(), 60);
}

TEST_F(Pictures, AFileThatCannotBeDecodedIsReportedAsAnError)
{
    auto picker = std::make_shared<PhotoPicker>(root);
    Picks picks;
    picker->setPickerDelegate(&picks);
    picker->pickPath(at("broken.jpg"));
    ASSERT_TRUE(waitFor([&] { return picks.picks > 0; }));
    // The delegate's failure call leaves image untouched, so a null image shows that didPick did
    // not run as well.
    EXPECT_TRUE(picks.image.isNull());
    EXPECT_EQ(picks.path, at("broken.jpg"));
    EXPECT_FALSE(picks.failure.isEmpty());
}

// A folder that does not exist makes the file dialog start in the home folder, while one that
// exists but is empty is itself the start.
TEST_F(Pictures, WithoutPhotosTheGridSaysSoAndOffersAFileAnywhere)
{
    struct Case {
        const char* name;
        QString folder;
        QString start; // where the file dialog starts
    } cases[] = {
        {"missing folder", root + "/missing", QDir::homePath()},
        {"empty folder", root + "/Trips/2013/none", root + "/Trips/2013/none"},
    };
    QDir().mkpath(root + "/Trips/2013/none");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto picker = std::make_shared<PhotoPicker>(c.folder);
        Picks picks;
        picker->setPickerDelegate(&picks);
        picker->view();
        kit::PhotoGridScreen* grid = picker->grid();
        grid->view();
        ASSERT_TRUE(waitFor([&] { return !grid->isScanning(); }));
        EXPECT_TRUE(grid->paths().isEmpty());
        ASSERT_TRUE(grid->openFileButton());
        EXPECT_FALSE(grid->openFileButton()->isHidden());

        QString askedIn;
        // The chooser replaces the real dialog, which would block the test. It captures askedIn, a
        // local of this round, so it has to be replaced before the round ends.
        PhotoPicker::setFileChooser([&](const QString& start) {
            askedIn = start;
            return QString(root + "/beach.jpg");
        });
        grid->openFileButton()->sendActions(kit::TouchUpInside);
        // No events are run before this check, so the button's action has to call the chooser
        // directly.
        EXPECT_EQ(askedIn, c.start);
        ASSERT_TRUE(waitFor([&] { return picks.picks > 0; }));
        EXPECT_EQ(picks.path, at("beach.jpg"));
        EXPECT_EQ(picks.image.size(), QSize(64, 48));

        // Cancelling the dialog picks nothing.
        PhotoPicker::setFileChooser([](const QString&) { return QString(); });
        // A null path means the dialog was cancelled. No decoding may start, so picks keeps the 1
        // from beach.jpg.
        picker->chooseFile();
        EXPECT_FALSE(picker->isPicking());
        EXPECT_EQ(picks.picks, 1);
        PhotoPicker::setFileChooser({});
    }

    // With photos the offer stays out of the way.
    auto picker = std::make_shared<PhotoPicker>(root);
    picker->grid()->view();
    ASSERT_TRUE(waitFor([&] { return !picker->grid()->isScanning(); }));
    EXPECT_TRUE(picker->grid()->openFileButton()->isHidden());
}

TEST_F(Pictures, TapOnACellPicksItsPhotoAndCancelAsksTheDelegate)
{
    // Presenting and dismissing finish at once, so the checks on presentedController need not wait
    // for an animation.
    kit::Animation::setFinishImmediatelyForTests(true);
    kit::Window window(*kit::Device::named("phone"));
    // A null log means this screen records nothing; it serves here just to present the picker.
    auto main = std::make_shared<kittest::RecordingScreen>("Main", nullptr);
    kit::showAsRoot(&window, main);
    auto picker = std::make_shared<PhotoPicker>(root);
    Picks picks;
    picker->setPickerDelegate(&picks);
    main->present(picker, true);
    kit::PhotoGridScreen* grid = picker->grid();
    ASSERT_TRUE(waitFor([&] { return !grid->isScanning(); }));
    const int index = int(grid->paths().indexOf(at("beach.jpg")));
    ASSERT_GE(index, 0);
    // The cell's frame is in the scroll view's coordinates, while the dispatcher takes window
    // points. Down and up at the same point make a tap.
    const QPointF p = grid->scrollView()->convertPointToView(grid->cellFrame(index).center(), nullptr);
    window.dispatcher()->touchDown(p);
    window.dispatcher()->touchUp(p);
    ASSERT_TRUE(waitFor([&] { return picks.picks > 0; }));
    EXPECT_EQ(picks.path, at("beach.jpg"));
    EXPECT_EQ(picks.image.size(), QSize(64, 48));

    // Cancel from the navigation bar.
    picker->grid()->triggerRightBarButton();
    EXPECT_EQ(picks.cancels, 1);
    EXPECT_EQ(main->presentedController(), picker.get()); // the delegate decides

    // Without a delegate the picker goes away by itself.
    picker->setPickerDelegate(nullptr);
    picker->cancel();
    EXPECT_EQ(main->presentedController(), nullptr);
    // The screens are taken off the window while both still exist.
    kit::showAsRoot(&window, nullptr);
    kit::Animation::setFinishImmediatelyForTests(false);
}
