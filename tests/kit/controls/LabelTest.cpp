#include "platform/kit/controls/Label.h"

#include "platform/kit/View.h"

#include "tests/styling/FontFiles.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using kit::Label;

namespace {

QFont font(int pixels)
{
    QFont f;
    f.setPixelSize(pixels);
    return f;
}

qreal lineHeight(const QFont& f)
{
    const QFontMetricsF m(f);
    return m.ascent() + m.descent() + std::max<qreal>(0, m.leading());
}

// The columns that hold any ink of the text (dark pixels) in a rendering.
std::pair<int, int> inkColumns(const QImage& img)
{
    int first = -1;
    int last = -1;
    for (int x = 0; x < img.width(); ++x) {
        for (int y = 0; y < img.height(); ++y) {
            if (qAlpha(img.pixel(x, y)) > 128) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

} // namespace

TEST(LabelMeasure, OneLineGrowsWithTheTextAndIsOneLineHigh)
{
    Label label;
    label.setFont(font(15));
    label.setText("Hue");
    const QSizeF shortSize = label.sizeThatFits(QSizeF(1000, 1000));
    label.setText("Hue and opacity of the light");
    const QSizeF longSize = label.sizeThatFits(QSizeF(40, 1000)); // one line ignores the width
    EXPECT_GT(longSize.width(), shortSize.width() * 3);
    EXPECT_EQ(longSize.height(), shortSize.height());
    EXPECT_EQ(shortSize.height(), std::ceil(lineHeight(font(15))));
    label.setText("");
    EXPECT_EQ(label.sizeThatFits(QSizeF(100, 100)), QSizeF(0, 0));
}

TEST(LabelMeasure, ManyLinesWrapAtTheWidthByWord)
{
    Label label;
    label.setFont(font(15));
    label.setNumberOfLines(0);
    label.setLineBreakMode(kit::LineBreakMode::WordWrap);
    const QString words = "Using iTunes, you can copy font files between your computer and apps on your device.";
    label.setText(words);
    const qreal line = lineHeight(font(15));
    const QSizeF narrow = label.sizeThatFits(QSizeF(120, 10000));
    const QSizeF wide = label.sizeThatFits(QSizeF(315, 10000));
    EXPECT_LE(narrow.width(), 120);
    EXPECT_LE(wide.width(), 315);
    EXPECT_GE(narrow.height(), 4 * line - 1);
    EXPECT_GT(narrow.height(), wide.height());
    // Heights are whole lines.
    const qreal lines = narrow.height() / line;
    EXPECT_NEAR(lines, std::round(lines), 0.1);

    // Hard line breaks start lines of their own; an empty paragraph counts.
    label.setText("one\n\nthree");
    EXPECT_NEAR(label.sizeThatFits(QSizeF(315, 1000)).height(), std::ceil(3 * line), 1.0);

    // A limit of two lines caps the height.
    label.setText(words);
    label.setNumberOfLines(2);
    EXPECT_NEAR(label.sizeThatFits(QSizeF(120, 10000)).height(), std::ceil(2 * line), 1.0);
    // textSize measures the whole text whatever the limit.
    EXPECT_EQ(label.textSize(120), narrow);
}

TEST(LabelDraw, AlignmentPlacesTheInkAndTruncationKeepsItInside)
{
    auto render = [](kit::TextAlignment alignment, const QString& text) {
        kit::View root(QRectF(0, 0, 200, 40));
        auto* label = new Label(QRectF(0, 0, 200, 40));
        label->setFont(font(16));
        label->setTextAlignment(alignment);
        label->setText(text);
        root.addSubview(label);
        return inkColumns(kit::renderToImage(&root, 1));
    };
    const auto left = render(kit::TextAlignment::Left, "Filters");
    const auto centre = render(kit::TextAlignment::Center, "Filters");
    const auto right = render(kit::TextAlignment::Right, "Filters");
    EXPECT_LT(left.first, 4);
    EXPECT_GT(right.second, 194);
    EXPECT_NEAR((centre.first + centre.second) / 2.0, 100, 3);

    // A text too long for one line is cut with an ellipsis inside the bounds.
    const auto cut = render(kit::TextAlignment::Left, QString("Recommended ").repeated(10));
    EXPECT_LT(cut.second, 200);
    EXPECT_GT(cut.second, 150);
}

TEST(LabelTouches, LabelsTakeNoTouches)
{
    kit::View root(QRectF(0, 0, 100, 100));
    auto* label = new Label(QRectF(0, 0, 100, 100));
    root.addSubview(label);
    EXPECT_EQ(root.hitTest(QPointF(50, 50)), &root);
}

// A label keeps the lines it drew; every change that alters them is drawn
// anew. Each case draws a label, changes it, and compares the picture with a
// label made in the final state at once (and with the one before the change,
// so that a case whose change shows nothing cannot pass unseen).
TEST(LabelDraw, ChangesAfterADrawAreDrawnAsByANewLabel)
{
    const QString words = QStringLiteral("Recommended fonts for every caption");
    auto setUp = [&](Label* label) {
        label->setFont(font(16));
        label->setText(words);
    };
    struct Case {
        const char* name;
        std::function<void(Label*)> change;
    };
    const Case cases[] = {
        {"text", [](Label* l) { l->setText("My Fonts"); }},
        {"font", [](Label* l) { l->setFont(font(22)); }},
        {"narrower", [](Label* l) { l->setFrame(QRectF(0, 0, 120, 60)); }},
        {"two lines", [](Label* l) {
             l->setNumberOfLines(2);
             l->setLineBreakMode(kit::LineBreakMode::WordWrap);
             l->setFrame(QRectF(0, 0, 120, 60));
         }},
        {"line break", [](Label* l) { l->setLineBreakMode(kit::LineBreakMode::TruncateHead); }},
        {"alignment", [](Label* l) {
             l->setText("All");
             l->setTextAlignment(kit::TextAlignment::Right);
         }},
    };
    auto render = [](Label* label) {
        kit::View root(QRectF(0, 0, 200, 60));
        root.addSubview(label);
        QImage image = kit::renderToImage(&root, 2);
        label->removeFromSuperview();
        return image;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Label drawn(QRectF(0, 0, 200, 60));
        setUp(&drawn);
        const QImage before = render(&drawn);
        c.change(&drawn);
        const QImage after = render(&drawn);

        Label fresh(QRectF(0, 0, 200, 60));
        setUp(&fresh);
        c.change(&fresh);
        EXPECT_EQ(after, render(&fresh));
        EXPECT_NE(after, before);
    }
}

// A font added to the font database while a label shows a family that was
// missing is drawn at the next repaint, though the label did not change.
TEST(LabelDraw, AFontAddedLaterIsDrawnWithoutAChangeToTheLabel)
{
    // Monospaced, so it cannot pass for the proportional face a missing
    // family falls back to.
    const QByteArray mono = fontfiles::readAll("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    ASSERT_FALSE(mono.isEmpty());
    QFont missing(QStringLiteral("SvLabl Sans Mono"));
    missing.setPixelSize(24);
    auto render = [](Label* label) {
        kit::View root(QRectF(0, 0, 300, 40));
        root.addSubview(label);
        QImage image = kit::renderToImage(&root, 1);
        label->removeFromSuperview();
        return image;
    };
    Label shown(QRectF(0, 0, 300, 40));
    shown.setFont(missing);
    shown.setText("Fonts Preview");
    shown.setTextAlignment(kit::TextAlignment::Center); // placed by its width
    const QImage fallback = render(&shown);

    const int id = QFontDatabase::addApplicationFontFromData(fontfiles::renamed(mono, "SvLabl"));
    ASSERT_GE(id, 0);
    const QImage after = render(&shown);
    Label fresh(QRectF(0, 0, 300, 40));
    fresh.setFont(missing);
    fresh.setText("Fonts Preview");
    fresh.setTextAlignment(kit::TextAlignment::Center);
    const QImage reference = render(&fresh);
    QFontDatabase::removeApplicationFont(id);
    EXPECT_NE(reference, fallback);
    EXPECT_EQ(after, reference);
}
