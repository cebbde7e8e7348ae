// Where a math or FFT trace lies on the waveform window: which of its samples fall on which of the 750 columns, and
// how its data overlaps the 1000 display points. Computation only; the math stages fill the inputs.
#pragma once

#include <cstdint>
#include <span>

#include "platform/board/display_registers.h"
#include "scope/acq/display_record.h"

// A math source as the main and zoom contexts describe it.
struct MathSourceDesc {
    std::int32_t length = 0;    // the window works on half of it, centred on a quarter of it
    std::int32_t position = 0;  // display points
    float ratio = 1;            // samples per display point; below 1 when the trace is drawn from interpolated points
};

// One block of a source that delivers its data in time-stamped pieces (segmented memory).
struct MathBlock {
    std::int32_t count = 0;  // samples
    std::int32_t first = 0;  // index of its first sample
};

enum class MathWindowFlag : std::uint32_t {
    RatioApplies = 1u << 1,                 // the samples per point hold; else one sample a point
    FineFraction = (1u << 9) | (1u << 10),  // the ratio's fraction in 4 bits, as the hardware's step
};

struct MathWindowObject {
    bool active = false;
    int block = 0;  // the current one of `blocks`
    std::span<const MathBlock> blocks;
    float samplesPerPoint = 1;
    float sampleInterval = 0;  // seconds
    float windowStart = 0;     // seconds
    float windowEnd = 0;
    std::int32_t pointCount = 0;
    std::int32_t startIndex = 0;  // not 0: the trace is right-aligned
    std::uint16_t recordLength = 0;
    std::uint32_t flags = 0;       // MathWindowFlag bits
    bool geometryUpdated = false;  // out
    float ratioUsed = 0;           // out
};

// A window of the math trace, the main or the zoom one: what the math stage describes of the source of its result,
// and the geometry and overlap worked out from that.
struct MathWindowContext {
    MathSourceDesc source;
    MathWindowObject segmentSource;  // in place of `source` while stored segments are shown
    MathWindowObject object;         // the math result on that window, by time
    MathBlock block;                 // the shown segment's data
    WindowGeometry geometry{};
    WindowResult result;
    bool placed = false;  // else the trace takes the geometry of its source's record
};

// The context's geometry and overlap of its source described by length, position and ratio.
void Acq_MathSourceWindow(MathWindowContext& context);

// The context's geometry and overlap of `object`'s window over the current block of the context's segment source,
// by their times.
void Acq_MathSegmentWindow(MathWindowContext& context, MathWindowObject& object);

// The plain geometry of a math object from its point count. False, with nothing written, when it has no points.
bool Acq_MathWindowGeometry(const MathWindowObject& object, WindowGeometry& geometry);
