#include "styling/FontManager.h"

#include "platform/storage/Directories.h"
#include "styling/FontRules.h"
#include "styling/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QSet>

#include <fontconfig/fontconfig.h>
#include <fontconfig/fcfreetype.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>
#include <sys/stat.h>

namespace {

const QString kRecentFile = QStringLiteral("Recent.font");

// A stored list of 20 names is a few kilobytes; anything far larger is not ours.
constexpr qint64 kMaxRecentFileSize = 1 << 20;
// Font files larger than this are not read (the largest outline fonts are tens of megabytes).
constexpr qint64 kMaxFontFileSize = qint64(256) << 20;
// Deepest folder below Documents that is searched for fonts.
constexpr int kMaxFolderDepth = 32;

// A face as Qt selects it: family and style name.
struct Face {
    QString family;
    QString style;
};

template <typename T, void (*Destroy)(T*)>
struct Deleter {
    void operator()(T* p) const
    {
        if (p)
            Destroy(p);
    }
};
using PatternPtr = std::unique_ptr<FcPattern, Deleter<FcPattern, FcPatternDestroy>>;
using FontSetPtr = std::unique_ptr<FcFontSet, Deleter<FcFontSet, FcFontSetDestroy>>;
using ObjectSetPtr = std::unique_ptr<FcObjectSet, Deleter<FcObjectSet, FcObjectSetDestroy>>;

// The configuration our rules were loaded into; when fontconfig replaces its
// current configuration (a reinitialisation) the rules are loaded again.
FcConfig* g_configured = nullptr;

// Names resolved so far; cleared whenever the set of fonts changes.
QHash<QString, std::optional<Face>>& resolvedFaces()
{
    static QHash<QString, std::optional<Face>> cache;
    return cache;
}

// The fonts fontNamed made so far, by face and size. A QFont keeps the font
// engines Qt loaded for it once it has been drawn with; held here, the next
// row or caption set in the same face and size finds them at once, where a
// fresh QFont would have Qt look the face up in fontconfig and open its file
// again whenever its cache has let the engine go. Every name that resolves to
// the same face (all unknown names, for one) shares one font.
struct FontKey {
    QString family; // empty: the default font
    QString style;
    qreal size = 0;
    bool operator==(const FontKey& o) const = default;
};
size_t qHash(const FontKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.family, key.style, key.size);
}
struct MadeFonts {
    QHash<FontKey, QFont> fonts;
    QFont applicationFont; // the one the fonts were made from
};
MadeFonts& madeFonts()
{
    static MadeFonts made;
    return made;
}
// More faces than any catalog shows at a few sizes; past it the cache starts over
// rather than hold on to every font engine ever used.
constexpr qsizetype kMaxMadeFonts = 2048;

// User fonts registered in this run: PostScript name -> Qt's id and face.
struct UserFont {
    int qtId = -1;
    Face face;
    QString path;
};
QHash<QString, UserFont>& userFonts()
{
    static QHash<QString, UserFont> fonts;
    return fonts;
}

void syncFontconfig(const QHash<QString, QByteArray>& loaded = {});

FcConfig* config()
{
    FontManager::loadFontConfiguration();
    return FcConfigGetCurrent();
}

QString string(FcPattern* pattern, const char* object, int index = 0)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, index, &value) != FcResultMatch || !value)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(value));
}

int integer(FcPattern* pattern, const char* object, int fallback)
{
    int value = fallback;
    FcPatternGetInteger(pattern, object, 0, &value);
    return value;
}

// The family name Qt registers a font under: the English one when the font
// names its languages, else the first.
QString familyOf(FcPattern* pattern)
{
    for (int i = 0;; ++i) {
        FcChar8* lang = nullptr;
        if (FcPatternGetString(pattern, FC_FAMILYLANG, i, &lang) != FcResultMatch)
            break;
        if (qstrcmp(reinterpret_cast<const char*>(lang), "en") == 0)
            return string(pattern, FC_FAMILY, i);
    }
    return string(pattern, FC_FAMILY, 0);
}

QString styleOf(FcPattern* pattern)
{
    for (int i = 0;; ++i) {
        FcChar8* lang = nullptr;
        if (FcPatternGetString(pattern, FC_STYLELANG, i, &lang) != FcResultMatch)
            break;
        if (qstrcmp(reinterpret_cast<const char*>(lang), "en") == 0)
            return string(pattern, FC_STYLE, i);
    }
    return string(pattern, FC_STYLE, 0);
}

// The face with PostScript name `name` among the fonts fontconfig lists.
std::optional<Face> byPostScriptName(const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    PatternPtr pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(utf8.constData()));
    ObjectSetPtr objects(
        FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_STYLE, FC_STYLELANG, FC_POSTSCRIPT_NAME, nullptr));
    FontSetPtr fonts(FcFontList(config(), pattern.get(), objects.get()));
    if (!fonts)
        return std::nullopt;
    for (int i = 0; i < fonts->nfont; ++i) {
        // fontconfig compares without regard to case; a font name is exact.
        if (string(fonts->fonts[i], FC_POSTSCRIPT_NAME) == name)
            return Face{familyOf(fonts->fonts[i]), styleOf(fonts->fonts[i])};
    }
    return std::nullopt;
}

// The font fontconfig picks for a family name, after its substitution rules,
// as file and face index plus the face.
struct Match {
    QString file;
    int index = 0;
    Face face;
};

std::optional<Match> matchFamily(const QByteArray& family)
{
    PatternPtr pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    FcConfig* cfg = config();
    if (!FcConfigSubstitute(cfg, pattern.get(), FcMatchPattern))
        return std::nullopt;
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr font(FcFontMatch(cfg, pattern.get(), &result));
    if (!font || result != FcResultMatch)
        return std::nullopt;
    return Match{string(font.get(), FC_FILE), integer(font.get(), FC_INDEX, 0),
                 Face{familyOf(font.get()), styleOf(font.get())}};
}

// What fontconfig gives a name that must not exist as a family: the default
// font. Looked up once per set of fonts, as every unknown name needs it.
std::optional<std::optional<Match>>& cachedDefaultMatch()
{
    static std::optional<std::optional<Match>> match;
    return match;
}

const std::optional<Match>& defaultMatch()
{
    auto& cached = cachedDefaultMatch();
    if (!cached)
        cached = matchFamily(QByteArrayLiteral("sunvale no such family 4b1f"));
    return *cached;
}

// Forgets every name resolved and every font made: the set of fonts, or the
// rules that map names to them, changed.
void forgetResolvedFonts()
{
    resolvedFaces().clear();
    cachedDefaultMatch().reset();
    madeFonts().fonts.clear();
}

// The face `name` is set in, or nullopt for the default font: a user font of
// this run, a font with that PostScript name, or what fontconfig's rules make
// of the name as a family when that is not simply its default font.
std::optional<Face> resolve(const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    auto& cache = resolvedFaces();
    const auto cached = cache.constFind(name);
    if (cached != cache.constEnd())
        return *cached;

    syncFontconfig();
    std::optional<Face> face;
    const auto user = userFonts().constFind(name);
    if (user != userFonts().constEnd())
        face = user->face;
    if (!face)
        face = byPostScriptName(name);
    if (!face) {
        const std::optional<Match> match = matchFamily(name.toUtf8());
        const std::optional<Match>& fallback = defaultMatch();
        if (match && !(fallback && fallback->file == match->file && fallback->index == match->index))
            face = match->face;
    }
    cache.insert(name, face);
    return face;
}

// ---- user fonts -------------------------------------------------------------

FT_Library freeType()
{
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0)
            lib = nullptr;
        return lib;
    }();
    return library;
}

// The PostScript name and style of the first face in `data`, or nullopt when
// FreeType does not take it for a font.
std::optional<QPair<QString, QString>> readFace(const QByteArray& data)
{
    FT_Library lib = freeType();
    if (!lib || data.isEmpty())
        return std::nullopt;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(data.constData()), FT_Long(data.size()), 0, &face) != 0)
        return std::nullopt;
    QString name;
    if (const char* ps = FT_Get_Postscript_Name(face))
        name = QString::fromLatin1(ps);
    else if (face->family_name)
        name = QString::fromUtf8(face->family_name);
    const QString style = face->style_name ? QString::fromUtf8(face->style_name) : QString();
    const bool outline = FT_IS_SCALABLE(face);
    FT_Done_Face(face);
    if (name.isEmpty() || !outline)
        return std::nullopt;
    return qMakePair(name, style);
}

// Every regular file below `folder`, folders depth first, entries by name.
// Links are followed; a folder reached a second time (a link loop) is not
// entered again. Pipes and devices are left out, as reading them could block.
void collectFiles(const QString& folder, int depth, QSet<QPair<quint64, quint64>>& visited, QStringList& files)
{
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    if (depth > kMaxFolderDepth)
        return;
    const QPair<quint64, quint64> key(quint64(st.st_dev), quint64(st.st_ino));
    if (visited.contains(key))
        return;
    visited.insert(key);
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        struct stat target {};
        if (::stat(QFile::encodeName(entry.filePath()).constData(), &target) != 0)
            continue; // a dangling link
        if (S_ISDIR(target.st_mode))
            collectFiles(entry.filePath(), depth + 1, visited, files);
        else if (S_ISREG(target.st_mode))
            files.append(entry.filePath());
    }
}

bool isFontFile(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare(QLatin1String("ttf"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("otf"), Qt::CaseInsensitive) == 0;
}

// fontconfig's application fonts, created empty when there are none yet.
FcFontSet* applicationFonts(FcConfig* cfg)
{
    FcFontSet* set = FcConfigGetFonts(cfg, FcSetApplication);
    if (!set) {
        // Adding a file that does not exist creates the set and adds nothing.
        FcConfigAppFontAddFile(cfg, reinterpret_cast<const FcChar8*>("/nonexistent/sunvale-font"));
        set = FcConfigGetFonts(cfg, FcSetApplication);
    }
    return set;
}

// Makes sure fontconfig knows every user font registered in this run. Qt
// clears fontconfig's application fonts whenever it rebuilds its own font
// database (after a font is removed, for one), so what is missing is added
// again: from `loaded` (path -> bytes) when the bytes are at hand, else from
// the file.
void syncFontconfig(const QHash<QString, QByteArray>& loaded)
{
    const auto& registered = userFonts();
    if (registered.isEmpty())
        return;
    FcConfig* cfg = config();
    FcFontSet* set = applicationFonts(cfg);
    if (!set)
        return;
    QSet<QString> present;
    for (int i = 0; i < set->nfont; ++i)
        present.insert(string(set->fonts[i], FC_POSTSCRIPT_NAME));
    for (auto it = registered.cbegin(); it != registered.cend(); ++it) {
        if (present.contains(it.key()))
            continue;
        const QByteArray native = QFile::encodeName(it->path);
        const auto bytes = loaded.constFind(it->path);
        FT_Face face = nullptr;
        if (bytes != loaded.constEnd() && freeType() &&
            FT_New_Memory_Face(freeType(), reinterpret_cast<const FT_Byte*>(bytes->constData()),
                               FT_Long(bytes->size()), 0, &face) == 0) {
            // Describe the face already in memory rather than read the file again.
            FcPattern* pattern =
                FcFreeTypeQueryFace(face, reinterpret_cast<const FcChar8*>(native.constData()), 0, nullptr);
            FT_Done_Face(face);
            if (pattern && !FcFontSetAdd(set, pattern))
                FcPatternDestroy(pattern);
        } else {
            FcConfigAppFontAddFile(cfg, reinterpret_cast<const FcChar8*>(native.constData()));
        }
    }
}

} // namespace

void FontManager::loadFontConfiguration()
{
    FcConfig* current = FcConfigGetCurrent();
    if (!current || current == g_configured)
        return;
    g_configured = current;
    FcConfigParseAndLoadFromMemory(current, reinterpret_cast<const FcChar8*>(fontrules::kFontRules), FcFalse);
    forgetResolvedFonts();
}

QString FontManager::getFontDirectory()
{
    const QString library = storage::libraryDirectory();
    if (library.isEmpty())
        return {};
    return library + QStringLiteral("/Font");
}

QStringList FontManager::getAllFonts()
{
    struct Entry {
        QString family;
        int weight;
        int width;
        int slant;
        QString name;
    };
    std::vector<Entry> entries;
    entries.reserve(200);

    // The system's fonts and the application fonts, read from fontconfig's font
    // sets directly: FcFontList compares every font with those listed before,
    // which grows with the square of their number.
    syncFontconfig();
    FcConfig* cfg = config();
    QSet<QString> seen;
    for (FcSetName set : {FcSetSystem, FcSetApplication}) {
        FcFontSet* fonts = FcConfigGetFonts(cfg, set);
        if (!fonts)
            continue;
        for (int i = 0; i < fonts->nfont; ++i) {
            FcPattern* font = fonts->fonts[i];
            QString name = string(font, FC_POSTSCRIPT_NAME);
            if (name.isEmpty())
                continue;
            seen.insert(name);
            entries.push_back({familyOf(font), integer(font, FC_WEIGHT, FC_WEIGHT_REGULAR),
                               integer(font, FC_WIDTH, FC_WIDTH_NORMAL), integer(font, FC_SLANT, FC_SLANT_ROMAN),
                               std::move(name)});
        }
    }
    // User fonts of this run that fontconfig does not list (Qt rebuilding its
    // font database clears fontconfig's application fonts).
    for (auto it = userFonts().cbegin(); it != userFonts().cend(); ++it) {
        if (!seen.contains(it.key()))
            entries.push_back({it->face.family, FC_WEIGHT_REGULAR, FC_WIDTH_NORMAL, FC_SLANT_ROMAN, it.key()});
    }

    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (const int c = a.family.compare(b.family, Qt::CaseInsensitive))
            return c < 0;
        if (const int c = a.family.compare(b.family))
            return c < 0;
        if (a.weight != b.weight)
            return a.weight < b.weight;
        if (a.width != b.width)
            return a.width < b.width;
        if (a.slant != b.slant)
            return a.slant < b.slant;
        return a.name < b.name;
    });
    // A font installed twice (in two formats, say) is listed once, where its
    // first copy sorts.
    QStringList names;
    names.reserve(qsizetype(std::max<size_t>(entries.size(), 200)));
    QSet<QString> listed;
    for (Entry& e : entries) {
        if (!listed.contains(e.name)) {
            listed.insert(e.name);
            names.append(std::move(e.name));
        }
    }
    return names;
}

QStringList FontManager::getFavoriteFonts()
{
    return {QStringLiteral("GillSans-Light"),
            QStringLiteral("HelveticaNeue-UltraLight"),
            QStringLiteral("HelveticaNeue-CondensedBold"),
            QStringLiteral("AlternateGothic2 BT"),
            QStringLiteral("Amelia BT"),
            QStringLiteral("AmericanText BT"),
            QStringLiteral("BalletEngraved"),
            QStringLiteral("Beehive"),
            QStringLiteral("BernhardFashion BT"),
            QStringLiteral("Blackout-Sunrise"),
            QStringLiteral("Blackout-TwoAM"),
            QStringLiteral("Buffied"),
            QStringLiteral("CountdownD"),
            QStringLiteral("Daniel"),
            QStringLiteral("EwieD"),
            QStringLiteral("FastracFashion"),
            QStringLiteral("FuturaBlack BT"),
            QStringLiteral("Geometr231 Lt BT"),
            QStringLiteral("Janda Shine Your Light On Us"),
            QStringLiteral("KBBrokenApart"),
            QStringLiteral("Kool Beans"),
            QStringLiteral("phantom"),
            QStringLiteral("PumpTriD"),
            QStringLiteral("Quicksand"),
            QStringLiteral("SerpentineDBol"),
            QStringLiteral("sliders"),
            QStringLiteral("Ultra"),
            QStringLiteral("UpperEastSide"),
            QStringLiteral("ZurichBT-LightExtraCondensed"),
            QStringLiteral("CourierNewPSMT"),
            QStringLiteral("20 db"),
            QStringLiteral("Airplanes in the Night Sky"),
            QStringLiteral("Aladdin"),
            QStringLiteral("Chalkduster"),
            QStringLiteral("Noteworthy-Light"),
            QStringLiteral("Noteworthy-Bold"),
            QStringLiteral("Futura-CondensedMedium"),
            QStringLiteral("Verdana-Bold"),
            QStringLiteral("Papyrus"),
            QStringLiteral("BradleyHandITCTT-Bold"),
            QStringLiteral("BodoniSvtyTwoITCTT-BookIta")};
}

QStringList FontManager::getRecentFonts()
{
    const QString directory = getFontDirectory();
    if (directory.isEmpty())
        return {};
    QDir().mkpath(directory);
    QFile file(directory + QLatin1Char('/') + kRecentFile);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxRecentFileSize)
        return {};
    const QByteArray bytes = file.read(kMaxRecentFileSize + 1);
    if (bytes.size() > kMaxRecentFileSize)
        return {};
    return plist::parseStringArray(bytes).value_or(QStringList());
}

QStringList FontManager::saveRecentFonts(const QStringList& list, const QString& lastFontName)
{
    QStringList recent = list;
    recent.removeAll(lastFontName);
    recent.prepend(lastFontName);
    if (recent.size() > kMaxRecentFonts)
        recent.resize(kMaxRecentFonts);

    const QString directory = getFontDirectory();
    if (!directory.isEmpty() && QDir().mkpath(directory)) {
        const QString path = directory + QLatin1Char('/') + kRecentFile;
        // A file that is there but cannot be read stays: replacing it would lose
        // what it holds without anyone having seen it.
        const QFileInfo existing(path);
        const bool unreadable = existing.exists() && !QFile(path).open(QIODevice::ReadOnly);
        if (!unreadable)
            storage::writeFileAtomically(path, plist::xmlStringArray(recent));
    }
    return recent;
}

QStringList FontManager::getCustomFonts()
{
    QStringList names;
    const QString documents = storage::documentsDirectory();
    if (documents.isEmpty() || !QGuiApplication::instance())
        return names;
    config();

    QStringList files;
    QSet<QPair<quint64, quint64>> visited;
    collectFiles(documents, 0, visited, files);

    // Every candidate is read and checked first, so that all changes to Qt's
    // font database happen together and fontconfig is brought up to date once.
    struct Candidate {
        QString path;
        QByteArray data;
        QString name;
        QString style;
    };
    std::vector<Candidate> candidates;
    for (const QString& path : files) {
        if (!isFontFile(path))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFontFileSize)
            continue;
        QByteArray data = file.readAll();
        const std::optional<QPair<QString, QString>> face = readFace(data);
        if (face)
            candidates.push_back({path, std::move(data), face->first, face->second});
    }

    auto& registered = userFonts();
    QHash<QString, QByteArray> loaded;
    for (const Candidate& c : candidates) {
        // Registered afresh: an earlier registration under this name goes first.
        const auto earlier = registered.find(c.name);
        if (earlier != registered.end()) {
            QFontDatabase::removeApplicationFont(earlier->qtId);
            registered.erase(earlier);
        }
        const int id = QFontDatabase::addApplicationFontFromData(c.data);
        if (id < 0)
            continue;
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            QFontDatabase::removeApplicationFont(id);
            continue;
        }
        registered.insert(c.name, UserFont{id, Face{families.front(), c.style}, c.path});
        loaded.insert(c.path, c.data);
        names.append(c.name);
    }
    syncFontconfig(loaded);
    if (!candidates.empty())
        forgetResolvedFonts();
    return names;
}

QFont FontManager::fontNamed(const QString& name, qreal size)
{
    const std::optional<Face> face = resolve(name);
    const bool application = QGuiApplication::instance() != nullptr;
    MadeFonts& made = madeFonts();
    FontKey key{face ? face->family : QString(), face ? face->style : QString(), size};
    // Every font starts from the application font (the default font is it),
    // so fonts made from an earlier one are stale.
    const QFont current = application ? QGuiApplication::font() : QFont();
    if (!(current == made.applicationFont) || current.resolveMask() != made.applicationFont.resolveMask()) {
        made.fonts.clear();
        made.applicationFont = current;
    }
    if (application) {
        const auto found = made.fonts.constFind(key);
        if (found != made.fonts.constEnd())
            return *found;
    }

    QFont font = current;
    if (face) {
        font = QFont();
        font.setFamilies({face->family});
        if (!face->style.isEmpty())
            font.setStyleName(face->style);
    }
    // Whole sizes are pixel sizes; a fractional size goes through the point size
    // at 96 dpi (72 points are 96 pixels), as QFont has no fractional pixel size.
    if (size > 0) {
        if (qreal(qRound(size)) == size)
            font.setPixelSize(qRound(size));
        else
            font.setPointSizeF(size * 72.0 / 96.0);
    }
    // Fonts made before there is an application are not kept: their engines
    // would belong to no font database.
    if (application) {
        if (made.fonts.size() >= kMaxMadeFonts)
            made.fonts.clear();
        made.fonts.insert(key, font);
    }
    return font;
}

bool FontManager::resolves(const QString& name)
{
    return resolve(name).has_value();
}
