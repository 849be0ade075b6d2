/*
 * Builds a dimming overlay with a centred card of key and action rows, and removes it on a click.
 * The constructor takes the texts from rows, measures each pair, stacks them downwards and only
 * then sizes the card around the result. Layout happens once, from the screen's bounds at
 * construction. touchesEnded informs the owner through the callback and then discards the overlay
 * if it still exists.
 */
#include "app/KeyHelpOverlay.h"

#include "edit/ScreenStyle.h"
#include "platform/kit/Localization.h"
#include "platform/kit/controls/Label.h"

#include <QPointer>

#include <algorithm>

namespace {

constexpr qreal kPadding = 16;
constexpr qreal kRowGap = 6;
constexpr qreal kTitleHeight = 28;

} // namespace

// These rows are only text: no key is bound here, so a shortcut changed elsewhere has to be
// changed in this list too. The card shows them in this order.
std::vector<std::pair<QString, QString>> KeyHelpOverlay::rows()
{
    const auto row = [](const char* keys, const char* action) {
        return std::pair<QString, QString>(kit::localized(keys), kit::localized(action));
    };
    return {
        row(SUNVALE_TEXT("Ctrl+O"), SUNVALE_TEXT("Open a photo")),
        row(SUNVALE_TEXT("Ctrl+S, Ctrl+C, Ctrl+P"), SUNVALE_TEXT("Save the picture to the album, copy it, print it")),
        row(SUNVALE_TEXT("Ctrl+Z"), SUNVALE_TEXT("Undo")),
        row(SUNVALE_TEXT("Ctrl+Shift+Z, Ctrl+Y"), SUNVALE_TEXT("Redo")),
        row(SUNVALE_TEXT("Delete"), SUNVALE_TEXT("Remove the selected caption")),
        row(SUNVALE_TEXT("Arrow keys"), SUNVALE_TEXT("Move the selected caption by a point (with Shift: ten)")),
        row(SUNVALE_TEXT("\\ held, or middle button held on the picture"), SUNVALE_TEXT("Show the photo without light and filter")),
        row(SUNVALE_TEXT("Tab, Shift+Tab"), SUNVALE_TEXT("Move between the console's controls")),
        row(SUNVALE_TEXT("Space, Return"), SUNVALE_TEXT("Press the control in the ring; arrow keys move a slider")),
        row(SUNVALE_TEXT("Return"), SUNVALE_TEXT("Accept the crop, or an alert's default button")),
        row(SUNVALE_TEXT("Escape"), SUNVALE_TEXT("Cancel the crop, the picker, the text panel or an alert")),
        row(SUNVALE_TEXT("Ctrl+Q, Ctrl+W"), SUNVALE_TEXT("Quit")),
        row(SUNVALE_TEXT("F1, ?"), SUNVALE_TEXT("Show or hide this list")),
    };
}

KeyHelpOverlay::KeyHelpOverlay(kit::View* screen, std::function<void()> closed)
    : kit::View(screen ? screen->bounds() : QRectF()), m_closed(std::move(closed))
{
    setBackgroundColor(QColor(0, 0, 0, 140));
    const QRectF area = bounds();
    // On a screen 1024 points wide the card is 520 wide, with a key column of 197.6 and an action
    // column of 274.4. The three paddings are the left edge, the gap between the columns and the
    // right edge.
    const qreal width = std::min<qreal>(area.width() - 2 * kPadding, 520);
    const qreal keyWidth = width * 0.38;
    const qreal actionWidth = width - keyWidth - 3 * kPadding;
    const qreal fontSize = area.width() < 400 ? 11 : 14;

    m_card = new kit::View(QRectF(0, 0, width, 0));
    m_card->setBackgroundColor(Qt::white);
    m_card->setCornerRadius(8);
    m_card->setUserInteractionEnabled(false);
    addSubview(m_card);

    auto* title = new kit::Label(QRectF(kPadding, kPadding * 0.75, width - 2 * kPadding, kTitleHeight));
    title->setFont(ui::helvetica(fontSize + 4));
    title->setTextColor(ui::accentOrange());
    title->setText(kit::localized("Keys"));
    m_card->addSubview(title);

    qreal y = kPadding * 0.75 + kTitleHeight + kRowGap;
    for (const auto& [keys, action] : rows()) {
        auto* key = new kit::Label(QRectF());
        key->setFont(ui::helvetica(fontSize));
        key->setTextColor(Qt::black);
        key->setNumberOfLines(0);
        key->setLineBreakMode(kit::LineBreakMode::WordWrap);
        key->setText(keys);
        auto* what = new kit::Label(QRectF());
        what->setFont(ui::helvetica(fontSize));
        what->setTextColor(ui::titleGrey());
        what->setNumberOfLines(0);
        what->setLineBreakMode(kit::LineBreakMode::WordWrap);
        what->setText(action);
        // Either text may wrap, so the taller one sets the row's height and both labels start at
        // the same y. Font and text must be set before this measurement.
        const qreal h = std::max(key->textSize(keyWidth).height(), what->textSize(actionWidth).height());
        key->setFrame(QRectF(kPadding, y, keyWidth, h));
        what->setFrame(QRectF(2 * kPadding + keyWidth, y, actionWidth, h));
        m_card->addSubview(key);
        m_card->addSubview(what);
        y += h + kRowGap;
    }
    // Leaves at least 16 points free above and below the card, however many rows there are.
    const qreal height = std::min(y + kPadding * 0.75, area.height() - 2 * kPadding);
    m_card->setFrame(QRectF(area.center().x() - width / 2, area.center().y() - height / 2, width, height));
}

void KeyHelpOverlay::touchesEnded(const kit::TouchSet& touches)
{
    Q_UNUSED(touches);
    // The callback may delete this overlay; the QPointer then turns null and discard is not called
    // on a dead object.
    QPointer<KeyHelpOverlay> self(this);
    if (m_closed)
        m_closed();
    if (self)
        discard();
}
