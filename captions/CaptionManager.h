#pragma once
// The main screen's captions: creating a caption from entered text, keeping the
// selected one, opening the text entry panel for a new or an existing caption,
// applying or discarding what was entered, and telling the text console which
// caption its controls act on.
//
// Captions are CaptionView overlays on the preview view, above the picture;
// there is no list of them apart from the preview's subviews (the export finds
// them there). They stay until the user deletes one or empties its text;
// switching modes or photos does not remove them.
#include "captions/CaptionView.h"
#include "captions/MakeupView.h"
#include "captions/TextManager.h"
#include "edit/Recipe.h"
#include "edit/ShareImage.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>


namespace kit {
class GestureRecognizer;
class View;
} // namespace kit

class CaptionManager : public QObject, public MakeupViewDelegate, public TextManagerDelegate
{
public:
    CaptionManager();
    ~CaptionManager() override;

    // Captions go on `preview` (the preview view); the panel's views go on
    // `host` (the main screen's view). Nothing is shown before.
    void setViews(kit::View* host, kit::View* preview);

    // Creates, styles, places and selects a caption of `text`.
    void addNewText(const QString& text);
    // The caption the text console acts on: the selected one, else the topmost
    // on the preview, else none.
    CaptionView* getCurrentCaptionView() const;
    // The preview's single tap outside any caption: clears the selection.
    void tapHandleGesture(kit::GestureRecognizer* recognizer);
    // Opens the text entry panel on the selected caption (or for a new one when
    // none is selected) after `delay` seconds; ignored while a panel is open.
    void openTextPanel(double delay);
    // Deletes the selected caption as its delete handle does; false when none
    // is selected or the panel is open.
    bool deleteActiveCaption();

    // MakeupViewDelegate.
    void setActiveItem(MakeupView* item) override;
    void editClicked(MakeupView* item) override;
    // TextManagerDelegate.
    void inputCompleted(TextManager* panel) override;
    void clearTextManager() override;
    kit::View* hostView() override;

    // The captions on the preview, back to front, as the export draws them.
    std::vector<ExportCaption> exportCaptions() const;
    // Removes every caption from the preview and puts captions made from
    // `states` there instead, back to front, none selected.
    void replaceCaptions(const std::vector<recipe::CaptionState>& states);

    // Moves the selected caption by `delta` preview points on screen, the way
    // a drag moves it (its turn stays); false when none is selected or the
    // panel is open.
    bool nudgeActiveCaption(const QPointF& delta);
    // The captions as a recipe records them, back to front.
    std::vector<recipe::CaptionState> captionStates() const;
    // Where the selected caption is among them (-1: none selected).
    int activeCaptionIndex() const;
    // Selects the caption at `index` among them; none when out of range.
    void selectCaptionAt(int index);

    // What the text console is told when the selection changes: it installs
    // them, and removes them (empty functions) before it goes.
    void setConsoleHooks(std::function<void()> syncUI, std::function<void()> hideShadowFxForGradient);

    CaptionView* activeItem() const { return m_activeItem; }
    TextManager* textManager() const { return m_textManager.get(); }
    // The font and effect style of new captions (changed by the text console).
    const QFont& lastFont() const { return m_lastFont; }
    void setLastFont(const QFont& font) { m_lastFont = font; }
    int lastShadow() const { return m_lastShadow; }
    void setLastShadow(int style) { m_lastShadow = style; }

private:
    QList<CaptionView*> captionViews() const;
    void syncUI();
    void hideShadowFxForGradient();

    QPointer<kit::View> m_host;
    QPointer<kit::View> m_preview;
    QPointer<CaptionView> m_activeItem;
    std::shared_ptr<TextManager> m_textManager;
    QFont m_lastFont;
    int m_lastShadow = 2;
    std::function<void()> m_syncUI;
    std::function<void()> m_hideShadowFxForGradient;
};
