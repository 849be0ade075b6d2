// The effect text label: shadow geometry, style flags, the solid and gradient
// drawing modes and their layers, the fallbacks of both drawing paths, and the
// text measuring the caption fits its font with.
#include "captions/FxLable.h"
#include "captions/TextDrawing.h"
#include "platform/kit/Device.h"

#include <QCoreApplication>
#include <QPainter>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using captions::FxLable;
using captions::ShadowInfo;

namespace {

// The label takes its newer drawing path when the system version is at least 7 and the older one
// below that. These two values fall on either side of that threshold, so a loop over both runs a
// test on both paths.
constexpr double kNewer = 7.0;
constexpr double kOlder = 6.1;

// A label whose "A" measures as a font would in which it is 20 × 24 points.
class LetterA20x24 : public FxLable
{
public:
    using FxLable::FxLable;

protected:
    // With this size the expected shadow figures are exact by hand: a tenth of the width is 2,
    // 0.15 of it is 3, and a twentieth of the height is 1.2. No installed font can alter them.
    QSizeF measureLetterA() const override { return QSizeF(20, 24); }
};

// The device profile is global state that labels and rendering read, and the tests change its
// version and scale freely. Saving it before a test and restoring it afterwards keeps those
// changes from reaching the next test.
class FxLableTest : public ::testing::Test
{
protected:
    void SetUp() override { m_saved = kit::Device::current(); }
    void TearDown() override { kit::Device::setCurrent(m_saved); }

    // Leaving out the scale sets it to 1 rather than keeping the present one. A caller that wants
    // to preserve the scale has to pass it in, as makeLabel does.
    static void useDevice(double version, qreal scale = 1)
    {
        // Starting from a copy of the current profile leaves its other fields as they were.
        kit::DeviceProfile p = kit::Device::current();
        p.systemVersion = version;
        p.scale = scale;
        kit::Device::setCurrent(p);
    }

    static QFont helvetica(int pixels, bool bold = false)
    {
        QFont f(QStringLiteral("Helvetica"));
        f.setPixelSize(pixels);
        f.setBold(bold);
        return f;
    }

    // A label of the given style laid out with room around its text.
    template <typename Label = FxLable>
    static std::unique_ptr<Label> makeLabel(double version, int type, const QString& text = QStringLiteral("Aging"),
                                            const QColor& colour = Qt::white, int pixels = 40)
    {
        // This has to come before the label is constructed, because the label reads the version
        // only at creation. The current scale is passed along so that a test which chose scale 2
        // beforehand still gets it here.
        useDevice(version, kit::Device::scale());
        auto label = std::make_unique<Label>(QRectF(0, 0, 240, 80));
        label->setFont(helvetica(pixels, true));
        label->setText(text);
        label->setPureColor(colour);
        label->setType(type);
        return label;
    }

    // Both colour stops are equal, so the gradient paints one flat colour whose pixels countNear
    // can count. A later setPureColor takes the label out of gradient mode, so tests that change
    // the pure colour and want the gradient call setColorType(1) again afterwards.
    static void useGradient(FxLable& label, const QColor& colour)
    {
        kit::Gradient g;
        g.colors = {colour, colour};
        label.gradientLayer()->setGradient(g);
        label.setColorType(1);
    }

    static QImage render(FxLable& label) { return kit::renderToImage(&label, kit::Device::scale()); }

    // Stops at the first pixel with any alpha at all. A null image has no rows and so counts as
    // transparent, while a non-empty image without an alpha channel never does.
    static bool isTransparent(const QImage& image)
    {
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < argb.height(); ++y)
            for (int x = 0; x < argb.width(); ++x)
                if (qAlpha(argb.pixel(x, y)) != 0)
                    return false;
        return true;
    }

    // Pixels of `image` within `tolerance` of `colour` and at least half opaque.
    static int countNear(const QImage& image, const QColor& colour, int tolerance = 40)
    {
        // ARGB32 holds colours not multiplied by alpha, so a half-covered edge pixel still shows
        // its true colour. With the default tolerance, Qt::green accepts red and blue up to 40 and
        // green from 215.
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        int n = 0;
        for (int y = 0; y < argb.height(); ++y)
            for (int x = 0; x < argb.width(); ++x) {
                const QRgb p = argb.pixel(x, y);
                if (qAlpha(p) >= 128 && std::abs(qRed(p) - colour.red()) <= tolerance &&
                    std::abs(qGreen(p) - colour.green()) <= tolerance && std::abs(qBlue(p) - colour.blue()) <= tolerance)
                    ++n;
            }
        return n;
    }

    // Pixels where a and b differ by more than 32 in some channel.
    static int differingPixels(const QImage& a, const QImage& b)
    {
        // Images of different size return the sum of both areas, more than any pixel comparison
        // could count: 10 × 10 against 10 × 12 gives 220. A size mismatch therefore fails a check
        // for zero instead of reading outside the smaller image.
        if (a.size() != b.size())
            return a.width() * a.height() + b.width() * b.height();
        const QImage x = a.convertToFormat(QImage::Format_ARGB32);
        const QImage y = b.convertToFormat(QImage::Format_ARGB32);
        int n = 0;
        for (int j = 0; j < x.height(); ++j)
            for (int i = 0; i < x.width(); ++i) {
                const QRgb p = x.pixel(i, j);
                const QRgb q = y.pixel(i, j);
                // Alpha is compared like the colour channels, so a change in coverage counts even
                // where the colour is the same. Differences of up to 32 pass, which leaves out
                // slight changes in edge smoothing.
                if (std::abs(qAlpha(p) - qAlpha(q)) > 32 || std::abs(qRed(p) - qRed(q)) > 32 ||
                    std::abs(qGreen(p) - qGreen(q)) > 32 || std::abs(qBlue(p) - qBlue(q)) > 32)
                    ++n;
            }
        return n;
    }

    kit::DeviceProfile m_saved;
};

// --- Shadow geometry and flags ---------------------------------------------------------

TEST_F(FxLableTest, ShadowGeometryFollowsTheLetterA)
{
    struct Case {
        int type;
        float blur;
        QSizeF offset;
    };
    // For the 20 × 24 letter, the first row expects blur 0.1 × 20 = 2 and offset (2, 0.05 × 24 =
    // 1.2), and the second row blur 0.15 × 20 = 3 with no offset. The remaining styles but style 2
    // have no shadow, and neither do 0 and 17, which lie outside the styles 1 to 16.
    const Case cases[] = {
        {3, 2.0f, {2, 1.2}},  {4, 2.0f, {2, 1.2}}, {10, 2.0f, {2, 1.2}}, {11, 2.0f, {2, 1.2}}, {14, 2.0f, {2, 1.2}},
        {5, 3.0f, {0, 0}},    {6, 3.0f, {0, 0}},   {7, 3.0f, {0, 0}},    {13, 3.0f, {0, 0}},   {16, 3.0f, {0, 0}},
        {2, 1.0f, {0, 1}},    {1, 0.0f, {0, 0}},   {8, 0.0f, {0, 0}},    {9, 0.0f, {0, 0}},    {12, 0.0f, {0, 0}},
        {15, 0.0f, {0, 0}},   {0, 0.0f, {0, 0}},   {17, 0.0f, {0, 0}},
    };
    for (double version : {kNewer, kOlder})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "version " << version << " style " << c.type);
            auto label = makeLabel<LetterA20x24>(version, c.type);
            const ShadowInfo s = label->calShadow();
            EXPECT_FLOAT_EQ(s.blurRadius, c.blur);
            EXPECT_FLOAT_EQ(float(s.offset.width()), float(c.offset.width()));
            EXPECT_FLOAT_EQ(float(s.offset.height()), float(c.offset.height()));
            // The geometry returned must also be what the label itself holds, since the two are
            // read through different calls.
            EXPECT_EQ(label->shadowInfo(), s);
        }
}

// Uses the plain label rather than the fixed letter size, so the proportions are checked against a
// real measurement of the label's own font.
TEST_F(FxLableTest, ShadowGeometryMeasuresTheLabelsFont)
{
    for (double version : {kNewer, kOlder}) {
        auto label = makeLabel(version, 3);
        captions::TextAttributes fontOnly;
        fontOnly.font = label->font();
        // Each path is compared with its own measuring call. The older one rounds up to whole
        // points, so the two can give different sizes for the same font, and using the wrong one
        // would shift the expected blur.
        const QSizeF a = version >= 7 ? captions::measureText(QStringLiteral("A"), fontOnly, FLT_MAX)
                                      : captions::measureTextV6(QStringLiteral("A"), label->font(), FLT_MAX);
        // Without this guard, a font that measured as zero would make each product below zero and
        // the comparisons would prove nothing.
        ASSERT_GT(a.width(), 10);
        const ShadowInfo s = label->calShadow();
        EXPECT_FLOAT_EQ(s.blurRadius, float(0.1 * a.width()));
        EXPECT_FLOAT_EQ(float(s.offset.width()), float(0.1 * a.width()));
        EXPECT_FLOAT_EQ(float(s.offset.height()), float(0.05 * a.height()));
        // Style 5 takes 0.15 of the width where style 3 takes 0.1, so the same measurement has to
        // yield a different blur once the type changes.
        label->setType(5);
        EXPECT_FLOAT_EQ(label->calShadow().blurRadius, float(0.15 * a.width()));
    }
}

TEST_F(FxLableTest, SetTypeDerivesTheGradientModeFlags)
{
    auto label = makeLabel(kNewer, 1);
    // The range runs past the styles 1 to 16 at both ends, so that unknown numbers are shown to
    // keep their value in type() while getting no extra shadow or border.
    for (int t = -1; t <= 18; ++t) {
        label->setType(t);
        // This is not the same set as the styles with a shadow geometry: 5, 13 and 16 have a blur
        // radius but do not set the flag.
        const bool shadow = t == 2 || t == 3 || t == 4 || t == 6 || t == 7 || t == 10 || t == 11 || t == 14;
        EXPECT_EQ(label->type(), t);
        EXPECT_EQ(label->extraShadow(), shadow) << t;
        EXPECT_EQ(label->extraBorder(), t >= 8 && t <= 11) << t;
        // Only 8 and 10 give black. White is also the answer for styles that have no outline at
        // all.
        EXPECT_EQ(label->getBorderColor(), QColor(t == 8 || t == 10 ? Qt::black : Qt::white)) << t;
    }
}

TEST_F(FxLableTest, CreationSettingsAndLayerTree)
{
    for (double version : {kNewer, kOlder}) {
        useDevice(version);
        FxLable label(QRectF(10, 10, 100, 40));
        EXPECT_EQ(label.isIOS7(), version >= 7);
        EXPECT_EQ(label.type(), 1);
        EXPECT_EQ(label.colorType(), 0);
        EXPECT_TRUE(label.needShadow());
        EXPECT_EQ(label.pureColor(), QColor(Qt::white));
        EXPECT_EQ(label.numberOfLines(), 0);
        // The views nest in a chain: the label holds the bottom view, which holds the gradient
        // layer, which holds the top view. Hiding the bottom view therefore hides the whole
        // gradient drawing.
        EXPECT_EQ(label.gradientBottom()->superview(), &label);
        EXPECT_EQ(label.gradientLayer()->superview(), label.gradientBottom());
        EXPECT_EQ(label.gradientTop()->superview(), label.gradientLayer());
        ASSERT_NE(label.gradientMask(), nullptr);
        // The bottom view starts out invisible because the label begins in solid-colour mode. A
        // gradient drawing raises its alpha to 1.
        EXPECT_EQ(label.gradientBottom()->alpha(), 0);
        // The version is read once, at creation.
        useDevice(version >= 7 ? kOlder : kNewer);
        EXPECT_EQ(label.isIOS7(), version >= 7);
    }
}

// --- Drawing modes --------------------------------------------------------------------------

TEST_F(FxLableTest, GradientDrawOfAShadowStyleDropsTheShadowFromLaterDrawing)
{
    for (double version : {kNewer, kOlder}) {
        auto label = makeLabel(version, 3);
        // Taken before any gradient drawing, as the reference for what must survive it. The check
        // below rules out an empty geometry, which would make the later comparisons meaningless.
        const ShadowInfo geometry = label->calShadow();
        ASSERT_GT(geometry.blurRadius, 0);
        useGradient(*label, Qt::green);
        label->drawTextInRect(label->bounds());
        // In gradient mode the shadow is in the bottom view's image, so the label's own shadow
        // state is cleared. calShadow() must still work out the same geometry from the style and
        // font, as it does not depend on that cleared state.
        EXPECT_FALSE(label->needShadow());
        EXPECT_EQ(label->shadowInfo(), ShadowInfo{});
        EXPECT_EQ(label->calShadow(), geometry);
        EXPECT_FALSE(label->gradientBottom()->contents().isNull());
        EXPECT_EQ(label->gradientBottom()->alpha(), 1);
        // A solid-colour draw brings the shadow back.
        label->setPureColor(Qt::white);
        label->drawTextInRect(label->bounds());
        EXPECT_TRUE(label->needShadow());
        EXPECT_EQ(label->shadowInfo(), geometry);
    }
}

TEST_F(FxLableTest, SwitchingToASolidColourHidesTheGradientAtOnce)
{
    for (double version : {kNewer, kOlder}) {
        auto label = makeLabel(version, 10, QStringLiteral("Aging"), Qt::white);
        // Green occurs neither in the white text colour nor in the black border of style 10, so
        // green pixels can come only from the gradient.
        useGradient(*label, Qt::green);
        const QImage gradient = render(*label);
        EXPECT_GT(countNear(gradient, Qt::green), 200);
        EXPECT_EQ(label->gradientBottom()->alpha(), 1);

        // setPureColor alone has to leave gradient mode; setColorType(0) is deliberately not
        // called. One render later the bottom view must be hidden, and a single green pixel would
        // mean that a gradient layer still shows.
        label->setPureColor(Qt::blue);
        const QImage solid = render(*label);
        EXPECT_EQ(label->gradientBottom()->alpha(), 0);
        EXPECT_EQ(countNear(solid, Qt::green), 0);
        EXPECT_GT(countNear(solid, Qt::blue), 200);
    }
}

TEST_F(FxLableTest, GradientOutlinesShowInTheBorderColourInsideTheText)
{
    for (double version : {kNewer, kOlder})
        for (int type : {8, 9, 10, 11}) {
            SCOPED_TRACE(testing::Message() << "version " << version << " style " << type);
            // The pure colour is red, which matches neither the green gradient nor the black or
            // white borders, so it cannot add to either count below.
            auto label = makeLabel(version, type, QStringLiteral("Aging"), Qt::red, 60);
            label->setFrame(QRectF(0, 0, 260, 90));
            useGradient(*label, Qt::green);
            const QImage image = render(*label);
            const QColor border = type == 8 || type == 10 ? Qt::black : Qt::white;
            // The tolerance is 60 rather than 40 because an outline is thin and many of its pixels
            // blend with the green beside them.
            EXPECT_GT(countNear(image, border, 60), 40);
            EXPECT_GT(countNear(image, Qt::green), 200);
            EXPECT_FALSE(label->gradientTop()->contents().isNull());
            if (type == 8 || type == 9) {
                // No shadow layer for these: whatever shows lies inside the mask.
                const QImage mask = label->gradientMask()->contents().convertToFormat(QImage::Format_ARGB32);
                const QImage shown = image.convertToFormat(QImage::Format_ARGB32);
                // The loop reads both images at the same coordinates, so it may run only when
                // their sizes agree.
                ASSERT_EQ(mask.size(), shown.size());
                int outside = 0;
                for (int y = 0; y < shown.height(); ++y)
                    for (int x = 0; x < shown.width(); ++x)
                        if (qAlpha(mask.pixel(x, y)) == 0 && qAlpha(shown.pixel(x, y)) != 0)
                            ++outside;
                EXPECT_EQ(outside, 0);
            }
        }
}

// The label keeps the layer images of the state it leaves: going back to it
// shows what a label drawn afresh in that state shows, whatever was changed
// in between, a solid-colour drawing included (and a third state draws anew).
TEST_F(FxLableTest, GradientLayersShownAgainEqualAFreshDrawing)
{
    using Change = std::function<void(FxLable&)>;
    // Each entry alters one aspect of the label. The colour entry needs its second call because
    // setPureColor switches to solid drawing, and without it the gradient layers would not be
    // drawn for the new colour.
    const std::pair<const char*, Change> changes[] = {
        {"font", [](FxLable& l) { l.setFont(helvetica(28, true)); }},
        {"text", [](FxLable& l) { l.setText(QStringLiteral("Dusk")); }},
        {"style", [](FxLable& l) { l.setType(10); }},
        {"colour", [](FxLable& l) { l.setPureColor(Qt::yellow); l.setColorType(1); }},
        {"frame", [](FxLable& l) { l.setFrame(QRectF(0, 0, 200, 100)); }},
    };
    // The copies share their pixels with the layers until one side is modified, so a saved vector
    // keeps showing the earlier state after the label draws again.
    const auto layers = [](FxLable& l) {
        return std::vector<QImage>{l.gradientBottom()->contents(), l.gradientTop()->contents(),
                                   l.gradientMask()->contents()};
    };
    for (double version : {kNewer, kOlder})
        for (int type : {3, 9}) // a shadow style, an outline style
            for (const auto& [name, change] : changes) {
                SCOPED_TRACE(testing::Message() << "version " << version << " style " << type << " " << name);
                auto fresh = makeLabel(version, type, QStringLiteral("Aging"), Qt::white, 40);
                useGradient(*fresh, Qt::green);
                fresh->drawTextInRect(fresh->bounds());
                const std::vector<QImage> expected = layers(*fresh);

                auto label = makeLabel(version, type, QStringLiteral("Aging"), Qt::white, 40);
                useGradient(*label, Qt::green);
                label->drawTextInRect(label->bounds());
                change(*label);
                label->drawTextInRect(label->bounds());
                const std::vector<QImage> changed = layers(*label);
                // The change must alter at least one of the three layers. If it did not, returning
                // to the first state would match even if the label never redrew.
                EXPECT_NE(changed, expected);
                // Back to the first state.
                label->setFont(helvetica(40, true));
                label->setText(QStringLiteral("Aging"));
                // All properties are set back, whichever one was changed, so the same steps serve
                // each entry. The colour type follows the pure colour because setPureColor would
                // undo it.
                label->setType(type);
                label->setPureColor(Qt::white);
                label->setColorType(1);
                label->setFrame(QRectF(0, 0, 240, 80));
                label->drawTextInRect(label->bounds());
                EXPECT_EQ(layers(*label), expected);
                // Reusing kept images must also leave the same shadow state as a real drawing. For
                // style 3 that means needShadow() is false, or the next drawing would add the
                // shadow again.
                EXPECT_EQ(label->needShadow(), fresh->needShadow());
                // Through a solid-colour drawing and back.
                label->setColorType(0);
                label->drawTextInRect(label->bounds());
                label->setColorType(1);
                label->drawTextInRect(label->bounds());
                EXPECT_EQ(layers(*label), expected);
                EXPECT_EQ(label->needShadow(), fresh->needShadow());
                // Back to the changed state again, then a third one drawn anew.
                change(*label);
                label->drawTextInRect(label->bounds());
                EXPECT_EQ(layers(*label), changed);
                // A font size used in neither earlier state, so no kept image can fit and the
                // layers have to be drawn anew.
                label->setFont(helvetica(33, true));
                label->drawTextInRect(label->bounds());
                auto third = makeLabel(version, type, QStringLiteral("Aging"), Qt::white, 33);
                change(*third);
                // The font is set after the change because the font entry sets 28 itself. In the
                // other order, this label would end at 28 while the one it is compared with is at
                // 33.
                third->setFont(helvetica(33, true));
                useGradient(*third, Qt::green);
                third->drawTextInRect(third->bounds());
                EXPECT_EQ(layers(*label), layers(*third));
            }
}

TEST_F(FxLableTest, OtherStyleNumbersFallBackWithNoGeometry)
{
    // Older path: 15, 16 and anything above 14 draw as style 14, each with its
    // own geometry; newer path: anything outside 1–15 draws as style 16.
    struct Case {
        double version;
        int type;
        int like;
    };
    const Case cases[] = {{kOlder, 15, 14}, {kOlder, 17, 14}, {kOlder, 0, 14}, {kNewer, 17, 16}, {kNewer, 0, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " style " << c.type);
        auto label = makeLabel(c.version, c.type);
        auto model = makeLabel(c.version, c.like);
        model->setNeedShadow(false); // the model's style without its geometry
        const QRectF r = label->bounds();
        const QImage drawn = label->drawTextMask(r);
        // Checked first because two blank masks would also agree with each other, and the
        // comparison would then pass without any text having been drawn.
        EXPECT_FALSE(isTransparent(drawn));
        EXPECT_EQ(differingPixels(drawn, model->drawTextMask(r)), 0);
    }
    // Style 16 on the older path keeps its own (glow) geometry.
    auto sixteen = makeLabel(kOlder, 16);
    auto fifteen = makeLabel(kOlder, 15);
    // If 16 lost its geometry on the older path, both would draw as a bare style 14 and the images
    // would match.
    EXPECT_GT(differingPixels(sixteen->drawTextMask(sixteen->bounds()), fifteen->drawTextMask(fifteen->bounds())),
              100);
}

TEST_F(FxLableTest, EmptyTextDrawsNothing)
{
    for (double version : {kNewer, kOlder})
        for (int type : {1, 3, 8, 10, 12, 16}) {
            SCOPED_TRACE(testing::Message() << "version " << version << " style " << type);
            // The styles cover plain, shadowed, outlined, shadowed and outlined, hollow and
            // glowing text, each of which must cope with no glyphs.
            auto label = makeLabel(version, type, QString());
            const QRectF r = label->bounds();
            EXPECT_TRUE(isTransparent(label->drawTextMask(r)));
            EXPECT_TRUE(isTransparent(render(*label)));
            useGradient(*label, Qt::green);
            EXPECT_TRUE(isTransparent(render(*label)));
            // The shadow and border images are requested only from styles whose flags call for
            // them: of those listed, 3 and 10 for the shadow, 8 and 10 for the border.
            if (label->extraShadow()) {
                EXPECT_TRUE(isTransparent(label->getShadowImage(r)));
            }
            if (label->extraBorder()) {
                EXPECT_TRUE(isTransparent(label->getBorderImage(r)));
            }
        }
}

TEST_F(FxLableTest, ImagesAreAtTheScreensScale)
{
    useDevice(kNewer, 2);
    auto label = makeLabel(kNewer, 10);
    // The half point gives a whole number of pixels at scale 2: 120.5 × 2 = 241 by 50 × 2 = 100.
    // Rounding the width to whole points before scaling would give 240 or 242 instead.
    label->setFrame(QRectF(0, 0, 120.5, 50));
    for (const QImage& image : {label->drawTextMask(label->bounds()), label->getShadowImage(label->bounds()),
                                label->getBorderImage(label->bounds()), label->drawTextMask_iOS6(label->bounds())}) {
        EXPECT_EQ(image.size(), QSize(241, 100));
        EXPECT_EQ(image.devicePixelRatio(), 2.0);
    }
    // The older mask is opaque, so a test of its alpha, such as isTransparent, says nothing about
    // whether text was drawn in it.
    EXPECT_FALSE(label->drawTextMask_iOS6(label->bounds()).hasAlphaChannel());
}

// --- What each style looks like -------------------------------------------------------------

TEST_F(FxLableTest, EveryStyleLooksDifferent)
{
    for (double version : {kNewer, kOlder}) {
        std::vector<QImage> images;
        for (int type = 1; type <= 16; ++type) {
            // The text colour is neither black nor white, so outlines in either colour stand out
            // from the fill.
            auto label = makeLabel(version, type, QStringLiteral("Aging"), QColor(250, 180, 40));
            images.push_back(render(*label));
        }
        for (int a = 1; a <= 16; ++a)
            for (int b = a + 1; b <= 16; ++b) {
                // On the older path 15 is 14 without geometry, which under a
                // hollow outline is 12; 16 is 14 with a glow.
                if (version < 7 && ((a == 12 && b == 15) || (a == 14 && b == 15)))
                    continue;
                // Images are stored from index 0 and styles count from 1, hence the subtraction.
                // Each unordered pair is compared once, which makes 120 pairs on the newer path
                // and 118 on the older, where two are skipped.
                EXPECT_GT(differingPixels(images[size_t(a - 1)], images[size_t(b - 1)]), 30)
                    << "version " << version << ": styles " << a << " and " << b;
            }
    }
}

TEST_F(FxLableTest, ShadowStylesPaintOutsideTheLetters)
{
    for (double version : {kNewer, kOlder}) {
        // Style 1 draws only the letters. With the same text, font and frame, its pixels line up
        // with those of the other styles and mark where the letters are.
        auto plain = makeLabel(version, 1);
        const QImage letters = render(*plain).convertToFormat(QImage::Format_ARGB32);
        for (int type : {2, 3, 4, 5, 6, 7, 10, 11, 13, 14, 16}) {
            auto label = makeLabel(version, type);
            const QImage image = render(*label).convertToFormat(QImage::Format_ARGB32);
            int outside = 0;
            // A pixel counts only where the plain letters leave no trace at all and the style
            // paints with alpha above 64, so neither smoothed letter edges nor the faint rim of a
            // blur is mistaken for a shadow.
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qAlpha(letters.pixel(x, y)) == 0 && qAlpha(image.pixel(x, y)) > 64)
                        ++outside;
            EXPECT_GT(outside, 40) << "version " << version << " style " << type;
        }
    }
}

TEST_F(FxLableTest, HollowStylesLeaveTheInsideOfAThickStemEmpty)
{
    for (double version : {kNewer, kOlder}) {
        // A wide-stemmed "I" centred in the label: the middle of its stem.
        auto probe = [&](int type) {
            auto label = makeLabel(version, type, QStringLiteral("I"), QColor(250, 180, 40), 160);
            label->setFrame(QRectF(0, 0, 100, 200));
            const QImage image = render(*label).convertToFormat(QImage::Format_ARGB32);
            const QSizeF text = captions::measureText(label->text(), label->attrbs(), FLT_MAX);
            // The frame is 100 points wide, so x = 50 is the middle of the centred stem, and 0.45
            // of the text height falls between its ends. Points are used directly as pixel
            // positions, which holds at scale 1.
            return qAlpha(image.pixel(50, int(text.height() * 0.45)));
        };
        // The solid style is the control: full opacity proves that the probed point lies inside
        // the stem. Only then does a transparent pixel in style 12 show that the stem is hollow.
        EXPECT_EQ(probe(1), 255);
        EXPECT_EQ(probe(12), 0);
        // The shadow or glow of these styles may spread into the hollow, so the limit is half
        // opacity instead of zero.
        EXPECT_LT(probe(13), 128);
        EXPECT_LT(probe(14), 128);
    }
}

TEST_F(FxLableTest, OutlinesDrawInTheirColour)
{
    for (double version : {kNewer, kOlder}) {
        // The fill is the opposite of the outline colour in both labels, so pixels of the outline
        // colour cannot come from the letters' inside. The plain white label confirms that no
        // black appears without an outline.
        auto black = makeLabel(version, 8, QStringLiteral("Aging"), Qt::white, 60);
        auto white = makeLabel(version, 9, QStringLiteral("Aging"), Qt::black, 60);
        auto plain = makeLabel(version, 1, QStringLiteral("Aging"), Qt::white, 60);
        for (auto* label : {black.get(), white.get(), plain.get()})
            label->setFrame(QRectF(0, 0, 260, 90));
        EXPECT_GT(countNear(render(*black), Qt::black), 40);
        EXPECT_GT(countNear(render(*white), Qt::white), 40);
        EXPECT_EQ(countNear(render(*plain), Qt::black), 0);
    }
}

// --- Measuring ------------------------------------------------------------------------------

TEST_F(FxLableTest, MeasuringIsRobust)
{
    struct Case {
        const char* name;
        QString text;
        qreal width;
    };
    const QString longWord(200, QChar('W'));
    const Case cases[] = {
        {"empty", QString(), 100},
        {"spaces", QStringLiteral("      "), 100},
        {"unbreakable", longWord, 80},
        {"narrower than a letter", QStringLiteral("Wide"), 1},
        {"emoji", QStringLiteral("Fun \U0001F600\U0001F389 times"), 100},
        {"right to left", QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD \u0645\u0631\u062D\u0628\u0627"), 100},
        {"combining marks", QStringLiteral("e\u0301\u0301\u0301 a\u0308o\u0302 Z\u0335\u0336"), 100},
        {"hard breaks", QStringLiteral("one\n\ntwo\r\nthree\u2028four"), 100},
        {"unlimited", QStringLiteral("one line of text"), FLT_MAX},
    };
    const QFont font = helvetica(28);
    captions::TextAttributes attributes;
    attributes.font = font;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both measuring calls face the same inputs and limits, so a case that breaks only one of
        // them is still caught.
        for (bool older : {false, true}) {
            const QSizeF size = older ? captions::measureTextV6(c.text, font, c.width)
                                      : captions::measureText(c.text, attributes, c.width);
            EXPECT_TRUE(std::isfinite(size.width()) && std::isfinite(size.height()));
            EXPECT_GE(size.width(), 0);
            // Only truly empty text measures zero in both directions. Text made of spaces still
            // takes up a line and must have a height.
            if (c.text.isEmpty()) {
                EXPECT_EQ(size, QSizeF(0, 0));
            } else {
                EXPECT_GT(size.height(), 0);
            }
            // At most one letter wider than the width.
            EXPECT_LE(size.width(), std::max<qreal>(c.width + 1, 40));
            QImage image(200, 400, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            // The drawing calls only have to get through these texts; their pixels are not
            // checked. The unlimited width is replaced by 200, the width of the image.
            captions::drawText(&p, c.text, QRectF(0, 0, c.width < 1000 ? c.width : 200, 400), attributes);
            captions::drawTextV6(&p, c.text, QRectF(0, 0, 100, 400), font, captions::ContextTextState());
        }
    }
    // The long word wraps onto several lines; the hard breaks give five lines.
    const qreal line = captions::measureText(QStringLiteral("W"), attributes, FLT_MAX).height();
    // Two hundred letters in 80 points need many lines even though the word offers no place to
    // break, so wrapping has to fall back to breaking between letters.
    EXPECT_GT(captions::measureText(longWord, attributes, 80).height(), 10 * line);
    // The lines are "one", an empty one, "two", "three" and "four". The empty line keeps its full
    // height, "\\r\\n" counts as a single break, and the line separator U+2028 breaks as well.
    EXPECT_NEAR(captions::measureText(QStringLiteral("one\n\ntwo\r\nthree\u2028four"), attributes, 100).height(),
                5 * line, 0.01);
}

TEST_F(FxLableTest, MeasuringWrapsAtWordsWithinTheWidth)
{
    captions::TextAttributes attributes;
    attributes.font = helvetica(28);
    const QString text = QStringLiteral("golden light over the evening sea");
    const QSizeF oneLine = captions::measureText(text, attributes, FLT_MAX);
    const QSizeF wrapped = captions::measureText(text, attributes, oneLine.width() / 2);
    EXPECT_LE(wrapped.width(), oneLine.width() / 2);
    // The wrapped height has to be a whole multiple of one line's height, so no extra spacing is
    // added between lines. Half the width can never hold the text in one line, hence at least 2.
    const qreal lines = wrapped.height() / oneLine.height();
    EXPECT_GE(lines, 2);
    EXPECT_NEAR(lines, std::round(lines), 1e-6);
    // Cached layouts answer for their own width only.
    EXPECT_EQ(captions::measureText(text, attributes, FLT_MAX), oneLine);
    // A larger font measures larger; the older call rounds up to whole points.
    attributes.font = helvetica(40);
    EXPECT_GT(captions::measureText(text, attributes, FLT_MAX).width(), oneLine.width());
    const QSizeF older = captions::measureTextV6(text, helvetica(28), FLT_MAX);
    // The older size is the newer one rounded up in each direction: 100.2 × 33.5 would become 101
    // × 34.
    EXPECT_EQ(older, QSizeF(std::ceil(oneLine.width()), std::ceil(oneLine.height())));
}

} // namespace

// The glyph coverage is rasterised once and every fill, stroke and shadow
// shape of a drawing is composited from it: each style on both paths, solid
// and in gradient, draws the same pixels as when the painter rasterises each
// of them itself.
TEST_F(FxLableTest, DrawingFromCachedCoverageEqualsThePaintersOwn)
{
    const auto draw = [&](double version, int type, bool gradient, bool cached) {
        // The switch applies to all drawing, not to one label, so it is set before the label is
        // made and stays in force through the render.
        captions::setInkCoverage(cached);
        auto label = makeLabel(version, type, QStringLiteral("Wavy fig, AVA"), QColor(250, 200, 40), 37);
        // At scale 2 the size becomes 503.4 × 186.8 pixels, so the frame does not end on a pixel
        // boundary and rounding differences between the two ways of drawing would show.
        label->setFrame(QRectF(3.3, 0, 251.7, 93.4));
        if (gradient)
            useGradient(*label, Qt::green);
        return render(*label);
    };
    useDevice(kNewer, 2);
    for (double version : {kNewer, kOlder})
        for (int type = 1; type <= 16; ++type)
            for (bool gradient : {false, true}) {
                SCOPED_TRACE(testing::Message() << "version " << version << " style " << type << " gradient "
                                                << gradient);
                const QImage reference = draw(version, type, gradient, false);
                const QImage cached = draw(version, type, gradient, true);
                // The pixel loop takes its bounds from one image and reads both, so a size
                // mismatch has to end the test here.
                ASSERT_EQ(cached.size(), reference.size());
                int worst = 0;
                for (int y = 0; y < cached.height(); ++y)
                    for (int x = 0; x < cached.width(); ++x) {
                        const QRgb p = cached.pixel(x, y), q = reference.pixel(x, y);
                        // Keeping the largest difference over all channels makes a failure report
                        // how far off the drawing is. The limit is zero: no rounding difference is
                        // tolerated.
                        worst = std::max({worst, std::abs(qAlpha(p) - qAlpha(q)), std::abs(qRed(p) - qRed(q)),
                                          std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
                    }
                EXPECT_EQ(worst, 0);
            }
    // The fixture restores only the device profile, so this switch has to be turned back on here
    // for the tests that follow.
    captions::setInkCoverage(true);
}

// A gradient label brings its layers up to date when control returns to the
// event loop, before any paint, so the paint changes no views; after each
// change that must redraw, what it shows equals a label made afresh in the
// new state without any cached drawing, and painting it again leaves its
// layers as they are.
TEST_F(FxLableTest, GradientLayersAreReadyBeforeThePaintAndFollowEveryChange)
{
    struct Change {
        const char* name;
        std::function<void(FxLable&)> apply;
    };
    // The style and scale entries ask for a redraw explicitly. The scale lives in the device
    // profile, outside the label, so changing it calls nothing on the label; that entry also
    // passes on the label's own version so that only the scale moves from 2 to 1.
    const Change changes[] = {
        {"text", [](FxLable& l) { l.setText(QStringLiteral("Dusk at sea")); }},
        {"font", [](FxLable& l) { l.setFont(helvetica(31)); }},
        {"size", [](FxLable& l) { l.setFrame(QRectF(0, 0, 210.5, 70)); }},
        {"style", [](FxLable& l) { l.setType(10); l.setNeedsDisplay(); }},
        {"colour", [](FxLable& l) { l.setPureColor(Qt::red); l.setColorType(1); }},
        {"gradient", [](FxLable& l) { useGradient(l, Qt::blue); }},
        {"opacity", [](FxLable& l) { l.setAlpha(0.5); }},
        {"scale", [](FxLable& l) { useDevice(l.isIOS7() ? kNewer : kOlder, 1); l.setNeedsDisplay(); }},
    };
    const auto layers = [](FxLable& l) {
        return std::vector<QImage>{l.gradientBottom()->contents(), l.gradientTop()->contents(),
                                   l.gradientMask()->contents()};
    };
    for (double version : {kNewer, kOlder})
        for (const Change& change : changes) {
            SCOPED_TRACE(testing::Message() << "version " << version << " " << change.name);
            // Set again on each pass because the scale entry leaves the global profile at 1.
            useDevice(version, 2);
            auto label = makeLabel(version, 3, QStringLiteral("Aging"), Qt::white, 40);
            useGradient(*label, Qt::green);
            // Delivers the pending update as a return to the event loop would, but without
            // painting, so whatever the layers hold afterwards was not produced by a paint.
            QCoreApplication::sendPostedEvents();
            const std::vector<QImage> before = layers(*label);
            EXPECT_FALSE(before[2].isNull()); // filled without a paint
            change.apply(*label);
            QCoreApplication::sendPostedEvents();
            const std::vector<QImage> ready = layers(*label);

            // The same state made afresh, every shape rasterised by the painter
            // itself: nothing drawn before is reused.
            const QImage shown = render(*label);
            captions::setInkCoverage(false);
            auto fresh = makeLabel(version, 3, QStringLiteral("Aging"), Qt::white, 40);
            useGradient(*fresh, Qt::green);
            change.apply(*fresh);
            EXPECT_EQ(shown, render(*fresh));
            captions::setInkCoverage(true);
            const std::vector<QImage> painted = layers(*label);
            EXPECT_EQ(painted, ready); // the paint drew nothing anew
            for (size_t i = 0; i < painted.size(); ++i)
                EXPECT_EQ(painted[i].cacheKey(), ready[i].cacheKey());
            EXPECT_EQ(painted, layers(*fresh));
            // The gradient's colours belong to the gradient layer and the opacity to the label as
            // a whole, so neither alters the bottom, top or mask image. Each of the other changes
            // must alter at least one of them.
            const bool looksDifferent = std::string(change.name) != "gradient" && std::string(change.name) != "opacity";
            EXPECT_EQ(ready != before, looksDifferent);
        }
}
