// The desktop around the emulated device: the size a window reopens at, the
// picture scale a large window calls for, and which command-line arguments
// are files to open.
#include "app/DesktopSession.h"
#include "edit/ScreenStyle.h"
#include "platform/kit/Device.h"
#include "platform/kit/UserDefaults.h"
#include "platform/kit/View.h"
#include "platform/kit/WindowHost.h"
#include "platform/kit/controls/ImageView.h"
#include "resources/UiImage.h"
#include "resources/desktop/AppIcon.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QIcon>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

// Exercises the desktop functions around the emulated device, mostly through tables of inputs and
// expected answers whose failures print the row's name or argument. The scale is also followed in
// a live window: a resize has to change the current kit::Device scale, and with it the form an
// icon is drawn from. That device is state shared by the whole process, so the test puts the
// earlier profile back at its end. The quitting test runs in a child process, which receives the
// settings file's path through an environment variable and is judged by its exit code and by what
// it left in that file.
TEST(DesktopSession, AStoredWindowSizeIsKeptWithinTheScreenAndTheMinimum)
{
    const QSize natural(1024, 768);
    const QSize minimum(256, 192);
    const QRect screen(0, 0, 1920, 1050);
    struct Case {
        const char* name;
        QSize stored;
        QRect available;
        QSize expected;
    };
    // Each side is clamped separately: 800 × 1400 keeps its width and loses height to 1050, and
    // 100 × 50 rises to 256 × 192. A null available rectangle switches the upper limit off, so
    // 3000 stays while 100 still becomes 192.
    const Case cases[] = {
        {"nothing stored: the natural size", QSize(), screen, natural},
        {"an empty size counts as nothing", QSize(0, 500), screen, natural},
        {"a stored size as it is", QSize(1300, 900), screen, QSize(1300, 900)},
        {"larger than the screen: clamped to it", QSize(2500, 1400), screen, QSize(1920, 1050)},
        {"only too tall", QSize(800, 1400), screen, QSize(800, 1050)},
        {"below the minimum: raised to it", QSize(100, 50), screen, minimum},
        {"no screen known: only the minimum applies", QSize(3000, 100), QRect(), QSize(3000, 192)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(desktop::restoredWindowSize(c.stored, natural, minimum, c.available), c.expected) << c.name;
}

TEST(DesktopSession, PicturesAreMadeAtTwiceTheScaleOnlyWhenTheWindowShowsClearlyMoreThanOnePixelPerPoint)
{
    const QSizeF tablet(1024, 768);
    struct Case {
        const char* name;
        QSize window;
        qreal monitorRatio;
        qreal deviceScale;
        qreal expected;
    };
    // The expected values follow the smaller of the two side ratios, times the monitor's ratio.
    // 1536 × 1152 gives 1.5 and calls for 2, while 2000 × 768 gives min(1.95, 1) = 1 and stays at
    // 1. 1030 × 772 gives about 1.006, too little to count. A device already at 2 keeps 2 even in
    // a small window.
    const Case cases[] = {
        {"no stored window", QSize(), 1, 1, 1},
        {"natural size", QSize(1024, 768), 1, 1, 1},
        {"a few pixels over (a window manager's rounding)", QSize(1030, 772), 1, 1, 1},
        {"half as large again", QSize(1536, 1152), 1, 1, 2},
        {"wide but no taller: the height limits the fit", QSize(2000, 768), 1, 1, 1},
        {"smaller than natural", QSize(800, 600), 1, 1, 1},
        {"a 2x monitor at the natural logical size", QSize(1024, 768), 2, 1, 2},
        {"already at 2", QSize(600, 400), 1, 2, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(desktop::imageScaleFor(c.window, tablet, c.monitorRatio, c.deviceScale), c.expected) << c.name;
}

TEST(DesktopSession, AWindowMadeLargerWhileRunningDrawsItsIconsFromTheirSharperForms)
{
    const kit::DeviceProfile saved = kit::Device::current();
    kit::DeviceProfile phone = *kit::Device::named(QStringLiteral("phone"));
    kit::Device::setCurrent(phone);
    {
        // The inner block destroys the window before the saved profile becomes current again, so
        // no window outlives the profile it was made for.
        kit::WindowHost window(phone.screenSize, 1);
        auto* icon = new kit::ImageView(ui::image("Take.png"));
        icon->setFrame(QRectF(20, 30, 86, 86));
        window.rootView()->addSubview(icon);
        desktop::followWindowScale(&window, 1);
        window.show();
        // resize() takes logical units, so dividing by this ratio makes the sizes below physical
        // pixels on whatever monitor the test runs.
        const qreal ratio = window.devicePixelRatioF();
        const QImage sharp = uiImage(QStringLiteral("Take.png"), 2);
        ASSERT_EQ(sharp.devicePixelRatio(), 2);
        auto iconInShot = [&] {
            // At scale 2 the icon's frame (20, 30, 86, 86) covers the pixels (40, 60, 172, 172).
            // The copy is then given the same pixel ratio as the sharp picture it is compared
            // with.
            QImage shot = window.renderWindow(2).copy(QRect(40, 60, 172, 172));
            shot.setDevicePixelRatio(2);
            return shot;
        };
        // Shows that the ordinary form differs visibly from the sharp one. Without this, the close
        // match expected after the resize could hold even if the icon had never been exchanged.
        ASSERT_GT(testsupport::maxChannelDifference(iconInShot(), sharp), 30) << "at one pixel per point the icon is blown up";

        window.resize(QSize(640, 960) / ratio);
        EXPECT_EQ(kit::Device::scale(), 2);
        EXPECT_LE(testsupport::maxChannelDifference(iconInShot(), sharp), 2);

        // Only clearly past the natural size, and back again when made small.
        window.resize(QSize(330, 495) / ratio);
        // 330 × 495 has the same 2:3 shape as 640 × 960, so both sides give the same fit and
        // neither alone decides the scale.
        EXPECT_EQ(kit::Device::scale(), 1);
    }
    kit::Device::setCurrent(saved);
}

TEST(DesktopSession, OnlyPathsAndFileUrlsAreFilesToOpen)
{
    struct Case {
        const char* argument;
        const char* expected;
    };
    // An empty expected string means the argument is no file. File URLs are recognised whatever
    // the case of their scheme and come back as decoded paths, %20 becoming a space; plain paths
    // come back unchanged.
    const Case cases[] = {
        {"beach.jpg", "beach.jpg"},
        {"/home/ann/Pictures/beach.jpg", "/home/ann/Pictures/beach.jpg"},
        {"file:///home/ann/My%20Pictures/beach.jpg", "/home/ann/My Pictures/beach.jpg"},
        {"FILE:///srv/photos/a.png", "/srv/photos/a.png"},
        {"day.sunvale.json", "day.sunvale.json"},
        // A sharing service's return URL is no file.
        {"fb1234567890://authorize#access_token=x", ""},
        {"wx0123456789abcdef://platformId=wechat", ""},
        {"https://example.org/beach.jpg", ""},
        // A colon alone does not make a URL.
        {"notes:2024.jpg", "notes:2024.jpg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(desktop::fileArgument(QString::fromUtf8(c.argument)), QString::fromUtf8(c.expected)) << c.argument;
}

TEST(DesktopSession, TheWindowIconHasEveryRenderedSize)
{
    const QIcon icon = desktop::applicationIcon();
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    // The sizes are checked without stopping at the first failure, so one run names each size that
    // is absent.
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256, 512})
        EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
    // Drawn, not blank: the middle is opaque; and the tile's corners are
    // round (the SVG renderer supports no clipping, so the shapes must keep
    // inside the tile themselves).
    const QImage picture = icon.pixmap(QSize(512, 512)).toImage();
    // The pixel reads below use coordinates up to 471 and need the full 512 × 512 picture. The
    // corner points lie 40 pixels in from each edge: 511 - 40 = 471.
    ASSERT_EQ(picture.size(), QSize(512, 512));
    EXPECT_EQ(qAlpha(picture.pixel(256, 256)), 255);
    for (QPoint corner : {QPoint(40, 40), QPoint(471, 40), QPoint(40, 471), QPoint(471, 471)})
        EXPECT_EQ(qAlpha(picture.pixel(corner)), 0) << corner.x() << "," << corner.y();
}

TEST(DesktopSessionDeathTest, QuittingEndsPromptlyWithTheSettingsWrittenWhenStoppingTheCameraHangs)
{
    // In this style the child starts the test program afresh instead of continuing from a fork,
    // which matters in a process that may already have threads running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this body again from the start: it finds the settings
    // file the parent chose in the environment.
    constexpr char kFileVariable[] = "SUNVALE_QUIT_TEST_SETTINGS";
    // Stays empty in the child, which inherits the variable and so skips the block below. Only the
    // parent owns the folder, and it keeps it until the settings have been read at the end.
    std::optional<QTemporaryDir> dir;
    if (qEnvironmentVariableIsEmpty(kFileVariable)) {
        dir.emplace();
        ASSERT_TRUE(dir->isValid());
        qputenv(kFileVariable, dir->filePath(QStringLiteral("defaults.conf")).toLocal8Bit());
    }
    const QString file = qEnvironmentVariable(kFileVariable);
    // The camera's stop stands in for a driver that takes five seconds to let
    // go; the process ending by itself with status 3 would mean it waited.
    EXPECT_EXIT(
        {
            kit::UserDefaults::setStandardFile(file);
            kit::UserDefaults::standard().setString(QStringLiteral("kept"), QStringLiteral("last/edit"));
            desktop::stopWhenQuitting(qApp, [] {
                std::this_thread::sleep_for(std::chrono::seconds(5));
                // The exit codes tell the failures apart: 3 means the slow stop was waited for, 4
                // that exitPromptly came back without ending the process. Only 0 passes.
                std::_Exit(3);
            });
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            desktop::exitPromptly(QCoreApplication::exec());
            std::this_thread::sleep_for(std::chrono::seconds(5));
            std::_Exit(4);
        },
        ::testing::ExitedWithCode(0), "");
    // Cleared so that a repeated run in this process makes a new folder instead of taking itself
    // for the child.
    qunsetenv(kFileVariable);
    // Read by the parent through its own QSettings, so the value can only have come from what the
    // child wrote to disk before it ended.
    EXPECT_EQ(QSettings(file, QSettings::IniFormat).value(QStringLiteral("last/edit")).toString(), QStringLiteral("kept"));
}
