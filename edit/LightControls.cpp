// The operations behind the light and filter consoles. Each one changes the edit
// state (from which the export rebuilds the picture), the preview chain's working
// copies and the console controls together, then refreshes the preview.
#include "app/ViewController.h"

#include "edit/ImageFilter.h"
#include "edit/ResourceImage.h"
#include "platform/kit/View.h"
#include "platform/kit/controls/Button.h"
#include "platform/kit/controls/Label.h"
#include "platform/kit/controls/Slider.h"

#include <QColor>
#include <QString>

namespace {

// Tags of the light console's value controls.
constexpr int kHueLabelTag = 31;
constexpr int kOpacityLabelTag = 32;
constexpr int kHueSliderTag = 33;
constexpr int kOpacitySliderTag = 34;
constexpr int kFirstLightTag = 199; // light n is tag 199 + n
constexpr int kFirstFilterTag = 600; // filter f is tag 600 + f

constexpr qreal kMarkWidth = 2.0;

// The angle is kept as a 32-bit float; each step is done in double precision
// from the stored value and stored back, so these are the double constants.
constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
// The preview light is turned by the single-precision quarter turn.
constexpr float kQuarterTurn = float(kHalfPi);

QColor markedNameColor()
{
    return QColor::fromRgbF(0.99607f, 0.43922f, 0.13333f, 1.0f);
}

// "%d%%" of a slider value truncated towards zero.
QString percentText(float value)
{
    return QStringLiteral("%1%").arg(static_cast<int>(value));
}

void addToRotate(ImageInfo& info, double delta)
{
    info.setRotate(static_cast<float>(static_cast<double>(info.rotate()) + delta));
}

// Labels and sliders are found anywhere inside the light console; on phones a
// page that has not been built yet simply has none.
kit::Label* consoleLabel(kit::View* console, int tag)
{
    return console ? qobject_cast<kit::Label*>(console->viewWithTag(tag)) : nullptr;
}

kit::Slider* consoleSlider(kit::View* console, int tag)
{
    return console ? qobject_cast<kit::Slider*>(console->viewWithTag(tag)) : nullptr;
}

// After the light path was submitted: in capture mode the next camera frame
// shows the change. In edit mode nothing renders unless both still paths
// deliver, and the lookup stage renders the photo only with its table again.
void submitPhotoInEditMode(ViewController& vc)
{
    if (!vc.isEditMode())
        return;
    if (vc.photoPicture)
        vc.photoPicture->processImage();
    if (vc.photoFilter)
        vc.photoFilter->processImage();
}

} // namespace

void ViewController::changeHue(kit::Slider* slider)
{
    if (!slider)
        return;
    const float v = slider->value();
    const float hue = v / 50.0f;
    if (lightFilter)
        lightFilter->setHue(hue);
    imageInfo.setHue(hue);
    if (kit::Label* label = consoleLabel(lightConsoleView, kHueLabelTag))
        label->setText(percentText(v));

    if (lightPicture)
        lightPicture->processImage();
    submitPhotoInEditMode(*this);
}

void ViewController::changeOpacity(kit::Slider* slider)
{
    if (!slider)
        return;
    const float v = slider->value();
    const float opacity = v / 100.0f;
    if (lightFilter)
        lightFilter->setOpacity(opacity);
    imageInfo.setOpacity(opacity);
    if (kit::Label* label = consoleLabel(lightConsoleView, kOpacityLabelTag))
        label->setText(percentText(v));

    if (lightPicture)
        lightPicture->processImage();
    submitPhotoInEditMode(*this);
}

void ViewController::ResetLight()
{
    if (lastLight.isNull() || !lightFilter)
        return;
    // The old source goes; it is disconnected explicitly so that nothing it may
    // still have queued reaches the light stage beside the new one.
    if (lightPicture)
        lightPicture->removeTarget(lightFilter);
    lightPicture = gpu::StillImageSource::create(lastLight);
    lightPicture->addTarget(lightFilter);
    lightPicture->processImage();

    submitPhotoInEditMode(*this);
}

// The preview turns and mirrors lastLight step by step. The edit state records
// the whole orientation instead as: mirror top to bottom if verticalFlip, then
// left to right if horizontalFlip, then turn by rotate — which the export applies
// to a fresh light. The angle updates below keep the two in step: a quarter turn
// adds a quarter turn (the flip-dependent terms cancel modulo 2π), and a mirror
// negates the angle, which for an odd number of quarter turns is the same as
// subtracting (or adding) π and for an even number changes nothing.

void ViewController::leftRotate()
{
    if (lastLight.isNull())
        return;
    lastLight = ImageFilter::turn(lastLight, double(kQuarterTurn));
    imageInfo.setIsPortrait(!imageInfo.isPortrait());
    const bool h = imageInfo.horizontalFlip();
    const bool v = imageInfo.verticalFlip();
    addToRotate(imageInfo, v == h ? kHalfPi : -kHalfPi);
    if (h)
        addToRotate(imageInfo, -kPi);
    if (v)
        addToRotate(imageInfo, kPi);
    ResetLight();
}

void ViewController::rightRotate()
{
    if (lastLight.isNull())
        return;
    lastLight = ImageFilter::turn(lastLight, -double(kQuarterTurn));
    imageInfo.setIsPortrait(!imageInfo.isPortrait());
    const bool h = imageInfo.horizontalFlip();
    const bool v = imageInfo.verticalFlip();
    addToRotate(imageInfo, v == h ? -kHalfPi : kHalfPi);
    if (h)
        addToRotate(imageInfo, kPi);
    if (v)
        addToRotate(imageInfo, -kPi);
    ResetLight();
}

void ViewController::flipHorizontal()
{
    if (lastLight.isNull())
        return;
    lastLight = ImageFilter::mirrorLeftRight(lastLight);
    imageInfo.setHorizontalFlip(!imageInfo.horizontalFlip());
    if (!imageInfo.isPortrait())
        addToRotate(imageInfo, -kPi);
    ResetLight();
}

void ViewController::flipVertical()
{
    if (lastLight.isNull())
        return;
    lastLight = ImageFilter::mirrorTopBottom(lastLight);
    imageInfo.setVerticalFlip(!imageInfo.verticalFlip());
    if (!imageInfo.isPortrait())
        addToRotate(imageInfo, kPi);
    ResetLight();
}

void ViewController::changeLightEffect(kit::Button* button)
{
    // Tapping the light already chosen neither reloads nor resets it.
    if (!button || button == btnLastLight)
        return;
    const int n = button->tag() - kFirstLightTag;
    const QSizeF previewSize = captureView ? captureView->bounds().size() : previewFrame(uiType).size();
    // A light that cannot be loaded changes nothing, so the mark, the edit state
    // and the preview keep showing the same light.
    QImage light = ImageFilter::resizeHD(resourceImage(QStringLiteral("Rays%1.jpg").arg(n)), previewSize);
    if (light.isNull())
        return;

    button->setBorderWidth(kMarkWidth);
    if (btnLastLight)
        btnLastLight->setBorderWidth(0);
    btnLastLight = button;

    lastLight = light;

    // A new light starts untouched: no turns or mirrors, neutral hue, full
    // opacity. The photo filter is the photo's, not the light's.
    imageInfo.setRotate(0.0f);
    imageInfo.setIsPortrait(true);
    imageInfo.setHorizontalFlip(false);
    imageInfo.setVerticalFlip(false);
    imageInfo.setHue(1.0f);
    imageInfo.setOpacity(1.0f);
    imageInfo.setLight(n);
    if (lightFilter) {
        lightFilter->setHue(1.0f);
        lightFilter->setOpacity(1.0f);
    }

    // On phones the hue and opacity pages may not be built yet; they read these
    // values from the edit state when they are.
    if (kit::Label* label = consoleLabel(lightConsoleView, kHueLabelTag))
        label->setText(QStringLiteral("50%"));
    if (kit::Slider* slider = consoleSlider(lightConsoleView, kHueSliderTag))
        slider->setValue(50, true);
    if (kit::Label* label = consoleLabel(lightConsoleView, kOpacityLabelTag))
        label->setText(QStringLiteral("100%"));
    if (kit::Slider* slider = consoleSlider(lightConsoleView, kOpacitySliderTag))
        slider->setValue(100, true);

    ResetLight();
}

void ViewController::changePhotoFilter(kit::Button* button)
{
    if (!button || button == btnLastFilter)
        return;
    button->setBorderWidth(kMarkWidth);
    if (btnLastFilter)
        btnLastFilter->setBorderWidth(0);
    btnLastFilter = button;

    if (lblLastFilter)
        lblLastFilter->setTextColor(Qt::white);
    lblLastFilter = qobject_cast<kit::Label*>(button->viewWithTag(10 * button->tag()));
    if (lblLastFilter)
        lblLastFilter->setTextColor(markedNameColor());

    const int f = button->tag() - kFirstFilterTag;
    imageInfo.setFilter(f);
    // changeFilter loads the new table and submits it; in edit mode the two
    // stills must follow for the stages to render.
    if (photoFilter)
        photoFilter->changeFilter(f);
    if (isEditMode()) {
        if (lightPicture)
            lightPicture->processImage();
        if (photoPicture)
            photoPicture->processImage();
    }
}
