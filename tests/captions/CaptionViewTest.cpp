// The caption overlay: its label fitted to the content rectangle in whole points
// (newer text path) with room for the style's shadow, the double tap, and the
// export image.
#include "captions/CaptionView.h"
#include "captions/TextDrawing.h"

#include "platform/kit/Device.h"
#include "platform/kit/WindowHost.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <vector>

using captions::TextAttributes;

namespace {

struct Recorder : MakeupViewDelegate {
    std::vector<std::string> calls;
    void setActiveItem(MakeupView* item) override { calls.push_back(item ? "select" : "clear"); }
    void editClicked(MakeupView*) override { calls.push_back("edit"); }
};

class CaptionViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = kit::Device::current();
        kit::DeviceProfile phone = *kit::Device::named(QStringLiteral("phone"));
        phone.scale = 2;
        kit::Device::setCurrent(phone);
    }
    void TearDown() override { kit::Device::setCurrent(saved); }

    // A caption of `text` in a box whose content rectangle is `content` square.
    static std::unique_ptr<CaptionView> caption(const QString& text, qreal content = 96, int style = 1)
    {
        auto view = std::make_unique<CaptionView>(QRectF(0, 0, content + 104, content + 104));
        view->textView()->setText(text);
        QFont font(QStringLiteral("Helvetica"));
        font.setPixelSize(36);
        view->textView()->setFont(font);
        view->setTextFX(style);
        return view;
    }

    static QSizeF measured(CaptionView& view, qreal size)
    {
        TextAttributes attrs = view.textView()->attrbs();
        attrs.font = captions::fontWithSize(attrs.font, size);
        return captions::measureText(view.textView()->text(), attrs, view.cropRect().width());
    }

    kit::DeviceProfile saved;
};

} // namespace

TEST_F(CaptionViewTest, TheLabelLeavesRoomForItsStylesShadow)
{
    // Style 1 has no shadow geometry: the label is the text's size, centred.
    // Style 2 (blur 1, offset (0, 1)): a = 0, b = 2, c = d = 1.
    struct Case {
        int style;
        qreal extraWidth, extraHeight, yOffset;
    } cases[] = {{1, 0, 0, 0}, {2, 4, 4, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        auto view = caption(QStringLiteral("Summer"), 96, c.style);
        const QSizeF text = measured(*view, captions::fontSize(view->textView()->font()));
        const QRectF label = view->textView()->frame();
        EXPECT_NEAR(label.width(), text.width() + c.extraWidth, 1e-4);
        EXPECT_NEAR(label.height(), text.height() + c.extraHeight, 1e-4);
        EXPECT_FLOAT_EQ(view->getShadowYOffset(), float(c.yOffset));
        const QRectF box = view->cropRect();
        EXPECT_NEAR(label.center().x(), box.center().x(), 1e-4);
        EXPECT_NEAR(label.center().y(), box.center().y() + c.yOffset, 1e-4);
    }
}

TEST_F(CaptionViewTest, TheFontGrowsAndShrinksInWholePointsToTheLastSizeThatFits)
{
    auto view = caption(QStringLiteral("Hello there"));
    // Fitting: within the box, and no word broken between its letters.
    auto fitsAt = [&](qreal size) {
        const QSizeF m = measured(*view, size);
        TextAttributes attrs = view->textView()->attrbs();
        attrs.font = captions::fontWithSize(attrs.font, size);
        const qreal W = view->cropRect().width();
        for (const QString& word : {QStringLiteral("Hello"), QStringLiteral("there")})
            if (captions::measureText(word, attrs, FLT_MAX).width() >= W + 1)
                return false;
        return m.width() < W && m.height() < view->cropRect().height();
    };
    const qreal small = captions::fontSize(view->textView()->font());
    EXPECT_EQ(small, std::trunc(small));
    EXPECT_TRUE(fitsAt(small));
    EXPECT_FALSE(fitsAt(small + 1));

    view->changeSize(QSizeF(200, 200)); // a corner drag or a pinch refits
    const qreal large = captions::fontSize(view->textView()->font());
    EXPECT_GT(large, small);
    EXPECT_TRUE(fitsAt(large));
    EXPECT_FALSE(fitsAt(large + 1));

    view->changeSize(QSizeF(-250, -250));
    const qreal smaller = captions::fontSize(view->textView()->font());
    EXPECT_LT(smaller, small);
    EXPECT_TRUE(fitsAt(smaller));
}

TEST_F(CaptionViewTest, WordsStayWholeWhileTheyCanAndLongerOnesStillFit)
{
    // Word wrap breaks a word wider than the box between its letters; the fit
    // keeps words whole as long as any size does.
    auto view = caption(QStringLiteral("Summer light"), 200);
    TextAttributes attrs = view->textView()->attrbs();
    EXPECT_LT(captions::measureText(QStringLiteral("Summer"), attrs, FLT_MAX).width(), 200 + 1);
    // One word too long for any size ends at the smallest size, broken.
    auto tooLong = caption(QString(300, QLatin1Char('M')), 40);
    EXPECT_EQ(captions::fontSize(tooLong->textView()->font()), CaptionView::kSmallestFontSize);
}

TEST_F(CaptionViewTest, TextThatCannotFitStopsAtTheSmallestSize)
{
    const QString word = QString(400, QLatin1Char('W'));
    const QString many = QString(QStringLiteral("lorem ipsum ")).repeated(900); // about 10,000 characters
    for (const QString& text : {word, many, QString(QStringLiteral("   ")), QString::fromUtf8("שלום עולם ✨ é̃")}) {
        auto view = caption(text, 10); // the smallest box there is
        const qreal size = captions::fontSize(view->textView()->font());
        EXPECT_GE(size, CaptionView::kSmallestFontSize);
        EXPECT_TRUE(std::isfinite(view->textView()->frame().width()));
    }
}

// The fit measures up to the box only: that must answer "fits" exactly when a
// full measure does, on both paths, for text laid out glyph by glyph and for
// shaped text, with limits just under, at and just over the full size.
TEST_F(CaptionViewTest, MeasuringUpToTheBoxAnswersAsAFullMeasureDoes)
{
    const QString texts[] = {
        QStringLiteral("Summer light over the harbour at dusk"),
        QString(QStringLiteral("lorem ipsum ")).repeated(60) + QStringLiteral("\nand a second paragraph"),
        QString(QStringLiteral("cafe\u0301 ")).repeated(40),                       // combining marks
        QString::fromUtf8("שלום עולם אור של ערב מעל הים ").repeated(8),           // right to left
        QString(120, QLatin1Char('W')),                                            // one word, broken
        // Long shaped paragraphs, which are tried in parts against a limit.
        QString(QStringLiteral("light of the cafe\u0301 ")).repeated(90),
        QString::fromUtf8("שלום עולם אור של ערב מעל הים ").repeated(60),
    };
    QFont font(QStringLiteral("Helvetica"));
    for (const QString& text : texts) {
        for (int size : {9, 24, 57}) {
            font.setPixelSize(size);
            TextAttributes attrs;
            attrs.font = font;
            for (qreal width : {60.0, 200.4}) {
                captions::clearTextLayoutCache();
                const QSizeF full = captions::measureText(text, attrs, width);
                const QSizeF fullV6 = captions::measureTextV6(text, font, width);
                // Limits at and just past the first line breaks, too.
                const qreal line = captions::measureText(QStringLiteral("M"), attrs, width).height();
                for (qreal h : {full.height() - 0.5, full.height(), full.height() + 0.5, fullV6.height(),
                                full.height() / 3, line, 2 * line, 2 * line + 0.5}) {
                    for (qreal w : {width, full.width(), full.width() + 0.25}) {
                        SCOPED_TRACE(testing::Message() << text.left(12).toStdString() << " size " << size
                                                        << " width " << width << " limit " << w << " x " << h);
                        const QSizeF limit(w, h);
                        captions::clearTextLayoutCache(); // measured afresh, not from the cache
                        const QSizeF upTo = captions::measureTextUpTo(text, attrs, width, limit);
                        const bool fits = full.width() < w && full.height() < h;
                        EXPECT_EQ(upTo.width() < w && upTo.height() < h, fits);
                        if (fits) {
                            EXPECT_EQ(upTo, full);
                        }
                        captions::clearTextLayoutCache();
                        const QSizeF upToV6 = captions::measureTextV6UpTo(text, font, width, limit);
                        const bool fitsV6 = fullV6.width() < w && fullV6.height() < h;
                        EXPECT_EQ(upToV6.width() < w && upToV6.height() < h, fitsV6);
                        if (fitsV6) {
                            EXPECT_EQ(upToV6, fullV6);
                        }
                    }
                }
            }
        }
    }
}

TEST_F(CaptionViewTest, EmptyTextLeavesTheFitAsItWas)
{
    auto view = caption(QStringLiteral("Summer"));
    const QRectF before = view->textView()->frame();
    const QFont font = view->textView()->font();
    view->textView()->setText(QString());
    view->changeSize(QSizeF(60, 60));
    EXPECT_EQ(view->textView()->font(), font);
    EXPECT_EQ(view->textView()->frame().size(), before.size());
}

TEST_F(CaptionViewTest, DoubleTapSelectsThenAsksToEdit)
{
    auto view = caption(QStringLiteral("Summer"));
    Recorder recorder;
    view->setDelegate(&recorder);
    view->setActive(false);
    view->tapToInput();
    EXPECT_TRUE(view->isActive());
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"select", "edit"}));
}

TEST_F(CaptionViewTest, TheExportImageIsDrawnAtFullOpacity)
{
    for (double version : {7.0, 6.1}) {
        SCOPED_TRACE(version);
        kit::DeviceProfile device = kit::Device::current();
        device.systemVersion = version;
        kit::Device::setCurrent(device);
        auto view = caption(QStringLiteral("Summer"), 96, 3);
        view->textView()->setColorType(1);
        kit::Gradient g;
        g.colors = {QColor(0, 0, 0), QColor(247, 23, 78), QColor(0, 0, 0)};
        view->textView()->gradientLayer()->setGradient(g);
        const QImage full = view->getResult();
        view->textView()->setAlpha(0.5);
        const QImage half = view->getResult();
        EXPECT_EQ(view->textView()->alpha(), 0.5);
        ASSERT_FALSE(full.isNull());
        EXPECT_EQ(full.devicePixelRatio(), 2.0);
        const QSizeF points = view->textView()->bounds().size();
        EXPECT_NEAR(full.width(), points.width() * 2, 1.0);
        EXPECT_NEAR(full.height(), points.height() * 2, 1.0);
        ASSERT_EQ(full.size(), half.size());
        const QImage a = full.convertToFormat(QImage::Format_ARGB32);
        const QImage b = half.convertToFormat(QImage::Format_ARGB32);
        int differing = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                differing += a.pixel(x, y) != b.pixel(x, y);
        EXPECT_EQ(differing, 0);
        // Some ink, fully opaque somewhere inside the letters.
        int opaque = 0;
        const QImage argb = full.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < argb.height(); ++y)
            for (int x = 0; x < argb.width(); ++x)
                opaque += qAlpha(argb.pixel(x, y)) == 255;
        EXPECT_GT(opaque, 50);
    }
}

// A gradient caption on a window: the label's masked gradient is kept as a
// picture between repaints. After a move, a turn, a style change or a text
// change, the window must look as one that draws the changed caption for the
// first time.
TEST_F(CaptionViewTest, TheWindowShowsTheCaptionAsAFreshDrawingAfterEachChange)
{
    struct Case
    {
        const char* name;
        std::function<void(CaptionView&)> change;
    } cases[] = {
        {"moved", [](CaptionView& c) { c.setTransform(QTransform::fromTranslate(-7.5, 4) * c.transform()); }},
        {"turned", [](CaptionView& c) { c.setTransform(QTransform().rotate(20) * c.transform()); }},
        {"style", [](CaptionView& c) { c.setTextFX(10); }},
        {"text",
         [](CaptionView& c) {
             c.textView()->setText(QStringLiteral("Evening rays"));
             c.resizeSubView();
         }},
        {"gradient", [](CaptionView& c) { c.textView()->gradientLayer()->setGradient({{Qt::yellow, Qt::blue}, {}}); }},
    };
    auto show = [](kit::WindowHost& host) {
        host.rootView()->setBackgroundColor(QColor(40, 90, 60));
        auto made = caption(QStringLiteral("Golden hour"), 120, 3);
        CaptionView* c = made.release();
        kit::Gradient g;
        g.colors = {Qt::black, QColor(247, 23, 78), QColor(252, 170, 212), QColor(247, 23, 78), Qt::black};
        g.locations = {0.0, 0.4, 0.5, 0.6, 1.0};
        c->textView()->gradientLayer()->setGradient(g);
        c->textView()->setColorType(1);
        c->setCenter(QPointF(120, 110));
        host.rootView()->addSubview(c);
        return c;
    };
    auto painted = [](kit::WindowHost& host) {
        QImage out(host.size(), QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::magenta);
        static_cast<QWidget&>(host).render(&out, QPoint(), QRegion(), QWidget::DrawChildren);
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::WindowHost cached(QSizeF(240, 220), 2);
        CaptionView* a = show(cached);
        painted(cached); // fills the label's layers, then composes their picture
        const QImage before = painted(cached);
        c.change(*a);
        painted(cached); // a changed label fills its layers during a paint
        const QImage after = painted(cached);

        kit::WindowHost fresh(QSizeF(240, 220), 2);
        CaptionView* b = show(fresh);
        c.change(*b);
        painted(fresh);
        EXPECT_NE(after, before);
        EXPECT_EQ(after, painted(fresh));
    }
}
