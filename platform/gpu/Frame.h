#pragma once
// A frame travelling between pipeline nodes. Frames are immutable once made and are
// shared between the nodes that hold them. A frame is either materialised (it owns
// pixels) or a recipe (a kernel over other frames) that is evaluated in row bands
// only when someone needs its pixels, so a chain of per-pixel stages runs as one pass.
#include <QImage>
#include <QSize>

#include <memory>

namespace gpu {

namespace detail {
class FrameNode;
}

class Frame {
public:
    Frame() = default;
    explicit Frame(std::shared_ptr<detail::FrameNode> node) : m_node(std::move(node)) {}

    bool isNull() const { return !m_node; }
    QSize size() const;
    // Set on frames that come from a camera and on every frame derived from one.
    bool isLive() const;
    // Whether the pixels already exist (false for a recipe not yet evaluated).
    bool isMaterialised() const;

    const std::shared_ptr<detail::FrameNode>& node() const { return m_node; }
    explicit operator bool() const { return bool(m_node); }
    bool operator==(const Frame& other) const { return m_node == other.m_node; }

private:
    std::shared_ptr<detail::FrameNode> m_node;
};

} // namespace gpu
