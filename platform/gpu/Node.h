#pragma once
// Connections between pipeline nodes. An Output feeds any number of Targets; it holds
// them strongly. Targets keep only the identity of the outputs feeding them, so the
// graph never forms ownership cycles.
//
// All connection calls come from the main thread; frames travel on the processing
// queue. Connections may change while a render is queued: a render uses the graph
// as it is when the render runs.
#include "platform/gpu/Frame.h"

#include <memory>
#include <vector>

namespace gpu {

class Output;

class Target : public std::enable_shared_from_this<Target> {
public:
    Target() = default;
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
    virtual ~Target();

    // Number of inputs this target has.
    virtual int inputCount() const { return 1; }

    // The input a new connection made without an index goes to: the lowest input
    // that nothing feeds yet. When every input is fed, a target with a single
    // input accepts the new output on that input as well (whichever output
    // delivers is the frame); a target with several inputs returns -1.
    virtual int nextFreeInput() const;

    // How many outputs feed input `index`.
    int connectionsAt(int index) const;

protected:
    // Called on the processing queue, with the graph locked, for every frame an
    // output connected at `index` delivers.
    virtual void receiveFrame(const Frame& frame, int index) = 0;

    // Lets composite targets hand a frame on to their parts.
    static void forwardFrame(Target& target, const Frame& frame, int index) { target.receiveFrame(frame, index); }

    // Candidate inputs for nextFreeInput(); groups narrow it to the inputs not fed
    // from inside the group.
    virtual bool acceptsConnectionAt(int index) const;

private:
    friend class Output;
    struct Feed {
        const Output* output;
        int index;
    };
    std::vector<Feed> m_feeds;
};

class Output {
public:
    Output() = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    virtual ~Output();

    // Connects `target` at its next free input (see Target::nextFreeInput) and
    // returns that index, or -1 when the target has no input left. Connecting a
    // target that is already connected returns its existing index.
    int addTarget(std::shared_ptr<Target> target);
    // Connects `target` at input `index` (0 <= index < inputCount), whatever else
    // already feeds that input. Returns `index`, or -1 when it is out of range.
    int addTarget(std::shared_ptr<Target> target, int index);
    void removeTarget(const std::shared_ptr<Target>& target);
    void removeAllTargets();
    std::vector<std::shared_ptr<Target>> targets() const;

protected:
    // Sends `frame` to every connected target. Processing queue only.
    void deliver(const Frame& frame);
    int targetCount() const;

private:
    struct Connection {
        std::shared_ptr<Target> target;
        int index;
    };
    std::vector<Connection> m_connections;
};

} // namespace gpu
