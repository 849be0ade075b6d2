/*
 * Turns a colour table file into a 512 x 512 lookup image, stores it as a PNG and gives it a
 * number for the current run. Text or Hald pixels become one Table3D, which is sampled at 64
 * levels a channel to make the image. The store works on the folder and knows filters by id, while
 * the catalog keeps a list in memory and maps run numbers to those ids. The catalog loads the
 * folder once, before its first lookup or change, and its imports and removals go through the
 * store first, so the list changes only after the folder did.
 */
#include "edit/UserFilter.h"

#include "platform/kit/Localization.h"
#include "platform/storage/Directories.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace userfilter {

namespace {

// Real tables carry rounding noise just past 0 and 1; anything further out is
// not a table for 8-bit colour.
constexpr float kRangeSlack = 0.01f;

// Succeeds only if the whole token is a number, so "0.5x" fails. A leading '+' is skipped because
// from_chars does not accept one. "inf" and "nan" do parse, which is why callers test isfinite()
// as well.
bool parseFloat(const QByteArray& token, float* out)
{
    const char* begin = token.constData();
    const char* end = begin + token.size();
    if (begin != end && *begin == '+')
        ++begin;
    // from_chars ignores the locale, which a ',' decimal separator would break.
    const auto [ptr, ec] = std::from_chars(begin, end, *out);
    return ec == std::errc() && ptr == end;
}

// "33.0" fails, since parsing stops at the point and leaves characters over.
bool parseInt(const QByteArray& token, int* out)
{
    const auto [ptr, ec] = std::from_chars(token.constData(), token.constData() + token.size(), *out);
    return ec == std::errc() && ptr == token.constData() + token.size();
}

QList<QByteArray> tokens(const QByteArray& line)
{
    // simplified() turns tabs and the '\r' of Windows line ends into single spaces or trims them.
    // A blank line still splits into one empty token; removing it lets callers test for an empty
    // list.
    QList<QByteArray> out = line.simplified().split(' ');
    out.removeAll(QByteArray());
    return out;
}

// Tells header lines from entries by the first token: an entry starts with a digit, sign or point.
// Lower-case words are not keywords either, so they go on to the entry checks and fail there.
bool isKeyword(const QByteArray& token)
{
    if (token.isEmpty() || !(token[0] >= 'A' && token[0] <= 'Z'))
        return false;
    return std::all_of(token.begin(), token.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; });
}

// Levels 2 to 8, whose cubes (4 to 64 a side) the app's table can hold.
QString haldSizeError(QSize size)
{
    return kit::localized("The picture is %1 × %2 pixels; a Hald table is a square of 8, 27, 64, 125, 216, 343 or 512 pixels a side.")
        .arg(size.width())
        .arg(size.height());
}

QString lineError(int line, const QString& message)
{
    return kit::localized("Line %1: %2").arg(line).arg(message);
}

} // namespace

// Finds the cell of the table around the colour and blends its eight corners. Needs a size of at
// least 2, since a cell has two entries along each axis; an empty Table3D must not be evaluated.
std::array<float, 3> Table3D::evaluate(float r, float g, float b) const
{
    const float in[3] = {r, g, b};
    const int n = size;
    int i0[3], i1[3];
    float f[3];
    for (int c = 0; c < 3; ++c) {
        const float span = domainMax[c] - domainMin[c];
        // An empty domain would divide by zero, so it maps to the first entry instead.
        float u = span > 0 ? (in[c] - domainMin[c]) / span : 0.f;
        u = std::clamp(u, 0.f, 1.f) * float(n - 1);
        // Stopping at n - 2 keeps i1 inside the table. With n = 33, an input of 1 gives u = 32, i0
        // = 31, f = 1 and i1 = 32, the last entry.
        i0[c] = std::min(int(u), n - 2);
        f[c] = u - float(i0[c]);
        i1[c] = i0[c] + 1;
    }
    auto at = [&](int ri, int gi, int bi, int c) {
        // Red varies fastest: for n = 33, entry (1, 2, 3) is number 3 × 1089 + 2 × 33 + 1 = 3334,
        // so its floats begin at 10002.
        return rgb[(std::size_t(bi) * n * n + std::size_t(gi) * n + std::size_t(ri)) * 3 + c];
    };
    std::array<float, 3> out{};
    for (int c = 0; c < 3; ++c) {
        auto lerp = [](float a, float b2, float t) { return a + (b2 - a) * t; };
        // Blends along red first, on four edges named by their green and blue corner (c10 is upper
        // green, lower blue), then along green, then along blue.
        const float c00 = lerp(at(i0[0], i0[1], i0[2], c), at(i1[0], i0[1], i0[2], c), f[0]);
        const float c10 = lerp(at(i0[0], i1[1], i0[2], c), at(i1[0], i1[1], i0[2], c), f[0]);
        const float c01 = lerp(at(i0[0], i0[1], i1[2], c), at(i1[0], i0[1], i1[2], c), f[0]);
        const float c11 = lerp(at(i0[0], i1[1], i1[2], c), at(i1[0], i1[1], i1[2], c), f[0]);
        out[c] = lerp(lerp(c00, c10, f[1]), lerp(c01, c11, f[1]), f[2]);
    }
    return out;
}

// Reads line by line: keywords fill in the header, other lines are entries, and the first fault
// ends the parse. Checks that need the whole file, such as the entry count, wait until after the
// loop.
ParseResult parseCube(const QByteArray& text)
{
    ParseResult result;
    Table3D& t = result.table;
    // Clears the table along with setting the error, so that a refused file never hands back a
    // half-filled table.
    auto fail = [&](const QString& message) {
        result.table = Table3D();
        result.error = message;
        return result;
    };

    std::size_t expected = 0;
    std::size_t entries = 0;
    int lineNumber = 0;
    qsizetype pos = 0;
    // With "<=", a last line without '\n' is read too. Text that ends in '\n' gives one more,
    // empty line, which is skipped; empty text gets through to the missing size error below.
    while (pos <= text.size()) {
        qsizetype next = text.indexOf('\n', pos);
        if (next < 0)
            next = text.size();
        QByteArray line = text.mid(pos, next - pos);
        pos = next + 1;
        ++lineNumber;
        if (const qsizetype hash = line.indexOf('#'); hash >= 0)
            line.truncate(hash);
        const QList<QByteArray> tok = tokens(line);
        if (tok.isEmpty())
            continue;

        if (isKeyword(tok[0])) {
            const QByteArray& key = tok[0];
            // Size and domain are therefore settled before the first entry is stored.
            if (entries > 0)
                return fail(lineError(lineNumber, kit::localized("the keyword %1 comes after the table's entries.")
                                                      .arg(QString::fromLatin1(key))));
            if (key == "TITLE") {
                // Taken from the raw line, not the tokens, so spaces inside the title survive:
                // TITLE "Warm  Film" keeps both of its spaces. The 5 is the length of the keyword.
                QByteArray rest = line.trimmed().mid(5).trimmed();
                if (rest.size() >= 2 && rest.startsWith('"') && rest.endsWith('"'))
                    rest = rest.mid(1, rest.size() - 2);
                t.title = QString::fromUtf8(rest).trimmed();
            } else if (key == "LUT_1D_SIZE") {
                return fail(lineError(lineNumber, kit::localized("this is a 1D table (LUT_1D_SIZE); only 3D tables can be used as a filter.")));
            } else if (key == "LUT_3D_SIZE") {
                int n = 0;
                if (tok.size() != 2 || !parseInt(tok[1], &n))
                    return fail(lineError(lineNumber, kit::localized("LUT_3D_SIZE needs one whole number.")));
                // Checked before cubing, which bounds the table at 64³ = 262144 entries whatever
                // the file says.
                if (n < kMinCubeSize || n > kMaxCubeSize)
                    return fail(lineError(lineNumber, kit::localized("LUT_3D_SIZE %1 is outside %2 to %3.")
                                                          .arg(n).arg(kMinCubeSize).arg(kMaxCubeSize)));
                // Zero means no size line so far; an accepted size is at least 2.
                if (t.size != 0)
                    return fail(lineError(lineNumber, kit::localized("LUT_3D_SIZE is given twice.")));
                t.size = n;
                expected = std::size_t(n) * n * n;
            } else if (key == "DOMAIN_MIN" || key == "DOMAIN_MAX") {
                std::array<float, 3> v{};
                if (tok.size() != 4 || !parseFloat(tok[1], &v[0]) || !parseFloat(tok[2], &v[1])
                    || !parseFloat(tok[3], &v[2]) || !std::isfinite(v[0]) || !std::isfinite(v[1])
                    || !std::isfinite(v[2]))
                    return fail(lineError(lineNumber, kit::localized("%1 needs three numbers.").arg(QString::fromLatin1(key))));
                (key == "DOMAIN_MIN" ? t.domainMin : t.domainMax) = v;
            } else if (key == "LUT_3D_INPUT_RANGE") {
                float lo = 0, hi = 0;
                if (tok.size() != 3 || !parseFloat(tok[1], &lo) || !parseFloat(tok[2], &hi) || !std::isfinite(lo)
                    || !std::isfinite(hi))
                    return fail(lineError(lineNumber, kit::localized("LUT_3D_INPUT_RANGE needs two numbers.")));
                // One range for all three channels, written to the same fields as DOMAIN_MIN and
                // DOMAIN_MAX, so whichever line comes last wins.
                t.domainMin = {lo, lo, lo};
                t.domainMax = {hi, hi, hi};
            }
            // Other keywords (such as LUT_IN_VIDEO_RANGE) change nothing for us.
            continue;
        }

        if (t.size == 0)
            return fail(lineError(lineNumber, kit::localized("the table's entries begin before its LUT_3D_SIZE line.")));
        if (tok.size() != 3)
            return fail(lineError(lineNumber, kit::localized("an entry needs three numbers, found %1.").arg(tok.size())));
        // Tested before anything is stored, so rgb never grows past expected × 3 values.
        if (entries == expected)
            return fail(lineError(lineNumber, kit::localized("more entries than LUT_3D_SIZE %1 allows (%2).")
                                                  .arg(t.size).arg(qulonglong(expected))));
        // Reserved once, at the first entry; a size of 33 needs 35937 × 3 = 107811 floats.
        if (t.rgb.empty())
            t.rgb.reserve(expected * 3);
        for (const QByteArray& token : tok) {
            float v = 0;
            if (!parseFloat(token, &v))
                return fail(lineError(lineNumber, kit::localized("\"%1\" is not a number.").arg(QString::fromLatin1(token.left(20)))));
            if (!std::isfinite(v))
                return fail(lineError(lineNumber, kit::localized("\"%1\" is not a finite number.").arg(QString::fromLatin1(token.left(20)))));
            // 1.005 passes and is stored as 1, while 1.02 is refused, as is a table written in 0
            // to 255.
            if (v < -kRangeSlack || v > 1.f + kRangeSlack)
                return fail(lineError(lineNumber, kit::localized("the value %1 is outside 0 to 1.").arg(double(v))));
            t.rgb.push_back(std::clamp(v, 0.f, 1.f));
        }
        ++entries;
    }

    if (t.size == 0)
        return fail(kit::localized("The file has no LUT_3D_SIZE line; it is not a 3D colour table."));
    // Only a table that is too short gets here, as surplus entries were refused in the loop.
    if (entries != expected)
        return fail(kit::localized("The table has %1 entries; LUT_3D_SIZE %2 needs %3.")
                        .arg(qulonglong(entries)).arg(t.size).arg(qulonglong(expected)));
    for (int c = 0; c < 3; ++c) {
        // The two domain lines may come in either order, so they are compared only now. Equal
        // bounds are refused as well, since evaluate() divides by their difference.
        if (!(t.domainMin[c] < t.domainMax[c]))
            return fail(kit::localized("DOMAIN_MIN must be below DOMAIN_MAX in every channel."));
    }
    return result;
}

// Works because a square of L³ pixels a side has as many pixels as a cube of L² entries a side:
// for level 8, 512 × 512 = 64 × 64 × 64 = 262144. The domain stays at its default of 0 to 1.
ParseResult tableFromHald(const QImage& hald)
{
    ParseResult result;
    const int w = hald.width(), h = hald.height();
    int level = 0;
    // Looks for the whole cube root of the width: 512 gives level 8, while 100 leaves level at 0
    // and is refused.
    for (int l = 2; l <= 8; ++l) {
        if (l * l * l == w)
            level = l;
    }
    if (hald.isNull() || w != h || level == 0) {
        result.error = haldSizeError(hald.size());
        return result;
    }
    const int n = level * level;
    // Sixteen bits a channel keep the precision of 16-bit pictures; an 8-bit 255 widens to 65535
    // and so still becomes exactly 1.
    const QImage px = hald.convertToFormat(QImage::Format_RGBX64);
    Table3D full;
    full.size = n;
    full.rgb.resize(std::size_t(n) * n * n * 3);
    // Runs on across row ends, since the pixels read row by row are already in the table's order.
    std::size_t i = 0;
    for (int y = 0; y < h; ++y) {
        const QRgba64* row = reinterpret_cast<const QRgba64*>(px.constScanLine(y));
        for (int x = 0; x < w; ++x, i += 3) {
            full.rgb[i] = float(row[x].red()) / 65535.f;
            full.rgb[i + 1] = float(row[x].green()) / 65535.f;
            full.rgb[i + 2] = float(row[x].blue()) / 65535.f;
        }
    }
    result.table = std::move(full);
    return result;
}

// Does the checks that need no decoding first, then leaves the content to parseCube() or
// tableFromHald(). Their errors are passed on unchanged.
ParseResult readFile(const QString& path)
{
    ParseResult result;
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) {
        result.error = kit::localized("The file cannot be read.");
        return result;
    }
    if (info.size() > kMaxFileBytes) {
        result.error = kit::localized("The file is %1 MB; a colour table file may be at most %2 MB.")
                           .arg(info.size() / (1024 * 1024))
                           .arg(kMaxFileBytes / (1024 * 1024));
        return result;
    }
    if (info.suffix().compare(QLatin1String("cube"), Qt::CaseInsensitive) == 0) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            result.error = kit::localized("The file cannot be read.");
            return result;
        }
        // Bounds the read even if the file has grown since its size was checked.
        result = parseCube(file.read(kMaxFileBytes + 1));
    } else {
        QImageReader reader(path);
        // Asks for the size without decoding the pixels. A file that no image plugin recognises
        // gives an invalid size.
        const QSize size = reader.size();
        // Refuse anything that cannot be a Hald table before decoding it.
        if (!size.isValid()) {
            result.error = kit::localized("The file is neither a .cube table nor a picture.");
            return result;
        }
        // 512 is 8³, the largest level. Squares of other wrong sizes, such as 100, pass here and
        // are refused by tableFromHald().
        if (size.width() != size.height() || size.width() > 512) {
            result.error = haldSizeError(size);
            return result;
        }
        const QImage image = reader.read();
        if (image.isNull()) {
            result.error = kit::localized("The picture cannot be decoded: %1").arg(reader.errorString());
            return result;
        }
        result = tableFromHald(image);
    }
    // A Hald image never brings a title, so it gets the file's name; "film.v2.png" becomes
    // "film.v2".
    if (result.ok() && result.table.title.isEmpty())
        result.table.title = info.completeBaseName();
    return result;
}

// Samples the table afresh at 64 levels a channel, whatever its own size. Blue picks the tile,
// green the row and red the column within it.
QImage lookupImage(const Table3D& table)
{
    QImage out(512, 512, QImage::Format_ARGB32);
    for (int tile = 0; tile < 64; ++tile) {
        // Tiles run left to right, then down: tile 10 is column 2 of row 1, so it starts at (128,
        // 64) and holds blue 10/63.
        const int ox = (tile & 7) * 64, oy = (tile >> 3) * 64;
        // Dividing by 63 makes the last of the 64 levels exactly 1, so full white is sampled too.
        const float b = float(tile) / 63.f;
        for (int gy = 0; gy < 64; ++gy) {
            QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(oy + gy)) + ox;
            const float g = float(gy) / 63.f;
            for (int rx = 0; rx < 64; ++rx) {
                const std::array<float, 3> c = table.evaluate(float(rx) / 63.f, g, b);
                // Rounds to the nearest step instead of cutting off: 0.5 × 255 = 127.5 becomes
                // 128. qRgb() then sets full alpha.
                auto q = [](float v) { return int(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
                row[rx] = qRgb(q(c[0]), q(c[1]), q(c[2]));
            }
        }
    }
    return out;
}

} // namespace userfilter

namespace {

// The text key in the PNG that importFile() writes and list() reads. With another key, filters
// already stored would show their ids as names.
const char* const kNameKey = "Title";

} // namespace

// Without a library folder m_directory stays empty; list() then finds nothing, importFile()
// reports an error and pathFor() refuses every id. The folder itself is made only on import.
UserFilterStore::UserFilterStore(QString directory) : m_directory(std::move(directory))
{
    if (m_directory.isEmpty()) {
        const QString library = storage::libraryDirectory();
        if (!library.isEmpty())
            m_directory = library + QStringLiteral("/filters");
    }
}

std::vector<UserFilterStore::Entry> UserFilterStore::list() const
{
    std::vector<Entry> out;
    if (m_directory.isEmpty())
        return out;
    const QDir dir(m_directory);
    QStringList files = dir.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    // Ids are import times in milliseconds, all of one width, so names sort by age.
    for (const QString& file : files) {
        const QString path = dir.filePath(file);
        QImageReader reader(path);
        // Other PNGs in the folder are passed over without decoding them.
        if (reader.size() != QSize(512, 512))
            continue;
        Entry e;
        e.id = QFileInfo(file).completeBaseName();
        e.name = reader.text(QString::fromLatin1(kNameKey));
        if (e.name.isEmpty())
            e.name = e.id;
        e.path = path;
        out.push_back(std::move(e));
    }
    return out;
}

// Nothing is written until the file has been read, checked and converted, so a refused file leaves
// at most a new, empty folder behind.
UserFilterStore::ImportResult UserFilterStore::importFile(const QString& path)
{
    ImportResult result;
    if (m_directory.isEmpty() || !QDir().mkpath(m_directory)) {
        result.error = kit::localized("The filters folder cannot be made.");
        return result;
    }
    userfilter::ParseResult parsed = userfilter::readFile(path);
    if (!parsed.ok()) {
        result.error = parsed.error;
        return result;
    }
    QImage table = userfilter::lookupImage(parsed.table);
    const QString name = parsed.table.title.left(40);
    // Must be set before save(), which writes the text into the PNG.
    table.setText(QString::fromLatin1(kNameKey), name);

    // Encoded in memory first, because the atomic write takes the complete file as one block of
    // bytes.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    table.save(&buffer, "PNG");

    // A new id each time, never one a removed filter had: recipes name filters by id.
    qint64 stamp = QDateTime::currentMSecsSinceEpoch();
    QString id;
    for (;; ++stamp) {
        // Padded to 15 digits so that sorting by name equals sorting by number: 1700000000000
        // becomes "001700000000000".
        id = QStringLiteral("%1").arg(stamp, 15, 10, QLatin1Char('0'));
        // Two imports within one millisecond would share a stamp; the second finds the file there
        // and moves on to the next number.
        if (!QFileInfo::exists(pathFor(id)))
            break;
    }
    const QString target = pathFor(id);
    if (!storage::writeFileAtomically(target, png)) {
        result.error = kit::localized("The filter cannot be saved in the filters folder.");
        return result;
    }
    result.entry = Entry{id, name, target};
    return result;
}

// The one place where an id becomes a path. remove() and table() take an empty result as "no such
// filter", so an id like "../x" never reaches the file system through them.
QString UserFilterStore::pathFor(const QString& id) const
{
    // An id names a file of this folder only.
    if (m_directory.isEmpty() || id.isEmpty() || id.contains(QLatin1Char('/')) || id.startsWith(QLatin1Char('.')))
        return QString();
    return m_directory + QLatin1Char('/') + id + QStringLiteral(".png");
}

bool UserFilterStore::remove(const QString& id)
{
    const QString path = pathFor(id);
    return !path.isEmpty() && QFile::remove(path);
}

QImage UserFilterStore::table(const QString& id) const
{
    const QString path = pathFor(id);
    if (path.isEmpty())
        return QImage();
    QImage image(path);
    // A missing or unreadable file loads as a null image of size 0 x 0, so this one test covers it
    // too.
    if (image.size() != QSize(512, 512))
        return QImage();
    // The loader picks the format from the PNG, so it is brought to the one lookupImage()
    // produces.
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Built on the first call, and still unloaded then; the folder is read when a filter is first
// looked up or changed.
UserFilterCatalog& UserFilterCatalog::shared()
{
    static UserFilterCatalog catalog;
    return catalog;
}

void UserFilterCatalog::ensureLoaded()
{
    // A store already given to load() is kept, not replaced by the default one.
    if (!m_loaded)
        load(UserFilterStore());
}

// Numbering starts again at kFirstIndex, so numbers and Item pointers obtained before this call no
// longer hold.
void UserFilterCatalog::load(UserFilterStore store)
{
    m_loaded = true;
    m_store = std::move(store);
    m_items.clear();
    m_next = kFirstIndex;
    for (UserFilterStore::Entry& e : m_store.list()) {
        // The list is oldest first, so of a folder holding more than kMaxFilters the newest are
        // left out; their files stay.
        if (int(m_items.size()) == kMaxFilters)
            break;
        m_items.push_back(Item{m_next++, std::move(e)});
    }
}

const std::vector<UserFilterCatalog::Item>& UserFilterCatalog::loadedItems() const
{
    // Read on first use; the catalog is the run's one view of the folder.
    const_cast<UserFilterCatalog*>(this)->ensureLoaded();
    return m_items;
}

// A copy, which stays valid when the catalog changes later.
std::vector<UserFilterCatalog::Item> UserFilterCatalog::items() const
{
    return loadedItems();
}

// The pointer goes into m_items, so it holds only until the next import, removal or load; callers
// here copy what they need at once.
const UserFilterCatalog::Item* UserFilterCatalog::find(int index) const
{
    for (const Item& item : loadedItems()) {
        if (item.index == index)
            return &item;
    }
    return nullptr;
}

bool UserFilterCatalog::contains(int index) const
{
    return find(index) != nullptr;
}

// Gives the current run's number for an id. The id is what lasts between runs, as load() hands out
// the numbers anew.
int UserFilterCatalog::indexOf(const QString& id) const
{
    for (const Item& item : loadedItems()) {
        if (item.entry.id == id)
            return item.index;
    }
    return -1;
}

QString UserFilterCatalog::idOf(int index) const
{
    const Item* item = find(index);
    return item ? item->entry.id : QString();
}

QString UserFilterCatalog::nameOf(int index) const
{
    const Item* item = find(index);
    return item ? item->entry.name : QString();
}

// Reads the image from disk on each call; only ids, names and paths are held in memory.
QImage UserFilterCatalog::table(int index) const
{
    const Item* item = find(index);
    return item ? m_store.table(item->entry.id) : QImage();
}

UserFilterCatalog::ImportResult UserFilterCatalog::importFile(const QString& path)
{
    ensureLoaded();
    ImportResult result;
    // Tested before the store is asked, so an import over the limit writes no file.
    if (int(m_items.size()) >= kMaxFilters) {
        result.error = kit::localized("There are already %1 filters of your own; remove one to add another.")
                           .arg(kMaxFilters);
        return result;
    }
    UserFilterStore::ImportResult imported = m_store.importFile(path);
    if (!imported.error.isEmpty()) {
        result.error = imported.error;
        return result;
    }
    // A number is used up only by an import that succeeded. Adding at the end keeps the list in
    // order of import.
    result.index = m_next++;
    m_items.push_back(Item{result.index, std::move(imported.entry)});
    return result;
}

bool UserFilterCatalog::remove(int index)
{
    ensureLoaded();
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (it->index == index) {
            // The file goes first: if it cannot be removed, the filter stays listed.
            if (!m_store.remove(it->entry.id))
                return false;
            // erase() invalidates the iterator, so the loop must end here. m_next is left alone:
            // with 21 to 23 in use, removing 22 makes the next import 24.
            m_items.erase(it);
            return true;
        }
    }
    return false;
}
