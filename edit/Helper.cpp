#include "edit/Helper.h"

#include "edit/ScreenStyle.h"

#include "platform/kit/Url.h"
#include "platform/kit/controls/Label.h"
#include "platform/kit/controls/ScrollView.h"
#include "platform/kit/controls/Slider.h"

#include <QColor>
#include <QFont>
#include <QUrl>

using ui::helvetica;
using ui::image;

kit::Slider* Helper::createSlider(const QRectF& frame)
{
    auto* slider = new kit::Slider(frame);
    slider->setThumbImage(image("Thumb.png"), kit::StateNormal);
    slider->setThumbImage(image("ThumbLight.png"), kit::StateHighlighted);
    slider->setMaximumTrackImage(kit::StretchableImage(image("MaxSlider.png"), 14, 0), kit::StateNormal);
    slider->setMinimumTrackImage(kit::StretchableImage(image("MinSlider.png"), 14, 0), kit::StateNormal);
    return slider;
}

kit::Label* Helper::getLable(const QRectF& frame)
{
    auto* label = new kit::Label(frame);
    label->setFont(helvetica(9));
    label->setBackgroundColor(Qt::transparent);
    label->setTextColor(ui::titleGrey());
    label->setTextAlignment(kit::TextAlignment::Center);
    return label;
}

kit::Label* Helper::getLable(const QRectF& frame, const QString& text, qreal fontSize, int tag)
{
    const qreal w = frame.width();
    const qreal h = frame.height();
    auto* label = new kit::Label(QRectF(0, h * 0.7, w, h * 0.3));
    label->setTag(tag);
    label->setFont(helvetica(fontSize));
    label->setBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.5f));
    label->setTextColor(Qt::white);
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setText(text);
    return label;
}

bool Helper::isWXAppInstalled()
{
    return kit::canOpenUrl(QUrl(QStringLiteral("weixin://app")));
}

kit::ScrollView* Helper::getScrollContent(const QRectF& frame)
{
    auto* scroll = new kit::ScrollView(frame);
    scroll->setMultipleTouchEnabled(false);
    scroll->setScrollsToTop(false);
    scroll->setScrollEnabled(true);
    scroll->setShowsHorizontalScrollIndicator(false);
    scroll->setShowsVerticalScrollIndicator(true);
    scroll->setBackgroundColor(Qt::transparent);
    scroll->setClipsToBounds(true);
    return scroll;
}

QList<QColor> Helper::getPureColors()
{
    // The components are stored exactly as these two-decimal fractions.
    return {
        QColor::fromRgbF(1.00f, 1.00f, 1.00f, 1.0f),
        QColor::fromRgbF(0.59f, 0.59f, 0.59f, 1.0f),
        QColor::fromRgbF(0.25f, 0.25f, 0.25f, 1.0f),
        QColor::fromRgbF(0.00f, 0.00f, 0.00f, 1.0f),
        QColor::fromRgbF(0.68f, 0.05f, 0.11f, 1.0f),
        QColor::fromRgbF(1.00f, 0.23f, 0.20f, 1.0f),
        QColor::fromRgbF(1.00f, 0.47f, 0.25f, 1.0f),
        QColor::fromRgbF(1.00f, 0.87f, 0.54f, 1.0f),
        QColor::fromRgbF(1.00f, 0.81f, 0.47f, 1.0f),
        QColor::fromRgbF(1.00f, 1.00f, 0.32f, 1.0f),
        QColor::fromRgbF(0.85f, 1.00f, 0.45f, 1.0f),
        QColor::fromRgbF(0.51f, 1.00f, 0.32f, 1.0f),
        QColor::fromRgbF(0.00f, 0.84f, 0.26f, 1.0f),
        QColor::fromRgbF(0.09f, 0.51f, 0.20f, 1.0f),
        QColor::fromRgbF(0.00f, 0.35f, 0.24f, 1.0f),
        QColor::fromRgbF(0.39f, 0.84f, 0.65f, 1.0f),
        QColor::fromRgbF(0.09f, 0.81f, 0.98f, 1.0f),
        QColor::fromRgbF(0.23f, 0.65f, 0.98f, 1.0f),
        QColor::fromRgbF(0.12f, 0.46f, 0.97f, 1.0f),
        QColor::fromRgbF(0.07f, 0.28f, 0.77f, 1.0f),
        QColor::fromRgbF(0.08f, 0.18f, 0.56f, 1.0f),
        QColor::fromRgbF(0.38f, 0.14f, 0.87f, 1.0f),
        QColor::fromRgbF(0.75f, 0.33f, 0.91f, 1.0f),
        QColor::fromRgbF(0.80f, 0.47f, 0.97f, 1.0f),
        QColor::fromRgbF(1.00f, 0.28f, 0.53f, 1.0f),
        QColor::fromRgbF(1.00f, 0.49f, 0.62f, 1.0f),
        QColor::fromRgbF(0.47f, 0.41f, 0.29f, 1.0f),
        QColor::fromRgbF(0.41f, 0.19f, 0.04f, 1.0f),
        QColor::fromRgbF(0.22f, 0.10f, 0.01f, 1.0f),
        QColor::fromRgbF(0.24f, 0.27f, 0.11f, 1.0f),
    };
}
