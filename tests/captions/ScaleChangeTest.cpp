// A caption on screen when the device's scale grows (a window made larger
// while the app runs) is drawn again at the new scale: the same pixels as a
// caption made at that scale, not the old ones blown up.
#include "captions/CaptionView.h"
#include "captions/FxLable.h"
#include "platform/kit/Device.h"
#include "platform/kit/View.h"
#include "tests/common/TestSupport.h"

#include <QFont>
#include <gtest/gtest.h>

#include <memory>

using captions::FxLable;

namespace {

void useScale(qreal scale)
{
    // Starts from the current profile, so only the scale changes.
    kit::DeviceProfile p = kit::Device::current();
    p.scale = scale;
    kit::Device::setCurrent(p);
}

// Makes identical labels on each call, so two of them can differ only through the scale in force
// when they are made and drawn.
std::unique_ptr<FxLable> label(int type, bool gradient)
{
    auto l = std::make_unique<FxLable>(QRectF(0, 0, 200, 70));
    QFont f(QStringLiteral("Helvetica"));
    f.setPixelSize(36);
    f.setBold(true);
    l->setFont(f);
    l->setText(QStringLiteral("Aging"));
    l->setPureColor(QColor(250, 200, 40));
    l->setType(type);
    if (gradient) {
        kit::Gradient g;
        g.colors = {QColor(40, 200, 250), QColor(250, 40, 120)};
        l->gradientLayer()->setGradient(g);
        l->setColorType(1);
    }
    return l;
}

} // namespace

// Covers four styles, each in a solid colour and with a gradient.
TEST(CaptionScaleChange, ALabelShownAtALargerScaleIsDrawnAgainAtIt)
{
    const kit::DeviceProfile saved = kit::Device::current();
    for (const bool gradient : {false, true})
        for (const int type : {1, 3, 9, 12}) {
            SCOPED_TRACE(testing::Message() << (gradient ? "gradient" : "solid") << " style " << type);
            useScale(1);
            auto shown = label(type, gradient);
            // Drawing at scale 1 first is essential: it lets the label keep whatever it prepares
            // for that scale, which the later drawing must not reuse.
            const QImage atOne = kit::renderToImage(shown.get(), 1);
            useScale(2);
            auto fresh = label(type, gradient);
            const QImage expected = kit::renderToImage(fresh.get(), 2);
            QImage blownUp = atOne.scaled(expected.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            blownUp.setDevicePixelRatio(2);
            // If enlarging the old pixels came close to the true result, the comparison below
            // could pass without a redraw. A difference above 40 in some channel rules that out.
            ASSERT_GT(testsupport::maxChannelDifference(blownUp, expected), 40) << "the fixture must tell them apart";
            // Zero tolerance: the label that lived through the change must match the fresh one in
            // every channel.
            EXPECT_EQ(testsupport::maxChannelDifference(kit::renderToImage(shown.get(), 2), expected), 0);
        }
    kit::Device::setCurrent(saved);
}

TEST(CaptionScaleChange, ASelectedCaptionsHandlesAreMadeAgainAtTheLargerScale)
{
    const kit::DeviceProfile saved = kit::Device::current();
    auto caption = [] {
        auto c = std::make_unique<CaptionView>(QRectF(0, 0, 224, 224));
        c->textView()->setText(QStringLiteral("Golden hour"));
        QFont font(QStringLiteral("Helvetica"));
        font.setPixelSize(36);
        c->textView()->setFont(font);
        c->textView()->setPureColor(QColor(250, 200, 40));
        // Handles are drawn only while the caption is active; without this the test would compare
        // the text alone.
        c->setActive(true);
        return c;
    };
    useScale(1);
    auto shown = caption();
    const QImage atOne = kit::renderToImage(shown.get(), 1);
    useScale(2);
    auto fresh = caption();
    const QImage expected = kit::renderToImage(fresh.get(), 2);
    QImage blownUp = atOne.scaled(expected.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    blownUp.setDevicePixelRatio(2);
    ASSERT_GT(testsupport::maxChannelDifference(blownUp, expected), 40) << "the fixture must tell them apart";
    // The caption shown since scale 1 is rendered only now at scale 2, so stale handle images
    // would show up as differing pixels.
    EXPECT_EQ(testsupport::maxChannelDifference(kit::renderToImage(shown.get(), 2), expected), 0);
    kit::Device::setCurrent(saved);
}
