#pragma once
// Processing stages. A stage is a Target (it has inputs) and an Output (it feeds
// others). Rendering rule: a single-input stage renders on every frame it receives.
// A two-input stage renders when, since its last render, both inputs have delivered
// a new frame; in addition a live frame (from a camera, or derived from one) renders
// at once with the other input's last frame, if that input has ever delivered.
//
// Output size is input 0's size (crop: the region's size). A second input of another
// size is sampled over the whole output area at the same normalised coordinates.
// Between stages pixels are RGBA with 8 bits per channel: each stage's result is
// clamped to 0..1 and rounded to the nearest level.
#include "platform/gpu/Node.h"
#include "platform/gpu/PixelProgram.h"

#include <QHash>
#include <QImage>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

namespace gpu {

class Stage : public Target, public Output {
public:
    explicit Stage(int inputCount = 1);
    ~Stage() override;

    int inputCount() const override { return m_inputCount; }

    // Waits until the processing queue is drained, then returns this stage's current
    // output as an upright RGBA8888 image; a null image if it never rendered.
    virtual QImage readBack();

    // Number of renders so far (read it after Pipeline::waitUntilIdle).
    virtual int renderCount() const;

    // The last output frame (null before the first render).
    virtual Frame currentFrame() const;

protected:
    // A render whose inputs are the very frames of the last one, with the
    // stage's settings unchanged since, delivers the last output again instead
    // of a new recipe: edit mode resubmits its stills unchanged for every
    // refresh (the photo and its table for a hue step, the light for a filter
    // change), and an output asked for again is kept as pixels (the pipeline
    // keeps a recipe read by a second pass), so those stages are not computed
    // anew. Live frames are new every time.
    void receiveFrame(const Frame& frame, int index) override;
    // Builds the output frame from the inputs (all non-null). `live` marks it. A
    // null result renders nothing.
    virtual Frame makeOutput(const std::vector<Frame>& inputs, bool live) = 0;
    // Stages with settings call this (under the graph lock) whenever one changes.
    void settingsChanged() { ++m_settings; }

private:
    int m_inputCount;
    std::vector<Frame> m_inputs;
    std::vector<bool> m_fresh;
    Frame m_output;
    int m_renders = 0;
    // What m_output was made from.
    std::vector<std::weak_ptr<detail::FrameNode>> m_outputInputs;
    int m_settings = 0, m_outputSettings = -1;
};

// Output equals input.
class PassThroughStage : public Stage {
public:
    PassThroughStage() : Stage(1) {}

protected:
    Frame makeOutput(const std::vector<Frame>& inputs, bool live) override;
};

// Output is the input stretched bilinearly to a fixed size (pixel centres at the same
// normalised positions, edges clamped), exactly as resizeBilinear does. As a stage it
// fuses with what follows, so a small picture can feed a large render without a
// full-size copy of it ever being made.
class ResizeStage : public Stage {
public:
    explicit ResizeStage(QSize outputSize) : Stage(1), m_size(outputSize) {}
    QSize outputSize() const { return m_size; }

protected:
    Frame makeOutput(const std::vector<Frame>& inputs, bool live) override;

private:
    QSize m_size;
};

// Output is the normalised region (x, y, width, height) of the input, (0, 0) at the
// top-left; its size is the region times the input size, rounded. Values are
// clamped to 0..1 and the region to the input.
class CropStage : public Stage {
public:
    explicit CropStage(QRectF normalisedRegion = QRectF(0, 0, 1, 1));
    void setRegion(QRectF normalisedRegion);
    QRectF region() const;

protected:
    Frame makeOutput(const std::vector<Frame>& inputs, bool live) override;

private:
    QRectF m_region;
};

// Colour lookup. Input 0: the image; input 1: a 512 x 512 table of 8 x 8 tiles of
// 64 x 64, tile t (column t mod 8, row t div 8) holding blue level t, red along a
// tile's columns and green along its rows. Blue levels are mixed linearly between
// the two nearest tiles, red and green bilinearly inside a tile. Alpha is kept.
class LookupStage : public Stage {
public:
    LookupStage() : Stage(2) {}

protected:
    Frame makeOutput(const std::vector<Frame>& inputs, bool live) override;
};

// out = 1 - (1 - c1)(1 - c0) per channel, alpha included; c0 from input 0.
class ScreenBlendStage : public Stage {
public:
    ScreenBlendStage() : Stage(2) {}

protected:
    Frame makeOutput(const std::vector<Frame>& inputs, bool live) override;
};

// A single-input PixelProgram with named float parameters. Setting a parameter
// renders nothing; it applies to the next render.
class ShaderStage : public Stage {
public:
    explicit ShaderStage(std::shared_ptr<const PixelProgram> program);

    void setFloat(const QString& name, float value);
    // The parameter's value; 0 for a name the program does not have.
    float floatValue(const QString& name) const;
    const std::shared_ptr<const PixelProgram>& program() const { return m_program; }

protected:
    Frame makeOutput(const std::vector<Frame>& inputs, bool live) override;

private:
    std::shared_ptr<const PixelProgram> m_program;
    std::vector<float> m_values;
};

// A stage made of stages. Frames arriving at the group's input i go to input i of
// each initial stage; the terminal stage's frames are the group's output. Inputs of
// the initial stages that are fed directly (from inside the group, like a table
// source) are not inputs of the group: connections made without an index skip them.
class StageGroup : public Stage {
public:
    StageGroup();
    ~StageGroup() override;

    void addStage(std::shared_ptr<Stage> stage);
    void setInitialStages(std::vector<std::shared_ptr<Stage>> stages);
    void setTerminalStage(std::shared_ptr<Stage> stage);

    const std::vector<std::shared_ptr<Stage>>& stages() const { return m_stages; }
    const std::vector<std::shared_ptr<Stage>>& initialStages() const { return m_initial; }
    const std::shared_ptr<Stage>& terminalStage() const { return m_terminal; }

    int inputCount() const override;
    // Reads back the terminal stage.
    QImage readBack() override;
    int renderCount() const override;
    Frame currentFrame() const override;

protected:
    bool acceptsConnectionAt(int index) const override;
    void receiveFrame(const Frame& frame, int index) override;
    Frame makeOutput(const std::vector<Frame>& inputs, bool live) override;

private:
    class Exit;
    friend class Exit;
    void terminalDelivered(const Frame& frame);

    std::vector<std::shared_ptr<Stage>> m_stages;
    std::vector<std::shared_ptr<Stage>> m_initial;
    std::shared_ptr<Stage> m_terminal;
    std::shared_ptr<Exit> m_exit;
};

} // namespace gpu
