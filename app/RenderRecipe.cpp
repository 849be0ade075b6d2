/*
 * Turns command-line arguments, a JSON recipe or both into one RenderRecipe, or into an error
 * sentence for the user. parseRenderArguments() reads the recipe first through parseRecipeJson(),
 * then walks the arguments from left to right and overwrites fields, settles whether this is one
 * render or a batch, and has validate() check the merged values last. Failures travel as text:
 * helpers return an empty string for success, and fail() wraps a message in a result without a
 * recipe. useRecipeScreen() stands apart from parsing and has to run before captions are drawn.
 */
#include "app/RenderRecipe.h"

#include "edit/UserFilter.h"
#include "platform/kit/Device.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <numbers>

// Looks at the part after the last dot, in lower case: "trip.v2.PNG" gives "png" and so Png. A
// path without a dot has an empty suffix and ends as Unknown, which validate() refuses for a
// single render.
OutputFormat outputFormat(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return OutputFormat::Jpeg;
    if (suffix == QLatin1String("png"))
        return OutputFormat::Png;
    return OutputFormat::Unknown;
}

namespace {

// Leaves the recipe empty, which is how callers recognise a failure.
RecipeResult fail(const QString& message)
{
    RecipeResult r;
    r.error = message;
    return r;
}

// Checks the values that decide which resources are read and what the export can do.
QString validate(const RenderRecipe& r)
{
    // A batch needs photos but no output path, since parseRenderArguments() has cleared it. In the
    // other branch --demo lifts the need for a photo, yet the chain still goes on to demand an
    // output with a known extension.
    if (!r.outputDirectory.isEmpty()) {
        if (r.photos.isEmpty())
            return QStringLiteral("No photo given.");
    } else if (!r.demo && r.photo.isEmpty()) {
        return QStringLiteral("No photo given.");
    } else if (r.output.isEmpty()) {
        return QStringLiteral("No output file given (--out).");
    } else if (outputFormat(r.output) == OutputFormat::Unknown)
        return QStringLiteral("The output must end in .jpg, .jpeg or .png: %1").arg(r.output);
    if (r.edit.light < 1 || r.edit.light > 50)
        return QStringLiteral("The light must be a number from 1 to 50, not %1.").arg(r.edit.light);
    // Numbers outside the built-in 0 to 20 still pass when the user's own filter catalogue
    // contains them.
    if ((r.edit.filter < 0 || r.edit.filter > 20) && !UserFilterCatalog::shared().contains(r.edit.filter))
        return QStringLiteral("The filter must be a number from 0 to 20, not %1.").arg(r.edit.filter);
    // Written as a negated "inside the range" test so that NaN is refused too: its comparisons are
    // false, where a plain "below 0 or above 2" would let it through. The opacity test works the
    // same way.
    if (!(r.edit.hue >= 0.0f && r.edit.hue <= 2.0f))
        return QStringLiteral("The hue must lie between 0 and 2.");
    if (!(r.edit.opacity >= 0.0f && r.edit.opacity <= 1.0f))
        return QStringLiteral("The opacity must lie between 0 and 1.");
    // Counts quarter turns and allows a small error for rounded input. 1.5707964 gives about
    // 1.00000005 and passes; 1.57 gives about 0.9995, which is 5e-4 off and refused. Negative
    // turns are accepted. The isfinite test is needed because infinity minus infinity is NaN,
    // which would slip past the comparison with 1e-4.
    const double quarters = double(r.edit.rotate) / (std::numbers::pi / 2);
    if (!std::isfinite(quarters) || std::abs(quarters - std::round(quarters)) > 1e-4)
        return QStringLiteral("The angle must be a whole number of quarter turns (a multiple of pi/2 radians).");
    if (r.quality < 1 || r.quality > 100)
        return QStringLiteral("The quality must be a number from 1 to 100.");
    // The empty string means that nothing is wrong.
    return {};
}

// Chooses the Qt conversion from the field's type at compile time; a type other than int or qint64
// is read as a float. Text that does not convert also overwrites the target, so the caller must
// give up the recipe when this returns false.
template <typename T>
bool toNumber(const QString& text, T* out)
{
    bool ok = false;
    if constexpr (std::is_same_v<T, int>)
        *out = text.toInt(&ok);
    else if constexpr (std::is_same_v<T, qint64>)
        *out = text.toLongLong(&ok);
    else
        *out = text.toFloat(&ok);
    return ok;
}

} // namespace

// The ranges quoted here repeat the limits in validate(), so a change to one needs the other.
QString renderUsage()
{
    return QStringLiteral(
        "Usage: sunvale-render PHOTO --out OUTPUT.jpg [options]\n"
        "       sunvale-render --recipe RECIPE.json [PHOTO] [options]\n"
        "       sunvale-render --demo --out OUTPUT.jpg [options]\n"
        "       sunvale-render [--recipe RECIPE.json] [options] --out-dir FOLDER PHOTO...\n"
        "\n"
        "Lays one of the 50 lights over a photo and applies one of the 21 filters.\n"
        "A photo that is not square is first cut to its centred square.\n"
        "A recipe written by the app also brings its captions, drawn as the app draws them.\n"
        "\n"
        "Options:\n"
        "  --light N          light image, 1 to 50 (default 1)\n"
        "  --hue H            hue of the light, 0 to 2; 1 leaves it unchanged (default 1)\n"
        "  --opacity O        strength of the light, 0 to 1 (default 1)\n"
        "  --rotate RADIANS   turn of the light, a multiple of pi/2 (default 0)\n"
        "  --flip-horizontal  mirror the light left to right\n"
        "  --flip-vertical    mirror the light top to bottom\n"
        "  --filter F         photo filter, 0 (Original) to 20 (default 0)\n"
        "  --quality Q        JPEG quality, 1 to 100 (default 100)\n"
        "  --max-pixels N     refuse photos with more pixels (default 100000000)\n"
        "  --max-texture-side N  largest side the pipeline works at (default 8192)\n"
        "  --keep-location    keep the photo's GPS position in the output's EXIF\n"
        "                     (its other camera data is always kept)\n"
        "  --out-dir FOLDER   render every photo into FOLDER, named after the photo\n"
        "  --format jpg|png   the format of the pictures in FOLDER (default jpg)\n"
        "  --overwrite        replace pictures already in FOLDER (kept by default)\n"
        "  --help             this text\n");
}

void useRecipeScreen(const RenderRecipe& r)
{
    // Starts from the current profile so that its other properties survive; just the scale and the
    // version are replaced.
    kit::DeviceProfile screen = kit::Device::current();
    screen.scale = r.scale > 0 ? r.scale : 1.0;
    screen.systemVersion = r.systemVersion > 0 ? r.systemVersion : 7.0;
    kit::Device::setCurrent(screen);
}

// Copies what a recipe file can hold and leaves the other fields, such as the batch settings and
// size limits, at their defaults. validate() is not run here: a caller that uses this directly
// gets values that have not been through it.
RecipeResult parseRecipeJson(const QByteArray& json, const QString& baseDirectory)
{
    const recipe::ParseResult parsed = recipe::parse(json, baseDirectory);
    if (!parsed.recipe)
        return fail(parsed.error);
    const recipe::Recipe& d = *parsed.recipe;
    RenderRecipe r;
    r.photo = d.photo;
    r.output = d.output;
    r.edit = d.edit;
    // A recipe without a quality keeps the default of 100.
    if (d.quality)
        r.quality = *d.quality;
    r.previewWidth = d.previewWidth;
    r.captions = d.captions;
    r.scale = d.scale;
    r.systemVersion = d.systemVersion;
    RecipeResult out;
    out.recipe = std::move(r);
    return out;
}

RecipeResult parseRenderArguments(const QStringList& args)
{
    RenderRecipe r;
    // Recipe first, so that command-line values given anywhere override it.
    const qsizetype recipeAt = args.indexOf(QStringLiteral("--recipe"));
    if (recipeAt >= 0) {
        if (recipeAt + 1 >= args.size())
            return fail(QStringLiteral("--recipe needs a file."));
        const QString path = args.at(recipeAt + 1);
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("Cannot read the recipe \"%1\": %2.").arg(path, f.errorString()));
        // The recipe's own folder is the base for its relative paths, whatever the working
        // directory is.
        RecipeResult parsed = parseRecipeJson(f.readAll(), QFileInfo(path).absolutePath());
        if (!parsed.recipe) {
            // Adds the full stop only when the parser's message lacks one, so the sentence never
            // ends in two.
            const QString sentence = parsed.error.endsWith(QLatin1Char('.')) ? parsed.error : parsed.error + QLatin1Char('.');
            return fail(QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), sentence));
        }
        r = *parsed.recipe;
    }

    // A batch collects every photo named; one render takes one.
    const bool batch = args.contains(QStringLiteral("--out-dir"));
    // These record what was typed, which the fields can't show: r.output may have come from the
    // recipe, and r.png is false both for "--format jpg" and for no --format.
    bool outGiven = false;
    bool formatGiven = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // Moves i past the value, so the loop does not take it for a photo or an option next. A
        // leading minus is not examined, which lets "--rotate -1.5707964" work.
        auto value = [&](QString* out) -> bool {
            if (i + 1 >= args.size())
                return false;
            *out = args.at(++i);
            return true;
        };
        QString v;
        auto number = [&](auto* out) -> QString {
            if (!value(&v))
                return QStringLiteral("%1 needs a value.").arg(a);
            if (!toNumber(v, out))
                return QStringLiteral("%1 needs a number, not \"%2\".").arg(a, v);
            return {};
        };
        QString e;
        // Help ends the parsing at once, with neither recipe nor error set, so a caller has to
        // look at helpRequested before treating an empty recipe as a failure.
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            RecipeResult h;
            h.helpRequested = true;
            return h;
        } else if (a == QLatin1String("--recipe")) {
            // The file was read before the loop; here its name is just stepped over.
            ++i;
        } else if (a == QLatin1String("--demo")) {
            r.demo = true;
        } else if (a == QLatin1String("--out") || a == QLatin1String("-o")) {
            if (!value(&r.output))
                e = QStringLiteral("%1 needs a file.").arg(a);
            outGiven = true;
        } else if (a == QLatin1String("--out-dir")) {
            // An empty name is refused because an empty outputDirectory means a single render
            // everywhere else.
            if (!value(&r.outputDirectory) || r.outputDirectory.isEmpty())
                e = QStringLiteral("%1 needs a folder.").arg(a);
        } else if (a == QLatin1String("--format")) {
            if (!value(&v))
                e = QStringLiteral("%1 needs a value.").arg(a);
            else if (v.toLower() == QLatin1String("png"))
                r.png = true;
            else if (v.toLower() == QLatin1String("jpg") || v.toLower() == QLatin1String("jpeg"))
                r.png = false;
            else
                e = QStringLiteral("--format must be jpg or png, not \"%1\".").arg(v);
            formatGiven = true;
        } else if (a == QLatin1String("--overwrite")) {
            r.overwrite = true;
        } else if (a == QLatin1String("--light")) {
            e = number(&r.edit.light);
        } else if (a == QLatin1String("--hue")) {
            e = number(&r.edit.hue);
        } else if (a == QLatin1String("--opacity")) {
            e = number(&r.edit.opacity);
        } else if (a == QLatin1String("--rotate")) {
            e = number(&r.edit.rotate);
        } else if (a == QLatin1String("--filter")) {
            e = number(&r.edit.filter);
        } else if (a == QLatin1String("--quality")) {
            e = number(&r.quality);
        } else if (a == QLatin1String("--max-pixels")) {
            e = number(&r.maxImagePixels);
        } else if (a == QLatin1String("--max-texture-side")) {
            e = number(&r.maxTextureSide);
        } else if (a == QLatin1String("--flip-horizontal")) {
            r.edit.horizontalFlip = true;
        } else if (a == QLatin1String("--flip-vertical")) {
            r.edit.verticalFlip = true;
        } else if (a == QLatin1String("--keep-location")) {
            r.keepLocation = true;
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            e = QStringLiteral("Unknown option %1.").arg(a);
        } else if (batch) {
            r.photos << a;
        } else if (r.photo.isEmpty() || recipeAt >= 0) {
            // With a recipe, a photo on the command line replaces the recipe's. Without one, a
            // second name falls to the refusal below.
            r.photo = a;
        } else {
            e = QStringLiteral("Only one photo can be rendered at a time.");
        }
        if (!e.isEmpty())
            return fail(e);
    }
    // The photo may have come from the recipe, so --demo is also refused with a recipe that names
    // one.
    if (r.demo && !r.photo.isEmpty())
        return fail(QStringLiteral("Give either a photo or --demo, not both."));
    if (batch) {
        if (outGiven)
            return fail(QStringLiteral("Give either --out or --out-dir, not both."));
        if (r.demo)
            return fail(QStringLiteral("--demo renders one picture: give --out, not --out-dir."));
        // The recipe's own photo is the batch's when the command line names none.
        if (r.photos.isEmpty() && !r.photo.isEmpty())
            r.photos << r.photo;
        // Clears the single-render fields. An output named by the recipe is dropped silently,
        // whereas a typed --out was refused above.
        r.photo.clear();
        r.output.clear();
    } else if (formatGiven || r.overwrite) {
        return fail(QStringLiteral("--format and --overwrite go with --out-dir."));
    }
    // Runs on the merged values: once --light is given, the recipe's own light no longer counts.
    if (const QString e = validate(r); !e.isEmpty())
        return fail(e);
    RecipeResult out;
    out.recipe = r;
    return out;
}
