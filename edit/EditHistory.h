#pragma once
// The undo history of the photo being edited: a list of snapshots of what the
// user has made of it (the light and filter choices and every caption), with
// a cursor on the one shown. A snapshot is taken when an interaction has
// ended; it becomes a step only when it differs from the one under the
// cursor, so a slider drag or a gesture, however many changes it made on the
// way, is one step, and a tap that changed nothing is none. A new step drops
// the steps that were undone. A new photo starts a new history.
//
// Pure bookkeeping: applying a snapshot to the screen is the caller's.
#include "edit/Recipe.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

struct EditSnapshot {
    recipe::EditState edit;
    std::vector<recipe::CaptionState> captions;
    // The caption selected when the snapshot was taken (-1: none). Not part
    // of what was edited: a change of selection alone is no step.
    int selectedCaption = -1;

    bool sameEdits(const EditSnapshot& other) const { return edit == other.edit && captions == other.captions; }
};

class EditHistory
{
public:
    // The oldest steps go once there are more than this many: a hundred
    // snapshots of a busy picture (a few dozen captions) stay well under a
    // megabyte.
    static constexpr std::size_t kDefaultLimit = 100;

    explicit EditHistory(std::size_t limit = kDefaultLimit);

    // A new history that starts from `base`: nothing to undo or redo.
    void reset(const EditSnapshot& base);
    bool isEmpty() const { return m_steps.empty(); }

    // Records `now` as a step when it differs from the current snapshot
    // (dropping the steps ahead of the cursor); otherwise only the current
    // snapshot's selection follows. True when a step was added. Without a
    // base (never reset) `now` becomes the base.
    bool record(const EditSnapshot& now);

    bool canUndo() const { return !m_steps.empty() && m_cursor > 0; }
    bool canRedo() const { return !m_steps.empty() && m_cursor + 1 < m_steps.size(); }
    // Moves the cursor back or forward and returns the snapshot to show;
    // nothing when there is no step that way.
    std::optional<EditSnapshot> undo();
    std::optional<EditSnapshot> redo();

    // Puts `shown` in place of the current snapshot without making a step:
    // what the screen holds after a snapshot was applied, which may differ
    // from the snapshot in the last digits of a refitted caption, so that the
    // next record() does not take that for an edit.
    void replaceCurrent(const EditSnapshot& shown);

    const EditSnapshot* current() const;
    std::size_t size() const { return m_steps.size(); }
    std::size_t cursor() const { return m_cursor; }
    std::size_t limit() const { return m_limit; }

private:
    std::size_t m_limit;
    std::deque<EditSnapshot> m_steps;
    std::size_t m_cursor = 0;
};
