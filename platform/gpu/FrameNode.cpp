/*
 * Builds and evaluates the graph of frame recipes. The make functions create nodes without
 * computing pixels; materialise or materialiseForDisplay later prepares a pass, then runs it in
 * row bands across the workers, each band pulling its inputs' rows recursively. Row inputs are
 * read at the same position as the output and can be fused, while whole inputs are read anywhere
 * and must be pixels first. Nodes carry the state between passes: their image, derived data and a
 * count of pulls that decides when a recipe is worth keeping. Output buffers of preview size are
 * recycled through a shared pool.
 */
#include "platform/gpu/Frame.h"
#include "platform/gpu/PixelProgram.h"
#include "platform/gpu/detail/Internal.h"
#include "platform/image/LargeImage.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include <cstdlib>

namespace gpu {

QSize Frame::size() const
{
    // A null frame gives an invalid size rather than 0 × 0.
    return m_node ? m_node->size() : QSize();
}

bool Frame::isLive() const
{
    return m_node && m_node->live();
}

bool Frame::isMaterialised() const
{
    return m_node && m_node->isMaterialised();
}

namespace detail {

void FrameNode::setImage(QImage image)
{
    // The mask is ORed into each word read from this image, so RGBX pixels count as opaque without
    // being rewritten. The format is read before the image is moved away.
    m_alphaOr = image.format() == QImage::Format_RGBX8888 ? 0xFF000000u : 0u;
    m_image = std::move(image);
}

std::shared_ptr<const void> FrameNode::derived(int key,
                                               const std::function<std::shared_ptr<const void>()>& make) const
{
    // The lock is held while make() runs, so concurrent callers for one key wait and share a
    // single result instead of each building their own.
    std::lock_guard lock(m_derivedMutex);
    for (const auto& [k, value] : m_derived)
        if (k == key)
            return value;
    std::shared_ptr<const void> value = make();
    m_derived.emplace_back(key, value);
    return value;
}

namespace {

enum DerivedKey { kPreparedLookupTable = 1 };

// A frame that has pixels from the start. compute is empty because makeImageNode sets the image at
// once and readers then take the materialised path.
class ImageNode final : public FrameNode {
public:
    ImageNode(QImage image, bool live) : FrameNode(image.size(), live) {}
    void compute(int, int, const RowInput*, std::uint32_t*, int) const override {}
};

// Resamples its input through a map. The input is a whole input, since one output band may need
// rows from anywhere in it; preparePass turns it into pixels before compute reads image().
class SampleNode final : public FrameNode {
public:
    SampleNode(std::shared_ptr<FrameNode> input, QSize size, kernels::SampleMap map, bool live)
        : FrameNode(size, live), m_map(map)
    {
        wholeInputs.push_back(std::move(input));
    }

    void compute(int y0, int y1, const RowInput*, std::uint32_t* out, int outStride) const override
    {
        const FrameNode& src = *wholeInputs[0];
        const QImage& img = src.image();
        kernels::sampleRows(reinterpret_cast<const std::uint32_t*>(img.constBits()), img.width(), img.height(),
                            int(img.bytesPerLine() / 4), src.alphaOr(), m_map, y0, y1, out, outStride,
                            size().width());
    }

    bool rowsInPlace(int y0, int y1, RowInput& rows) const override
    {
        const FrameNode& src = *wholeInputs[0];
        const QImage& img = src.image();
        int first = 0, column = 0;
        // When sampling would merely copy pixels, as a plain crop does, the caller can read the
        // source rows directly and save a band buffer. The answer is false until the source has
        // pixels.
        if (!src.isMaterialised() ||
            !kernels::sampledRowsAreCopies(m_map, img.width(), img.height(), size().width(), y0, y1, first, column))
            return false;
        // The stride stays that of the source image, which may be wider than this node, and the
        // column offset moves each row to its first sampled pixel.
        rows = {reinterpret_cast<const std::uint32_t*>(img.constScanLine(first)) + column,
                int(img.bytesPerLine() / 4), src.alphaOr()};
        return true;
    }

private:
    kernels::SampleMap m_map;
};

// Runs a pixel program row by row with parameters fixed at construction. Its size is the input's,
// so each output row needs just the same input row.
class ProgramNode final : public FrameNode {
public:
    ProgramNode(std::shared_ptr<FrameNode> input, std::shared_ptr<const PixelProgram> program,
                std::vector<float> params, bool live)
        : FrameNode(input->size(), live), m_program(std::move(program)), m_params(std::move(params))
    {
        rowInputs.push_back(std::move(input));
    }

    void compute(int y0, int y1, const RowInput* in, std::uint32_t* out, int outStride) const override
    {
        const int w = size().width();
        for (int y = 0; y < y1 - y0; ++y)
            m_program->run(in[0].data + std::ptrdiff_t(y) * in[0].stride, in[0].alphaOr,
                           out + std::ptrdiff_t(y) * outStride, w, m_params.data());
    }

private:
    std::shared_ptr<const PixelProgram> m_program;
    std::vector<float> m_params;
};

// Maps each input pixel through a table image. The input is fused by rows, but the table is read
// at arbitrary positions and so is a whole input.
class LookupNode final : public FrameNode {
public:
    LookupNode(std::shared_ptr<FrameNode> input, std::shared_ptr<FrameNode> table, bool live)
        : FrameNode(input->size(), live)
    {
        rowInputs.push_back(std::move(input));
        wholeInputs.push_back(std::move(table));
    }

    // A new table's neighbourhoods are built across the workers before the bands,
    // rather than by the first band while the others wait for it.
    void prepare() const override
    {
        // Reading the table's image is possible here because preparePass materialises whole inputs
        // before it calls prepare().
        if (const auto prepared = preparedTable())
            prepared->prepare([](int parts, const std::function<void(int)>& part) { workers().parallelFor(parts, part); });
    }

    void compute(int y0, int y1, const RowInput* in, std::uint32_t* out, int outStride) const override
    {
        const FrameNode& tableNode = *wholeInputs[0];
        const QImage& table = tableNode.image();
        const auto* t = reinterpret_cast<const std::uint32_t*>(table.constBits());
        const int stride = int(table.bytesPerLine() / 4);
        // Fetched once per band, outside the row loop, because each fetch takes the table node's
        // lock.
        const std::shared_ptr<const kernels::LookupTable> prepared = preparedTable();
        const int w = size().width();
        for (int y = 0; y < y1 - y0; ++y) {
            const std::uint32_t* src = in[0].data + std::ptrdiff_t(y) * in[0].stride;
            std::uint32_t* dst = out + std::ptrdiff_t(y) * outStride;
            if (prepared)
                kernels::lookup(src, in[0].alphaOr, *prepared, dst, w);
            else
                kernels::lookupReference(src, in[0].alphaOr, t, table.width(), table.height(), stride,
                                         tableNode.alphaOr(), dst, w);
        }
    }

private:
    // The fast forms' table, kept with the table frame; none for other table sizes.
    std::shared_ptr<const kernels::LookupTable> preparedTable() const
    {
        const FrameNode& tableNode = *wholeInputs[0];
        const QImage& table = tableNode.image();
        if (table.width() != 512 || table.height() != 512)
            return nullptr;
        const auto* t = reinterpret_cast<const std::uint32_t*>(table.constBits());
        const int stride = int(table.bytesPerLine() / 4);
        // The prepared table is stored on the table's node, not on this one, so later frames
        // looked up through the same table reuse it.
        return std::static_pointer_cast<const kernels::LookupTable>(tableNode.derived(
            kPreparedLookupTable, [&] { return std::make_shared<const kernels::LookupTable>(t, stride); }));
    }
};

// Screen-blends two inputs row by row. Both must have the same size, which makeBlendNode ensures
// by resampling the second.
class BlendNode final : public FrameNode {
public:
    BlendNode(std::shared_ptr<FrameNode> in0, std::shared_ptr<FrameNode> in1, bool live)
        : FrameNode(in0->size(), live)
    {
        rowInputs.push_back(std::move(in0));
        rowInputs.push_back(std::move(in1));
    }

    void compute(int y0, int y1, const RowInput* in, std::uint32_t* out, int outStride) const override
    {
        const int w = size().width();
        for (int y = 0; y < y1 - y0; ++y)
            kernels::screenBlend(in[0].data + std::ptrdiff_t(y) * in[0].stride, in[0].alphaOr,
                                 in[1].data + std::ptrdiff_t(y) * in[1].stride, in[1].alphaOr,
                                 out + std::ptrdiff_t(y) * outStride, w);
    }
};

// Band buffers for fused recipes, reused by each worker thread across passes.
struct BandBuffers {
    std::vector<std::unique_ptr<std::vector<std::uint32_t>>> buffers;

    std::uint32_t* get(std::size_t slot, std::size_t pixels)
    {
        // Slots are added on demand and buffers grow but do not shrink. Old contents remain, so
        // whoever takes a buffer must write all the pixels it later reads. Asking for a slot again
        // can move its memory, so each intermediate in use needs a slot of its own.
        while (buffers.size() <= slot)
            buffers.push_back(std::make_unique<std::vector<std::uint32_t>>());
        auto& b = *buffers[slot];
        if (b.size() < pixels)
            b.resize(pixels);
        return b.data();
    }
};

// One set per thread lets bands run side by side without locking.
thread_local BandBuffers t_bands;

// Computes rows y0 up to but not including y1 of a node into `out`, first obtaining the same rows
// of each row input: from its pixels, in place, or by recursion into a band buffer. The slot
// counter is shared by the whole recursion because a buffer must survive until its reader has run.
// For a blend of A and B, where A reads C and all are computed, A gets slot 0, C slot 1 and B slot
// 2.
void evaluateBand(const FrameNode& node, int y0, int y1, std::uint32_t* out, int outStride, std::size_t& slot)
{
    constexpr int kMaxInputs = 4;
    RowInput in[kMaxInputs];
    const int w = node.size().width();
    const int n = std::min<int>(int(node.rowInputs.size()), kMaxInputs);
    for (int i = 0; i < n; ++i) {
        const FrameNode& c = *node.rowInputs[i];
        if (c.isMaterialised()) {
            const QImage& img = c.image();
            in[i] = {reinterpret_cast<const std::uint32_t*>(img.constScanLine(y0)), int(img.bytesPerLine() / 4),
                     c.alphaOr()};
        } else if (c.rowsInPlace(y0, y1, in[i])) {
            // read where they are
        } else {
            std::uint32_t* buf = t_bands.get(slot++, std::size_t(w) * std::size_t(y1 - y0));
            evaluateBand(c, y0, y1, buf, w, slot);
            // Computed rows already hold their final alpha, so there is nothing to OR in.
            in[i] = {buf, w, 0};
        }
    }
    node.compute(y0, y1, in, out, outStride);
}

} // namespace

std::shared_ptr<FrameNode> makeImageNode(QImage image, bool live)
{
    // Converted first, so that setImage sees one of the two formats the kernels read.
    image = toPipelineFormat(std::move(image));
    auto node = std::make_shared<ImageNode>(image, live);
    node->setImage(std::move(image));
    return node;
}

std::shared_ptr<FrameNode> makeSampleNode(std::shared_ptr<FrameNode> input, QSize size, kernels::SampleMap map,
                                          bool live)
{
    return std::make_shared<SampleNode>(std::move(input), size, map, live);
}

std::shared_ptr<FrameNode> makeResampleNode(std::shared_ptr<FrameNode> input, QSize size, bool live)
{
    // The size is taken before the input is moved into the next call.
    const QSize in = input->size();
    return makeSampleNode(std::move(input), size,
                          kernels::stretchMap(in.width(), in.height(), size.width(), size.height()), live);
}

std::shared_ptr<FrameNode> makeProgramNode(std::shared_ptr<FrameNode> input,
                                           std::shared_ptr<const PixelProgram> program, std::vector<float> params,
                                           bool live)
{
    return std::make_shared<ProgramNode>(std::move(input), std::move(program), std::move(params), live);
}

std::shared_ptr<FrameNode> makeLookupNode(std::shared_ptr<FrameNode> input, std::shared_ptr<FrameNode> table,
                                          bool live)
{
    return std::make_shared<LookupNode>(std::move(input), std::move(table), live);
}

std::shared_ptr<FrameNode> makeBlendNode(std::shared_ptr<FrameNode> in0, std::shared_ptr<FrameNode> in1, bool live)
{
    // Blending walks both inputs with the same row numbers and width, so a second input of another
    // size is stretched to the first.
    if (in1->size() != in0->size())
        in1 = makeResampleNode(std::move(in1), in0->size(), live);
    return std::make_shared<BlendNode>(std::move(in0), std::move(in1), live);
}

namespace {

// Readies a pass over `node`: inputs read at arbitrary positions and recipes read
// more than once are made into pixels. Returns the recipes the pass fuses.
std::vector<std::shared_ptr<FrameNode>> preparePass(const std::shared_ptr<FrameNode>& node)
{
    // The recipes this pass would fuse, and how often each is read within it.
    std::vector<std::shared_ptr<FrameNode>> fused;
    std::unordered_map<const FrameNode*, int> reads;
    std::vector<const FrameNode*> stack{node.get()};
    while (!stack.empty()) {
        const FrameNode* n = stack.back();
        stack.pop_back();
        for (const auto& c : n->rowInputs) {
            if (c->isMaterialised())
                continue;
            // Every read is counted, but a recipe is listed and its inputs followed just the first
            // time. If both sides of a blend read recipe R, R is listed once with a count of 2 and
            // is therefore made into pixels below.
            if (reads[c.get()]++ == 0) {
                fused.push_back(c);
                stack.push_back(c.get());
            }
        }
    }
    // Inputs read at arbitrary positions must exist as whole frames.
    for (const auto& c : node->wholeInputs)
        materialise(c);
    // The whole inputs of the fused recipes are needed too, as those recipes compute inside this
    // pass. Materialising one may also give pixels to a recipe on the list, so the later loops
    // test again. The list holds shared pointers because materialise clears a node's inputs, which
    // might otherwise release a listed node.
    for (const auto& n : fused)
        for (const auto& c : n->wholeInputs)
            materialise(c);
    // A recipe read more than once (twice in this pass, or again in a later pass) is
    // kept as pixels rather than computed again.
    for (const auto& n : fused)
        if (!n->isMaterialised() && (reads[n.get()] > 1 || n->pulls > 0))
            materialise(n);
    // Preparation comes last, when the whole inputs have pixels, and before any band runs.
    node->prepare();
    for (const auto& n : fused)
        if (!n->isMaterialised())
            n->prepare();
    return fused;
}

// Bands of about 16k pixels keep the fused intermediates in cache.
int bandRows(QSize size)
{
    // A 1280-pixel row gives 16384 / 1280 = 12 rows a band, so 960 rows make 80 bands. Rows wider
    // than 16384 divide to 0 and are raised to 1. The height must be at least 1, which the callers
    // ensure by returning early on empty sizes.
    return std::clamp(16384 / std::max(1, size.width()), 1, size.height());
}

void countPulls(const std::vector<std::shared_ptr<FrameNode>>& fused)
{
    // Recipes that stayed unevaluated were computed into band buffers and lost. Counting that
    // makes the next preparePass that meets them keep their pixels.
    for (const auto& n : fused)
        if (!n->isMaterialised())
            ++n->pulls;
}

} // namespace

// Gives the node's pixels, computing them on the first call and keeping them on the node. A null
// node, an empty size or a failed allocation gives a null image, and after a failed allocation the
// node is still a recipe that can be tried again.
QImage materialise(const std::shared_ptr<FrameNode>& node)
{
    if (!node)
        return {};
    if (node->isMaterialised())
        return node->image();
    const QSize size = node->size();
    if (size.isEmpty())
        return {};
    const std::vector<std::shared_ptr<FrameNode>> fused = preparePass(node);

    QImage image = allocateFrame(size);
    if (image.isNull())
        return {};
    // The pointer is taken once, before the workers start, because QImage::bits() may detach. Each
    // band then writes its own rows.
    uchar* bits = image.bits();
    const qsizetype bpl = image.bytesPerLine();
    const int h = size.height();
    const int rows = bandRows(size);
    // Rounded up so a remainder gets a band: 100 rows at 12 a band make 9 bands, the last covering
    // rows 96 to 99.
    const int bands = (h + rows - 1) / rows;
    workers().parallelFor(bands, [&](int b) {
        const int y0 = b * rows, y1 = std::min(h, y0 + rows);
        std::size_t slot = 0;
        evaluateBand(*node, y0, y1, reinterpret_cast<std::uint32_t*>(bits + bpl * y0), int(bpl / 4), slot);
    });

    countPulls(fused);
    // With the pixels stored, the inputs are no longer read. Dropping them releases upstream
    // frames that nobody else holds.
    node->setImage(image);
    node->rowInputs.clear();
    node->wholeInputs.clear();
    return image;
}

// Converts a frame to premultiplied words for drawing. A recipe is computed and converted in one
// pass, and its RGBA pixels are not stored on the node.
QImage materialiseForDisplay(const std::shared_ptr<FrameNode>& node)
{
    if (!node || node->size().isEmpty())
        return {};
    const QSize size = node->size();
    const bool recipe = !node->isMaterialised();
    std::vector<std::shared_ptr<FrameNode>> fused;
    if (recipe)
        fused = preparePass(node);

    QImage image = allocateFrame(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    uchar* bits = image.bits();
    const qsizetype bpl = image.bytesPerLine();
    const int w = size.width(), h = size.height();
    const int rows = bandRows(size);
    const int bands = (h + rows - 1) / rows;
    // Bands change this in one direction, from true to false, so their order does not matter.
    std::atomic<bool> opaque{true};
    workers().parallelFor(bands, [&](int b) {
        const int y0 = b * rows, y1 = std::min(h, y0 + rows);
        const std::uint32_t* src;
        int srcStride;
        std::uint32_t srcOr;
        // Slot 0 holds this node's own rows until they are converted, so its inputs start at slot
        // 1.
        if (recipe) {
            // The frame's own RGBA rows only ever exist band by band, in cache.
            std::uint32_t* buf = t_bands.get(0, std::size_t(w) * std::size_t(y1 - y0));
            std::size_t slot = 1;
            evaluateBand(*node, y0, y1, buf, w, slot);
            src = buf;
            srcStride = w;
            srcOr = 0;
        } else {
            const QImage& img = node->image();
            src = reinterpret_cast<const std::uint32_t*>(img.constScanLine(y0));
            srcStride = int(img.bytesPerLine() / 4);
            srcOr = node->alphaOr();
        }
        bool bandOpaque = true;
        for (int y = 0; y < y1 - y0; ++y)
            bandOpaque &= kernels::toDisplay(src + std::ptrdiff_t(y) * srcStride, srcOr,
                                             reinterpret_cast<std::uint32_t*>(bits + bpl * (y0 + y)), w);
        if (!bandOpaque)
            opaque.store(false, std::memory_order_relaxed);
    });

    if (recipe) {
        // The fused list holds the inputs and not the node itself, whose own pull is counted
        // separately.
        countPulls(fused);
        // A second reader keeps the RGBA pixels instead of computing them twice more.
        ++node->pulls;
    }
    // Opaque premultiplied words are RGB32 words: drawn as such they are copied, not blended.
    if (opaque.load())
        image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

namespace {

// Recently released frame buffers of preview size, reused by the next frames: a
// fresh buffer costs a page fault per page on first touch, which at preview sizes is
// a good part of a refresh. Only a couple are kept, so idle memory stays small.
class FramePool {
public:
    // 16 MiB, or 2048 × 2048 pixels of four bytes. With two buffers kept, the pool holds at most
    // 32 MiB idle.
    static constexpr std::size_t kLargestPooled = std::size_t(16) << 20;
    static constexpr std::size_t kKept = 2;

    void* take(std::size_t bytes)
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_free.begin(); it != m_free.end(); ++it)
            if (it->second == bytes) {
                void* p = it->first;
                m_free.erase(it);
                return p;
            }
        return nullptr;
    }

    void give(void* p, std::size_t bytes)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_free.size() < kKept) {
                m_free.emplace_back(p, bytes);
                return;
            }
        }
        // Reached when the pool is full, with the lock already released. Memory handed to the pool
        // must therefore be of a kind std::free accepts.
        std::free(p);
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<void*, std::size_t>> m_free;
};

// Never destroyed: images released during shutdown still hand their buffers back.
FramePool& framePool()
{
    static FramePool* pool = new FramePool;
    return *pool;
}

struct PooledBuffer {
    void* memory;
    std::size_t bytes;
};

// QImage calls this when the last copy sharing the buffer goes, on whichever thread that happens,
// which is why the pool has a lock.
void releasePooled(void* info)
{
    auto* b = static_cast<PooledBuffer*>(info);
    framePool().give(b->memory, b->bytes);
    delete b;
}

} // namespace

// Returns an image whose pixels are not cleared when it comes from the pool, so callers must write
// every row. The format must use four bytes a pixel. Empty sizes and widths above 1048576 give a
// null image.
QImage allocateFrame(QSize size, QImage::Format format)
{
    if (size.isEmpty() || size.width() > (1 << 20))
        return {};
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    const std::size_t bytes = std::size_t(bytesPerLine) * std::size_t(size.height());
    // Rounds up to whole huge pages: a frame needing 2.3 pages takes 3. The rounded size is also
    // the key under which the pool finds the buffer again.
    const std::size_t rounded = (bytes + imageio::kHugePageBytes - 1) / imageio::kHugePageBytes * imageio::kHugePageBytes;
    // Preview-sized frames come and go with every camera frame: they are reused
    // from the pool; larger ones are plain huge-page pictures.
    if (bytes < imageio::kHugePageBytes || rounded > FramePool::kLargestPooled)
        return imageio::allocateLargeImage(size, format);
    void* memory = framePool().take(rounded);
    if (!memory)
        memory = imageio::allocateHugePages(rounded);
    // Without huge-page memory an ordinary QImage is used, which frees itself and bypasses the
    // pool.
    if (!memory)
        return QImage(size, format);
    auto* info = new PooledBuffer{memory, rounded};
    QImage image(static_cast<uchar*>(memory), size.width(), size.height(), bytesPerLine, format, releasePooled, info);
    // A null image has not taken over the buffer, so it is handed back here.
    if (image.isNull())
        releasePooled(info);
    return image;
}

QImage toRgba(const QImage& image)
{
    // Already in the right form: the returned image shares its pixels with the argument.
    if (image.isNull() || image.format() == QImage::Format_RGBA8888)
        return image;
    if (image.format() != QImage::Format_RGBX8888)
        return image.convertToFormat(QImage::Format_RGBA8888);
    // RGBX differs from RGBA just in its alpha byte, so the words are copied with that byte set,
    // into a frame that may come from the pool.
    QImage out = allocateFrame(image.size());
    if (out.isNull())
        return {};
    for (int y = 0; y < image.height(); ++y) {
        const auto* s = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        auto* d = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            d[x] = s[x] | 0xFF000000u;
    }
    return out;
}

QImage toPipelineFormat(QImage image)
{
    if (image.isNull() || image.format() == QImage::Format_RGBA8888 || image.format() == QImage::Format_RGBX8888)
        return image;
    // Pictures without alpha become RGBX, which makes setImage choose the opaque mask; the others
    // keep their alpha in RGBA.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
}

} // namespace detail
} // namespace gpu
