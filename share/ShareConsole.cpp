/*
 * Builds the tablet's share column from top to bottom, each part placed by the height of the one
 * above: target grid, separator line, heading, strip of other apps. The target buttons go through
 * shareByCore, which drops the hub's kept picture before passing the press on; the promotion
 * buttons call the hub's store page methods directly. The hub must exist before the grid, since it
 * supplies the icons.
 */
#include "share/ShareConsole.h"

#include "edit/Helper.h"
#include "edit/ScreenStyle.h"
#include "platform/kit/Localization.h"
#include "platform/kit/View.h"
#include "platform/kit/controls/Button.h"
#include "platform/kit/controls/ImageView.h"
#include "platform/kit/controls/Label.h"
#include "platform/kit/controls/ScrollView.h"
#include "share/Promotion.h"

namespace {

constexpr QRectF kConsoleFrame(668, 0, 356, 718);
constexpr int kColumns = 3;

} // namespace

ShareConsole::ShareConsole(kit::View* mainView, kit::ScreenController* host, ShareDelegate* delegate,
                           std::function<bool()> hasPhoto)
    : m_hasPhoto(std::move(hasPhoto))
{
    m_view = new kit::View(kConsoleFrame);
    m_view->setBackgroundColor(Qt::white);
    m_view->setClipsToBounds(true);
    if (mainView)
        mainView->addSubview(m_view);
    m_core = std::make_unique<ShareCore>(host, delegate);

    const ShareCore::ShareIcons icons = m_core->getShareIcons();
    const int count = int(icons.tags.size());
    // Rounds up, so a part-filled last row counts: 8 targets give (8 + 2) / 3 = 3 rows, 10 give 4.
    m_rows = (count + kColumns - 1) / kColumns;
    for (int i = 0; i < count; ++i) {
        const int c = i % kColumns;
        const int r = i / kColumns;
        const qreal x = 35 + 107 * c;
        const qreal y = 15 + 102 * r;
        auto* button = new kit::Button(QRectF(x, y, 72, 72));
        button->setTag(icons.tags.at(i));
        button->setImage(ui::image(icons.images.at(i)));
        button->setShowsTouchWhenHighlighted(true);
        button->addTarget(kit::TouchUpInside, [this](kit::Control* sender) { shareByCore(sender); });
        m_view->addSubview(button);

        auto* label = new kit::Label(QRectF(x, y + 72, 72, 30));
        label->setText(icons.names.at(i));
        label->setTextColor(ui::grey(0.41176));
        label->setFont(ui::helvetica(15));
        label->setTextAlignment(kit::TextAlignment::Center);
        label->setBackgroundColor(Qt::transparent);
        m_view->addSubview(label);
    }

    const qreal lineY = m_rows * 102 + 18;
    auto* line = new kit::ImageView(QRectF(0, lineY, 356, 1));
    line->setImage(ui::image("Line.png"));
    m_view->addSubview(line);

    const qreal e = lineY + 2;
    m_promoteLabel = new kit::Label(QRectF(8, e, 200, 30));
    m_promoteLabel->setText(kit::localized("Our Other Apps"));
    m_promoteLabel->setTextColor(ui::grey(0.41176));
    QFont bold = ui::helvetica(13);
    bold.setBold(true);
    m_promoteLabel->setFont(bold);
    m_promoteLabel->setTextAlignment(kit::TextAlignment::Left);
    m_promoteLabel->setBackgroundColor(Qt::transparent);
    m_view->addSubview(m_promoteLabel);

    // The strip fills what is left of the 718 high console: with 4 rows the line is at 426 and e
    // is 428, so the strip starts at 463 and is 255 high.
    m_strip = Helper::getScrollContent(QRectF(0, e + 35, 356, 683 - e));
    m_view->addSubview(m_strip);
    qreal y = 0;
    ShareCore* core = m_core.get();
    const std::vector<PromotionRow> rows = shownPromotionRows();
    for (const PromotionRow& row : rows) {
        auto* button = new kit::Button(QRectF(50, y, 256, 124));
        button->setImage(ui::image(row.image));
        const auto action = row.action;
        button->addTarget(kit::TouchUpInside, [core, action](kit::Control*) { (core->*action)(); });
        m_strip->addSubview(button);
        // A row is 124 high plus a gap of 20, so three rows make a content height of 432.
        y += 144;
    }
    m_strip->setContentSize(QSizeF(350, y));
    if (rows.empty()) {
        m_promoteLabel->removeFromSuperview();
        delete m_promoteLabel;
        // promoteLabel() hands this pointer out, so it must read null once the label is deleted.
        m_promoteLabel = nullptr;
    }
}

ShareConsole::~ShareConsole() = default;

void ShareConsole::shareByCore(kit::Control* sender)
{
    // An empty m_hasPhoto does not block the share; only one that answers false does.
    if (!sender || (m_hasPhoto && !m_hasPhoto()))
        return;
    // Must come before the click, because a hub that still holds a picture shares it at once
    // instead of composing. During a running composition the click only changes the target.
    m_core->clear();
    m_core->btnShareClicked(sender);
}
