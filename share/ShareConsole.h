#pragma once
// The tablet's share console beside the preview: the targets in a grid of
// three, a separator, and the maker's other apps in a scrolling strip. Built
// once, on the first choice of the share tab; its targets and rows reflect the
// desktop at that moment.
#include "share/ShareCore.h"

#include <functional>
#include <memory>

class ShareDelegate;

namespace kit {
class Control;
class Label;
class ScreenController;
class ScrollView;
class View;
} // namespace kit

class ShareConsole
{
public:
    // setShareConsoleView: the console goes onto `mainView`; its hub is hosted
    // by `host` with `delegate` for the picture. `hasPhoto` says whether a
    // picture is being edited (shares are ignored otherwise).
    ShareConsole(kit::View* mainView, kit::ScreenController* host, ShareDelegate* delegate,
                 std::function<bool()> hasPhoto);
    ~ShareConsole();

    // A target button's action: in edit mode the hub forgets its picture and
    // shares a new one, so every tablet share composes the picture anew.
    void shareByCore(kit::Control* sender);

    kit::View* view() const { return m_view; }
    ShareCore* core() const { return m_core.get(); }
    kit::ScrollView* promoteStrip() const { return m_strip; }
    kit::Label* promoteLabel() const { return m_promoteLabel; }
    int rows() const { return m_rows; }

private:
    kit::View* m_view = nullptr;
    std::unique_ptr<ShareCore> m_core;
    std::function<bool()> m_hasPhoto;
    kit::ScrollView* m_strip = nullptr;
    kit::Label* m_promoteLabel = nullptr;
    int m_rows = 0;
};
