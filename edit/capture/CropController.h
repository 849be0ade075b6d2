#pragma once
// The crop screen: a picked photo that is not square is shown behind a 320 × 320
// point window; the user pans and zooms the photo under the window (pinch, or the
// mouse wheel on the desktop) and accepts or cancels. Accepting cuts the square
// under the window out of the photo at the photo's own resolution and hands it to
// the delegate.
//
// The screen is pushed onto the photo picker's own navigation stack, so it shows
// inside the picker: full screen on phones, inside the picker's popover on tablets.
#include "platform/kit/controls/ScrollView.h"
#include "platform/kit/screens/ScreenController.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>

#include <memory>

namespace kit {
class Button;
class ImageView;
class View;
} // namespace kit

// Receives the crop screen's answer. Both operations are optional; the defaults do
// nothing.
class CropControllerDelegate
{
public:
    virtual ~CropControllerDelegate() = default;
    // The cropped square, at scale 1.
    virtual void cropControllerDidFinish(const QImage& image) { Q_UNUSED(image); }
    virtual void cropControllerDidCancel() {}
};

class CropController : public kit::ScreenController, public kit::ScrollViewDelegate
{
    Q_OBJECT
public:
    // The window the photo is cut to, in points.
    static constexpr qreal kWindowSide = 320.0;
    static constexpr qreal kMaximumZoom = 5.0;
    static constexpr qreal kMinimumZoom = 1.0;
    static constexpr double kFinishDelay = 0.01;

    // Layout of one device class (0: 3.5-inch phone, 1: taller phone, 2: tablet).
    struct Layout
    {
        qreal barHeight; // bottom bar height used for centring the window
        QRectF bottomBar;
        QRectF cancelButton; // in the bar
        QRectF acceptButton; // in the bar
    };
    static const Layout& layoutFor(int uiType);

    // The delegate is held for the screen's whole life (it may be the only owner
    // of a small binding object).
    CropController(const QImage& image, std::shared_ptr<CropControllerDelegate> delegate);
    ~CropController() override;

    void viewDidLoad() override;

    void setUI();
    void setCropBar();
    void setBottomBar();

    // Keys while the crop screen is shown: Escape cancels, Return or Enter
    // accepts. True when the key was used.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);

    void btnCancelClicked();
    // Shows the activity indicator and crops 0.01 s later, once it is drawn.
    void btnOKClicked();
    // Cuts the square under the window and reports it.
    void didFinish();

    // Scroll view delegate: the image view is what zooming scales, and it is kept
    // centred when it is smaller than the window.
    kit::View* viewForZoomingInScrollView(kit::ScrollView* scrollView);
    void scrollViewDidZoom(kit::ScrollView* scrollView);

    // --- State, for the screen's owner and for tests ---------------------------
    // The photo still to be cropped; null once the crop has been drawn.
    QImage image() const { return m_image; }
    CropControllerDelegate* delegate() const { return m_delegate.get(); }
    int uiType() const { return m_uiType; }
    kit::ScrollView* cropView() const { return m_cropView; }
    kit::ImageView* imageView() const { return m_imageView; }
    kit::View* topShade() const { return m_topShade; }
    kit::View* bottomShade() const { return m_bottomShade; }
    kit::View* bottomBar() const { return m_bottomBar; }
    kit::Button* cancelButton() const { return m_btnCancel; }
    kit::Button* acceptButton() const { return m_btnOK; }
    // Size in points the photo is shown at (zoom 1).
    QSizeF displaySize() const { return m_displaySize; }
    // y of the top of the area the layout's numbers count from: 0 on phones,
    // where the screen runs under the navigation bar; the bar's height on tablets.
    qreal contentTop() const { return m_contentTop; }

    // The square cut for a content offset and content width, in photo pixels
    // (whole pixels, kept inside the photo): exposed so the arithmetic can be
    // checked on its own.
    static QRect cropRect(QSizeF photoSize, QPointF contentOffset, qreal contentWidth);

private:
    // kit::ScrollViewDelegate
    kit::View* viewForZooming(kit::ScrollView* scrollView) override { return viewForZoomingInScrollView(scrollView); }
    void didZoom(kit::ScrollView* scrollView) override { scrollViewDidZoom(scrollView); }

    QImage m_image;
    std::shared_ptr<CropControllerDelegate> m_delegate;
    int m_uiType = 0;
    qreal m_contentTop = 0;
    QSizeF m_displaySize;
    bool m_finishing = false;

    kit::ScrollView* m_cropView = nullptr;
    kit::ImageView* m_imageView = nullptr;
    kit::View* m_topShade = nullptr;
    kit::View* m_bottomShade = nullptr;
    kit::View* m_bottomBar = nullptr;
    kit::Button* m_btnCancel = nullptr;
    kit::Button* m_btnOK = nullptr;
};
