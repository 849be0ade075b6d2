/*
 * Lays out the phone's share screen in code and connects it to a share hub of its own. The
 * constructor picks one of two fixed layouts by screen height, then stacks the top bar, the scroll
 * view, the grid of targets and the rows of other apps. A banner may be there at the start or be
 * announced later by notification; both cases end in adReceived(), which puts it under the top bar
 * and shortens the scroll view. The back button takes the hub down before the screen is popped.
 */
#include "share/ShareViewController.h"

#include "share/ADCenter.h"

#include "edit/ScreenStyle.h"
#include "platform/kit/Device.h"
#include "platform/kit/Localization.h"
#include "platform/kit/NotificationCenter.h"
#include "platform/kit/View.h"
#include "platform/kit/controls/Button.h"
#include "platform/kit/controls/Label.h"
#include "platform/kit/controls/ScrollView.h"
#include "platform/kit/screens/NavigationController.h"
#include "share/Promotion.h"

namespace {

// In both layouts the scroll area starts where the bar ends and fills the screen: 40 + 440 = 480
// and 50 + 518 = 568. bannerTop is the bar's height.
struct PhoneLayout {
    QRectF view;
    QRectF topBar;
    QRectF back;
    QRectF title;
    QRectF scroll;
    qreal bannerTop;
};

const PhoneLayout& layout(int uiType)
{
    static const PhoneLayout layouts[2] = {
        {QRectF(0, 0, 320, 480), QRectF(0, 0, 320, 40), QRectF(8, 0, 40, 40), QRectF(60, 0, 200, 40),
         QRectF(0, 40, 320, 440), 40},
        {QRectF(0, 0, 320, 568), QRectF(0, 0, 320, 50), QRectF(8, 0, 50, 50), QRectF(60, 0, 200, 50),
         QRectF(0, 50, 320, 518), 50},
    };
    return layouts[uiType == 1 ? 1 : 0];
}

constexpr int kColumns = 4;

// Shared by all instances of the screen, so a source set once also serves screens made later.
std::function<kit::View*()>& bannerSource()
{
    static std::function<kit::View*()> source;
    return source;
}

QFont boldHelvetica(qreal size)
{
    QFont font = ui::helvetica(size);
    font.setBold(true);
    return font;
}

} // namespace

ShareViewController::ShareViewController(ShareDelegate* delegate)
{
    m_core = std::make_unique<ShareCore>(this, delegate);
    // Chosen first, because the steps below read their frames through it. Their order matters too:
    // setBackground() makes the scroll view the tables are added to, and setShareTable() sets
    // m_row, which setPromoteTable() reads.
    m_uiType = kit::Device::screenSize().height() > 480 ? 1 : 0;
    view()->setFrame(layout(m_uiType).view);
    setTopBar();
    setBackground();
    setShareTable();
    setPromoteTable();
    setAD();
    kit::NotificationCenter::defaultCenter().addObserver(static_cast<QObject*>(this),
                                                         QString::fromLatin1(kADReceivedNotification), nullptr,
                                                         [this](const kit::Notification&) { adReceived(); });
}

ShareViewController::~ShareViewController()
{
    // The cast through QObject gives the same address the observer was added with; a direct cast
    // of this to void could give another one if QObject is not the first base.
    kit::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(static_cast<QObject*>(this)));
}

void ShareViewController::setBannerSource(std::function<kit::View*()> source)
{
    bannerSource() = std::move(source);
}

void ShareViewController::setTopBar()
{
    const PhoneLayout& l = layout(m_uiType);
    m_topBar = new kit::View(l.topBar);
    m_topBar->setBackgroundColor(ui::grey(0.86275));

    m_backButton = new kit::Button(l.back);
    m_backButton->setImage(ui::image("Back.png"));
    m_backButton->setShowsTouchWhenHighlighted(true);
    m_backButton->addTarget(kit::TouchUpInside, [this](kit::Control*) { btnReturnClicked(); });
    m_topBar->addSubview(m_backButton);

    m_titleLabel = new kit::Label(l.title);
    m_titleLabel->setText(kit::localized("Save & Share"));
    m_titleLabel->setTextColor(ui::grey(0.36471));
    m_titleLabel->setFont(boldHelvetica(18));
    m_titleLabel->setTextAlignment(kit::TextAlignment::Center);
    m_titleLabel->setBackgroundColor(Qt::transparent);
    m_topBar->addSubview(m_titleLabel);

    view()->addSubview(m_topBar);
}

void ShareViewController::setBackground()
{
    m_scrollView = new kit::ScrollView(layout(m_uiType).scroll);
    m_scrollView->setBackgroundColor(Qt::white);
    m_scrollView->setScrollsToTop(false);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    // A provisional size: setPromoteTable() replaces it once the rows are known.
    m_scrollView->setContentSize(QSizeF(320, 680));
    view()->addSubview(m_scrollView);
}

void ShareViewController::setShareTable()
{
    const ShareCore::ShareIcons icons = m_core->getShareIcons();
    const int count = int(icons.tags.size());
    m_row = (count + kColumns - 1) / kColumns;
    ShareCore* core = m_core.get();
    for (int i = 0; i < count; ++i) {
        const int c = i % kColumns;
        const int r = i / kColumns;
        // Button and label share a centre line, 55 in the first column: 34 + 21 and 30 + 25.
        auto* button = new kit::Button(QRectF(34 + 70 * c, 11 + 73 * r, 42, 42));
        button->setTag(icons.tags.at(i));
        button->setImage(ui::image(icons.images.at(i)));
        button->setShowsTouchWhenHighlighted(true);
        button->addTarget(kit::TouchUpInside, [core](kit::Control* sender) { core->btnShareClicked(sender); });
        m_scrollView->addSubview(button);

        auto* label = new kit::Label(QRectF(30 + 70 * c, 51 + 71 * r, 50, 31));
        label->setText(icons.names.at(i));
        label->setTextColor(ui::grey(0.41176));
        label->setFont(ui::helvetica(11));
        label->setTextAlignment(kit::TextAlignment::Center);
        label->setBackgroundColor(Qt::transparent);
        m_scrollView->addSubview(label);
    }
}

void ShareViewController::setPromoteTable()
{
    // The usual positions leave room for three rows of targets, the third ending at 224. With two
    // rows or fewer everything below moves up by one row step, so the heading is at 157 instead of
    // 230.
    const qreal shift = m_row > 2 ? 0 : 73;
    m_promoteLabel = new kit::Label(QRectF(8, 230 - shift, 200, 30));
    m_promoteLabel->setText(kit::localized("Our Other Apps"));
    m_promoteLabel->setTextColor(ui::grey(0.41176));
    m_promoteLabel->setFont(boldHelvetica(13));
    m_promoteLabel->setTextAlignment(kit::TextAlignment::Left);
    m_promoteLabel->setBackgroundColor(Qt::transparent);
    m_scrollView->addSubview(m_promoteLabel);

    qreal y = 265 - shift;
    ShareCore* core = m_core.get();
    const std::vector<PromotionRow> rows = shownPromotionRows();
    for (const PromotionRow& row : rows) {
        auto* button = new kit::Button(QRectF(32, y, 256, 124));
        button->setImage(ui::image(row.image));
        const auto action = row.action;
        button->addTarget(kit::TouchUpInside, [core, action](kit::Control*) { (core->*action)(); });
        m_scrollView->addSubview(button);
        // Each row is 124 high plus a gap of 10. Two rows after a three-row grid end the content
        // at 265 + 268 = 533; with no rows it ends where the first would have started.
        y += 134;
    }
    m_scrollView->setContentSize(QSizeF(320, y));
    if (rows.empty()) {
        m_promoteLabel->removeFromSuperview();
        delete m_promoteLabel;
        m_promoteLabel = nullptr;
    }
}

void ShareViewController::setAD()
{
    // The first test asks whether a source is set, the second whether it has a banner now. Without
    // one the screen waits for the notification.
    if (bannerSource() && bannerSource()())
        adReceived();
}

void ShareViewController::adReceived()
{
    kit::View* banner = bannerSource() ? bannerSource()() : nullptr;
    if (!banner || !m_scrollView)
        return;
    // The notification can come again for a banner already on this screen.
    if (banner->superview() == view())
        return; // placed already
    const QSizeF size = banner->bounds().size();
    const qreal top = layout(m_uiType).bannerTop;
    banner->setFrame(QRectF((view()->bounds().width() - size.width()) / 2, top, size.width(), size.height()));
    const QRectF scroll = layout(m_uiType).scroll;
    // Worked out from the layout, not from the current frame, so placing a banner again does not
    // shrink the view twice. A banner 50 high on the taller layout sits at 50 and leaves the
    // scroll view at 100 with a height of 468.
    m_scrollView->setFrame(QRectF(scroll.x(), scroll.y() + size.height(), scroll.width(),
                                  scroll.height() - size.height()));
    view()->addSubview(banner);
}

void ShareViewController::btnReturnClicked()
{
    // Ends the hub now rather than with the screen: a composition under way is dropped and its
    // indicator hidden before the pop animation starts.
    m_core.reset();
    // A banner arriving while the screen is leaving must not be placed on it.
    kit::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(static_cast<QObject*>(this)));
    if (kit::NavigationController* navigation = navigationController())
        kit::ScreenController::releaseLater(navigation->pop(true));
}
