#include "share/Promotion.h"

#include "platform/kit/Url.h"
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
    std::vector<PromotionRow> shown;
    for (const PromotionRow& row : promotionRows()) {
        const QUrl url(QString::fromLatin1(row.testUrl));
        const bool installed = installedCheck() ? installedCheck()(url) : kit::canOpenUrl(url);
        if (!installed)
            shown.push_back(row);
    }
    return shown;
}

void setPromotionInstalledCheck(std::function<bool(const QUrl&)> canOpen)
{
    installedCheck() = std::move(canOpen);
}
