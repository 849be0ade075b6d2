// The recipe document: what it reads, what it refuses (one line naming the key),
// and that what it writes reads back the same.
#include "edit/Recipe.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A recipe that sets many fields to values other than their defaults, so that one lost in writing
// or reading breaks the equality check. Its values must stay within the limits the parser
// enforces, such as style 16, the highest allowed. The second caption leaves font, style and
// gradient alone to cover the defaults.
recipe::Recipe sampleRecipe()
{
    recipe::Recipe r;
    r.photo = QStringLiteral("/photos/beach.jpg");
    // The rotation is -3 * pi / 2 as a float; a value that is not a multiple of a quarter turn
    // would be refused on reading.
    r.edit = {12, 0.7f, 0.35f, -4.712389f, true, false, 9};
    r.previewWidth = 668;
    r.scale = 2;
    r.systemVersion = 6.1;
    recipe::CaptionState turned;
    turned.text = QStringLiteral("Summer\nat last \u00e9");
    turned.font = QStringLiteral("GillSans-Light");
    turned.fontSize = 41;
    turned.style = 16;
    turned.color = QColor(10, 20, 30, 40);
    turned.gradientFill = true;
    turned.gradientColors = {QColor(0, 0, 0), QColor(247, 23, 78, 128), QColor(0, 0, 0)};
    // One location for each colour, each from 0 to 1, as the parser demands.
    turned.gradientLocations = {0.0, 0.45, 1.0};
    turned.gradientStart = QPointF(0, 0.25);
    turned.center = QPointF(334.5, 200.125);
    turned.size = QSizeF(301.75, 180);
    turned.translation = QPointF(-20.1, 33.3);
    // This is the float 0.3 widened to double. The round trip is compared exactly, so the writer
    // may not shorten it to 0.3.
    turned.rotation = 0.30000001192092896;
    recipe::CaptionState solid;
    solid.text = QStringLiteral("Hi");
    solid.color = QColor(255, 0, 128);
    solid.opacity = 0.5;
    solid.center = QPointF(100, 500);
    // Small enough that scaling to a 320-point preview falls below the smallest frame, which the
    // last test relies on.
    solid.size = QSizeF(120, 120);
    r.captions = {turned, solid};
    return r;
}

} // namespace

TEST(Recipe, WhatIsWrittenReadsBackTheSame)
{
    const recipe::Recipe r = sampleRecipe();
    const QByteArray json = recipe::toJson(r);
    // The directory differs from the photo's on purpose: an absolute photo path must come back
    // unchanged, not joined to it.
    const recipe::ParseResult back = recipe::parse(json, QStringLiteral("/elsewhere"));
    ASSERT_TRUE(back.recipe) << qPrintable(back.error);
    EXPECT_EQ(*back.recipe, r) << json.constData();
    // Floats are written as the short decimals they were set from.
    EXPECT_TRUE(json.contains("\"hue\": 0.7,")) << json.constData();
    // The order is red, green, blue, alpha: 10, 20, 30, 40 become 0a, 14, 1e, 28. QColor's own
    // name with alpha puts alpha first, so it cannot be used as it is.
    EXPECT_TRUE(json.contains("\"#0a141e28\"")) << json.constData();

    // Beside the recipe the photo is written by its name and read back in full.
    const QByteArray beside = recipe::toJson(r, QStringLiteral("/photos"));
    EXPECT_EQ(QJsonDocument::fromJson(beside).object().value("photo").toString(), QStringLiteral("beach.jpg"));
    const recipe::ParseResult besideBack = recipe::parse(beside, QStringLiteral("/photos"));
    ASSERT_TRUE(besideBack.recipe);
    EXPECT_EQ(besideBack.recipe->photo, r.photo);
}

TEST(Recipe, ADocumentWithoutVersionIsVersionOneAndOmittedValuesTakeTheirDefaults)
{
    const recipe::ParseResult p = recipe::parse(
        R"({"photo": "p.jpg", "light": 3, "previewWidth": 320,
            "captions": [{"text": "Hello", "center": [160, 160], "size": [200, 120]}]})",
        QStringLiteral("/r"));
    ASSERT_TRUE(p.recipe) << qPrintable(p.error);
    EXPECT_EQ(p.recipe->version, 1);
    // A relative photo path is resolved against the directory passed to parse.
    EXPECT_EQ(p.recipe->photo, QStringLiteral("/r/p.jpg"));
    EXPECT_EQ(p.recipe->edit, (recipe::EditState{3, 1.0f, 1.0f, 0.0f, false, false, 0}));
    ASSERT_EQ(p.recipe->captions.size(), 1u);
    const recipe::CaptionState& c = p.recipe->captions.front();
    EXPECT_EQ(c.style, 1);
    EXPECT_FALSE(c.gradientFill);
    EXPECT_EQ(c.color, QColor(0, 0, 0));
    EXPECT_EQ(c.opacity, 1.0);
    EXPECT_EQ(c.translation, QPointF(0, 0));
    EXPECT_EQ(c.size, QSizeF(200, 120));
}

TEST(Recipe, ABadDocumentIsRefusedWithOneLineNamingTheKey)
{
    // The members of a valid caption without its braces, so that a case can append one bad key to
    // it.
    const QByteArray caption = R"("text": "Hi", "center": [160, 160], "size": [200, 200])";
    // The added text lands inside the caption object, so it has to begin with a comma. The preview
    // width is supplied because captions without one are refused for that reason instead.
    const auto withCaption = [&](const QByteArray& more) {
        return R"({"previewWidth": 320, "captions": [{)" + caption + more + "}]}";
    };
    struct Bad {
        QByteArray json;
        const char* message;
    };
    // Each document is meant to fail for the one reason its message names. The first also holds an
    // unknown key, which shows that a version too new is reported ahead of it. The case with a
    // 50-point width removes the valid size from the shared caption, so only the bad one remains.
    // Nested errors carry the full path with indexes counted from 0, as in captions[1].text for
    // the second caption.
    const Bad bad[] = {
        {R"({"version": 2, "sparkle": true})",
         "version: this recipe is version 2, newer than this program reads (up to 1)"},
        {R"({"version": 0.5})", "version: must be a whole number from 1"},
        {R"({"photo": "a.jpg", "speed": 2})", "speed: unknown key"},
        {withCaption(R"(, "shadow": 3)"), "captions[0].shadow: unknown key"},
        {withCaption(R"(, "style": 17)"), "captions[0].style: must be a whole number from 1 to 16"},
        {withCaption(R"(, "style": 2.5)"), "captions[0].style: must be a whole number from 1 to 16"},
        {withCaption(R"(, "color": "red")"), "captions[0].color: must be a colour written #rrggbbaa"},
        {withCaption(R"(, "color": "#12345g78")"), "captions[0].color: must be a colour written #rrggbbaa"},
        {withCaption(R"(, "gradient": {"colors": ["#000000ff", "#ffffff"], "locations": [0]})"),
         "captions[0].gradient.locations: must be a list of numbers from 0 to 1, one for each colour"},
        {withCaption(R"(, "gradient": {"colors": ["#000000ff", 7]})"),
         "captions[0].gradient.colors[1]: must be a colour written #rrggbbaa"},
        {R"({"previewWidth": 320, "captions": [{"text": "a", "center": [1, 1], "size": [200, 200]},
                                              {"center": [1, 1], "size": [200, 200]}]})",
         "captions[1].text: missing"},
        {withCaption(R"(, "size": [50, 200])").replace(R"("size": [200, 200], )", ""),
         "captions[0].size: must be two numbers [width, height] from 114 to 5000"},
        {R"({"captions": [{"text": "a", "center": [1, 1], "size": [200, 200]}]})",
         "previewWidth: missing (captions are placed in preview points)"},
        {R"({"previewWidth": 500})", "previewWidth: must be 320 or 668"},
        {R"({"light": 51})", "light: must be a whole number from 1 to 50"},
        {R"({"hue": "0.5"})", "hue: must be a number from 0 to 2"},
        {R"({"rotate": 1})", "rotate: must be a whole number of quarter turns (a multiple of pi/2 radians)"},
        {R"({"verticalFlip": 1})", "verticalFlip: must be true or false"},
        {R"({"scale": 4})", "scale: must be a number from 1 to 3"},
        {R"({"systemVersion": "7"})", "systemVersion: must be a number from 1 to 100"},
        {"[1, 2]", "The recipe must be a JSON object."},
    };
    for (const Bad& b : bad) {
        const recipe::ParseResult p = recipe::parse(b.json, QString());
        EXPECT_FALSE(p.recipe) << b.json.constData();
        // The whole message is compared, so rewording one in the parser means changing it here
        // too.
        EXPECT_EQ(p.error.toStdString(), b.message) << b.json.constData();
    }
    const recipe::ParseResult broken = recipe::parse("{\"photo\": ", QString());
    // Only the start is checked for broken JSON, leaving the rest of the message free to vary.
    EXPECT_TRUE(broken.error.startsWith("The recipe is not valid JSON")) << qPrintable(broken.error);
}

TEST(Recipe, CaptionsMoveToAnotherPreviewWidthWithTheirMarginsKept)
{
    recipe::Recipe r = sampleRecipe(); // a 668-point preview
    const recipe::Recipe phone = recipe::scaledToPreview(r, 320);
    // About 0.479. Centre, translation and font size are multiplied by it directly, while the
    // frame size is not, because of its fixed margins.
    const qreal f = 320.0 / 668.0;
    const recipe::CaptionState& c = phone.captions.front();
    EXPECT_EQ(phone.previewWidth, 320);
    EXPECT_DOUBLE_EQ(c.center.x(), 334.5 * f);
    EXPECT_DOUBLE_EQ(c.translation.y(), 33.3 * f);
    EXPECT_DOUBLE_EQ(c.fontSize, 41 * f);
    // The content box scales, the 52-point handle margins stay, and no frame gets
    // smaller than the overlay's smallest.
    EXPECT_DOUBLE_EQ(c.size.width(), (301.75 - 104) * f + 104);
    // Here (120 - 104) * f + 104 is about 111.7, which is raised to the minimum of 114. The first
    // caption's width comes to about 198.7, so it is not affected.
    EXPECT_DOUBLE_EQ(phone.captions.back().size.height(), 114);
    // Scaling to the width a recipe already has must change nothing, not even by rounding.
    EXPECT_EQ(recipe::scaledToPreview(r, 668), r);
}
