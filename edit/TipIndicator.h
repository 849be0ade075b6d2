#pragma once
// A small dark, rounded message that fades in, shows its text for a moment,
// fades out and removes itself. Create one per message, add it to a parent
// view and call show(); no reference needs to be kept.
#include "platform/kit/View.h"
#include <QString>

namespace kit {
class Label;
}

class TipIndicator : public kit::View
{
    Q_OBJECT
public:
    explicit TipIndicator(const QRectF& frame);
    ~TipIndicator() override;

    kit::Label* lblTip() const { return m_lblTip; }

    // Sets the text, fades in over kFadeInDuration and schedules hide()
    // kShowDuration after this call.
    void show(const QString& text);
    // Fades out over kFadeOutDuration, then leaves its parent and is deleted.
    void hide();

    // Whether it has removed itself (it is deleted soon after).
    bool isFinished() const { return m_finished; }

    static constexpr double kFadeInDuration = 0.3;
    static constexpr double kShowDuration = 0.6;
    static constexpr double kFadeOutDuration = 0.4;

private:
    void finish();
    kit::Label* m_lblTip = nullptr;
    bool m_finished = false;
};
