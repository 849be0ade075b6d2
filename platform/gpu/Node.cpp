/*
 * Keeps both ends of a connection in step: the Output's list, which owns the targets, and the feed
 * records inside the Target, which only name the output and input. A connection is added to or
 * removed from both lists under the one graph lock, and frames are delivered under it too. That
 * lock has to be recursive, because these methods call one another while holding it.
 */
#include "platform/gpu/Node.h"

#include "platform/gpu/detail/Internal.h"

#include <algorithm>

namespace gpu {

Target::~Target() = default;

int Target::connectionsAt(int index) const
{
    std::lock_guard lock(detail::graphMutex());
    return int(std::count_if(m_feeds.begin(), m_feeds.end(), [index](const Feed& f) { return f.index == index; }));
}

bool Target::acceptsConnectionAt(int index) const
{
    return index >= 0 && index < inputCount();
}

// Returns the first accepted input without a feed. If all are taken, a fed one is shared only when
// it was the sole candidate, so a group with several inputs of which one is accepted still takes
// another output.
int Target::nextFreeInput() const
{
    std::lock_guard lock(detail::graphMutex());
    int candidates = 0, only = -1;
    for (int i = 0; i < inputCount(); ++i) {
        if (!acceptsConnectionAt(i))
            continue;
        if (connectionsAt(i) == 0)
            return i;
        ++candidates;
        only = i;
    }
    return candidates == 1 ? only : -1;
}

Output::~Output()
{
    removeAllTargets();
}

int Output::addTarget(std::shared_ptr<Target> target)
{
    if (!target)
        return -1;
    std::lock_guard lock(detail::graphMutex());
    for (const Connection& c : m_connections)
        if (c.target == target)
            return c.index;
    const int index = target->nextFreeInput();
    if (index < 0)
        return -1;
    target->m_feeds.push_back({this, index});
    m_connections.push_back({std::move(target), index});
    return index;
}

int Output::addTarget(std::shared_ptr<Target> target, int index)
{
    if (!target || index < 0 || index >= target->inputCount())
        return -1;
    std::lock_guard lock(detail::graphMutex());
    // Dropping the old connection first keeps at most one per target: a target on input 0 that is
    // added at 1 moves there.
    removeTarget(target);
    target->m_feeds.push_back({this, index});
    m_connections.push_back({std::move(target), index});
    return index;
}

void Output::removeTarget(const std::shared_ptr<Target>& target)
{
    std::lock_guard lock(detail::graphMutex());
    const auto it = std::find_if(m_connections.begin(), m_connections.end(),
                                 [&](const Connection& c) { return c.target == target; });
    if (it == m_connections.end())
        return;
    auto& feeds = target->m_feeds;
    const auto f = std::find_if(feeds.begin(), feeds.end(),
                                [&](const Target::Feed& feed) { return feed.output == this && feed.index == it->index; });
    if (f != feeds.end())
        feeds.erase(f);
    // The target may be released here: erase the connection last.
    std::shared_ptr<Target> keep = std::move(it->target);
    m_connections.erase(it);
}

void Output::removeAllTargets()
{
    std::lock_guard lock(detail::graphMutex());
    while (!m_connections.empty()) {
        // A copy, because removeTarget() erases the entry that a reference would point into.
        const std::shared_ptr<Target> t = m_connections.back().target;
        removeTarget(t);
    }
}

std::vector<std::shared_ptr<Target>> Output::targets() const
{
    std::lock_guard lock(detail::graphMutex());
    std::vector<std::shared_ptr<Target>> out;
    out.reserve(m_connections.size());
    for (const Connection& c : m_connections)
        out.push_back(c.target);
    return out;
}

int Output::targetCount() const
{
    std::lock_guard lock(detail::graphMutex());
    return int(m_connections.size());
}

// Walks a copy whose shared pointers keep the targets alive, so one disconnected midway still gets
// this frame.
void Output::deliver(const Frame& frame)
{
    std::lock_guard lock(detail::graphMutex());
    // A target may change the connections while it handles the frame.
    const std::vector<Connection> connections = m_connections;
    for (const Connection& c : connections)
        c.target->receiveFrame(frame, c.index);
}

} // namespace gpu
