// Every image the app asks for is built into the program at its stated size.
#include "tests/resources/ResourceTestSupport.h"

#include <QFile>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

using namespace restest;

namespace {

// Checks the built-in images from several sides. The table below gives name patterns, inclusive
// index ranges, square sides in pixels and formats, and the first test decodes each image it
// spans. The other tests read raw PNG header bytes, open images through Qt's resource paths, ask
// for names that must give no bytes, and compare the built-in set with what the generator lists.
struct Family {
    const char* pattern;
    int first, last;
    int side;
    const char* format;
};

const Family kFamilies[] = {
    {"Rays%1.jpg", 1, 50, 1024, "jpeg"},
    {"RaysT%1.jpg", 1, 50, 144, "jpeg"},
    {"lookup%1.png", 0, 20, 512, "png"},
    {"Filter%1.jpg", 0, 20, 144, "jpeg"},
    {"Sample.jpg", 0, 0, 1024, "jpeg"},
};

} // namespace

TEST(ResourceFiles, EveryImageDecodesAtItsSizeAndFormat)
{
    for (const Family& family : kFamilies)
        for (int i = family.first; i <= family.last; ++i) {
            // Sample.jpg has no place marker, and QString::arg() warns when there is none to fill.
            // Its range 0 to 0 still gives it one pass.
            const QString name = QString::fromLatin1(family.pattern).contains(QLatin1String("%1"))
                ? QString::fromLatin1(family.pattern).arg(i)
                : QString::fromLatin1(family.pattern);
            SCOPED_TRACE(name.toStdString());
            const QByteArray bytes = resourceBytes(name);
            ASSERT_FALSE(bytes.isEmpty());
            const QImage image = QImage::fromData(bytes, family.format);
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.size(), QSize(family.side, family.side));
            EXPECT_FALSE(image.hasAlphaChannel());
        }
}

TEST(ResourceFiles, TablesAreLosslessEightBitRgbPng)
{
    for (int f = 0; f <= 20; ++f) {
        const QByteArray bytes = resourceBytes(tableName(f));
        // A PNG has an 8-byte signature, then 4 bytes each of chunk length, chunk type, width and
        // height. Bit depth is therefore byte 24 and colour type byte 25, so 26 bytes must exist
        // before they are indexed.
        ASSERT_GE(bytes.size(), 26);
        EXPECT_TRUE(bytes.startsWith("\x89PNG\r\n\x1a\n"));
        // IHDR: bit depth 8, colour type 2 (RGB).
        EXPECT_EQ(quint8(bytes[24]), 8) << f;
        EXPECT_EQ(quint8(bytes[25]), 2) << f;
    }
}

TEST(ResourceFiles, PathsOpenThroughTheResourceSystem)
{
    EXPECT_EQ(resourcePath("Rays1.jpg"), QStringLiteral(":/Rays1.jpg"));
    EXPECT_FALSE(QImage(resourcePath("lookup0.png")).isNull());
    QFile file(resourcePath("Sample.jpg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), resourceBytes("Sample.jpg"));
}

TEST(ResourceFiles, MissingNamesGiveNoBytes)
{
    // Rays0, Rays51 and lookup21 lie just outside their ranges, and rays1.jpg differs from a real
    // name only in case.
    for (const char* name : {"Rays0.jpg", "Rays51.jpg", "lookup21.png", "", "nothing/here.png", "rays1.jpg"})
        EXPECT_TRUE(resourceBytes(QString::fromLatin1(name)).isEmpty()) << name;
}

TEST(ResourceFiles, EveryGeneratedOutputIsBuiltIn)
{
    QProcess gen;
    gen.start(QStringLiteral(SUNVALE_RESGEN_BINARY), {QStringLiteral("--list")});
    // False when the generator can't start or runs past 30 seconds, so the exit code is read only
    // from a finished process.
    ASSERT_TRUE(gen.waitForFinished(30000));
    ASSERT_EQ(gen.exitCode(), 0);
    const QStringList names = QString::fromUtf8(gen.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // 143 names, the same total as the ranges in kFamilies. The loop below can't notice a name
    // absent from the list, but this count can.
    EXPECT_EQ(names.size(), 50 + 50 + 21 + 21 + 1);
    for (const QString& name : names)
        EXPECT_FALSE(resourceBytes(name).isEmpty()) << name.toStdString();
}
