#pragma once
// The list of the window's keys, over the whole screen (F1 or "?"): a dimmed
// screen with a white card of key and action rows in the app's fonts and
// colours. A click anywhere closes it; so do Escape, F1 and "?" (the main
// screen's key handling asks for that).
#include "platform/kit/View.h"

#include <QString>

#include <functional>
#include <utility>
#include <vector>

class KeyHelpOverlay : public kit::View
{
    Q_OBJECT
public:
    // The rows shown: the key (or keys) and what it does, both localised.
    static std::vector<std::pair<QString, QString>> rows();

    // Covers `screen` (the main screen's view); `closed` runs after a click
    // closed it.
    KeyHelpOverlay(kit::View* screen, std::function<void()> closed);

    kit::View* card() const { return m_card; }

protected:
    void touchesEnded(const kit::TouchSet& touches) override;

private:
    kit::View* m_card = nullptr;
    std::function<void()> m_closed;
};
