// The main screen's undo history and before/after view.
#include "app/ViewController.h"

#include "captions/CaptionManager.h"
#include "edit/PreviewChain.h"
#include "edit/Recipe.h"
#include "edit/light/LightControls.h"

void ViewController::setUpHistory()
{
    // A photo taken, picked or imported starts a new history; so does an
    // opened recipe, once its edit state and captions are in place.
    m_preview->setPhotoShownObserver([this] { startNewHistory(); });
    startNewHistory();
}

EditSnapshot ViewController::currentSnapshot() const
{
    EditSnapshot s;
    s.edit = recipe::editStateOf(m_preview->imageInfo());
    s.captions = m_captions->captionStates();
    s.selectedCaption = m_captions->activeCaptionIndex();
    return s;
}

bool ViewController::recordHistoryStep()
{
    if (!isViewLoaded())
        return false;
    return m_history->record(currentSnapshot());
}

void ViewController::startNewHistory()
{
    m_history->reset(currentSnapshot());
}

bool ViewController::undo()
{
    if (m_captions->textManager())
        return false;
    // What the last interaction left unrecorded is a step of its own.
    recordHistoryStep();
    const std::optional<EditSnapshot> previous = m_history->undo();
    if (!previous)
        return false;
    showSnapshot(*previous);
    return true;
}

bool ViewController::redo()
{
    if (m_captions->textManager())
        return false;
    // An edit not yet recorded would be lost by redoing over it; it is a new
    // step instead, which leaves nothing to redo.
    recordHistoryStep();
    const std::optional<EditSnapshot> next = m_history->redo();
    if (!next)
        return false;
    showSnapshot(*next);
    return true;
}

void ViewController::showSnapshot(const EditSnapshot& snapshot)
{
    // Through the paths a recipe opens by, so the consoles' marks and sliders
    // follow the edit state. What did not change is left alone: a caption
    // step does not reload the light, a light step keeps the captions as they
    // are, selection included.
    if (snapshot.edit != recipe::editStateOf(m_preview->imageInfo()))
        m_lightControls->restoreEditState(snapshot.edit);
    if (snapshot.captions != m_captions->captionStates()) {
        // The caption the user was on stays selected when it is still there;
        // else the one selected when the step was made.
        const int was = m_captions->activeCaptionIndex();
        m_captions->replaceCaptions(snapshot.captions);
        const int count = int(snapshot.captions.size());
        m_captions->selectCaptionAt(was >= 0 && was < count ? was : snapshot.selectedCaption);
    }
    // Refitted captions may differ in the last digits from the snapshot; the
    // step holds what is on the screen, so the next interaction's record does
    // not take the difference for an edit.
    m_history->replaceCurrent(currentSnapshot());
}

void ViewController::setShowsBeforeAfter(bool on)
{
    m_preview->setShowsOriginal(on);
}
