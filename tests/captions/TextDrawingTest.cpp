// Text layout keeps one raw font per face and scales it to each whole size a
// fit tries. That is only sound while a face scaled to a size lays text out as
// the font resolved at that size does: the same metrics, character map and
// advances (outlines can differ, a synthesised bold's for one, so glyphs are
// drawn from the font as resolved). Checked here on installed faces, and end
// to end on what is measured and drawn after the face was used at other sizes.
#include "captions/TextDrawing.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <gtest/gtest.h>

namespace {

QStringList someFamilies()
{
    QStringList families{QStringLiteral("Helvetica")}; // substituted: the caption default
    const QStringList installed = QFontDatabase::families();
    // A spread over the list, not just its first letters.
    for (qsizetype i = 0; i < installed.size() && families.size() < 12; i += std::max<qsizetype>(1, installed.size() / 11))
        families.append(installed[i]);
    return families;
}

QFont fontAt(const QString& family, int pixels, bool bold = false)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

const QString kSample = QStringLiteral("Summer light, AVAWAY? 0123 fi ffl ÄÖÜ");

} // namespace

TEST(TextDrawingTest, AFaceScaledToASizeIsTheFontResolvedAtThatSize)
{
    for (const QString& family : someFamilies()) {
        for (bool bold : {false, true}) {
            QRawFont face = QRawFont::fromFont(fontAt(family, 64, bold));
            if (!face.isValid())
                continue;
            for (int pixels : {7, 28, 36, 57, 64, 131}) {
                SCOPED_TRACE(testing::Message() << family.toStdString() << (bold ? " bold " : " ") << pixels);
                const QRawFont exact = QRawFont::fromFont(fontAt(family, pixels, bold));
                QRawFont scaled = face;
                scaled.setPixelSize(pixels);
                ASSERT_TRUE(exact.isValid());
                EXPECT_EQ(scaled.familyName(), exact.familyName());
                EXPECT_EQ(scaled.styleName(), exact.styleName());
                EXPECT_EQ(scaled.ascent(), exact.ascent());
                EXPECT_EQ(scaled.descent(), exact.descent());
                EXPECT_EQ(scaled.leading(), exact.leading());
                const QList<quint32> glyphs = exact.glyphIndexesForString(kSample);
                EXPECT_EQ(scaled.glyphIndexesForString(kSample), glyphs);
                EXPECT_EQ(scaled.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances),
                          exact.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances));
            }
        }
    }
}

// A caption at a whole size is measured and drawn as the same font resolved
// as it is: a point size of the same pixels, which is never scaled from a face,
// is the reference, and the whole size is asked for after a fit's worth of
// other sizes of its face.
TEST(TextDrawingTest, AWholeSizeMeasuresAndDrawsAsTheFontResolvedAtIt)
{
    const QString text = QStringLiteral("Golden hour over the quiet harbour");
    auto render = [&](const captions::TextAttributes& attrs) {
        QImage image(260, 220, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        captions::drawText(&painter, text, QRectF(4, 4, 250, 210), attrs);
        painter.end();
        return image;
    };
    for (const QString& family : someFamilies()) {
        for (bool bold : {false, true}) {
            SCOPED_TRACE(testing::Message() << family.toStdString() << (bold ? " bold" : ""));
            captions::TextAttributes reference;
            reference.foreground = Qt::white;
            reference.strokeColour = Qt::black;
            reference.strokeWidth = -6;
            reference.font = fontAt(family, 31, bold);
            reference.font.setPointSizeF(23.25);
            if (QFontInfo(reference.font).pixelSize() != 31)
                GTEST_SKIP() << "the screen is not at 96 dots per inch";
            captions::TextAttributes whole = reference;
            for (int pixels = 20; pixels < 60; ++pixels) {
                whole.font = fontAt(family, pixels, bold);
                captions::measureTextUpTo(text, whole, 250, QSizeF(250, 210));
            }
            whole.font = fontAt(family, 31, bold);
            captions::clearTextLayoutCache();
            EXPECT_EQ(captions::measureText(text, whole, 250), captions::measureText(text, reference, 250));
            EXPECT_EQ(render(whole), render(reference));
        }
    }
}
