// The recipe parser on any bytes: a recipe or an error sentence on one line,
// never both or neither; the renderer takes exactly what the document reader
// takes; and an accepted recipe, captions included, written back as JSON reads
// the same.
#include "tests/fuzz/FuzzSupport.h"

#include "app/RenderRecipe.h"
#include "edit/Recipe.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdint>

namespace {

QByteArray toJson(const RenderRecipe& r)
{
    QJsonObject o;
    o.insert(QStringLiteral("photo"), r.photo);
    o.insert(QStringLiteral("output"), r.output);
    o.insert(QStringLiteral("light"), r.edit.light);
    o.insert(QStringLiteral("hue"), double(r.edit.hue));
    o.insert(QStringLiteral("opacity"), double(r.edit.opacity));
    o.insert(QStringLiteral("rotate"), double(r.edit.rotate));
    o.insert(QStringLiteral("horizontalFlip"), r.edit.horizontalFlip);
    o.insert(QStringLiteral("verticalFlip"), r.edit.verticalFlip);
    o.insert(QStringLiteral("filter"), r.edit.filter);
    o.insert(QStringLiteral("quality"), r.quality);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

bool same(const RenderRecipe& a, const RenderRecipe& b)
{
    return a.photo == b.photo && a.output == b.output && a.demo == b.demo && a.edit.light == b.edit.light && a.edit.hue == b.edit.hue
           && a.edit.opacity == b.edit.opacity && a.edit.rotate == b.edit.rotate && a.edit.horizontalFlip == b.edit.horizontalFlip
           && a.edit.verticalFlip == b.edit.verticalFlip && a.edit.filter == b.edit.filter && a.quality == b.quality
           && a.maxImagePixels == b.maxImagePixels && a.maxTextureSide == b.maxTextureSide;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::silenceQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray json(reinterpret_cast<const char*>(data), qsizetype(size));
    const RecipeResult result = parseRecipeJson(json, QStringLiteral("/recipes"));
    fuzz::check(result.recipe.has_value() != !result.error.isEmpty(), "a recipe and an error, or neither");
    fuzz::check(!result.helpRequested, "a recipe file asked for help");

    // The whole document, captions included.
    const recipe::ParseResult document = recipe::parse(json, QStringLiteral("/recipes"));
    fuzz::check(document.recipe.has_value() != !document.error.isEmpty(), "a document and an error, or neither");
    fuzz::check(!document.error.contains(QLatin1Char('\n')) && !document.error.contains(QLatin1Char('\r')),
                "an error of more than one line");
    fuzz::check(document.recipe.has_value() == result.recipe.has_value(), "the renderer and the app read differently");
    if (document.recipe) {
        fuzz::check(document.recipe->captions.size() == result.recipe->captions.size(), "captions lost on the way");
        const recipe::ParseResult back = recipe::parse(recipe::toJson(*document.recipe), QString());
        fuzz::check(back.recipe.has_value(), "a document written back no longer reads");
        fuzz::check(back.recipe && *back.recipe == *document.recipe, "a document written back reads differently");
    }
    if (!result.recipe)
        return 0;
    const RenderRecipe& r = *result.recipe;
    // Relative paths were resolved against the recipe's folder, and so were
    // names starting with a colon, which Qt would take for its own resources.
    const auto resolved = [](const QString& p) { return p.isEmpty() || p.startsWith(QLatin1Char('/')); };
    fuzz::check(resolved(r.photo), "a relative photo path");
    fuzz::check(resolved(r.output), "a relative output path");

    // JSON cannot hold an infinity, which a huge number turns into as a float.
    if (!std::isfinite(r.edit.hue) || !std::isfinite(r.edit.opacity) || !std::isfinite(r.edit.rotate))
        return 0;
    const RecipeResult again = parseRecipeJson(toJson(r), QString());
    fuzz::check(again.recipe.has_value(), "a recipe written back as JSON no longer reads");
    fuzz::check(same(r, *again.recipe), "a recipe written back as JSON reads differently");
    return 0;
}
