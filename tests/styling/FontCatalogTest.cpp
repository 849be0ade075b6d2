// The font catalogs: the recommended names and their stand-ins, name
// resolution, the All list, user fonts from the Documents folder (with broken
// files among them) and the stored recent list.
#include "platform/storage/Directories.h"
#include "styling/FontManager.h"
#include "tests/styling/FontFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Points the Library and Documents folders at a scratch tree for one test.
class CatalogFolders : public ::testing::Test {
protected:
    // Qt looks up these folders from the environment, so setting two variables and writing one
    // file redirects them for the whole process. The old values are saved before the new ones are
    // set. The tests must not run at the same time within one process.
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"})
            m_saved.push_back({name, qgetenv(name)});
        QDir root(m_root.path());
        root.mkpath("data");
        root.mkpath("config");
        root.mkpath("Documents");
        qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath("data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath("config")));
        QFile dirs(root.filePath("config/user-dirs.dirs"));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        // Qt reads the Documents folder from user-dirs.dirs in the config folder, not from a
        // variable, so the file needs this exact key and the quotes around the path.
        dirs.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(root.filePath("Documents")) + "\"\n");
    }
    // Runs even when an assertion in SetUp failed; m_saved then holds only what had been saved so
    // far. A variable that wasn't set before comes back empty, which the XDG rules treat as unset.
    void TearDown() override
    {
        for (const auto& [name, value] : m_saved)
            qputenv(name, value);
    }

    // SetUp makes only the parent folder. This one appears when write() or the font manager
    // creates it.
    QString documents() const { return m_root.path() + "/Documents/Sunvale"; }
    // Asks the font manager for the path each time, so it follows the redirected environment and
    // is valid only after SetUp.
    QString recentPath() const { return FontManager::getFontDirectory() + "/Recent.font"; }

    // Creates missing parent folders and replaces a file already there, so the tests can rewrite
    // one path case after case. A partial write counts as failure.
    static bool write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    // Deletes the whole scratch tree when the fixture object is destroyed, which is after
    // TearDown.
    QTemporaryDir m_root;

private:
    // The names are string literals, so keeping bare pointers to them is enough.
    std::vector<std::pair<const char*, QByteArray>> m_saved;
};

QByteArray fixture(const char* name)
{
    // STYLING_TEST_DATA has to be a string literal set by the build, since it is joined to the "/"
    // at compile time.
    return fontfiles::readAll(QStringLiteral(STYLING_TEST_DATA "/") + QLatin1String(name));
}

// The family Qt draws `font` in, without the foundry Qt appends when two
// foundries make a family of that name ("Nimbus Sans [urw]").
QString drawnFamily(const QFont& font)
{
    QString family = QFontInfo(font).family();
    // For "Nimbus Sans [urw]" the bracket is found at 11 and left(11) gives "Nimbus Sans". Without
    // a match it is -1 and the name is returned as it is.
    const qsizetype bracket = family.indexOf(QLatin1String(" ["));
    return bracket > 0 && family.endsWith(QLatin1Char(']')) ? family.left(bracket) : family;
}

// Whether fontconfig itself (not only Qt) lists a font of that PostScript name.
bool fontconfigLists(const char* postScriptName)
{
    // The pattern holds the one property to match. The object set names the properties wanted in
    // the answer, and its argument list must end with a null.
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(postScriptName));
    FcObjectSet* objects = FcObjectSetBuild(FC_POSTSCRIPT_NAME, nullptr);
    // The null configuration means the current one, so fonts added to it while the program runs
    // are found too.
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    const bool found = fonts && fonts->nfont > 0;
    if (fonts)
        FcFontSetDestroy(fonts);
    // Everything here is owned by this function and freed by hand; `found` is worked out before
    // the set it looks at is gone.
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

bool installed(const QString& family)
{
    // A family counts with or without a foundry. The prefix includes the " [", so "Nimbus Sans"
    // matches "Nimbus Sans [urw]" but not "Nimbus Sans Narrow".
    for (const QString& f : QFontDatabase::families()) {
        if (f == family || f.startsWith(family + QLatin1String(" [")))
            return true;
    }
    return false;
}

// ---- recommended fonts ---------------------------------------------------------

TEST(FavoriteFonts, AreTheSame41NamesEveryTime)
{
    const QStringList names = FontManager::getFavoriteFonts();
    ASSERT_EQ(names.size(), 41);
    EXPECT_EQ(names.front(), "GillSans-Light");
    // The first, the last and one name in the middle pin the order without repeating the whole
    // list.
    EXPECT_EQ(names[23], "Quicksand");
    EXPECT_EQ(names.back(), "BodoniSvtyTwoITCTT-BookIta");
    // A set drops duplicates, so 41 entries in it mean that no name occurs twice.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 41);
    EXPECT_EQ(FontManager::getFavoriteFonts(), names);
}

// One row of the table: the name asked for, then the family and style Qt must report for it. The
// package serves only the message of a skipped test.
struct StandIn {
    const char* name;
    const char* family;
    const char* style;
    const char* package;
};

// The recommended names and the free faces the app's font rules set them in.
const StandIn kStandIns[] = {
    {"GillSans-Light", "Gillius ADF", "Regular", "fonts-adf-gillius"},
    {"HelveticaNeue-UltraLight", "Lato", "Hairline", "fonts-lato"},
    {"HelveticaNeue-CondensedBold", "Nimbus Sans Narrow", "Bold", "fonts-urw-base35"},
    {"AlternateGothic2 BT", "Bebas Neue", "Regular", "fonts-bebas-neue"},
    {"Amelia BT", "Cherry Bomb", "Regular", "fonts-cherrybomb"},
    {"AmericanText BT", "Blankenburg_UNZ1A", "Regular", "fonts-blankenburg"},
    {"BalletEngraved", "Havana", "Regular", "fonts-havana"},
    {"Beehive", "StayPuft", "Medium", "fonts-staypuft"},
    {"BernhardFashion BT", "Comfortaa", "Light", "fonts-comfortaa"},
    {"Blackout-Sunrise", "National Park", "Heavy", "fonts-national-park"},
    {"Blackout-TwoAM", "National Park", "Outline", "fonts-national-park"},
    {"Buffied", "Fantasma", "Bold", "fonts-fantasma"},
    {"CountdownD", "DSEG7 Classic", "Regular", "fonts-dseg"},
    {"Daniel", "DkgHandwriting", "Roman", "fonts-dkg-handwriting"},
    {"EwieD", "Leckerli One", "Regular", "fonts-leckerli-one"},
    {"FuturaBlack BT", "League Spartan", "Black", "fonts-league-spartan"},
    {"Geometr231 Lt BT", "Beteckna", "Regular", "fonts-beteckna"},
    {"Janda Shine Your Light On Us", "Breip", "Medium", "fonts-breip"},
    {"KBBrokenApart", "Engadget", "Medium", "fonts-engadget"},
    {"Kool Beans", "Tomson Talks", "Regular", "fonts-tomsontalks"},
    {"PumpTriD", "Train One", "Regular", "fonts-train"},
    {"Quicksand", "Quicksand", "Regular", "fonts-quicksand"},
    {"SerpentineDBol", "Ferrite Core DX", "Display", "fonts-ferrite-core"},
    {"sliders", "Radis Sans", "Medium", "fonts-radisnoir"},
    {"Ultra", "Roboto Slab", "Bold", "fonts-roboto-slab"},
    {"UpperEastSide", "Kaushan Script", "Regular", "fonts-kaushanscript"},
    {"ZurichBT-LightExtraCondensed", "Open Sans", "Condensed Light", "fonts-open-sans"},
    {"CourierNewPSMT", "Liberation Mono", "Regular", "fonts-liberation"},
    {"20 db", "Apropal", "Bold", "fonts-apropal"},
    {"Airplanes in the Night Sky", "Kristi", "Medium", "fonts-kristi"},
    {"Aladdin", "Bajaderka", "Regular", "fonts-bajaderka"},
    {"Chalkduster", "Cabin Sketch", "Regular", "fonts-cabinsketch"},
    {"Noteworthy-Light", "Comic Neue", "Light", "fonts-comic-neue"},
    {"Noteworthy-Bold", "Comic Neue", "Bold", "fonts-comic-neue"},
    {"Futura-CondensedMedium", "BetecknaGSCondensed", "Bold", "fonts-beteckna"},
    {"Verdana-Bold", "DejaVu Sans", "Bold", "fonts-dejavu-core"},
    {"Papyrus", "Berenika", "Book", "fonts-klaudia-berenika"},
    {"BradleyHandITCTT-Bold", "Dancing Script", "Bold", "fonts-dancingscript"},
    {"BodoniSvtyTwoITCTT-BookIta", "GFS Didot", "Italic", "fonts-gfs-didot"},
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of StandIn. Without
// it a failure would print the struct's raw bytes.
void PrintTo(const StandIn& s, std::ostream* out)
{
    *out << s.name << " -> " << s.family << " " << s.style;
}

// Makes each row a test of its own, so a missing package skips that row alone and one failure
// doesn't hide the others.
class StandIns : public ::testing::TestWithParam<StandIn> {};

TEST_P(StandIns, DrawInTheirFreeFace)
{
    const StandIn& s = GetParam();
    // Asked of Qt's font list and not of the font manager, so a broken rule for an installed font
    // fails here and isn't taken for a missing package.
    if (!installed(s.family))
        GTEST_SKIP() << s.package << " is not installed";
    EXPECT_TRUE(FontManager::resolves(s.name));
    const QFontInfo info(FontManager::fontNamed(s.name, 30));
    EXPECT_EQ(drawnFamily(FontManager::fontNamed(s.name, 30)), s.family);
    EXPECT_EQ(info.styleName(), s.style);
    EXPECT_EQ(info.pixelSize(), 30);
}

// Tests are numbered by row because GoogleTest allows only letters, digits and underscores in such
// names, and "20 db" or "GillSans-Light" have others. Inserting a row renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Recommended, StandIns, ::testing::ValuesIn(kStandIns),
                         [](const ::testing::TestParamInfo<StandIn>& info) { return std::to_string(info.index); });

TEST(FavoriteFonts, StandInsAreDistinctFacesAndTheRestUseTheDefaultFont)
{
    const QFontInfo fallback(QGuiApplication::font());
    // The table has 39 rows and the list 41 names, so at least two names must take the branch for
    // the default font.
    QSet<QString> mapped;
    for (const StandIn& s : kStandIns)
        mapped.insert(s.name);
    QSet<QString> faces;
    for (const QString& name : FontManager::getFavoriteFonts()) {
        SCOPED_TRACE(name.toStdString());
        const QFontInfo info(FontManager::fontNamed(name, 30));
        // The style is part of the face, because some rows share a family: National Park serves as
        // Heavy and as Outline, Comic Neue as Light and as Bold.
        const QString face = info.family() + '/' + info.styleName();
        if (mapped.contains(name)) {
            if (!FontManager::resolves(name))
                continue; // its package is missing, as the table test reports
            EXPECT_FALSE(faces.contains(face)) << "two names share " << face.toStdString();
            faces.insert(face);
        } else {
            EXPECT_FALSE(FontManager::resolves(name));
            EXPECT_EQ(info.family(), fallback.family());
        }
    }
    // Names whose package is missing are passed over above, so without a lower bound the test
    // could succeed having compared next to nothing.
    EXPECT_GE(faces.size(), 30);
}

TEST(FavoriteFonts, QtFollowsTheRulesToo)
{
    // No other test asks Qt itself for this name, so Qt has no cached answer.
    FontManager::loadFontConfiguration();
    // The rules are loaded before this, the first question to Qt about fonts here, so the answer
    // takes them into account.
    if (!installed("Cabin Sketch"))
        GTEST_SKIP() << "fonts-cabinsketch is not installed";
    // Builds the QFont directly, past fontNamed, to show that the substitution works in Qt itself.
    EXPECT_EQ(drawnFamily(QFont("Chalkduster")), "Cabin Sketch");
}

// ---- name resolution -----------------------------------------------------------

TEST(FontNamed, ResolvesPostScriptNamesFamiliesAndAliases)
{
    // The rows cover three ways to name a font: an alias, a PostScript name and a family. An empty
    // style is for rows where only the family matters.
    struct Case {
        const char* name;
        const char* family;
        const char* style; // empty: any
    };
    const Case cases[] = {
        {"Helvetica", "Nimbus Sans", "Regular"},    // fontconfig's metric alias
        {"Times", "Nimbus Roman", ""},
        {"Courier", "Nimbus Mono PS", ""},
        {"NimbusSans-Bold", "Nimbus Sans", "Bold"}, // a PostScript name from the All list
        {"DejaVuSans-Oblique", "DejaVu Sans", "Oblique"},
        {"DejaVu Serif", "DejaVu Serif", "Book"},   // a family
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(FontManager::resolves(c.name));
        const QFontInfo info(FontManager::fontNamed(c.name, 20));
        EXPECT_EQ(drawnFamily(FontManager::fontNamed(c.name, 20)), c.family);
        // Looks at the first character, so an empty style leaves the check out.
        if (*c.style) {
            EXPECT_EQ(info.styleName(), c.style);
        }
    }
}

TEST(FontNamed, UnknownNamesGiveTheDefaultFontAtTheAskedSize)
{
    const QString fallback = QFontInfo(QGuiApplication::font()).family();
    // The last name differs from the valid "NimbusSans-Bold" in its case and a trailing space, so
    // a near miss must not resolve either.
    for (const char* name : {"", "No Such Font 93", "nimbussans-bold "}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(FontManager::resolves(name));
        const QFont font = FontManager::fontNamed(name, 24);
        EXPECT_EQ(QFontInfo(font).family(), fallback);
        EXPECT_EQ(font.pixelSize(), 24);
    }
    // A pixel size is a whole number, so a fractional size is set in points at 96 dots per inch:
    // 9.5 * 72 / 96 = 7.125.
    EXPECT_DOUBLE_EQ(FontManager::fontNamed("Helvetica", 9.5).pointSizeF(), 9.5 * 72.0 / 96.0);
}

// ---- all fonts -----------------------------------------------------------------

TEST(AllFonts, EveryFontByPostScriptNameGroupedByFamilyInOrder)
{
    const QStringList all = FontManager::getAllFonts();
    // A lower bound only, since the fonts differ from machine to machine; the two names below are
    // ones the tests rely on.
    ASSERT_GT(all.size(), 20);
    EXPECT_TRUE(all.contains("NimbusSans-Regular"));
    EXPECT_TRUE(all.contains("DejaVuSans-Bold"));
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), all.size());
    EXPECT_EQ(FontManager::getAllFonts(), all);

    // The families in the order they turn up. A new one is added only when the name before
    // belonged to another family, so a sequence A, B, A is caught as A being split.
    QStringList familiesSeen;
    for (const QString& name : all) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(FontManager::resolves(name));
        // The family the font asks for, not the one Qt draws; value(0) gives an empty string when
        // there is none.
        const QString family = FontManager::fontNamed(name, 12).families().value(0);
        if (familiesSeen.isEmpty() || familiesSeen.back() != family) {
            EXPECT_FALSE(familiesSeen.contains(family)) << "family split: " << family.toStdString();
            if (!familiesSeen.isEmpty()) {
                // Neighbouring families must be in order regardless of case; two that differ only
                // in case may come in either order.
                EXPECT_LE(familiesSeen.back().compare(family, Qt::CaseInsensitive), 0);
            }
            familiesSeen.append(family);
        }
    }
    // Within a family, lighter weights come first.
    EXPECT_LT(all.indexOf("DejaVuSans"), all.indexOf("DejaVuSans-Bold"));
}

// ---- user fonts ----------------------------------------------------------------

TEST_F(CatalogFolders, UserFontsAreFoundRegisteredAndBrokenFilesLeftOut)
{
    // Real fonts are the raw material for the files below, so the test stops here when either
    // can't be read.
    const QByteArray dejaVu = fontfiles::readAll(fontfiles::dejaVuSans());
    const QByteArray otf = fontfiles::readAll("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf");
    ASSERT_FALSE(dejaVu.isEmpty());
    ASSERT_FALSE(otf.isEmpty());
    QByteArray png;
    {
        // A genuine image, to be saved under a font's extension: the name alone must not make it a
        // font.
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    const QString d = documents();
    // From here on each file stands for one case. Fonts in subfolders at any of these depths must
    // be found, whatever the case of the extension.
    ASSERT_TRUE(write(d + "/a/SvCat1.ttf", fontfiles::renamed(dejaVu, "SvCat1")));
    ASSERT_TRUE(write(d + "/b/deeper/UPPER.TTF", fontfiles::readAll("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")));
    ASSERT_TRUE(write(d + "/c.otf", otf));
    // The first 4096 bytes of a real font: the beginning is right, but the data it points to is
    // cut off.
    ASSERT_TRUE(write(d + "/corrupt.ttf", dejaVu.left(4096)));
    // A folder with a font's extension must be searched like any other folder and not opened as a
    // file.
    ASSERT_TRUE(write(d + "/folder.ttf/inside.ttf", fontfiles::renamed(dejaVu, "SvCat3")));
    // Starts with the signature of an OpenType font and goes on with junk, so checking the first
    // four bytes isn't enough.
    ASSERT_TRUE(write(d + "/garbage.otf", QByteArray("OTTO") + QByteArray(5000, '\x7f')));
    // A usable font under an extension that isn't accepted. Its name must not resolve at the end.
    ASSERT_TRUE(write(d + "/ignored.ttc", fontfiles::renamed(dejaVu, "SvCat4")));
    ASSERT_TRUE(write(d + "/picture.ttf", png));
    // Two files with the same font inside: both are listed, so the expected names contain
    // SvCat2Sans twice.
    ASSERT_TRUE(write(d + "/same1.ttf", fontfiles::renamed(dejaVu, "SvCat2")));
    ASSERT_TRUE(write(d + "/same2.ttf", fontfiles::renamed(dejaVu, "SvCat2")));
    ASSERT_TRUE(write(d + "/zero.ttf", {}));
    // The link leads back to the fonts folder itself. A search that followed it would go round in
    // circles or list fonts again.
    ASSERT_EQ(::symlink("..", QFile::encodeName(d + "/a/loop").constData()), 0);
    // A link to nothing has the right extension but can't be opened.
    ASSERT_EQ(::symlink("nowhere.ttf", QFile::encodeName(d + "/dangling.ttf").constData()), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(d + "/pipe.ttf").constData(), 0600), 0); // reading it would block

    // Neither lookup knows the name yet, so what is found later must come from the scan.
    EXPECT_FALSE(FontManager::resolves("SvCat1Sans"));
    EXPECT_FALSE(fontconfigLists("SvCat1Sans"));
    // In the order of the paths: a/SvCat1, b/deeper/UPPER, c, folder.ttf/inside, same1, same2. The
    // names come from inside the fonts, which is why UPPER.TTF appears as DejaVuSans-Bold.
    const QStringList expected = {"SvCat1Sans", "DejaVuSans-Bold", "NimbusSans-Regular",
                                  "SvCat3Sans", "SvCat2Sans", "SvCat2Sans"};
    EXPECT_EQ(FontManager::getCustomFonts(), expected);

    // Usable for captions and listed with all fonts from now on.
    EXPECT_EQ(QFontInfo(FontManager::fontNamed("SvCat1Sans", 20)).family(), "SvCat1 Sans");
    EXPECT_TRUE(FontManager::getAllFonts().contains("SvCat1Sans"));
    EXPECT_FALSE(FontManager::resolves("SvCat4Sans"));
    // The fonts must be known to fontconfig as well as to Qt, since names are looked up there too.
    for (const char* name : {"SvCat1Sans", "SvCat2Sans", "SvCat3Sans"})
        EXPECT_TRUE(fontconfigLists(name)) << name;

    // A second call registers everything afresh and finds the same fonts.
    EXPECT_EQ(FontManager::getCustomFonts(), expected);
    // The renewed registration must not leave a font listed but no longer usable.
    EXPECT_EQ(QFontInfo(FontManager::fontNamed("SvCat2Sans", 20)).family(), "SvCat2 Sans");
    for (const char* name : {"SvCat1Sans", "SvCat2Sans", "SvCat3Sans"})
        EXPECT_TRUE(fontconfigLists(name)) << name;
}

TEST_F(CatalogFolders, NoUserFontsWhenDocumentsIsABrokenLinkOrEmpty)
{
    EXPECT_TRUE(FontManager::getCustomFonts().isEmpty()); // created empty on demand
    // The first call made the folder, and a link can't be created where something already exists.
    ASSERT_TRUE(QDir(documents()).removeRecursively());
    // The link's target doesn't exist, so there is neither a folder to read nor a free path to
    // create one at.
    ASSERT_EQ(::symlink("gone", QFile::encodeName(documents()).constData()), 0);
    EXPECT_TRUE(FontManager::getCustomFonts().isEmpty());
}

// ---- recent fonts --------------------------------------------------------------

TEST_F(CatalogFolders, RecentListKeepsTheLatestFirstOnceAndAtMostTwenty)
{
    // F0 to F19, a list that is exactly full. Adding "New" drops F19, while choosing F19 again
    // only moves it to the front and loses nothing, so both leave 20 names.
    QStringList twenty;
    for (int i = 0; i < 20; ++i)
        twenty << QString("F%1").arg(i);
    struct Case {
        QStringList list;
        QString name;
        QStringList expected;
    };
    const Case cases[] = {
        {{}, "A", {"A"}},
        {{"A", "B", "C"}, "C", {"C", "A", "B"}},          // moves to the front, no growth
        {{"A", "B", "A"}, "A", {"A", "B"}},               // every copy goes
        {{"A", "B"}, "B", {"B", "A"}},
        {twenty, "New", QStringList{"New"} + twenty.mid(0, 19)}, // the oldest drops
        {twenty, "F19", QStringList{"F19"} + twenty.mid(0, 19)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Checks the returned list and then the stored one, which must agree. Each case overwrites
        // the file of the one before.
        EXPECT_EQ(FontManager::saveRecentFonts(c.list, c.name), c.expected);
        EXPECT_EQ(FontManager::getRecentFonts(), c.expected);
    }
    EXPECT_EQ(FontManager::getFontDirectory(), storage::libraryDirectory() + "/Font");
    // Saving leaves a single file behind and nothing temporary next to it.
    EXPECT_EQ(QDir(FontManager::getFontDirectory()).entryList(QDir::Files), QStringList{"Recent.font"});
}

TEST_F(CatalogFolders, RecentFileIsTheXmlPropertyListOtherToolsWrite)
{
    // The fixture is the same list as written by Python's plistlib.
    const QStringList names = {"GillSans-Light", "Quicksand", QString::fromUtf8("Ünïcødé 字体 \xF0\x9F\x98\x80"),
                               "A & B <C>", "Airplanes in the Night Sky", ""};
    // The first name is passed on its own and goes in front of the rest, so the stored list is
    // `names` in its original order.
    FontManager::saveRecentFonts(names.mid(1), names.front());
    // Compared byte for byte, so indentation, escapes and the last line break count, not only the
    // names.
    EXPECT_EQ(fontfiles::readAll(recentPath()), fixture("recent-xml.plist"));
}

TEST_F(CatalogFolders, RecentFilesFromOtherToolsAreRead)
{
    const QStringList names = {"GillSans-Light", "Quicksand", QString::fromUtf8("Ünïcødé 字体 \xF0\x9F\x98\x80"),
                               "A & B <C>", "Airplanes in the Night Sky", ""};
    // Makes 18 entries and one long string. Binary property lists store lengths of 15 and more in
    // a different way from shorter ones, and this exercises both, while staying under the limit of
    // twenty.
    QStringList longList;
    for (int i = 0; i < 17; ++i)
        longList << QString::asprintf("Font%02d", i);
    longList << "a name that is longer than fifteen characters";
    struct Case {
        const char* file;
        QStringList expected;
    };
    const Case cases[] = {
        {"recent-xml.plist", names},
        {"recent-binary.plist", names},
        {"recent-long-xml.plist", longList},
        {"recent-long-binary.plist", longList},
        {"mixed-xml.plist", {"Before", "After"}}, // entries that are no strings are left out
        {"mixed-binary.plist", {"Before", "After"}},
        {"empty-array-binary.plist", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Every case goes to the same path, so each read must take the new file and nothing
        // remembered from the case before.
        ASSERT_TRUE(write(recentPath(), fixture(c.file)));
        EXPECT_EQ(FontManager::getRecentFonts(), c.expected);
    }
}

TEST_F(CatalogFolders, AFileThatIsNoStringArrayReadsEmptyAndStaysUntilAFontIsPicked)
{
    // Well formed and full of valid names, but over 2 MiB: at 26 bytes each it takes more than
    // 80,000 entries. Only its size sets it apart from a list that is read.
    QByteArray huge = "<plist><array>";
    while (huge.size() < (2 << 20))
        huge += "<string>Quicksand</string>";
    huge += "</array></plist>";
    // A binary property list ends with the position of its offset table, highest byte first, so
    // the last byte is the lowest part of that number.
    QByteArray badTrailer = fixture("recent-binary.plist");
    badTrailer[badTrailer.size() - 1] = '\xff'; // offset table beyond the end
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"dictionary (XML)", fixture("dict-xml.plist")},
        {"dictionary (binary)", fixture("dict-binary.plist")},
        {"string root", fixture("string-binary.plist")},
        {"garbage", QByteArray("\x89PNG\r\n\x1a\n garbage", 17)},
        {"empty", {}},
        {"huge", huge},
        {"truncated binary", fixture("recent-binary.plist").left(80)},
        {"bad binary trailer", badTrailer},
        {"unclosed XML", fixture("recent-xml.plist").left(200)},
        {"two values", "<plist><array/><array/></plist>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(write(recentPath(), c.bytes));
        EXPECT_TRUE(FontManager::getRecentFonts().isEmpty());
        // Compared before anything is saved: reading a file it can't use must leave it as it was,
        // byte for byte.
        EXPECT_EQ(fontfiles::readAll(recentPath()), c.bytes);
        // The unusable file reads as an empty list, so picking a font replaces it with a list of
        // that one name.
        EXPECT_EQ(FontManager::saveRecentFonts(FontManager::getRecentFonts(), "Quicksand"), QStringList{"Quicksand"});
        EXPECT_EQ(FontManager::getRecentFonts(), QStringList{"Quicksand"});
    }
}

TEST_F(CatalogFolders, ReadingCreatesTheFolderButNoFile)
{
    // Asking for the path creates nothing; the folder appears with the first read.
    EXPECT_FALSE(QFileInfo::exists(FontManager::getFontDirectory()));
    EXPECT_TRUE(FontManager::getRecentFonts().isEmpty());
    EXPECT_TRUE(QFileInfo(FontManager::getFontDirectory()).isDir());
    EXPECT_FALSE(QFileInfo::exists(recentPath()));
}

TEST_F(CatalogFolders, AFontFolderThatIsAFileBreaksNothing)
{
    const QString folder = FontManager::getFontDirectory();
    // The file takes the folder's place, so the list can neither be read nor stored.
    ASSERT_TRUE(write(folder, "not a folder"));
    EXPECT_TRUE(FontManager::getRecentFonts().isEmpty());
    // The caller still gets the updated list, so the browser can go on with it although nothing
    // reached the disk.
    EXPECT_EQ(FontManager::saveRecentFonts({"A"}, "B"), (QStringList{"B", "A"}));
    EXPECT_EQ(fontfiles::readAll(folder), "not a folder");
}

TEST_F(CatalogFolders, AnUnreadableRecentFileIsNotReplaced)
{
    // Root isn't held back by permission bits, so the file would be readable after all and the
    // test would have no meaning.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    ASSERT_TRUE(write(recentPath(), fixture("recent-xml.plist")));
    // Write permission is left on purpose. The file could be overwritten, so its survival shows
    // that the failed read holds the saving back.
    ASSERT_TRUE(QFile::setPermissions(recentPath(), QFile::WriteOwner));
    EXPECT_TRUE(FontManager::getRecentFonts().isEmpty());
    // The new name is returned even though it isn't stored, as with a folder that can't be used.
    EXPECT_EQ(FontManager::saveRecentFonts({}, "B"), QStringList{"B"});
    // Read permission has to come back before the content can be compared.
    QFile::setPermissions(recentPath(), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(fontfiles::readAll(recentPath()), fixture("recent-xml.plist"));
}

} // namespace
