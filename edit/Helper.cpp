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
