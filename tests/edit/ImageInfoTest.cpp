/*
 * Checks the record of a photo's edit settings and the cache file that holds the photo itself.
 * setImage writes the picture to a fixed path and image() decodes it again on each call, so the
 * tests look at both the returned image and the file. The cache tests redirect the environment
 * variables that decide the path to a scratch folder, while the last test touches plain fields and
 * needs no such fixture.
 */
#include "edit/ImageInfo.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <numbers>

namespace {

// Points the app's private temporary directory at a scratch folder.
class ImageInfoCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The old values must be saved before the variables are overwritten below, since TearDown
        // puts them back for the tests that follow in the same process.
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        m_oldCache = qgetenv("XDG_CACHE_HOME");
        QDir(m_dir.path()).mkpath("runtime");
        // The XDG specification requires the runtime directory to be accessible by its owner only.
        QFile::setPermissions(m_dir.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", m_dir.filePath("runtime").toUtf8());
        qputenv("XDG_CACHE_HOME", m_dir.filePath("cache").toUtf8());
    }
    void TearDown() override
    {
        qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
        qputenv("XDG_CACHE_HOME", m_oldCache);
    }
    // googletest builds a new fixture for each test, so every cache test starts with an empty
    // folder. It is deleted when the fixture is destroyed, after TearDown has pointed the
    // environment elsewhere.
    QTemporaryDir m_dir;
    QByteArray m_oldRuntime, m_oldCache;
};

TEST_F(ImageInfoCache, FreshRecordHasTheDefaultsAndNoPhoto)
{
    const ImageInfo info;
    EXPECT_EQ(info.light(), 1);
    EXPECT_FLOAT_EQ(info.hue(), 1.0f);
    EXPECT_FLOAT_EQ(info.opacity(), 1.0f);
    EXPECT_FLOAT_EQ(info.rotate(), 0.0f);
    EXPECT_FALSE(info.horizontalFlip());
    EXPECT_FALSE(info.verticalFlip());
    EXPECT_EQ(info.filter(), 0);
    EXPECT_TRUE(info.isPortrait());
    EXPECT_TRUE(info.image().isNull());
    EXPECT_FALSE(QFileInfo::exists(ImageInfo::getTempDirectory())) << "nothing is created by merely asking";
}

TEST_F(ImageInfoCache, CacheLivesInAPrivateDirectoryUnderTheRuntimeDirectory)
{
    const QString dir = ImageInfo::getTempDirectory();
    ASSERT_FALSE(dir.isEmpty());
    EXPECT_TRUE(dir.startsWith(m_dir.filePath("runtime"))) << qPrintable(dir);
    EXPECT_TRUE(dir.endsWith("/Temp"));
    EXPECT_TRUE(ImageInfo::cacheFilePath().endsWith("Temp/Image_Cache_Original.pic"));
}

TEST_F(ImageInfoCache, StoringCreatesTheDirectoryAndReadsBackAtScaleOne)
{
    ImageInfo info;
    QImage photo = testsupport::gradientImage(120, 120);
    photo.setDevicePixelRatio(2.0);
    info.setImage(photo);
    EXPECT_TRUE(QFileInfo::exists(ImageInfo::cacheFilePath()));
    const QImage back = info.image();
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), QSize(120, 120));
    // The file keeps pixels but not the ratio: the photo stored at 2.0 returns with all 120 x 120
    // pixels at 1.0.
    EXPECT_DOUBLE_EQ(back.devicePixelRatio(), 1.0);
    EXPECT_LE(testsupport::maxChannelDifference(back, photo), 12) << "JPEG at the highest quality";
}

TEST_F(ImageInfoCache, SecondPhotoReplacesTheFirstAndEachReadIsSeparate)
{
    ImageInfo info;
    // The two photos differ in size as well as colour, so the 80 x 80 result shows which one was
    // read. Colours are tested against a threshold because the JPEG step may shift them slightly.
    QImage red(64, 64, QImage::Format_RGBX8888);
    red.fill(Qt::red);
    QImage blue(80, 80, QImage::Format_RGBX8888);
    blue.fill(Qt::blue);
    info.setImage(red);
    info.setImage(blue);
    QImage a = info.image();
    const QImage b = info.image();
    ASSERT_EQ(a.size(), QSize(80, 80));
    EXPECT_GT(qBlue(a.pixel(10, 10)), 200);
    a.fill(Qt::green);
    EXPECT_GT(qBlue(b.pixel(10, 10)), 200) << "changing one decoded copy leaves the other alone";
    EXPECT_GT(qBlue(info.image().pixel(10, 10)), 200) << "and the file";
}

TEST_F(ImageInfoCache, MissingOrUnreadableCacheGivesNothing)
{
    ImageInfo info;
    info.setImage(testsupport::gradientImage(32, 32));
    // Proves the cache was readable first, so the nulls below come from the damage and not from a
    // failed store.
    ASSERT_FALSE(info.image().isNull());
    QFile f(ImageInfo::cacheFilePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("not a picture");
    f.close();
    EXPECT_TRUE(info.image().isNull());
    QFile::remove(ImageInfo::cacheFilePath());
    EXPECT_TRUE(info.image().isNull());
}

TEST(ImageInfoFields, SettersStoreWhatTheyAreGiven)
{
    ImageInfo info;
    // 5 * pi / 2 is more than a full turn and must not be reduced to pi / 2. Light 77 and hue -3
    // lie outside what a recipe accepts, yet the setters keep them too: range checks belong to the
    // reader of recipes.
    const float fiveHalvesPi = float(5 * std::numbers::pi / 2);
    info.setRotate(fiveHalvesPi);
    EXPECT_EQ(info.rotate(), fiveHalvesPi);
    info.setLight(77);
    info.setHue(-3.0f);
    info.setFilter(99);
    EXPECT_EQ(info.light(), 77);
    EXPECT_EQ(info.hue(), -3.0f);
    EXPECT_EQ(info.filter(), 99);
}

} // namespace
