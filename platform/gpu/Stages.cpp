/*
 * Implements the render rule and the built-in stages. A frame enters a stage through receiveFrame,
 * which stores it, decides whether to render, asks makeOutput for a new node and delivers the
 * result to the stage's targets, so one delivery runs down the graph within a single call. Inputs,
 * settings and outputs are guarded by the graph lock, which nested calls take again on the same
 * thread. A StageGroup renders nothing itself: it forwards frames to its initial stages and passes
 * on what its terminal stage delivers.
 */
#include "platform/gpu/Stages.h"

#include "platform/gpu/Pipeline.h"
#include "platform/gpu/detail/Internal.h"

#include <algorithm>
#include <future>

namespace gpu {

using detail::graphMutex;

// ---------------------------------------------------------------------------
// Stage

Stage::Stage(int inputCount)
    : m_inputCount(std::max(1, inputCount)), m_inputs(std::size_t(m_inputCount)), m_fresh(std::size_t(m_inputCount))
{
}

Stage::~Stage() = default;

void Stage::receiveFrame(const Frame& frame, int index)
{
    std::lock_guard lock(graphMutex());
    if (!frame || index < 0 || index >= m_inputCount)
        return;
    m_inputs[std::size_t(index)] = frame;
    m_fresh[std::size_t(index)] = true;
    if (m_inputCount > 1) {
        const bool allFresh = std::all_of(m_fresh.begin(), m_fresh.end(), [](bool f) { return f; });
        const bool allPresent = std::all_of(m_inputs.begin(), m_inputs.end(), [](const Frame& f) { return bool(f); });
        // With two inputs, a still on input 0 waits until input 1 has delivered too. A live frame
        // on input 0 passes at once if input 1 holds any earlier frame.
        if (!allFresh && !(frame.isLive() && allPresent))
            return;
    }
    // Cleared before rendering, so even a render that yields nothing uses up the inputs and the
    // next still pair must be complete again.
    std::fill(m_fresh.begin(), m_fresh.end(), false);
    // Inputs are compared by node identity. The weak pointers do not keep old frames alive, and an
    // expired one locks to null, so a new node at a reused address cannot pass for the old one.
    const bool unchanged = m_output && m_outputSettings == m_settings &&
                           std::equal(m_inputs.begin(), m_inputs.end(), m_outputInputs.begin(), m_outputInputs.end(),
                                      [](const Frame& in, const std::weak_ptr<detail::FrameNode>& was) {
                                          return in.node() == was.lock();
                                      });
    Frame out = unchanged ? m_output : makeOutput(m_inputs, frame.isLive());
    // The previous output and the render count stay as they were.
    if (!out)
        return;
    if (!unchanged) {
        m_outputInputs.assign(m_inputs.size(), {});
        for (std::size_t i = 0; i < m_inputs.size(); ++i)
            m_outputInputs[i] = m_inputs[i].node();
        m_outputSettings = m_settings;
    }
    m_output = out;
    // Repeated deliveries of an unchanged output count as renders too.
    ++m_renders;
    // Several consumers would each compute a recipe again: keep its pixels once.
    if (targetCount() > 1)
        detail::materialise(out.node());
    deliver(out);
}

int Stage::renderCount() const
{
    std::lock_guard lock(graphMutex());
    return m_renders;
}

Frame Stage::currentFrame() const
{
    std::lock_guard lock(graphMutex());
    return m_output;
}

QImage Stage::readBack()
{
    Pipeline& pipeline = Pipeline::shared();
    auto work = [this] {
        std::lock_guard lock(graphMutex());
        const Frame f = currentFrame();
        return f ? detail::toRgba(detail::materialise(f.node())) : QImage();
    };
    // Waiting for the queue from its own thread would never end, so the work runs directly.
    if (pipeline.isProcessingThread())
        return work();
    pipeline.waitUntilIdle();
    // The pixels are computed on the processing queue like every other render.
    auto promise = std::make_shared<std::promise<QImage>>();
    // The promise is shared because std::function needs a copyable job, and std::promise can only
    // be moved.
    std::future<QImage> result = promise->get_future();
    pipeline.enqueue([promise, work] { promise->set_value(work()); });
    // Blocks until the job is done, which keeps the captured `this` valid for callers that hold
    // the stage.
    return result.get();
}

// ---------------------------------------------------------------------------
// Built-in stages

Frame PassThroughStage::makeOutput(const std::vector<Frame>& inputs, bool)
{
    return inputs[0];
}

Frame ResizeStage::makeOutput(const std::vector<Frame>& inputs, bool live)
{
    if (inputs[0].size().isEmpty() || m_size.isEmpty())
        return {};
    // Passing the same frame on avoids a sampling step that would change nothing.
    if (inputs[0].size() == m_size)
        return inputs[0];
    return Frame(detail::makeResampleNode(inputs[0].node(), m_size, live));
}

namespace {

QRectF clampedRegion(QRectF r)
{
    // The origin is clamped first so that 1 - x cannot be negative as an upper bound. A region
    // with x 0.8 and width 0.5 keeps width 0.2.
    const double x = std::clamp(r.x(), 0.0, 1.0), y = std::clamp(r.y(), 0.0, 1.0);
    const double w = std::clamp(r.width(), 0.0, 1.0 - x), h = std::clamp(r.height(), 0.0, 1.0 - y);
    return QRectF(x, y, w, h);
}

} // namespace

CropStage::CropStage(QRectF normalisedRegion) : Stage(1), m_region(clampedRegion(normalisedRegion)) {}

void CropStage::setRegion(QRectF normalisedRegion)
{
    std::lock_guard lock(graphMutex());
    m_region = clampedRegion(normalisedRegion);
    // Makes the next render build a new output even if the input frame is the same.
    settingsChanged();
}

QRectF CropStage::region() const
{
    std::lock_guard lock(graphMutex());
    return m_region;
}

Frame CropStage::makeOutput(const std::vector<Frame>& inputs, bool live)
{
    const QSize in = inputs[0].size();
    if (in.isEmpty())
        return {};
    const QRectF r = m_region;
    // At least one pixel per side, so an empty region still gives an image and the divisions below
    // are defined.
    const int ow = std::max(1, qRound(r.width() * in.width()));
    const int oh = std::max(1, qRound(r.height() * in.height()));
    // Output pixel centres sample the region at the same normalised positions.
    const double ax = r.width() * in.width() / ow, ay = r.height() * in.height() / oh;
    // For an input 100 wide and a region with x 0.25 and width 0.5, ow is 50, ax is 1 and the
    // offset is 25, so output column 0 reads source column 25. When the size is rounded, ax
    // absorbs the difference: 33.3 columns shown in 33 give a step of about 1.009.
    const kernels::SampleMap map{ax, r.x() * in.width() + 0.5 * ax - 0.5, ay, r.y() * in.height() + 0.5 * ay - 0.5};
    return Frame(detail::makeSampleNode(inputs[0].node(), QSize(ow, oh), map, live));
}

Frame LookupStage::makeOutput(const std::vector<Frame>& inputs, bool live)
{
    if (inputs[0].size().isEmpty() || inputs[1].size().isEmpty())
        return {};
    return Frame(detail::makeLookupNode(inputs[0].node(), inputs[1].node(), live));
}

Frame ScreenBlendStage::makeOutput(const std::vector<Frame>& inputs, bool live)
{
    if (inputs[0].size().isEmpty() || inputs[1].size().isEmpty())
        return {};
    return Frame(detail::makeBlendNode(inputs[0].node(), inputs[1].node(), live));
}

ShaderStage::ShaderStage(std::shared_ptr<const PixelProgram> program) : Stage(1), m_program(std::move(program))
{
    // Values are stored in the order of parameters(), so an index from parameterIndex is valid
    // here and in the array given to the program.
    if (m_program)
        for (const auto& p : m_program->parameters())
            m_values.push_back(p.defaultValue);
}

void ShaderStage::setFloat(const QString& name, float value)
{
    if (!m_program)
        return;
    std::lock_guard lock(graphMutex());
    const int i = m_program->parameterIndex(name);
    // An unknown name changes nothing and leaves the last output reusable.
    if (i >= 0) {
        m_values[std::size_t(i)] = value;
        settingsChanged();
    }
}

float ShaderStage::floatValue(const QString& name) const
{
    if (!m_program)
        return 0.0f;
    std::lock_guard lock(graphMutex());
    const int i = m_program->parameterIndex(name);
    return i >= 0 ? m_values[std::size_t(i)] : 0.0f;
}

Frame ShaderStage::makeOutput(const std::vector<Frame>& inputs, bool live)
{
    if (!m_program || inputs[0].size().isEmpty())
        return {};
    // The parameters as they are now belong to this render.
    return Frame(detail::makeProgramNode(inputs[0].node(), m_program, m_values, live));
}

// ---------------------------------------------------------------------------
// StageGroup

class StageGroup::Exit final : public Target {
public:
    // Not owning: the group owns this object and clears the pointer when it is destroyed.
    StageGroup* group = nullptr;

protected:
    void receiveFrame(const Frame& frame, int) override
    {
        if (group)
            group->terminalDelivered(frame);
    }
};

StageGroup::StageGroup() : Stage(1), m_exit(std::make_shared<Exit>())
{
    m_exit->group = this;
}

StageGroup::~StageGroup()
{
    // The terminal stage may outlive the group, so its link to the exit is cut here as well as the
    // exit's link to the group.
    std::lock_guard lock(graphMutex());
    m_exit->group = nullptr;
    if (m_terminal)
        m_terminal->removeTarget(m_exit);
}

void StageGroup::addStage(std::shared_ptr<Stage> stage)
{
    if (!stage)
        return;
    std::lock_guard lock(graphMutex());
    // This list keeps the stages alive and ignores duplicates; frames do not travel along it.
    if (std::find(m_stages.begin(), m_stages.end(), stage) == m_stages.end())
        m_stages.push_back(std::move(stage));
}

void StageGroup::setInitialStages(std::vector<std::shared_ptr<Stage>> stages)
{
    std::lock_guard lock(graphMutex());
    stages.erase(std::remove(stages.begin(), stages.end(), nullptr), stages.end());
    m_initial = std::move(stages);
}

void StageGroup::setTerminalStage(std::shared_ptr<Stage> stage)
{
    std::lock_guard lock(graphMutex());
    // Without detaching first, the old terminal stage would go on feeding the group's output if
    // something else kept it alive.
    if (m_terminal)
        m_terminal->removeTarget(m_exit);
    m_terminal = std::move(stage);
    if (m_terminal)
        m_terminal->addTarget(m_exit, 0);
}

int StageGroup::inputCount() const
{
    std::lock_guard lock(graphMutex());
    // A group without initial stages reports one input. Initial stages with one and two inputs
    // give two.
    int n = 1;
    for (const auto& s : m_initial)
        n = std::max(n, s->inputCount());
    return n;
}

bool StageGroup::acceptsConnectionAt(int index) const
{
    std::lock_guard lock(graphMutex());
    if (index < 0 || index >= inputCount())
        return false;
    // If an initial lookup stage has its table connected at input 1, the group refuses index 1 and
    // still accepts index 0.
    return std::none_of(m_initial.begin(), m_initial.end(),
                        [index](const std::shared_ptr<Stage>& s) { return s->connectionsAt(index) > 0; });
}

// Replaces the base rule completely: the group stores no frames and leaves it to each initial
// stage to decide when to render.
void StageGroup::receiveFrame(const Frame& frame, int index)
{
    std::lock_guard lock(graphMutex());
    // A copy, so the loop stays valid if forwarding leads to a call of setInitialStages on this
    // thread.
    const auto initial = m_initial;
    for (const auto& s : initial)
        forwardFrame(*s, frame, index);
}

Frame StageGroup::makeOutput(const std::vector<Frame>&, bool)
{
    return {};
}

void StageGroup::terminalDelivered(const Frame& frame)
{
    deliver(frame);
}

QImage StageGroup::readBack()
{
    std::shared_ptr<Stage> terminal;
    {
        // The lock covers only the copy. Holding it during readBack would block the queued renders
        // that readBack waits for, since they need the same lock.
        std::lock_guard lock(graphMutex());
        terminal = m_terminal;
    }
    if (!terminal) {
        Pipeline::shared().waitUntilIdle();
        return {};
    }
    return terminal->readBack();
}

int StageGroup::renderCount() const
{
    std::lock_guard lock(graphMutex());
    // Counts the terminal stage's renders, so replacing that stage can make the number go down.
    return m_terminal ? m_terminal->renderCount() : 0;
}

Frame StageGroup::currentFrame() const
{
    std::lock_guard lock(graphMutex());
    return m_terminal ? m_terminal->currentFrame() : Frame();
}

} // namespace gpu
