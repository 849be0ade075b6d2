#pragma once
// The phone's share screen, pushed over the main screen by the take button in
// edit mode: a top bar with the back button and "Save & Share", the targets in
// a grid of four, the maker's other apps, and a place for the advertising
// banner right under the top bar.
#include "platform/kit/screens/ScreenController.h"
#include "share/ShareCore.h"

#include <functional>
#include <memory>

class ShareDelegate;

namespace kit {
class Button;
class Label;
class ScrollView;
class View;
} // namespace kit

class ShareViewController : public kit::ScreenController
{
    Q_OBJECT
public:
    // initWithDelegate: builds the whole screen; its hub's delegate is `delegate`.
    explicit ShareViewController(ShareDelegate* delegate);
    ~ShareViewController() override;

    void setTopBar();
    void setBackground();
    void setShareTable();
    void setPromoteTable();
    void setAD();
    // Places the banner under the top bar when the advertising centre has one.
    void adReceived();
    // Back: releases the hub, stops listening, and pops this screen.
    void btnReturnClicked();

    // Where the banner comes from: the advertising centre's adView, which is
    // null until an ad has been received. Unset, there is never a banner.
    static void setBannerSource(std::function<kit::View*()> source);

    int uiType() const { return m_uiType; }
    kit::ScrollView* scrollView() const { return m_scrollView; }
    int row() const { return m_row; }
    ShareCore* core() const { return m_core.get(); }
    kit::View* topBar() const { return m_topBar; }
    kit::Button* backButton() const { return m_backButton; }
    kit::Label* titleLabel() const { return m_titleLabel; }
    // The "Our Other Apps" heading; null when no row is shown.
    kit::Label* promoteLabel() const { return m_promoteLabel; }

private:
    int m_uiType = 0;
    kit::ScrollView* m_scrollView = nullptr;
    int m_row = 0;
    std::unique_ptr<ShareCore> m_core;
    kit::View* m_topBar = nullptr;
    kit::Button* m_backButton = nullptr;
    kit::Label* m_titleLabel = nullptr;
    kit::Label* m_promoteLabel = nullptr;
};
