#include "share/Promotion.h"

#include "platform/sharing/DesktopApps.h"
#include "share/ShareCore.h"

namespace {

std::function<bool(const QUrl&)>& installedCheck()
{
    static std::function<bool(const QUrl&)> check;
    return check;
}

} // namespace

const std::vector<PromotionRow>& promotionRows()
{
    // Row 3 shows Belmaric and is asked for under the scheme "OxbrinDorvane".
    static const std::vector<PromotionRow> rows = {
        {"Vantorel.jpg", "OxbrinVantorel://", &ShareCore::btnVantorelClicked},
        {"Quorrish.jpg", "OxbrinQuorrishPro://", &ShareCore::btnQuorrishClicked},
        {"Belmaric.jpg", "OxbrinDorvane://", &ShareCore::btnBelmaricClicked},
        {"Mirthal.jpg", "OxbrinMirthal://", &ShareCore::btnMirthalClicked},
    };
    return rows;
}

std::vector<PromotionRow> shownPromotionRows()
{
    // An app counts as installed when some desktop entry handles its URL
    // scheme (declared in the entry or associated in mimeapps.list): one scan
    // of the entries for all four, instead of a query program run per app.
    QHash<QString, QList<sharing::DesktopApp>> handlers;
    if (!installedCheck()) {
        QStringList types;
        for (const PromotionRow& row : promotionRows())
            types << QStringLiteral("x-scheme-handler/") + QUrl(QString::fromLatin1(row.testUrl)).scheme();
        handlers = sharing::desktopapps::appsForTypes(types);
    }
    std::vector<PromotionRow> shown;
    for (const PromotionRow& row : promotionRows()) {
        const QUrl url(QString::fromLatin1(row.testUrl));
        const bool installed = installedCheck()
                                   ? installedCheck()(url)
                                   : !handlers.value(QStringLiteral("x-scheme-handler/") + url.scheme()).isEmpty();
        if (!installed)
            shown.push_back(row);
    }
    return shown;
}

void setPromotionInstalledCheck(std::function<bool(const QUrl&)> canOpen)
{
    installedCheck() = std::move(canOpen);
}
