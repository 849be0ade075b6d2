// The recipe parser on any bytes: a recipe or an error sentence, never both
// or neither; and an accepted recipe written back as JSON reads the same.
#include "tests/fuzz/FuzzSupport.h"

#include "app/RenderRecipe.h"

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
    o.insert(QStringLiteral("light"), r.light);
    o.insert(QStringLiteral("hue"), double(r.hue));
    o.insert(QStringLiteral("opacity"), double(r.opacity));
    o.insert(QStringLiteral("rotate"), double(r.rotate));
    o.insert(QStringLiteral("horizontalFlip"), r.horizontalFlip);
    o.insert(QStringLiteral("verticalFlip"), r.verticalFlip);
    o.insert(QStringLiteral("filter"), r.filter);
    o.insert(QStringLiteral("quality"), r.quality);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

bool same(const RenderRecipe& a, const RenderRecipe& b)
{
    return a.photo == b.photo && a.output == b.output && a.demo == b.demo && a.light == b.light && a.hue == b.hue
           && a.opacity == b.opacity && a.rotate == b.rotate && a.horizontalFlip == b.horizontalFlip
           && a.verticalFlip == b.verticalFlip && a.filter == b.filter && a.quality == b.quality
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
    if (!result.recipe)
        return 0;
    const RenderRecipe& r = *result.recipe;
    // Relative paths were resolved against the recipe's folder.
    // A path starting with a colon is a Qt resource path, which QDir counts as
    // absolute and which is therefore kept as it is.
    const auto resolved = [](const QString& p) {
        return p.isEmpty() || p.startsWith(QLatin1Char('/')) || p.startsWith(QLatin1Char(':'));
    };
    fuzz::check(resolved(r.photo), "a relative photo path");
    fuzz::check(resolved(r.output), "a relative output path");

    // JSON cannot hold an infinity, which a huge number turns into as a float.
    if (!std::isfinite(r.hue) || !std::isfinite(r.opacity) || !std::isfinite(r.rotate))
        return 0;
    const RecipeResult again = parseRecipeJson(toJson(r), QString());
    fuzz::check(again.recipe.has_value(), "a recipe written back as JSON no longer reads");
    fuzz::check(same(r, *again.recipe), "a recipe written back as JSON reads differently");
    return 0;
}
