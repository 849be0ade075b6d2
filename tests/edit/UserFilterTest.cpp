/*
 * Checks the path by which a user's colour table becomes a filter: a cube text or Hald image is
 * parsed into a table, the table is turned into a lookup picture, and that picture is applied to a
 * photo. cubeText and haldOf write the same colour function in the two formats, so expected
 * colours can be computed straight from grade or identity. The later tests cover keeping imported
 * tables in a folder and naming one in a recipe. The recipe test works on the shared catalog, so
 * it loads its own folder first and an unused one at the end.
 */
#include "edit/UserFilter.h"
#include "platform/gpu/Kernels.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using testsupport::gradientImage;
using testsupport::maxChannelDifference;
using testsupport::scratch;

using Colour = std::array<float, 3>;

// A smooth, clearly non-identity grading: channels mixed, a gamma, a tint.
Colour grade(float r, float g, float b)
{
    // For inputs from 0 to 1 each output also stays within 0 to 1: the highest values are 1, 0.95
    // and 1. The parser refuses entries outside that range, and haldOf could not store them in 16
    // bits.
    return {std::pow(0.8f * r + 0.2f * b, 0.8f), 0.1f + 0.85f * std::pow(g, 1.3f), 0.7f * b + 0.3f * r * g};
}

// Needs n of at least 2, since the grid step divides by n - 1. The header goes in before the size
// line and must end with its own line break. Six decimals keep the rounding error of an entry
// within about 0.0000005, far below the tolerances used here.
QByteArray cubeText(int n, const std::function<Colour(float, float, float)>& f, const QByteArray& header = {})
{
    QByteArray text = "# made by the test\nTITLE \"Graded\"\n" + header + "LUT_3D_SIZE " + QByteArray::number(n) + "\n";
    // Red runs fastest and blue slowest, so an entry stands at r + n × g + n² × b. A reader that
    // swapped the axes would return other colours for grade, which treats the channels
    // differently.
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                const Colour c = f(float(r) / float(n - 1), float(g) / float(n - 1), float(b) / float(n - 1));
                text += QByteArray::number(c[0], 'f', 6) + ' ' + QByteArray::number(c[1], 'f', 6) + ' '
                    + QByteArray::number(c[2], 'f', 6) + '\n';
            }
    return text;
}

Colour identity(float r, float g, float b)
{
    return {r, g, b};
}

// The app's table applied to a picture, the way the filter stage does it.
QImage applyTable(const QImage& picture, const QImage& table)
{
    // Both pictures are brought to four bytes a pixel in the same channel order, because the
    // kernel reads them as 32-bit words. The table's row length is passed in pixels for the same
    // reason, hence the division by 4.
    const QImage in = picture.convertToFormat(QImage::Format_RGBA8888);
    const QImage t = table.convertToFormat(QImage::Format_RGBA8888);
    QImage out(in.size(), QImage::Format_RGBA8888);
    for (int y = 0; y < in.height(); ++y)
        gpu::kernels::lookup(reinterpret_cast<const std::uint32_t*>(in.constScanLine(y)), 0xFF000000u,
                             reinterpret_cast<const std::uint32_t*>(t.constScanLine(0)), int(t.bytesPerLine() / 4),
                             0xFF000000u, reinterpret_cast<std::uint32_t*>(out.scanLine(y)), in.width());
    return out;
}

TEST(UserFilterCube, MalformedFilesAreRefusedNamingTheFault)
{
    // Eight entries, one for each corner of the cube. The broken variants below are made by
    // editing this text, so they depend on its six-decimal spelling.
    const QByteArray good = cubeText(2, identity);
    struct Case {
        const char* what;
        QByteArray text;
        const char* expected; // part of the message
    };
    QByteArray extra = good + "0.5 0.5 0.5\n";
    // The line for pure blue is the fifth entry, so cutting just before it leaves the four entries
    // with blue at 0.
    QByteArray missing = good.left(good.lastIndexOf("0.000000 0.000000 1.000000"));
    QByteArray nan = good;
    // White is the last entry, so the seven before it parse well and the fault lies in this one.
    nan.replace("1.000000 1.000000 1.000000", "1.0 nan 1.0");
    QByteArray outside = good;
    outside.replace("1.000000 1.000000 1.000000", "1.0 1.7 1.0");
    QByteArray word = good;
    word.replace("1.000000 1.000000 1.000000", "1.0 one 1.0");
    // The expected text is matched as a part of the message, so the wording around it may change
    // but these pieces may not.
    const Case cases[] = {
        {"size too big", "LUT_3D_SIZE 65\n", "LUT_3D_SIZE 65 is outside 2 to 64"},
        {"size too small", "LUT_3D_SIZE 1\n0 0 0\n", "LUT_3D_SIZE 1 is outside"},
        {"size not a number", "LUT_3D_SIZE big\n", "LUT_3D_SIZE needs one whole number"},
        {"one-dimensional", "LUT_1D_SIZE 4\n0 0 0\n0.3 0.3 0.3\n0.6 0.6 0.6\n1 1 1\n", "1D table"},
        {"no size at all", "0 0 0\n1 1 1\n", "before its LUT_3D_SIZE"},
        {"empty file", "", "no LUT_3D_SIZE line"},
        {"an entry too many", extra, "more entries than LUT_3D_SIZE 2 allows (8)"},
        {"entries missing", missing, "has 4 entries; LUT_3D_SIZE 2 needs 8"},
        {"not a number", nan, "not a finite number"},
        {"a word", word, "\"one\" is not a number"},
        {"out of range", outside, "1.7 is outside 0 to 1"},
        {"two values", "LUT_3D_SIZE 2\n0 0\n", "needs three numbers, found 2"},
        {"inverted domain", "DOMAIN_MIN 1 1 1\nDOMAIN_MAX 0 0 0\n" + good.mid(good.indexOf("LUT_3D")), "DOMAIN_MIN must be below"},
        {"keyword after entries", good + "DOMAIN_MIN 0 0 0\n", "comes after the table's entries"},
    };
    for (const Case& c : cases) {
        const userfilter::ParseResult r = userfilter::parseCube(c.text);
        EXPECT_FALSE(r.ok()) << c.what;
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.expected))) << c.what << ": " << r.error.toStdString();
        // A refusal must not hand over a half-read table, even when the fault comes after valid
        // entries.
        EXPECT_EQ(r.table.size, 0) << c.what;
    }
}

TEST(UserFilterCube, ReadsKeywordsCommentsAndLineEndings)
{
    QByteArray text = cubeText(3, grade, "LUT_IN_VIDEO_RANGE\n");
    // Each line, the title and the entries included, now ends in a comment and a carriage return,
    // and none of this may leak into the values.
    text.replace("\n", "  # trailing\r\n");
    const userfilter::ParseResult r = userfilter::parseCube(text);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.table.size, 3);
    EXPECT_EQ(r.table.title, QStringLiteral("Graded"));
    // With three steps per channel, 1, 0.5 and 0 lie exactly on the grid, so the answer is a
    // stored entry and carries no interpolation error.
    const Colour expected = grade(1.f, 0.5f, 0.f);
    const Colour got = r.table.evaluate(1.f, 0.5f, 0.f);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(got[c], expected[c], 1e-5);
}

TEST(UserFilterCube, IdentityTableMakesTheIdentityLookup)
{
    // 2 and 64 are the smallest and largest sizes the parser takes, and 17 is an odd size between
    // them. The lookup picture has the same dimensions for each.
    for (int n : {2, 17, 64}) {
        const userfilter::ParseResult r = userfilter::parseCube(cubeText(n, identity));
        ASSERT_TRUE(r.ok()) << n;
        const QImage table = userfilter::lookupImage(r.table);
        ASSERT_EQ(table.size(), QSize(512, 512));
        const QImage picture = gradientImage(97, 61);
        EXPECT_LE(maxChannelDifference(applyTable(picture, table), picture), 1) << n;
    }
}

TEST(UserFilterCube, DomainMapsInputsOntoTheTable)
{
    // Inputs 0..0.5 spread over the whole table: the table's top entry is reached at 0.5.
    QByteArray text = "DOMAIN_MIN 0 0 0\nDOMAIN_MAX 0.5 0.5 0.5\nLUT_3D_SIZE 2\n";
    // The bits of i are the corner's coordinates with red lowest: i = 5 writes 1 0 1. Each entry
    // therefore equals its own position in the table.
    for (int i = 0; i < 8; ++i)
        text += (i & 1 ? "1 " : "0 ") + QByteArray(i & 2 ? "1 " : "0 ") + QByteArray(i & 4 ? "1\n" : "0\n");
    const userfilter::ParseResult r = userfilter::parseCube(text);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    // Red 0.25 is halfway through the domain and interpolates to 0.5. Green 0.5 is its upper end
    // and gives 1. Blue 0.9 would map to 1.8 and is held at 1.
    const Colour half = r.table.evaluate(0.25f, 0.5f, 0.9f);
    EXPECT_NEAR(half[0], 0.5f, 1e-6);
    EXPECT_NEAR(half[1], 1.f, 1e-6);
    EXPECT_NEAR(half[2], 1.f, 1e-6); // past the domain: clamped
}

// Writes the cube's entries as a Hald image of `level` (16-bit, so nothing is lost).
QImage haldOf(int level, const std::function<Colour(float, float, float)>& f)
{
    // The picture has side² = level⁶ = n³ pixels, exactly one for each entry. Level 4 gives 16
    // steps per channel in a picture of 64 by 64. The level must be at least 2, or n - 1 would be
    // 0.
    const int n = level * level, side = level * level * level;
    QImage hald(side, side, QImage::Format_RGBX64);
    for (int i = 0; i < side * side; ++i) {
        // At level 4, pixel 1000 is r = 8, g = 14, b = 3, since 3 × 256 + 14 × 16 + 8 = 1000. It
        // lies in row 15, column 40.
        const int r = i % n, g = (i / n) % n, b = i / (n * n);
        const Colour c = f(float(r) / float(n - 1), float(g) / float(n - 1), float(b) / float(n - 1));
        reinterpret_cast<QRgba64*>(hald.scanLine(i / side))[i % side] =
            QRgba64::fromRgba64(quint16(std::lround(c[0] * 65535)), quint16(std::lround(c[1] * 65535)),
                                quint16(std::lround(c[2] * 65535)), 65535);
    }
    return hald;
}

TEST(UserFilterHald, ReadsTheCubeOutOfTheImage)
{
    const userfilter::ParseResult r = userfilter::tableFromHald(haldOf(4, grade));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.table.size, 16);
    // These inputs are grid points 4, 15 and 9 of 0 to 15, so the tolerance has to cover just the
    // 16-bit rounding.
    const Colour expected = grade(4.f / 15, 1.f, 9.f / 15);
    const Colour got = r.table.evaluate(4.f / 15, 1.f, 9.f / 15);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(got[c], expected[c], 1e-4);

    // The first is not square, and 100 is not a cube number. 729 is 9³, but would mean 81 steps
    // per channel, more than the 64 a cube file may have.
    for (QSize size : {QSize(512, 511), QSize(100, 100), QSize(729, 729)}) {
        const userfilter::ParseResult bad = userfilter::tableFromHald(QImage(size, QImage::Format_RGB32));
        EXPECT_FALSE(bad.ok());
        EXPECT_TRUE(bad.error.contains(QStringLiteral("Hald table"))) << bad.error.toStdString();
    }
}

// An independent evaluation: ImageMagick's own Hald lookup of the same table
// on the same picture.
TEST(UserFilterHald, MatchesAnIndependentEvaluationWithinOneLevel)
{
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"), {QStringLiteral("/usr/bin")});
    if (convert.isEmpty())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    const QString dir = scratch().path();
    const QImage picture = gradientImage(128, 96).convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(picture.save(dir + "/picture.png"));
    // Level 8 has 64 steps per channel, the same grid as the cube text written below, so both
    // files can be held against the one reference picture.
    ASSERT_TRUE(haldOf(8, grade).save(dir + "/hald.png"));
    QProcess magick;
    magick.start(convert, {dir + "/picture.png", dir + "/hald.png", "-hald-clut", dir + "/oracle.png"});
    ASSERT_TRUE(magick.waitForFinished(60000));
    ASSERT_EQ(magick.exitCode(), 0) << magick.readAllStandardError().toStdString();
    const QImage oracle(dir + "/oracle.png");
    ASSERT_FALSE(oracle.isNull());

    // The same table through both of our readers.
    QFile cube(dir + "/graded.cube");
    ASSERT_TRUE(cube.open(QIODevice::WriteOnly));
    cube.write(cubeText(64, grade));
    // Closing writes out what is still buffered, so the reader finds the whole file.
    cube.close();
    for (const QString& file : {QStringLiteral("/graded.cube"), QStringLiteral("/hald.png")}) {
        const userfilter::ParseResult r = userfilter::readFile(dir + file);
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        const QImage ours = applyTable(picture, userfilter::lookupImage(r.table));
        EXPECT_LE(maxChannelDifference(ours, oracle), 1) << file.toStdString();
    }
}

TEST(UserFilterStore, ImportsListsAndRemovesAndAddsNothingOnAFault)
{
    const QString dir = scratch().path();
    // The store gets a subfolder of its own, apart from the files to import, so the file count
    // further down sees what the store wrote and nothing else.
    UserFilterStore store(dir + "/filters");
    // Uses EXPECT because ASSERT returns without a value and this lambda returns the path. The
    // file closes as the lambda ends, before importFile reads it.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };

    const auto first = store.importFile(write("warm.cube", cubeText(5, grade)));
    ASSERT_TRUE(first.error.isEmpty()) << first.error.toStdString();
    // Tests two things at once: the extension in capitals, and a file with no title line.
    const auto second = store.importFile(write("plain.CUBE", cubeText(2, identity).replace("TITLE \"Graded\"\n", "")));
    ASSERT_TRUE(second.error.isEmpty()) << second.error.toStdString();
    EXPECT_NE(first.entry.id, second.entry.id);

    std::vector<UserFilterStore::Entry> listed = store.list();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].name, QStringLiteral("Graded")); // the file's title
    EXPECT_EQ(listed[1].name, QStringLiteral("plain"));  // else the file's name
    EXPECT_EQ(store.table(listed[0].id).size(), QSize(512, 512));

    // Faults add nothing, whatever the file.
    QFile huge(dir + "/huge.cube");
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(200ll * 1024 * 1024)); // sparse: costs no disk
    huge.close();
    const QString bad[] = {write("short.cube", "LUT_3D_SIZE 3\n0 0 0\n"), huge.fileName(),
                           write("photo.png", QByteArray("not a picture")), dir + "/missing.cube"};
    for (const QString& path : bad) {
        const auto r = store.importFile(path);
        EXPECT_FALSE(r.error.isEmpty()) << path.toStdString();
    }
    EXPECT_TRUE(store.importFile(huge.fileName()).error.contains(QStringLiteral("at most 64 MB")));
    EXPECT_EQ(store.list().size(), 2u);
    // The folder is counted as well as the list, since a leftover from a failed import could be on
    // disk without being listed.
    EXPECT_EQ(QDir(dir + "/filters").entryList(QDir::Files).size(), 2);

    EXPECT_TRUE(store.remove(first.entry.id));
    EXPECT_FALSE(store.remove(first.entry.id));
    // From the store's folder this id would lead up to the imported warm.cube, so it must be
    // refused and not followed as a path.
    EXPECT_FALSE(store.remove(QStringLiteral("../warm")));
    ASSERT_EQ(store.list().size(), 1u);
    EXPECT_EQ(store.list()[0].id, second.entry.id);
}

} // namespace

#include "edit/Recipe.h"

namespace {

// A recipe names a user's filter by its id, which outlives the run's numbering.
TEST(UserFilterRecipe, NamedByIdAndRefusedWhenGone)
{
    const QString dir = scratch().path();
    QFile f(dir + "/warm.cube");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(cubeText(3, grade));
    f.close();
    UserFilterCatalog& catalog = UserFilterCatalog::shared();
    catalog.load(UserFilterStore(dir + "/filters"));
    const UserFilterCatalog::ImportResult added = catalog.importFile(f.fileName());
    ASSERT_TRUE(added.error.isEmpty()) << added.error.toStdString();
    ASSERT_EQ(added.index, UserFilterCatalog::kFirstIndex);

    recipe::Recipe r;
    r.photo = QStringLiteral("photo.jpg");
    r.edit.filter = added.index;
    const QByteArray json = recipe::toJson(r, dir);
    EXPECT_TRUE(json.contains("\"userFilter\"")) << json.toStdString();
    // The quotes matter: the key "userFilter" does not contain "filter" with a quote in front, so
    // this fails only if a plain number was written too.
    EXPECT_FALSE(json.contains("\"filter\""));

    // Another run numbers the filters afresh; the id still finds it.
    catalog.load(UserFilterStore(dir + "/filters"));
    const recipe::ParseResult back = recipe::parse(json, dir);
    ASSERT_TRUE(back.recipe) << back.error.toStdString();
    EXPECT_EQ(back.recipe->edit.filter, catalog.indexOf(catalog.idOf(added.index)));

    ASSERT_TRUE(catalog.remove(added.index));
    // The same text that parsed a moment ago now gives no recipe at all, rather than one without
    // its filter, and the error starts with the field at fault.
    const recipe::ParseResult gone = recipe::parse(json, dir);
    EXPECT_FALSE(gone.recipe);
    EXPECT_TRUE(gone.error.startsWith(QStringLiteral("userFilter:"))) << gone.error.toStdString();
    catalog.load(UserFilterStore(dir + "/none"));
}

} // namespace
