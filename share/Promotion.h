#pragma once
// The maker's other apps, offered under "Our Other Apps" on both share
// surfaces when they are not installed. On the desktop an app counts as
// installed when a desktop entry handles its URL scheme.
#include <QString>
#include <QUrl>

#include <functional>
#include <vector>

class ShareCore;

struct PromotionRow {
    const char* image;            // resource image of the row
    const char* testUrl;          // asked for a handler
    void (ShareCore::*action)();  // opens the app's store page
};

// The four rows in their order.
const std::vector<PromotionRow>& promotionRows();

// The rows whose app is not installed, in order.
std::vector<PromotionRow> shownPromotionRows();

// How "installed" is asked (tests); null puts the desktop entries' scan back.
void setPromotionInstalledCheck(std::function<bool(const QUrl&)> canOpen);
