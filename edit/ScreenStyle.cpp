#include "edit/ScreenStyle.h"

#include "platform/kit/Device.h"
#include "platform/kit/Pictures.h"
#include "resources/UiImage.h"

namespace ui {

QString percentText(float value)
{
    return QStringLiteral("%1%").arg(static_cast<int>(value));
}

QColor accentOrange()
{
    return QColor::fromRgbF(0.99607f, 0.43922f, 0.13333f, 1.0f);
}

QColor titleGrey()
{
    return QColor::fromRgbF(0.41176f, 0.41176f, 0.41176f, 1.0f);
}

QColor tabHighlight()
{
    return QColor::fromRgbF(0.16863f, 0.80784f, 0.937255f);
}

QColor letterboxGrey()
{
    return grey(0.892157);
}

QColor grey(qreal level)
{
    return QColor::fromRgbF(float(level), float(level), float(level), 1.0f);
}

QFont helvetica(qreal size)
{
    // Whole sizes are pixel sizes. QFont has no fractional pixel size, so a size
    // like 9.5 is asked for through the point size at Qt's standard logical
    // resolution of 96 dots per inch (72 points are 96 pixels); the font engine
    // then draws it at the nearest whole pixel size.
    QFont font(QStringLiteral("Helvetica"));
    if (qreal(qRound(size)) == size)
        font.setPixelSize(qRound(size));
    else
        font.setPointSizeF(size * 72.0 / 96.0);
    return font;
}

QImage image(const QString& name)
{
    // Views keep these images; when the window grows past twice the points
    // they are asked for again at the new scale.
    static const bool followsScale = [] {
        kit::setSharperPicture([](const QImage& picture, qreal scale) {
            const QString asked = uiImageName(picture);
            return asked.isEmpty() ? QImage() : uiImage(asked, scale);
        });
        return true;
    }();
    (void)followsScale;
    return uiImage(name, kit::Device::scale());
}

QImage image(const char* name)
{
    return image(QString::fromLatin1(name));
}

} // namespace ui
