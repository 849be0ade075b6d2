/*
 * Checks rendering from the command line at two levels. The first tests call the argument parser,
 * the recipe parser and the location setting directly; the rest start the built program as a
 * separate process and look at its exit code, its error output and the files it leaves. In these
 * tests 0 means every photo was rendered, 2 that the arguments, output name or recipe were
 * refused, and 3 that a photo failed. Inputs and outputs live in a temporary folder that belongs
 * to one test.
 */
#include "app/Limits.h"
#include "app/RenderRecipe.h"
#include "platform/image/ImageCodec.h"
#include "tests/common/TestSupport.h"
#include "tests/image/CodecFixtures.h"
#include "tests/image/ExifFixtures.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A parse gives either a recipe or an error text. The good case comes first, then one table row
// for each rule that can be broken.
TEST(RenderArguments, CommandLineValuesAreReadAndChecked)
{
    const RecipeResult ok = parseRenderArguments({"in.jpg", "--out", "o.jpg", "--light", "12", "--hue", "0.7",
                                                  "--opacity", "0.8", "--rotate", "-1.5707964", "--flip-vertical",
                                                  "--filter", "9", "--quality", "95"});
    // ASSERT, because the lines below dereference the recipe; on failure the parser's own message
    // is printed.
    ASSERT_TRUE(ok.recipe) << qPrintable(ok.error);
    EXPECT_EQ(ok.recipe->photo, "in.jpg");
    EXPECT_EQ(ok.recipe->edit.light, 12);
    EXPECT_FLOAT_EQ(ok.recipe->edit.hue, 0.7f);
    // The value is minus a quarter turn in radians, written to float precision, so it is compared
    // as a float. The table below shows that a plain 1 radian is refused.
    EXPECT_FLOAT_EQ(ok.recipe->edit.rotate, -1.5707964f);
    EXPECT_TRUE(ok.recipe->edit.verticalFlip);
    EXPECT_FALSE(ok.recipe->edit.horizontalFlip);
    EXPECT_EQ(ok.recipe->edit.filter, 9);
    EXPECT_EQ(ok.recipe->quality, 95);
    EXPECT_FALSE(ok.recipe->keepLocation);
    EXPECT_TRUE(parseRenderArguments({"in.jpg", "--out", "o.jpg", "--keep-location"}).recipe->keepLocation);

    struct Bad {
        QStringList args;
        const char* mentions;
    };
    // Each row breaks one rule, so the message can be tied to it. Light is tried on both sides of
    // its range, with 0 and 51, and "twelve" must fail as not being a number before any range is
    // looked at.
    const Bad bad[] = {
        {{"--out", "o.jpg"}, "No photo"},
        {{"in.jpg"}, "output"},
        {{"in.jpg", "--out", "o.jpg", "--light", "0"}, "light"},
        {{"in.jpg", "--out", "o.jpg", "--light", "51"}, "light"},
        {{"in.jpg", "--out", "o.jpg", "--light", "twelve"}, "number"},
        {{"in.jpg", "--out", "o.jpg", "--filter", "21"}, "filter"},
        {{"in.jpg", "--out", "o.jpg", "--hue", "2.5"}, "hue"},
        {{"in.jpg", "--out", "o.jpg", "--opacity", "-0.1"}, "opacity"},
        {{"in.jpg", "--out", "o.jpg", "--rotate", "1"}, "quarter turns"},
        {{"in.jpg", "--out", "o.jpg", "--hue"}, "needs a value"},
        {{"in.jpg", "--out", "o.jpg", "--sparkle"}, "Unknown option"},
        {{"a.jpg", "b.jpg", "--out", "o.jpg"}, "one photo"},
        {{"a.jpg", "--demo", "--out", "o.jpg"}, "not both"},
        {{"a.jpg", "--out", "o.jpg", "--out-dir", "d"}, "--out or --out-dir, not both"},
        {{"--out-dir", "d"}, "No photo"},
        {{"a.jpg", "--out-dir"}, "needs a folder"},
        {{"a.jpg", "--out-dir", "d", "--format", "gif"}, "jpg or png"},
        {{"--demo", "--out-dir", "d"}, "--demo"},
        {{"a.jpg", "--out", "o.jpg", "--overwrite"}, "go with --out-dir"},
    };
    for (const Bad& b : bad) {
        const RecipeResult r = parseRenderArguments(b.args);
        EXPECT_FALSE(r.recipe) << qPrintable(b.args.join(' '));
        // Just a fragment is matched, with case, so the wording may change as long as the message
        // still names the option or the rule.
        EXPECT_TRUE(r.error.contains(b.mentions)) << qPrintable(r.error);
    }
}

TEST(RenderArguments, ABatchTakesEveryPhotoNamed)
{
    // Photos stand before, between and after the options on purpose: whatever is not an option or
    // its value is collected in the order given. The format is accepted in capitals.
    const RecipeResult r = parseRenderArguments({"a.jpg", "--out-dir", "d", "b.png", "--format", "PNG", "c.jpg"});
    ASSERT_TRUE(r.recipe) << qPrintable(r.error);
    EXPECT_EQ(r.recipe->photos, QStringList({"a.jpg", "b.png", "c.jpg"}));
    EXPECT_EQ(r.recipe->outputDirectory, "d");
    EXPECT_TRUE(r.recipe->png);
    EXPECT_FALSE(r.recipe->overwrite);
}

TEST(RenderArguments, RecipeFileGivesValuesAndTheCommandLineOverridesThem)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("r.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"photo": "p.jpg", "output": "out/o.jpg", "light": 4, "hue": 0.5, "horizontalFlip": true,
               "filter": 2, "captions": []})");
    // Closing writes out the buffered text; the parser opens the file by name and would otherwise
    // find it empty.
    f.close();
    // The filter is in both places, 2 in the file and 5 on the command line, and 5 wins. Light and
    // the flip are in the file alone and must survive.
    const RecipeResult r = parseRenderArguments({"--recipe", dir.filePath("r.json"), "--filter", "5"});
    ASSERT_TRUE(r.recipe) << qPrintable(r.error);
    EXPECT_EQ(r.recipe->photo, dir.filePath("p.jpg")) << "relative to the recipe's folder";
    EXPECT_EQ(r.recipe->output, dir.filePath("out/o.jpg"));
    EXPECT_EQ(r.recipe->edit.light, 4);
    EXPECT_TRUE(r.recipe->edit.horizontalFlip);
    EXPECT_EQ(r.recipe->edit.filter, 5);

    // A name that Qt would read as one of its built-in resources is a file beside the recipe.
    const RecipeResult resource = parseRecipeJson(R"({"photo": ":/images/Rays1.jpg"})", dir.path());
    ASSERT_TRUE(resource.recipe) << qPrintable(resource.error);
    // The expected path is joined by hand, so the leading colon and slash stay as plain characters
    // below the recipe's folder.
    EXPECT_EQ(resource.recipe->photo, dir.path() + "/:/images/Rays1.jpg");

    struct Bad {
        const char* json;
        const char* mentions;
    };
    // Values are not converted: the string "4" is no number, 4.5 is not cut to 4 and 1 does not
    // count as true. Unknown keys are refused, and a fault inside a list is reported with its
    // index, counted from 0.
    const Bad bad[] = {
        {"{", "not valid JSON"},
        {"[1, 2]", "JSON object"},
        {R"({"light": "4"})", "light: must be a whole number"},
        {R"({"light": 4.5})", "whole number"},
        {R"({"verticalFlip": 1})", "true or false"},
        {R"({"colour": 1})", "colour: unknown key"},
        {R"({"previewWidth": 320, "captions": [{"text": "hi"}]})", "captions[0].center: missing"},
    };
    for (const Bad& b : bad) {
        // This name hides the table inside the loop body. The loop already holds its own reference
        // to the table, so the iteration is not disturbed.
        const RecipeResult bad = parseRecipeJson(b.json, dir.path());
        EXPECT_FALSE(bad.recipe) << b.json;
        EXPECT_TRUE(bad.error.contains(b.mentions)) << qPrintable(bad.error);
    }
}

TEST(PrivacySetting, SavedPicturesKeepTheirLocationOnlyWhenTheSettingsFileSaysSo)
{
    // Format, scope and both names must match the ones configuredKeepLocation reads, or the test
    // would change a file nobody looks at.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("sunvale"), QStringLiteral("sunvale"));
    // The key is removed first to check the default: with nothing stored, the location is not
    // kept.
    settings.remove(QStringLiteral("privacy/keepLocation"));
    settings.sync();
    EXPECT_FALSE(configuredKeepLocation());
    // False is stored as well as true, since a stored false is a different case from a missing
    // key. The sync after each change writes it to the settings file before the value is read
    // back.
    for (const bool keep : {true, false}) {
        settings.setValue(QStringLiteral("privacy/keepLocation"), keep);
        settings.sync();
        EXPECT_EQ(configuredKeepLocation(), keep);
    }
    // The key is removed again so that the stored value does not outlast the test.
    settings.remove(QStringLiteral("privacy/keepLocation"));
}

// Runs the built program on files in a temporary folder. gtest makes a new fixture for each test
// and QTemporaryDir deletes its folder when destroyed, so names such as never.jpg can be used in
// several tests.
class RenderProgram : public ::testing::Test {
protected:
    struct Run {
        int exitCode;
        QString stderrText;
    };
    // Blocks until the program ends, for at most 60 seconds. QProcess gives a meaningful exit code
    // just for a normal exit, so a crash is turned into -1.
    Run render(const QStringList& args)
    {
        QProcess p;
        // The macro has to expand to a string literal, because QStringLiteral accepts nothing
        // else.
        p.start(QStringLiteral(SUNVALE_RENDER_BINARY), args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
    }
    // Returns the full path, ready to be passed as an argument. The file is closed on return, so
    // the program sees all the bytes. Folders are not made here: a name such as "a/p.jpg" needs
    // its folder first. EXPECT is used because ASSERT cannot stand in a function that returns a
    // value.
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile f(m_dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    QTemporaryDir m_dir;
};

TEST_F(RenderProgram, RendersAPhotoCutToItsCentredSquare)
{
    const QString photo = write("wide.jpg", imageio::encodeJpeg(testsupport::gradientImage(400, 300), 95));
    const QString out = m_dir.filePath("lit.jpg");
    const Run run = render({photo, "--out", out, "--light", "12", "--hue", "0.7", "--opacity", "0.8",
                            "--rotate", "1.5707964", "--flip-horizontal", "--filter", "9"});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.stderrText);
    const imageio::DecodedImage result = imageio::decodeFile(out);
    ASSERT_TRUE(result) << qPrintable(result.message);
    // The square's side is the shorter one, min(400, 300) = 300, and turning or flipping a square
    // leaves its size alone.
    EXPECT_EQ(result.image.size(), QSize(300, 300));
}

// The first bytes of the file are compared, not its name, so a JPEG written under a .png name
// would fail.
TEST_F(RenderProgram, TheOutputsExtensionChoosesItsFormat)
{
    const QString photo = write("p.jpg", imageio::encodeJpeg(testsupport::gradientImage(64, 64), 95));
    struct Case {
        const char* name;
        QByteArray magic; // empty: refused
    } cases[] = {
        {"out.png", QByteArray("\x89PNG", 4)},
        {"out.JPEG", QByteArray("\xff\xd8", 2)},
        {"out.jpg", QByteArray("\xff\xd8", 2)},
        {"out.gif", {}},
        {"out", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = m_dir.filePath(c.name);
        const Run run = render({photo, "--out", out});
        QFile written(out);
        if (c.magic.isEmpty()) {
            EXPECT_EQ(run.exitCode, 2);
            // The refusal has to name an extension that would work.
            EXPECT_TRUE(run.stderrText.contains(".png")) << qPrintable(run.stderrText);
            EXPECT_FALSE(written.exists());
            continue;
        }
        ASSERT_EQ(run.exitCode, 0) << qPrintable(run.stderrText);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_TRUE(written.read(c.magic.size()) == c.magic);
        EXPECT_TRUE(imageio::decodeFile(out)) << "a picture the app can read again";
    }
}

TEST_F(RenderProgram, BadInputGivesAMessageAndANonZeroExitAndWritesNothing)
{
    // One output path serves all the cases below. Each of them must fail, so the file may not
    // exist at any point.
    const QString out = m_dir.filePath("never.jpg");
    struct Case {
        QString photo;
        const char* mentions;
    };
    const QByteArray whole = imageio::encodeJpeg(testsupport::gradientImage(200, 200), 90);
    // Half of a valid JPEG: the header is intact and the picture data stops early, so it must be
    // reported as damaged and not as something that is no picture.
    const QString truncated = write("cut.jpg", whole.left(whole.size() / 2));
    const Case cases[] = {
        {m_dir.filePath("missing.jpg"), "missing.jpg"},
        {write("empty.jpg", {}), "empty"},
        {write("notes.jpg", "just some text, no picture"), "not a picture"},
        {truncated, "damaged"},
    };
    for (const Case& c : cases) {
        const Run run = render({c.photo, "--out", out});
        EXPECT_NE(run.exitCode, 0) << qPrintable(c.photo);
        EXPECT_TRUE(run.stderrText.contains(c.mentions, Qt::CaseInsensitive)) << qPrintable(run.stderrText);
        EXPECT_FALSE(QFile::exists(out));
    }
    // 200 × 200 is 40000 pixels, far over the limit of 1000 given here, though the picture itself
    // is good.
    const Run tooBig = render({write("big.jpg", imageio::encodeJpeg(testsupport::gradientImage(200, 200), 90)),
                               "--out", out, "--max-pixels", "1000"});
    EXPECT_NE(tooBig.exitCode, 0);
    EXPECT_TRUE(tooBig.stderrText.contains("too large")) << qPrintable(tooBig.stderrText);
    // x.jpg is not written by this test, yet the result is 2: the bad light value is reported and
    // the photo's absence plays no part.
    const Run badLight = render({"x.jpg", "--out", out, "--light", "99"});
    EXPECT_EQ(badLight.exitCode, 2);
    EXPECT_FALSE(QFile::exists(out));
    // A recipe with a bad caption: one line naming the file and the key.
    const QString recipe = write("bad.json", R"({"photo": "big.jpg", "previewWidth": 320,
        "captions": [{"text": "a", "center": [1, 1], "size": [200, 200]}, {"text": "b", "center": [1, 1],
                      "size": [200, 200], "style": 17}]})");
    const Run badCaption = render({"--recipe", recipe, "--out", out});
    EXPECT_EQ(badCaption.exitCode, 2);
    // The whole output is compared, so one extra line would fail. The recipe appears by its file
    // name without the folder, and index 1 is the second caption.
    EXPECT_EQ(badCaption.stderrText,
              "sunvale-render: bad.json: captions[1].style: must be a whole number from 1 to 16. Try --help.\n");
    EXPECT_FALSE(QFile::exists(out));
}

TEST_F(RenderProgram, AFileFarLargerThanAnyPictureIsRefusedWithOneLine)
{
    // A small JPEG in front of 64 GiB of nothing (sparse: no disk is used).
    const QString photo = write("huge.jpg", imageio::encodeJpeg(testsupport::gradientImage(64, 48), 90));
    // The cast comes before the shift because 64 << 30 does not fit in an int; the result is
    // 68719476736 bytes. The JPEG at the front is complete, so the refusal has to come from the
    // size of the file.
    ASSERT_TRUE(QFile::resize(photo, qint64(64) << 30));
    const QString out = m_dir.filePath("never.jpg");
    const Run run = render({photo, "--out", out});
    EXPECT_EQ(run.exitCode, 3) << qPrintable(run.stderrText);
    EXPECT_EQ(run.stderrText, QStringLiteral("sunvale-render: %1: The file is too large.\n").arg(photo))
        << qPrintable(run.stderrText);
    EXPECT_FALSE(QFile::exists(out));
}

// All three photos must render and leave the error output empty: a profile that is odd or
// unreadable is no reason to fail or to print anything.
TEST_F(RenderProgram, QtsReadersSayNothingOnTheConsole)
{
    // Pictures with colour profiles that libpng and Qt warn about but read.
    const QByteArray png = testsupport::encoded(testsupport::gradientImage(40, 30), "PNG");
    const QByteArray profile = QColorSpace(QColorSpace::SRgb).iccProfile();
    // And a JPEG whose profile our decoder hands to Qt's colour management.
    const QByteArray jpeg = imageio::encodeJpeg(testsupport::gradientImage(40, 30), 90);
    // This is the header of an ICC segment: the 12-byte name with its closing zero, then chunk 1
    // of 1. The length 14 is given because the zero would otherwise end the string.
    const QByteArray garbledIcc = QByteArray("ICC_PROFILE\0\1\1", 14)
        + codecfixtures::profileWithWrongIlluminant(QColorSpace(QColorSpace::AdobeRgb).iccProfile());
    // The segment length counts its own two bytes. It has 16 bits, so header and profile together
    // may take at most 65533 bytes in one segment.
    const int length = int(garbledIcc.size()) + 2;
    const QString photos[] = {
        write("illuminant.png", codecfixtures::withIccProfile(png, codecfixtures::profileWithWrongIlluminant(profile))),
        write("garbled.png", codecfixtures::withIccProfile(png, "not a colour profile at all")),
        write("garbled.jpg", jpeg.left(2) + QByteArray("\xFF\xE2", 2) + char(length >> 8) + char(length & 0xFF)
                                 + garbledIcc + jpeg.mid(2)),
    };
    for (const QString& photo : photos) {
        const QString out = m_dir.filePath("profiled.jpg");
        const Run run = render({photo, "--out", out});
        EXPECT_EQ(run.exitCode, 0) << qPrintable(photo);
        EXPECT_TRUE(run.stderrText.isEmpty()) << qPrintable(photo) << ": " << qPrintable(run.stderrText);
        EXPECT_TRUE(QFile::exists(out));
    }
}

TEST_F(RenderProgram, ADamagedPngGivesOurOneLineAndNothingFromTheReaders)
{
    // A PNG with a palette goes to Qt's reader, which hands the bytes to libpng;
    // libpng's own complaints about damage would otherwise reach the console.
    const QImage picture = testsupport::gradientImage(64, 48).convertToFormat(QImage::Format_Indexed8);
    const QByteArray png = testsupport::encoded(picture, "PNG");
    const qsizetype idat = png.indexOf("IDAT");
    // indexOf gives -1 when nothing is found, and the offsets below would then point to the wrong
    // bytes.
    ASSERT_GT(idat, 0);
    QByteArray badCrc = png;
    // Four bytes of chunk name and two of zlib header come before this byte. XOR with a value
    // other than zero is sure to change it, and the chunk's checksum is left as it was, so it no
    // longer fits.
    badCrc[idat + 6] = char(badCrc[idat + 6] ^ 0x5a); // inside the compressed rows
    const QString photos[] = {
        write("cut.png", png.left(idat + 20)),
        write("flipped.png", badCrc),
    };
    for (const QString& photo : photos) {
        const QString out = m_dir.filePath("never.jpg");
        const Run run = render({photo, "--out", out});
        EXPECT_EQ(run.exitCode, 3) << qPrintable(photo);
        // Compared as a whole: a single line from libpng or Qt before or after ours would fail the
        // test.
        EXPECT_EQ(run.stderrText,
                  QStringLiteral("sunvale-render: %1: The picture is damaged or incomplete.\n").arg(photo));
        EXPECT_FALSE(QFile::exists(out));
    }
}

// The same photo is rendered twice, without and with --keep-location. The camera fields must come
// through both times, and the location must follow the option.
TEST_F(RenderProgram, TheOutputKeepsThePhotosCameraDataAndItsLocationOnlyWhenAsked)
{
    // Stored sideways (orientation 6): 300 × 200 as stored, 200 × 300 upright.
    const QByteArray thumbnail = imageio::encodeJpeg(testsupport::gradientImage(60, 40), 80);
    const QString photo
        = write("camera.jpg", exiffixtures::withLibraryExif(imageio::encodeJpeg(testsupport::gradientImage(300, 200), 95),
                                                            exiffixtures::cameraExif(thumbnail)));
    for (const bool keepLocation : {false, true}) {
        const QString out = m_dir.filePath(keepLocation ? "located.jpg" : "lit.jpg");
        QStringList args = {photo, "--out", out, "--light", "3"};
        if (keepLocation)
            args << "--keep-location";
        const Run run = render(args);
        ASSERT_EQ(run.exitCode, 0) << qPrintable(run.stderrText);
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const exiffixtures::ReadBack exif = exiffixtures::readBack(bytes);
        ASSERT_TRUE(exif.valid);
        EXPECT_EQ(exif["Exif.Image.Make"], "Fruitco");
        EXPECT_EQ(exif["Exif.Image.Model"], "Pocket 7");
        EXPECT_EQ(exif["Exif.Photo.DateTimeOriginal"], "2023:06:01 11:58:42");
        EXPECT_EQ(exif["Exif.Photo.ExposureTime"], "1/250");
        EXPECT_EQ(exif["Exif.Photo.LensModel"], "Pocket 7 back camera 4.1mm f/1.8");
        // The pixels are written upright, so the orientation has to become 1; with the old 6 a
        // viewer would turn the picture a second time.
        EXPECT_EQ(exif["Exif.Image.Orientation"], "1");
        // The size fields must describe the new picture: 200 × 300 upright is cut to 200 × 200,
        // while the stored photo was 300 wide.
        EXPECT_EQ(exif["Exif.Photo.PixelXDimension"], "200");
        // The photo's embedded thumbnail shows the picture before the edit, so it must not be
        // carried over.
        EXPECT_FALSE(exif.hasThumbnail);
        EXPECT_EQ(exif.hasGroup("Exif.GPSInfo."), keepLocation);
        if (keepLocation) {
            // Degrees, minutes and seconds as fractions: 51° 30′ 26.34″, with 2634/100 for the
            // seconds.
            EXPECT_EQ(exif["Exif.GPSInfo.GPSLatitude"], "51/1 30/1 2634/100");
        }
        const imageio::DecodedImage result = imageio::decodeBytes(bytes);
        ASSERT_TRUE(result);
        EXPECT_EQ(result.image.size(), QSize(200, 200));
    }
}

// The names of the files in a folder, sorted.
QStringList filesIn(const QString& folder)
{
    // Hidden and system entries are listed too, so a leftover temporary file makes the comparison
    // fail. Sorting by name lets the result be compared with a fixed list.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// One bad photo in the middle must not stop the batch: tall.jpeg comes after it and is still
// rendered. The exit code is 3 all the same.
TEST_F(RenderProgram, ABatchRendersTheGoodPhotosAndListsTheBadOnes)
{
    const QString wide = write("wide.jpg", imageio::encodeJpeg(testsupport::gradientImage(120, 80), 90));
    const QString square = write("square.png", testsupport::encoded(testsupport::gradientImage(64, 64), "PNG"));
    const QString bad = write("notes.jpg", "just some text, no picture");
    const QString tall = write("tall.jpeg", imageio::encodeJpeg(testsupport::gradientImage(50, 90), 90));
    const QString out = m_dir.filePath("out");
    const Run run = render({"--light", "7", "--out-dir", out, wide, square, bad, tall});
    EXPECT_EQ(run.exitCode, 3) << qPrintable(run.stderrText);
    // Not a terminal: one plain line a photo, then one line a failure.
    for (const char* line : {"sunvale-render: 1/4 wide.jpg\n", "sunvale-render: 3/4 notes.jpg\n",
                             "sunvale-render: 4/4 tall.jpeg\n", "sunvale-render: 1 of 4 photos not rendered:\n"})
        EXPECT_TRUE(run.stderrText.contains(line)) << line << " in " << qPrintable(run.stderrText);
    EXPECT_TRUE(run.stderrText.contains(QStringLiteral("  %1: ").arg(bad) + "The file is not a picture"))
        << qPrintable(run.stderrText);
    // A carriage return would mean that the progress line is being redrawn in place, which makes
    // no sense in a pipe like the one used here.
    EXPECT_FALSE(run.stderrText.contains("\r"));
    // Nothing else in the folder: no picture of the bad photo, no file left half-written.
    ASSERT_EQ(filesIn(out), QStringList({"square.jpg", "tall.jpg", "wide.jpg"}));
    const struct {
        const char* name;
        int side;
    } expected[] = {{"wide.jpg", 80}, {"square.jpg", 64}, {"tall.jpg", 50}};
    for (const auto& e : expected) {
        const imageio::DecodedImage result = imageio::decodeFile(QDir(out).filePath(e.name));
        ASSERT_TRUE(result) << e.name;
        EXPECT_EQ(result.image.size(), QSize(e.side, e.side)) << e.name;
    }
}

TEST_F(RenderProgram, ABatchKeepsAnExistingPictureUnlessToOverwrite)
{
    const QString photo = write("beach.jpg", imageio::encodeJpeg(testsupport::gradientImage(40, 40), 90));
    const QString out = m_dir.filePath("out");
    ASSERT_TRUE(QDir().mkpath(out));
    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite);
        QFile old(QDir(out).filePath("beach.jpg"));
        // The placeholder is written anew in each round, so both start from the same known
        // content, and it is closed before the program runs.
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("earlier picture");
        old.close();
        QStringList args = {photo, "--out-dir", out};
        if (overwrite)
            args << "--overwrite";
        const Run run = render(args);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        const QByteArray now = old.readAll();
        old.close();
        if (overwrite) {
            EXPECT_EQ(run.exitCode, 0) << qPrintable(run.stderrText);
            // The placeholder text cannot be decoded, so a picture here proves that the file was
            // replaced.
            EXPECT_TRUE(imageio::decodeBytes(now));
        } else {
            // The only photo was not rendered, so the batch counts as failed, and the earlier
            // bytes must be untouched.
            EXPECT_EQ(run.exitCode, 3);
            EXPECT_EQ(now, "earlier picture");
            EXPECT_TRUE(run.stderrText.contains(QStringLiteral("  %1: ").arg(photo)));
            EXPECT_TRUE(run.stderrText.contains("exists, not overwritten (use --overwrite)")) << qPrintable(run.stderrText);
        }
        // In both rounds nothing but the picture may be left in the folder.
        EXPECT_EQ(filesIn(out), QStringList({"beach.jpg"}));
    }
}

// a/p.jpg and b/p.png share a base name, so with --format png both would become out/p.png. The
// first one gets the name, and the second is reported as failed together with the photo that holds
// it.
TEST_F(RenderProgram, ABatchNeverWritesTwoPhotosToOnePicture)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("a") && QDir(m_dir.path()).mkpath("b"));
    const QString first = write("a/p.jpg", imageio::encodeJpeg(testsupport::gradientImage(40, 40), 90));
    const QString second = write("b/p.png", testsupport::encoded(testsupport::gradientImage(30, 30), "PNG"));
    const QString out = m_dir.filePath("out");
    const Run run = render({"--out-dir", out, "--format", "png", first, second});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.stderrText.contains(QStringLiteral("  %1: ").arg(second))) << qPrintable(run.stderrText);
    EXPECT_TRUE(run.stderrText.contains("is already the picture of " + first)) << qPrintable(run.stderrText);
    ASSERT_EQ(filesIn(out), QStringList({"p.png"}));
    QFile picture(QDir(out).filePath("p.png"));
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    EXPECT_TRUE(picture.read(4) == QByteArray("\x89PNG", 4));
    const imageio::DecodedImage result = imageio::decodeFile(picture.fileName());
    ASSERT_TRUE(result);
    // The two photos differ in size, 40 and 30, so the size tells which one was written.
    EXPECT_EQ(result.image.size(), QSize(40, 40)) << "the first photo's";

    // One output file and an output folder exclude each other; this is refused as a mistake in the
    // arguments, with 2, before anything is written.
    const Run both = render({"--out-dir", out, "--out", m_dir.filePath("o.jpg"), first});
    EXPECT_EQ(both.exitCode, 2);
    EXPECT_FALSE(QFile::exists(m_dir.filePath("o.jpg")));
}

TEST_F(RenderProgram, DemoRendersTheSamplePicture)
{
    const QString out = m_dir.filePath("demo.jpg");
    // No photo is named, because --demo supplies the picture and the parser refuses the two
    // together.
    const Run run = render({"--demo", "--out", out, "--light", "5", "--filter", "3"});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.stderrText);
    EXPECT_TRUE(imageio::decodeFile(out));
}

} // namespace
