#pragma once
// A TurboJPEG decompressor for one use. A fresh one for each decode: after an
// error a handle keeps state that makes the next header read on it succeed
// with a size of 0.
#include <turbojpeg.h>

namespace fuzz {

struct Decompressor {
    tjhandle tj = tjInitDecompress();
    Decompressor() = default;
    ~Decompressor() { tjDestroy(tj); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
};

} // namespace fuzz
