#pragma once
// The phones' screen that tells how to add one's own fonts: a title bar with a
// back button over the installation help (Helper::getCustomFontHelpView).
#include "platform/kit/screens/ScreenController.h"

class FontHelpController : public kit::ScreenController
{
    Q_OBJECT
public:
    FontHelpController();
    ~FontHelpController() override;

    void viewDidLoad() override;
    void setHelpView();
    // Pops this screen off its navigation stack.
    void btnBackClicked();
};
