#pragma once
// The photo filter: a group holding one colour-lookup stage whose table input is a
// still source of the filter's lookup image: "lookup<n>.png" for the built-in
// filters, the user's own table for theirs.
#include "platform/gpu/Sources.h"
#include "platform/gpu/Stages.h"

#include <memory>

class PhotoLookupFilter : public gpu::StageGroup {
public:
    // Builds the group for filter `index` and submits its table once, so the table
    // is in place before the first photo frame arrives.
    static std::shared_ptr<PhotoLookupFilter> initWithIndex(int index);

    // Replaces the table source by filter `index`'s and submits it.
    void changeFilter(int index);
    // Submits the table again: a still photo at the group's input renders only
    // together with a fresh delivery of the table.
    void processImage();

    // The lookup table of filter `index`: a built-in one (0 to 20) or one of the
    // user's (from 21).
    static QImage tableImage(int index);

    int filterIndex() const { return m_index; }
    const std::shared_ptr<gpu::StillImageSource>& lookupImageSource() const { return m_lookupImageSource; }
    const std::shared_ptr<gpu::LookupStage>& lookupStage() const { return m_lookup; }

    PhotoLookupFilter() = default;

private:
    void loadTable(int index);

    std::shared_ptr<gpu::LookupStage> m_lookup;
    std::shared_ptr<gpu::StillImageSource> m_lookupImageSource;
    int m_index = 0;
};
