/*
 * Keeps the snapshots in a deque and moves an index over it. Once a base is in, the deque never
 * empties again and the index stays inside it, so the methods can read the step under it after a
 * single check for emptiness.
 */
#include "edit/EditHistory.h"

#include <algorithm>

// A limit of 0 is raised to 1, so at least one step can be undone.
EditHistory::EditHistory(std::size_t limit) : m_limit(std::max<std::size_t>(limit, 1)) {}

void EditHistory::reset(const EditSnapshot& base)
{
    m_steps.clear();
    m_steps.push_back(base);
    m_cursor = 0;
}

bool EditHistory::record(const EditSnapshot& now)
{
    if (m_steps.empty()) {
        reset(now);
        return false;
    }
    EditSnapshot& shown = m_steps[m_cursor];
    if (shown.sameEdits(now)) {
        shown.selectedCaption = now.selectedCaption;
        return false;
    }
    m_steps.erase(m_steps.begin() + std::ptrdiff_t(m_cursor) + 1, m_steps.end());
    m_steps.push_back(now);
    // The limit counts the steps that can be undone, plus the base.
    while (m_steps.size() > m_limit + 1)
        m_steps.pop_front();
    // Taken from the size because trimming the front shifts the indexes: with a limit of 2, a
    // fourth snapshot pushes out the first and the cursor is 2 again.
    m_cursor = m_steps.size() - 1;
    return true;
}

std::optional<EditSnapshot> EditHistory::undo()
{
    if (!canUndo())
        return std::nullopt;
    --m_cursor;
    return m_steps[m_cursor];
}

std::optional<EditSnapshot> EditHistory::redo()
{
    if (!canRedo())
        return std::nullopt;
    ++m_cursor;
    return m_steps[m_cursor];
}

void EditHistory::replaceCurrent(const EditSnapshot& shown)
{
    if (m_steps.empty())
        reset(shown);
    else
        m_steps[m_cursor] = shown;
}

const EditSnapshot* EditHistory::current() const
{
    return m_steps.empty() ? nullptr : &m_steps[m_cursor];
}
