#pragma once
// The window-wide activity indicator: a dark rounded box in the middle of the
// window with a spinner and a text while slow work runs, or with a short
// message (after a success, with a check mark) that hides itself after
// kMessageDuration on the run loop. While the spinner shows, the window takes
// no touches.
#include "platform/kit/RunLoop.h"
#include "platform/kit/View.h"

#include <QString>
#include <QTimer>

namespace kit {

class Label;

class ActivityIndicator : public View
{
    Q_OBJECT
public:
    enum class Mode { Hidden, Busy, Success, Message };

    // The one indicator, made on first use.
    static ActivityIndicator* shared();

    // Shows the spinner with text until hide().
    void show(const QString& text);
    void hide();
    // Shows text with a check mark, then hides itself.
    void showSuccess(const QString& text);
    // Shows text alone, then hides itself.
    void showMessage(const QString& text);

    Mode mode() const { return m_mode; }
    bool isShowing() const { return m_mode != Mode::Hidden; }
    QString text() const;
    // The box in the middle (for layout checks).
    View* box() const { return m_box; }

    static constexpr double kMessageDuration = 1.5;

    ~ActivityIndicator() override;

private:
    ActivityIndicator();
    void present(Mode mode, const QString& text);
    void layoutBox();

    Mode m_mode = Mode::Hidden;
    View* m_box = nullptr;
    class SpinnerView* m_spinner = nullptr;
    class CheckView* m_check = nullptr;
    Label* m_label = nullptr;
    QTimer m_spin;
    DelayedCall m_hideCall;
};

} // namespace kit
