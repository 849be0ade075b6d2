// Cost of fitting a caption's font: a refit measures the text at one size after
// another (up to about 30 sizes) within the caption's width. Target: a refit of
// 10,000 characters stays well under 50 ms. Each iteration starts with no
// cached layouts, as a refit after a text change does.
// Also: one gradient-mode draw of a caption label at scale 2 (shadow, outline
// and mask images).
#include "captions/FxLable.h"
#include "captions/TextDrawing.h"
#include "platform/kit/Device.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

QString tenThousandCharacters(bool shaped)
{
    const char* words[] = {"light", "summer", "the", "photo", "caption", "rays", "of", "golden", "evening",
                           "leaks", "over", "a", "quiet", "harbour", "at", "dusk"};
    QString text;
    for (int i = 0; text.size() < 10000; ++i) {
        text += QString::fromLatin1(words[(i * 7) % 16]);
        // A combining accent now and then sends the text through full shaping.
        if (shaped && i % 50 == 0)
            text += QChar(0x0301);
        text += QChar(' ');
    }
    text.truncate(10000);
    return text;
}

// 30 measurements at sizes 40 down to 11 within a 300-point box.
void BM_Refit10k(benchmark::State& state)
{
    const QString text = tenThousandCharacters(state.range(0) != 0);
    captions::TextAttributes attributes;
    attributes.font = QFont(QStringLiteral("Helvetica"));
    for (auto _ : state) {
        captions::clearTextLayoutCache();
        qreal sum = 0;
        for (int size = 40; size > 10; --size) {
            attributes.font.setPixelSize(size);
            sum += captions::measureText(text, attributes, 300).height();
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Refit10k)->Arg(0)->Arg(1)->ArgName("shaped")->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_GradientCaptionDraw(benchmark::State& state)
{
    kit::DeviceProfile profile = kit::Device::current();
    profile.scale = 2;
    profile.systemVersion = 7.0;
    kit::Device::setCurrent(profile);
    captions::FxLable label(QRectF(0, 0, 300, 120));
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(48);
    label.setFont(font);
    label.setText(QStringLiteral("Summer light"));
    label.setType(int(state.range(0)));
    kit::Gradient g;
    g.colors = {Qt::black, QColor(247, 23, 78), QColor(252, 170, 212), QColor(247, 23, 78), Qt::black};
    g.locations = {0, 0.4, 0.5, 0.6, 1.0};
    label.gradientLayer()->setGradient(g);
    label.setColorType(1);
    for (auto _ : state)
        label.drawTextInRect(label.bounds());
}
BENCHMARK(BM_GradientCaptionDraw)->Arg(1)->Arg(3)->Arg(8)->Arg(10)->Arg(12)->ArgName("style")->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
