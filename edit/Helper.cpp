/*
 * Builds ready-styled controls, a colour list and the scrolling help page on installing fonts,
 * together with the folder actions behind that page. The builders return objects made with new and
 * attached to no view, so placing them is up to the caller. The help page stacks its parts from
 * top to bottom, and its button leads to openFontFolder(). The page's text and the alerts of that
 * method take the folder's name from one place, so the user reads the same path in each.
 */
#include "edit/Helper.h"

#include "edit/ScreenStyle.h"

#include "platform/kit/Device.h"
#include "platform/kit/Localization.h"
#include "platform/kit/Url.h"
#include "platform/kit/controls/Button.h"
#include "platform/kit/controls/ImageView.h"
#include "platform/kit/controls/Label.h"
#include "platform/kit/controls/ScrollView.h"
#include "platform/kit/controls/Slider.h"
#include "platform/kit/screens/AlertView.h"
#include "platform/storage/Directories.h"

#include <QColor>
#include <QDir>
#include <QFont>
#include <QStandardPaths>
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

// The text is left to the caller; only the look is set here.
kit::Label* Helper::getLable(const QRectF& frame)
{
    auto* label = new kit::Label(frame);
    label->setFont(helvetica(9));
    label->setBackgroundColor(Qt::transparent);
    label->setTextColor(ui::titleGrey());
    label->setTextAlignment(kit::TextAlignment::Center);
    return label;
}

// A caption strip over the lowest 30 percent of a tile. Only the frame's size counts: its x and y
// are dropped, so the label belongs inside a view of that size. A frame of 100 by 80 at (20, 10)
// gives a label at (0, 56), 100 wide and 24 high.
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

// The answer rests on whether an address with this scheme can be opened, not on a search for the
// application's files.
bool Helper::isWXAppInstalled()
{
    return kit::canOpenUrl(QUrl(QStringLiteral("weixin://app")));
}

// No content size is set here. The caller has to set it once the content is laid out, as
// getCustomFontHelpView() does in its last step.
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

// Four neutrals from white down to black come first, then the hues, then browns and a dark olive.
// All are opaque. Code that refers to a colour by its place in the list depends on this order.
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

// --- Font installation help --------------------------------------------------------------

namespace {

// Where the help says the folder is when the documents folder is not usable.
QString expectedFontFolder()
{
    // Qt returns an empty string when it can't determine the location, hence the fallback under
    // the home folder. This only works out a path and creates nothing.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir::cleanPath((documents.isEmpty() ? QDir::homePath() + QStringLiteral("/Documents") : documents)
                           + QStringLiteral("/Sunvale"));
}

} // namespace

// Shortens a path under the home folder: with /home/me as home, /home/me/Documents/Sunvale becomes
// ~/Documents/Sunvale.
QString Helper::fontFolderForDisplay()
{
    const QString folder = expectedFontFolder();
    const QString home = QDir::cleanPath(QDir::homePath());
    // The added slash makes the match end at a whole folder name; without it /home/me would also
    // match /home/me2. Both paths went through cleanPath(), so doubled or trailing slashes don't
    // spoil the comparison.
    if (folder.startsWith(home + QLatin1Char('/')))
        return QStringLiteral("~") + folder.mid(home.size());
    // A documents folder outside the home folder is shown in full.
    return folder;
}

// The two ways to fail, no folder and no file manager, get separate alerts, and each names the
// path so that the user can go on by hand.
void Helper::openFontFolder()
{
    const QString folder = storage::documentsDirectory(); // made when missing
    if (folder.isEmpty()) {
        // `folder` is empty here, so the alert names the expected path instead.
        kit::AlertView::show(kit::localized("The fonts folder can't be made."),
                             kit::localized("%1 could not be created. Make it yourself and copy your font "
                                            "files there.")
                                 .arg(fontFolderForDisplay()),
                             kit::localized("OK"));
        return;
    }
    // fromLocalFile() makes a file URL and treats characters such as # or % as part of the name,
    // which parsing the path as a URL would not.
    if (!kit::openUrl(QUrl::fromLocalFile(folder))) {
        kit::AlertView::show(kit::localized("The fonts folder can't be opened."),
                             kit::localized("No file manager opened %1. Open it yourself and copy your font "
                                            "files there.")
                                 .arg(fontFolderForDisplay()),
                             kit::localized("OK"));
    }
}

kit::ScrollView* Helper::getCustomFontHelpView(const QRectF& frame)
{
    // The layout width depends on the device and not on `frame`, which only sizes the scroll view
    // around it.
    const qreal W = kit::Device::isTablet() ? 356 : 320;
    // Texts start at x = 5 and end at W, so they are 315 wide, or 351 on a tablet.
    const qreal T = W - 5;
    kit::ScrollView* scroll = getScrollContent(frame);

    // Labels of any number of lines, each as tall as its text at width T.
    qreal bottom = 5;
    // Puts a text `gap` below the previous part and moves `bottom` to its lower edge. `bottom` is
    // captured by reference, so the order of the calls is the order on the page.
    const auto addText = [&](const QString& text, const QFont& font, qreal gap) {
        auto* label = new kit::Label(QRectF(5, bottom + gap, T, 0));
        label->setFont(font);
        label->setTextColor(Qt::black);
        label->setBackgroundColor(Qt::transparent);
        label->setTextAlignment(kit::TextAlignment::Left);
        label->setNumberOfLines(0);
        label->setLineBreakMode(kit::LineBreakMode::WordWrap);
        label->setText(text);
        // The height can be measured only now, with font, wrapping and text in place; until here
        // the label has height 0. A later change to any of them would need a new measurement, and
        // the parts below would have to move.
        label->setFrame(QRectF(5, bottom + gap, T, label->textSize(T).height()));
        scroll->addSubview(label);
        bottom = label->frame().bottom();
        return label;
    };
    QFont titleFont = helvetica(18);
    titleFont.setBold(true);
    addText(kit::localized("How To Install Fonts"), titleFont, 0);
    addText(kit::localized("Sunvale can set captions in your own fonts. Copy TrueType (.ttf) or OpenType "
                           "(.otf) font files into the folder %1.\n\n->The button below opens that folder "
                           "in your file manager (it is made when it is missing).")
                .arg(fontFolderForDisplay()),
            helvetica(15), 10);

    // Centred in W: x is 60, or 78 on a tablet.
    auto* open = new kit::Button(QRectF((W - 200) / 2, bottom + 10, 200, 36));
    open->setBackgroundColor(ui::accentOrange());
    open->setCornerRadius(6);
    open->setTitle(kit::localized("Open Fonts Folder"), kit::StateNormal);
    open->setTitleColor(Qt::white, kit::StateNormal);
    open->setTitleFont(helvetica(16));
    open->setShowsTouchWhenHighlighted(true);
    // The handler captures nothing, so it stays valid after this method has returned and its
    // locals are gone.
    open->addTarget(kit::TouchUpInside, [](kit::Control*) { openFontFolder(); });
    scroll->addSubview(open);
    bottom = open->frame().bottom();

    // The picture fills the whole width of 320; on a tablet it sits 18 in from the left.
    auto* picture = new kit::ImageView(QRectF((W - 320) / 2, bottom + 10, 320, 244));
    picture->setImage(image("FontHelp.jpg"));
    scroll->addSubview(picture);
    bottom = picture->frame().bottom();

    addText(kit::localized("1. Open the fonts folder with the button above, or find it in your file manager.\n\n"
                           "2. Copy or drag \"***.ttf\" or \"***.otf\" font files into it; folders inside it "
                           "are searched too.\n\n->Restart \"Sunvale\"\n\nYour fonts are then listed under "
                           "My Fonts."),
            helvetica(15), 10);
    // Comes last because `bottom` is final only after the last text. The extra 50 leaves room
    // below it when scrolled to the end.
    scroll->setContentSize(QSizeF(W, bottom + 50));
    return scroll;
}
