#include "edit/capture/CropController.h"

#include "edit/ImageFilter.h"
#include "edit/ScreenStyle.h"
#include "platform/kit/Device.h"
#include "platform/kit/Localization.h"
#include "platform/kit/RunLoop.h"
#include "platform/kit/controls/Button.h"
#include "platform/kit/controls/ImageView.h"
#include "platform/kit/screens/ActivityIndicator.h"
#include "platform/kit/screens/NavigationController.h"
#include "platform/kit/screens/PhotoPicker.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

const std::array<CropController::Layout, 3> kLayouts = {{
    {80, QRectF(0, 400, 320, 80), QRectF(47.5, 25, 30, 30), QRectF(125, 5, 70, 70)},
    {99, QRectF(0, 469, 320, 99), QRectF(47.5, 34.5, 30, 30), QRectF(125, 14.5, 70, 70)},
    {80, QRectF(0, 356, 320, 90), QRectF(47.5, 25, 30, 30), QRectF(125, 5, 70, 70)},
}};

const QColor kBarGrey(220, 220, 220);
const QColor kShade(0, 0, 0, 128);

// A stretched copy of a photo bigger than this (in pixels) would cost more memory
// than showing the photo itself scaled: a very narrow photo covering the window
// would be hundreds of thousands of points long.
constexpr qint64 kMaxDisplayPixels = 4096LL * 4096LL;

qreal navigationBarHeight(kit::NavigationController* navigation)
{
    if (navigation && !navigation->isNavigationBarHidden())
        return navigation->navigationBar()->bounds().height();
    return kit::NavigationBar::kHeight;
}

} // namespace

const CropController::Layout& CropController::layoutFor(int uiType)
{
    return kLayouts[std::clamp(uiType, 0, 2)];
}

CropController::CropController(const QImage& image, std::shared_ptr<CropControllerDelegate> delegate)
    : m_image(image)
    , m_delegate(std::move(delegate))
{
    setTitle(kit::localized("Crop"));
}

CropController::~CropController() = default;

void CropController::viewDidLoad()
{
    // The toolkit's scroll views are never inset automatically, on any system version.
    m_uiType = kit::Device::uiType();
    view()->setBackgroundColor(Qt::white);
    view()->setClipsToBounds(true);
    setUI();
}

void CropController::setUI()
{
    setCropBar();
    setBottomBar();
}

void CropController::setCropBar()
{
    const Layout& layout = layoutFor(m_uiType);
    kit::NavigationController* navigation = navigationController();
    qreal a = 0;
    qreal b = 0;
    if (kit::Device::isTablet()) {
        // The room the picker's popover offers below its navigation bar. Our
        // navigation stack lays its bar over the screen rather than above it, so
        // the layout starts under the bar.
        QSizeF content;
        if (kit::Device::isIOS7()) {
            if (navigation)
                content = navigation->preferredContentSize();
        } else if (navigation && navigation->rootController()) {
            content = navigation->rootController()->preferredContentSize();
            setPreferredContentSize(content);
        }
        if (content.isEmpty())
            content = kit::PhotoPicker::kPopoverContentSize;
        const qreal barHeight = navigationBarHeight(navigation);
        a = content.height() - barHeight;
        b = 0;
        m_contentTop = barHeight;
    } else {
        a = view()->bounds().height();
        b = navigationBarHeight(navigation);
        m_contentTop = 0;
    }
    const qreal c = (a - layout.barHeight - b - kWindowSide) * 0.5;
    const qreal top = m_contentTop + b;

    m_cropView = new kit::ScrollView(QRectF(0, top + c, kWindowSide, kWindowSide));
    m_cropView->setMultipleTouchEnabled(true);
    m_cropView->setShowsHorizontalScrollIndicator(false);
    m_cropView->setShowsVerticalScrollIndicator(false);
    // The photo also shows outside the window, under the shades.
    m_cropView->setClipsToBounds(false);
    m_cropView->setMinimumZoomScale(kMinimumZoom);
    m_cropView->setMaximumZoomScale(kMaximumZoom);
    m_cropView->setDelegate(this);
    view()->addSubview(m_cropView);

    // The smallest aspect-preserving size covering the window, at the display scale.
    const QSizeF photo = ImageFilter::pointSize(m_image);
    QImage display;
    if (!photo.isEmpty()) {
        const double s = std::max(kWindowSide / photo.width(), kWindowSide / photo.height());
        m_displaySize = QSizeF(std::ceil(photo.width() * s), std::ceil(photo.height() * s));
        const qreal scale = ImageFilter::displayScale();
        const qint64 pixels = qint64(std::ceil(m_displaySize.width() * scale)) * qint64(std::ceil(m_displaySize.height() * scale));
        display = pixels <= kMaxDisplayPixels ? ImageFilter::minSize(m_image, QSizeF(kWindowSide, kWindowSide)) : m_image;
    }
    m_imageView = new kit::ImageView(QRectF(QPointF(0, 0), m_displaySize));
    m_imageView->setContentMode(kit::ContentMode::ScaleToFill);
    m_imageView->setImage(display);
    m_cropView->addSubview(m_imageView);
    m_cropView->setContentSize(m_displaySize);
    // The window starts on the photo's centre.
    m_cropView->setContentOffset(QPointF((m_displaySize.width() - kWindowSide) * 0.5,
                                         (m_displaySize.height() - kWindowSide) * 0.5));

    m_topShade = new kit::View(QRectF(0, top, kWindowSide, c));
    m_bottomShade = new kit::View(QRectF(0, top + c + kWindowSide, kWindowSide, c));
    for (kit::View* shade : {m_topShade, m_bottomShade}) {
        shade->setBackgroundColor(kShade);
        shade->setUserInteractionEnabled(false);
        view()->addSubview(shade);
    }
}

void CropController::setBottomBar()
{
    const Layout& layout = layoutFor(m_uiType);
    m_bottomBar = new kit::View(layout.bottomBar.translated(0, m_contentTop));
    m_bottomBar->setBackgroundColor(kBarGrey);
    view()->addSubview(m_bottomBar);

    m_btnCancel = new kit::Button(layout.cancelButton);
    m_btnCancel->setImage(ui::image("No.png"));
    m_btnCancel->setShowsTouchWhenHighlighted(true);
    m_btnCancel->addTarget(kit::TouchUpInside, [this](kit::Control*) { btnCancelClicked(); });
    m_bottomBar->addSubview(m_btnCancel);

    m_btnOK = new kit::Button(layout.acceptButton);
    m_btnOK->setImage(ui::image("Yes.png"));
    m_btnOK->setShowsTouchWhenHighlighted(true);
    m_btnOK->addTarget(kit::TouchUpInside, [this](kit::Control*) { btnOKClicked(); });
    m_bottomBar->addSubview(m_btnOK);
}

bool CropController::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & ~Qt::KeypadModifier)
        return false;
    if (key == Qt::Key_Escape) {
        // Not once the crop is under way: the answer is on its way already.
        if (!m_finishing)
            btnCancelClicked();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        btnOKClicked();
        return true;
    }
    return false;
}

void CropController::btnCancelClicked()
{
    if (m_delegate)
        m_delegate->cropControllerDidCancel();
}

void CropController::btnOKClicked()
{
    // A second tap before the crop runs would crop an image that is already gone.
    if (m_finishing || m_image.isNull())
        return;
    m_finishing = true;
    kit::ActivityIndicator::shared()->show(kit::localized("Processing..."));
    kit::RunLoop::after(kFinishDelay, [this] { didFinish(); }, this);
}

kit::View* CropController::viewForZoomingInScrollView(kit::ScrollView* scrollView)
{
    const QList<kit::View*> subviews = scrollView->subviews();
    return subviews.isEmpty() ? nullptr : subviews.first();
}

void CropController::scrollViewDidZoom(kit::ScrollView* scrollView)
{
    kit::View* content = viewForZoomingInScrollView(scrollView);
    if (!content)
        return;
    const QSizeF B = scrollView->bounds().size();
    const QSizeF C = scrollView->contentSize();
    const qreal dx = B.width() > C.width() ? (B.width() - C.width()) * 0.5 : 0;
    const qreal dy = B.height() > C.height() ? (B.height() - C.height()) * 0.5 : 0;
    content->setCenter(QPointF(C.width() * 0.5 + dx, C.height() * 0.5 + dy));
}

QRect CropController::cropRect(QSizeF photoSize, QPointF contentOffset, qreal contentWidth)
{
    if (photoSize.isEmpty() || contentWidth <= 0)
        return {};
    const double W = photoSize.width();
    const double H = photoSize.height();
    const double k = W / contentWidth;
    const int side = std::max(1, int(std::floor(double(kWindowSide) / contentWidth * W + 0.5)));
    // The photo is drawn at (-ox k, -oy k); a shift of less than half a pixel is not
    // worth a resampling pass that would soften the whole photo, so the square
    // starts on the nearest whole pixel. It is kept inside the photo, which only
    // matters when the crop runs while the photo still bounces back from an edge.
    const auto place = [side](double origin, double extent) {
        const int limit = std::max(0, int(extent) - side);
        return std::clamp(int(std::lround(origin)), 0, limit);
    };
    return QRect(place(contentOffset.x() * k, W), place(contentOffset.y() * k, H), side, side);
}

void CropController::didFinish()
{
    m_finishing = false;
    if (m_image.isNull() || !m_cropView) {
        kit::ActivityIndicator::shared()->hide();
        return;
    }
    const QPointF offset = m_cropView->contentOffset();
    const qreal cw = m_cropView->contentSize().width();

    QImage square;
    if (m_image.devicePixelRatio() == 1.0) {
        // Photos here are upright already (decoders apply the file's orientation and
        // an image carries no flag of its own), so the square is cut straight from
        // the pixels, without an upright copy of the whole photo first.
        const QRect rect = cropRect(ImageFilter::pointSize(m_image), offset, cw);
        square = m_image.copy(rect);
        m_image = QImage();
    } else {
        QImage photo = ImageFilter::rewrite(m_image);
        m_image = QImage();
        const QSizeF size = ImageFilter::pointSize(photo);
        // A photo at another scale is drawn at its size in points into a scale-1
        // canvas, which resamples it anyway.
        const double k = size.width() / cw;
        const int side = std::max(1, int(std::floor(double(kWindowSide) / cw * size.width() + 0.5)));
        square = QImage(side, side, QImage::Format_RGBA8888_Premultiplied);
        square.fill(Qt::transparent);
        QPainter painter(&square);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(-offset.x() * k, -offset.y() * k, size.width(), size.height()), photo);
        painter.end();
        square = std::move(square).convertToFormat(QImage::Format_RGBA8888);
    }
    square.setDevicePixelRatio(1.0);
    if (m_delegate)
        m_delegate->cropControllerDidFinish(square);
}
