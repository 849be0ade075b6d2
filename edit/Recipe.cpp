/*
 * Turns a JSON recipe into a Recipe and back, and copies the edit it holds to and from an
 * ImageInfo. parse() walks the document through small Reader objects, which check one object's
 * keys and put the key's full name in the error; it stops at the first problem and returns just
 * the message. A key that is absent leaves its field as the struct initialised it, so required
 * keys are tested separately. toJson() writes what parse() reads, shortening floats and leaving
 * out values that are not set. Captions are placed in points of a certain preview width, and
 * scaledToPreview() converts them to another.
 */
#include "edit/Recipe.h"

#include "edit/UserFilter.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace recipe {

namespace {

// A caption's frame is its content box plus these margins on every side (the
// room for its frame line and handles); the content box is at least 10 points.
constexpr qreal kCaptionMargin = 52;
constexpr qreal kSmallestContent = 10;
// 2 * 52 + 10 = 114 points: the shortest side readCaption() accepts and the floor
// scaledToPreview() keeps to.
constexpr qreal kSmallestFrame = 2 * kCaptionMargin + kSmallestContent;
constexpr qreal kLargestFrame = 5000;
// Far outside any preview, but keeps every computation finite.
constexpr qreal kFarthest = 100000;
// Shared by readCaption() and scaledToPreview(), so scaling a caption up cannot give it a font
// size that parse() would refuse.
constexpr qreal kLargestFontSize = 500;
constexpr qreal kLargestRotation = 1000;
constexpr qsizetype kMostGradientColors = 64;

// Shared by Reader::colour() and the gradient's list, so both report a bad colour in the same
// words. The six-digit form is accepted as well, though the message names just the full one.
const QString kColourRule = QStringLiteral("must be a colour written #rrggbbaa");

// A key as a message shows it: on one line, whatever the document holds.
QString printable(const QString& key)
{
    QString out;
    for (QChar c : key) {
        if (c.isPrint())
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return out;
}

QString keyName(const QString& prefix, const QString& key)
{
    // The prefix is used as it stands because the callers build it from names already made here
    // and from list indexes. Nested readers chain it, giving for instance
    // "captions[0].gradient.colors[2]".
    return prefix.isEmpty() ? printable(key) : prefix + QLatin1Char('.') + printable(key);
}

bool wholeNumber(const QJsonValue& v, double lowest, double highest, int* out)
{
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    // The range is tested before the cast because converting a double that does not fit an int is
    // undefined behaviour; the limits passed in must therefore fit an int themselves. 3.0 passes,
    // 3.5 does not.
    if (d != std::floor(d) || d < lowest || d > highest)
        return false;
    *out = int(d);
    return true;
}

bool numberIn(const QJsonValue& v, double lowest, double highest, double* out)
{
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    // Written as a negated "inside the range" so that a NaN, for which both comparisons are false,
    // is refused too.
    if (!(d >= lowest && d <= highest))
        return false;
    *out = d;
    return true;
}

bool pair(const QJsonValue& v, double lowest, double highest, double* a, double* b)
{
    if (!v.isArray())
        return false;
    const QJsonArray array = v.toArray();
    // The size is tested first, so a list of one or three numbers fails as a whole. When the
    // second number is bad, *a has already been written; callers should pass temporaries, as
    // Reader::point() does.
    return array.size() == 2 && numberIn(array.at(0), lowest, highest, a) && numberIn(array.at(1), lowest, highest, b);
}

// Gives 0 to 15, or -1 for anything that is not a hex digit. Upper case is accepted on reading,
// while colorText() writes lower case.
int hexDigit(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    return -1;
}

// "#rrggbbaa", or "#rrggbb" for an opaque colour. QColor's own parser is not
// used: it takes names, and reads nine characters as #aarrggbb.
bool parseColour(const QJsonValue& v, QColor* out)
{
    if (!v.isString())
        return false;
    const QString s = v.toString();
    // The length test comes first, so at(0) is not reached for an empty string. The two lengths
    // also leave an even number of digits after the '#', which the loop below relies on when it
    // reads i + 1.
    if ((s.size() != 7 && s.size() != 9) || s.at(0) != QLatin1Char('#'))
        return false;
    // Alpha starts at 255, so the six-digit form, which does not reach the fourth entry, comes out
    // opaque.
    int channels[4] = {0, 0, 0, 255};
    for (qsizetype i = 1; i < s.size(); i += 2) {
        const int hi = hexDigit(s.at(i));
        const int lo = hexDigit(s.at(i + 1));
        if (hi < 0 || lo < 0)
            return false;
        // i runs 1, 3, 5, 7 and lands in channels 0 to 3: "#ff800040" gives 255, 128, 0 and alpha
        // 64.
        channels[(i - 1) / 2] = hi * 16 + lo;
    }
    *out = QColor(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

// The shortest decimal that reads back as the same float, as a double: a hue
// of 0.7f is written 0.7, not 0.699999988079071.
double shortest(float f)
{
    char text[32];
    // Without a precision argument to_chars picks the fewest digits that still identify the float.
    // It writes no terminating zero, hence the length taken from the returned pointer below.
    const auto written = std::to_chars(text, text + sizeof text, f);
    return QByteArray(text, int(written.ptr - text)).toDouble();
}

// The two-element list that pair() reads back; a caption's size goes through it as well, as
// [width, height].
QJsonArray pointJson(double x, double y)
{
    return QJsonArray{x, y};
}

// Reads one object's keys with the key's full name in every message.
class Reader
{
public:
    // The object is kept by reference, so it must outlive the reader: callers hold it in a named
    // local rather than passing a temporary such as v.toObject().
    Reader(const QJsonObject& object, QString prefix) : m_o(object), m_prefix(std::move(prefix)) {}

    QString error;

    // Refuses the object at the first key outside the list, so a misspelt optional key is reported
    // instead of being silently ignored. A new key must be added to the caller's list as well as
    // read.
    bool knows(const QStringList& keys)
    {
        for (auto it = m_o.begin(); it != m_o.end(); ++it) {
            if (!keys.contains(it.key()))
                return fail(it.key(), QStringLiteral("unknown key"));
        }
        return true;
    }
    bool has(const char* key) const { return m_o.contains(QLatin1String(key)); }
    QJsonValue value(const char* key) const { return m_o.value(QLatin1String(key)); }
    QString name(const char* key) const { return keyName(m_prefix, QLatin1String(key)); }

    // Records the message and returns false, so that a check can end in "return fail(...)" or "ok
    // || fail(...)". A later failure overwrites an earlier one; callers stop at the first.
    bool fail(const QString& key, const QString& what)
    {
        error = keyName(m_prefix, key) + QStringLiteral(": ") + what;
        return false;
    }
    bool fail(const char* key, const QString& what) { return fail(QString::fromLatin1(key), what); }

    // The typed readers below treat an absent key as success, so a mandatory key needs this call
    // in addition to its reader.
    bool required(const char* key)
    {
        return has(key) || fail(key, QStringLiteral("missing"));
    }

    // Like the other typed readers, succeeds without touching *out when the key is absent, which
    // is how defaults survive, and leaves *out alone on failure too. The value is read as an int
    // and then converted to the field's own type.
    template <typename T>
    bool whole(const char* key, int lowest, int highest, T* out)
    {
        if (!has(key))
            return true;
        int v = 0;
        if (!wholeNumber(value(key), lowest, highest, &v))
            return fail(key, QStringLiteral("must be a whole number from %1 to %2").arg(lowest).arg(highest));
        *out = T(v);
        return true;
    }
    template <typename T>
    bool number(const char* key, double lowest, double highest, T* out)
    {
        if (!has(key))
            return true;
        double v = 0;
        if (!numberIn(value(key), lowest, highest, &v))
            return fail(key, QStringLiteral("must be a number from %1 to %2").arg(lowest).arg(highest));
        *out = T(v);
        return true;
    }
    bool boolean(const char* key, bool* out)
    {
        if (!has(key))
            return true;
        if (!value(key).isBool())
            return fail(key, QStringLiteral("must be true or false"));
        *out = value(key).toBool();
        return true;
    }
    // An empty text is accepted unless nonEmpty is set; an absent key passes either way.
    bool text(const char* key, QString* out, bool nonEmpty = false)
    {
        if (!has(key))
            return true;
        if (!value(key).isString())
            return fail(key, QStringLiteral("must be a text"));
        if (nonEmpty && value(key).toString().isEmpty())
            return fail(key, QStringLiteral("must not be empty"));
        *out = value(key).toString();
        return true;
    }
    // The shape is wording for the message alone, such as "[x, y]" or "[width, height]". Both
    // numbers share one range.
    bool point(const char* key, double lowest, double highest, const char* shape, QPointF* out)
    {
        if (!has(key))
            return true;
        double a = 0, b = 0;
        if (!pair(value(key), lowest, highest, &a, &b))
            return fail(key, QStringLiteral("must be two numbers %1 from %2 to %3")
                                 .arg(QLatin1String(shape)).arg(lowest).arg(highest));
        *out = QPointF(a, b);
        return true;
    }
    bool colour(const char* key, QColor* out)
    {
        if (!has(key))
            return true;
        return parseColour(value(key), out) || fail(key, kColourRule);
    }

private:
    const QJsonObject& m_o;
    QString m_prefix;
};

// Appends to the caption's colour and location lists, so it expects them to be empty. On failure
// the caption may be partly filled; parse() then discards it along with the rest of the recipe.
bool readGradient(const QJsonValue& v, const QString& name, CaptionState* c, QString* error)
{
    if (!v.isObject()) {
        *error = name + QStringLiteral(": must be an object");
        return false;
    }
    const QJsonObject o = v.toObject();
    Reader r(o, name);
    // Each exit after this point goes through here, so that the reader's message reaches the
    // caller before the reader is gone.
    const auto done = [&](bool ok) {
        if (!ok)
            *error = r.error;
        return ok;
    };
    if (!r.knows({"colors", "locations", "start", "end"}) || !r.required("colors"))
        return done(false);
    const QJsonValue colours = r.value("colors");
    if (!colours.isArray() || colours.toArray().isEmpty() || colours.toArray().size() > kMostGradientColors)
        return done(r.fail("colors", QStringLiteral("must be a list of 1 to %1 colours").arg(kMostGradientColors)));
    const QJsonArray list = colours.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        QColor colour;
        if (!parseColour(list.at(i), &colour))
            return done(r.fail(QStringLiteral("colors[%1]").arg(i), kColourRule));
        c->gradientColors.append(colour);
    }
    if (r.has("locations")) {
        const QJsonValue locations = r.value("locations");
        // The list of colours is known to hold at least one entry here, so an empty "locations" is
        // refused: a gradient without positions has to leave the key out, as toJson() does.
        bool ok = locations.isArray() && locations.toArray().size() == list.size();
        if (ok) {
            for (const QJsonValue& l : locations.toArray()) {
                double d = 0;
                // Once one entry fails, ok stays false and the remaining ones are no longer
                // checked. The zeros still appended for them do no harm, because the whole
                // gradient is refused below.
                ok = ok && numberIn(l, 0, 1, &d);
                c->gradientLocations.append(d);
            }
        }
        if (!ok)
            return done(r.fail("locations", QStringLiteral("must be a list of numbers from 0 to 1, one for each colour")));
    }
    return done(r.point("start", 0, 1, "[x, y]", &c->gradientStart) && r.point("end", 0, 1, "[x, y]", &c->gradientEnd));
}

bool readCaption(const QJsonValue& v, const QString& name, CaptionState* c, QString* error)
{
    if (!v.isObject()) {
        *error = name + QStringLiteral(": must be an object");
        return false;
    }
    const QJsonObject o = v.toObject();
    Reader r(o, name);
    // The && chain stops at the first failing check, so r.error describes that one. knows() leads,
    // which means an unknown key is reported before any bad value.
    const bool ok =
        r.knows({"text", "font", "fontSize", "style", "color", "gradient", "opacity", "center", "size", "translation",
                 "rotation"})
        && r.required("text") && r.text("text", &c->text, true) && r.text("font", &c->font, true)
        && r.number("fontSize", 1, kLargestFontSize, &c->fontSize) && r.whole("style", 1, 16, &c->style)
        && r.colour("color", &c->color) && r.number("opacity", 0, 1, &c->opacity) && r.required("center")
        && r.point("center", -kFarthest, kFarthest, "[x, y]", &c->center) && r.required("size");
    if (!ok) {
        *error = r.error;
        return false;
    }
    // point() reads into a QPointF, so the size passes through one. Each side includes the margins
    // and must lie between 114 and 5000.
    QPointF size;
    if (!r.point("size", kSmallestFrame, kLargestFrame, "[width, height]", &size)
        || !r.point("translation", -kFarthest, kFarthest, "[x, y]", &c->translation)
        || !r.number("rotation", -kLargestRotation, kLargestRotation, &c->rotation)) {
        *error = r.error;
        return false;
    }
    c->size = QSizeF(size.x(), size.y());
    if (r.has("gradient")) {
        // The key's presence is what selects the gradient fill; "color" may be given beside it and
        // is stored as well.
        c->gradientFill = true;
        return readGradient(r.value("gradient"), r.name("gradient"), c, error);
    }
    return true;
}

// A result that carries just the message, with the recipe left as its type initialises it. On
// success parse() leaves the error unset.
ParseResult failed(const QString& message)
{
    ParseResult result;
    result.error = message;
    return result;
}

} // namespace

QString resolvePath(const QString& path, const QString& base)
{
    // A recipe names files on disk. Qt takes a leading ':' for its built-in
    // resources, so such a name is kept in the recipe's folder as it stands.
    if (path.startsWith(QLatin1Char(':')))
        return (base.isEmpty() ? QStringLiteral(".") : base) + QLatin1Char('/') + path;
    // An empty path stays empty, so a recipe without a photo or output does not end up naming the
    // base folder itself.
    if (path.isEmpty() || QDir::isAbsolutePath(path) || base.isEmpty())
        return path;
    return QDir(base).filePath(path);
}

QString colorText(const QColor& color)
{
    // Converted first so that a colour specified in another model, such as HSV, is written by its
    // RGB channels. Alpha goes last, as parseColour() expects: an opaque orange of 255, 128, 0
    // becomes "#ff8000ff".
    const QColor c = color.toRgb();
    return QStringLiteral("#%1%2%3%4")
        .arg(c.red(), 2, 16, QLatin1Char('0'))
        .arg(c.green(), 2, 16, QLatin1Char('0'))
        .arg(c.blue(), 2, 16, QLatin1Char('0'))
        .arg(c.alpha(), 2, 16, QLatin1Char('0'));
}

// Relative paths are resolved against baseDirectory once everything else has passed; the files
// themselves are not opened or looked for here.
ParseResult parse(const QByteArray& json, const QString& baseDirectory)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError)
        return failed(QStringLiteral("The recipe is not valid JSON: %1 at character %2.")
                          .arg(err.errorString())
                          .arg(err.offset));
    if (!doc.isObject())
        return failed(QStringLiteral("The recipe must be a JSON object."));
    const QJsonObject o = doc.object();
    Reader r(o, QString());
    Recipe out;

    // The version first: a newer document may well have keys this one does not know.
    if (r.has("version")) {
        // The upper limit of 1e9 fits an int, so any larger number is turned down before the
        // conversion.
        if (!wholeNumber(r.value("version"), 1, 1e9, &out.version))
            return failed(QStringLiteral("version: must be a whole number from 1"));
        if (out.version > kVersion)
            return failed(QStringLiteral("version: this recipe is version %1, newer than this program reads (up to %2)")
                              .arg(out.version)
                              .arg(kVersion));
    }

    const double quarterTurns = std::numbers::pi / 2;
    // Read into a plain int first; out.quality is set further down, when the key is present, so
    // that "not given" stays distinct from a value.
    int quality = 0;
    const bool ok =
        r.knows({"version", "photo", "output", "light", "hue", "opacity", "rotate", "horizontalFlip", "verticalFlip",
                 "filter", "userFilter", "quality", "previewWidth", "scale", "systemVersion", "captions"})
        && r.text("photo", &out.photo) && r.text("output", &out.output)
        && r.whole("light", 1, 50, &out.edit.light) && r.number("hue", 0, 2, &out.edit.hue)
        && r.number("opacity", 0, 1, &out.edit.opacity) && r.boolean("horizontalFlip", &out.edit.horizontalFlip)
        && r.boolean("verticalFlip", &out.edit.verticalFlip) && r.whole("filter", 0, 20, &out.edit.filter)
        && r.whole("quality", 1, 100, &quality) && r.number("scale", 1, 3, &out.scale)
        && r.number("systemVersion", 1, 100, &out.systemVersion);
    if (!ok)
        return failed(r.error);
    // A filter of the user's is named by its id in the Library, not by the
    // number it has in this run.
    if (r.has("userFilter")) {
        QString id;
        if (!r.text("userFilter", &id, true))
            return failed(r.error);
        const int index = UserFilterCatalog::shared().indexOf(id);
        // An unknown id fails the parse instead of falling back to a built-in filter. When found,
        // its index replaces whatever "filter" gave. The id is cut to 40 characters to keep the
        // message short.
        if (index < 0)
            return failed(QStringLiteral("userFilter: there is no filter \"%1\" among your filters").arg(id.left(40)));
        out.edit.filter = index;
    }
    if (r.has("quality"))
        out.quality = quality;
    if (r.has("rotate")) {
        const QJsonValue v = r.value("rotate");
        // Something that is not a number becomes NAN, so the isfinite test below refuses it with
        // the same message.
        const double quarters = v.isDouble() ? v.toDouble() / quarterTurns : NAN;
        // The tolerance lets through the rounded float that toJson() writes: 1.5707964 is one
        // quarter to within 1e-7. 1.57 gives about 0.9995, which is off by 0.0005 and refused. The
        // angle is stored as given, not snapped to the exact quarter.
        if (!std::isfinite(quarters) || std::abs(quarters) > 1e6
            || std::abs(quarters - std::round(quarters)) > 1e-4)
            return failed(QStringLiteral("rotate: must be a whole number of quarter turns (a multiple of pi/2 radians)"));
        out.edit.rotate = float(v.toDouble());
    }
    if (r.has("previewWidth")) {
        const QJsonValue v = r.value("previewWidth");
        if (!v.isDouble() || (v.toDouble() != 320 && v.toDouble() != 668))
            return failed(QStringLiteral("previewWidth: must be 320 or 668"));
        out.previewWidth = v.toDouble();
    }
    if (r.has("captions")) {
        const QJsonValue v = r.value("captions");
        if (!v.isArray())
            return failed(QStringLiteral("captions: must be a list"));
        const QJsonArray list = v.toArray();
        // Zero means the key was absent, since 320 and 668 are the values accepted above. An empty
        // list needs no width, so a recipe that toJson() wrote without captions reads back.
        if (!list.isEmpty() && out.previewWidth == 0)
            return failed(QStringLiteral("previewWidth: missing (captions are placed in preview points)"));
        for (qsizetype i = 0; i < list.size(); ++i) {
            // A fresh caption per entry, so that optional keys fall back to the defaults and not
            // to the previous caption's values.
            CaptionState c;
            QString error;
            if (!readCaption(list.at(i), QStringLiteral("captions[%1]").arg(i), &c, &error))
                return failed(error);
            out.captions.push_back(std::move(c));
        }
    }
    out.photo = resolvePath(out.photo, baseDirectory);
    out.output = resolvePath(out.output, baseDirectory);
    ParseResult result;
    result.recipe = std::move(out);
    return result;
}

// Writes the current kVersion whatever r.version says. The photo is reduced to its file name when
// it lies directly in baseDirectory, so that parse() with the folder's new location still finds it
// after a move.
QByteArray toJson(const Recipe& r, const QString& baseDirectory)
{
    QJsonObject o;
    o.insert(QStringLiteral("version"), kVersion);
    QString photo = r.photo;
    if (!baseDirectory.isEmpty() && !photo.isEmpty()) {
        const QFileInfo info(photo);
        // The folders are compared as QDir objects rather than as text. A file name beginning with
        // ':' keeps its full path, because on its own it would start with Qt's mark for built-in
        // resources.
        if (info.isAbsolute() && QDir(info.absolutePath()) == QDir(baseDirectory)
            && !info.fileName().startsWith(QLatin1Char(':')))
            photo = info.fileName();
    }
    if (!photo.isEmpty())
        o.insert(QStringLiteral("photo"), photo);
    if (!r.output.isEmpty())
        o.insert(QStringLiteral("output"), r.output);
    if (r.quality)
        o.insert(QStringLiteral("quality"), *r.quality);
    o.insert(QStringLiteral("light"), r.edit.light);
    o.insert(QStringLiteral("hue"), shortest(r.edit.hue));
    o.insert(QStringLiteral("opacity"), shortest(r.edit.opacity));
    o.insert(QStringLiteral("rotate"), shortest(r.edit.rotate));
    o.insert(QStringLiteral("horizontalFlip"), r.edit.horizontalFlip);
    o.insert(QStringLiteral("verticalFlip"), r.edit.verticalFlip);
    // Writes one of the two keys, not both. Indexes from kFirstIndex up belong to the user's
    // filters and are replaced by the id that parse() looks up again.
    if (r.edit.filter >= UserFilterCatalog::kFirstIndex)
        o.insert(QStringLiteral("userFilter"), UserFilterCatalog::shared().idOf(r.edit.filter));
    else
        o.insert(QStringLiteral("filter"), r.edit.filter);
    if (r.previewWidth > 0)
        o.insert(QStringLiteral("previewWidth"), r.previewWidth);
    // An unset scale is left out rather than written as 0, which parse() would refuse for being
    // below 1; the system version below is treated alike.
    if (r.scale > 0)
        o.insert(QStringLiteral("scale"), shortest(float(r.scale)));
    if (r.systemVersion > 0)
        o.insert(QStringLiteral("systemVersion"), shortest(float(r.systemVersion)));
    QJsonArray captions;
    for (const CaptionState& c : r.captions) {
        QJsonObject j;
        j.insert(QStringLiteral("text"), c.text);
        j.insert(QStringLiteral("font"), c.font);
        j.insert(QStringLiteral("fontSize"), c.fontSize);
        j.insert(QStringLiteral("style"), c.style);
        j.insert(QStringLiteral("color"), colorText(c.color));
        // The gradient is written just when it is in use, because readCaption() switches the
        // gradient fill on as soon as it sees the key.
        if (c.gradientFill) {
            QJsonObject g;
            QJsonArray colours;
            for (const QColor& colour : c.gradientColors)
                colours.append(colorText(colour));
            g.insert(QStringLiteral("colors"), colours);
            if (!c.gradientLocations.isEmpty()) {
                QJsonArray locations;
                for (qreal l : c.gradientLocations)
                    locations.append(l);
                g.insert(QStringLiteral("locations"), locations);
            }
            g.insert(QStringLiteral("start"), pointJson(c.gradientStart.x(), c.gradientStart.y()));
            g.insert(QStringLiteral("end"), pointJson(c.gradientEnd.x(), c.gradientEnd.y()));
            j.insert(QStringLiteral("gradient"), g);
        }
        j.insert(QStringLiteral("opacity"), c.opacity);
        j.insert(QStringLiteral("center"), pointJson(c.center.x(), c.center.y()));
        j.insert(QStringLiteral("size"), pointJson(c.size.width(), c.size.height()));
        j.insert(QStringLiteral("translation"), pointJson(c.translation.x(), c.translation.y()));
        j.insert(QStringLiteral("rotation"), c.rotation);
        captions.append(j);
    }
    o.insert(QStringLiteral("captions"), captions);
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

// Works on its own copy of the recipe. When either width is unknown or both are equal, the recipe
// comes back unchanged, with its previewWidth as it was.
Recipe scaledToPreview(Recipe r, qreal previewWidth)
{
    if (r.previewWidth <= 0 || previewWidth <= 0 || r.previewWidth == previewWidth)
        return r;
    const qreal f = previewWidth / r.previewWidth;
    // The content box scales; the handles' margins around it stay as they are.
    const auto frame = [f](qreal side) {
        // From 320 to 668 points f is 2.0875: a side of 204 has 100 of content, which becomes
        // 208.75, and with the 104 of margins 312.75. Scaling the whole side would give 425.85 and
        // shift the content's edges. Going down, the result stops at 114.
        return std::max(kSmallestFrame, (side - 2 * kCaptionMargin) * f + 2 * kCaptionMargin);
    };
    for (CaptionState& c : r.captions) {
        c.center *= f;
        c.translation *= f;
        c.size = QSizeF(frame(c.size.width()), frame(c.size.height()));
        // Held to the 1 to 500 range that readCaption() accepts, so a small font scaled down does
        // not drop below one point.
        c.fontSize = std::clamp(c.fontSize * f, 1.0, kLargestFontSize);
    }
    r.previewWidth = previewWidth;
    return r;
}

} // namespace recipe

void recipe::applyEditState(const EditState& s, ImageInfo& info)
{
    info.setLight(s.light);
    info.setHue(s.hue);
    info.setOpacity(s.opacity);
    info.setRotate(s.rotate);
    info.setHorizontalFlip(s.horizontalFlip);
    info.setVerticalFlip(s.verticalFlip);
    info.setFilter(s.filter);
    // Every quarter turn swaps portrait and landscape; the mirrors' half turns do not.
    const long quarters = std::lround(double(s.rotate) / (std::numbers::pi / 2));
    // lround absorbs the float error of the angle. Three quarters, 4.712389, give 3 and so false;
    // a turn of -1 leaves a remainder of -1, which also counts as odd.
    info.setIsPortrait(quarters % 2 == 0);
}

recipe::EditState recipe::editStateOf(const ImageInfo& info)
{
    // The values are matched to EditState's fields by position. Swapping two of the same type,
    // such as the flips, would still compile, so keep this in step with the struct. The portrait
    // flag is not carried, since applyEditState() works it out from the rotation.
    return {info.light(), info.hue(),          info.opacity(), info.rotate(),
            info.horizontalFlip(), info.verticalFlip(), info.filter()};
}
