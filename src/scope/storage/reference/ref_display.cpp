/*
 * Turns stored reference samples into the window and points a trace is drawn from. The ratio of
 * the wanted timebase to the data's own comes first, because it decides between stepping through
 * the samples and interpolating between them. The window computation and the interpolation then
 * both read that ratio and the reference's position. Results go into the display records for the
 * main and zoom windows, which are shared state that a later request for matching points reads
 * back. Changing a reference's timebase updates only its header and marker properties, so a
 * conversion has to follow before the trace changes.
 */
#include "scope/storage/reference/ref_display.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "base/casts.h"
#include "base/number_format.h"
#include "base/numeric.h"
#include "base/time_format.h"
#include "scope/acq/applied.h"
#include "scope/acq/sinx.h"
#include "scope/display/redraw.h"
#include "scope/hw/ratio.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/setup/limit_test_settings.h"
#include "scope/vertical/reference_properties.h"

namespace {

constexpr int HalfWindow = WindowPoints / 2;
constexpr int LastColumn = WindowPixels - 1;
constexpr int ScratchLength = 1016;  // the most samples that 1000 interpolated points need
constexpr int ScratchLead = 8;       // samples before the first point, for the interpolator's filter

// An index outside the table takes the nearest timebase, so the divisions below work on a table
// entry even when a zoom index was derived past the end.
double T(int index) { return static_cast<double>(NanosecondsPerDivision(std::clamp(index, 0, TimebaseCount - 1))); }

bool ZoomAcquisition() { return AcqWindowState() == DisplayMode::Zoom; }

// The zoom window's timebase for a reference of timebase `own`.
int ZoomIndexFor(int own) { return std::max(0, AcqZoomTimebase.index - AcqMainTimebase.index + own); }

// The reference's position in the zoom window, in display points at timebase `tz`, before it is truncated.
double ZoomTerm(int reference, int tz) {
    // `own` rescales points of the reference's timebase to points of `tz`. With the reference at
    // the main timebase and a tenfold zoom, `own` is 10 and `zoom` 0.1: the main position counts
    // ten times, the zoom position once.
    const double own = T(RefRecords[reference].timebaseIndex) / T(tz);
    const double zoom = T(AcqZoomTimebase.index) / T(AcqMainTimebase.index);
    return Ref_HorPositionToPoints(tz, reference) + own * zoom * AcqZoomTimebase.position -
           own * AcqMainTimebase.position;
}

// The trigger sample of `data` counts display points at the data's own timebase. Moved to the display points of the
// target at m/l points a sample, as the data was made: equivalent-time data has a sample for each of its points,
// real-time data `samplesPerPoint` samples, and sin(x)/x data is taken by the ratio of the timebases.
std::int64_t TriggerOffsetPoints(const DisplayRecord& data, double position, int m, int l) {
    const auto trigger = static_cast<float>(data.triggerSample);
    // The product is formed in 64 bits before dividing, so the fraction m/l loses nothing early:
    // trigger sample 100 at 8/5 gives 160 points, not 100.
    if (data.interpolationClass == EquivalentTimeClass)
        return static_cast<std::int64_t>(position - static_cast<double>((std::int64_t{m} * data.triggerSample) / l));
    if (data.interpolationClass == RealTimeClass)
        return static_cast<std::int64_t>(position - static_cast<double>(trigger * data.samplesPerPoint *
                                                                        static_cast<float>(m) / static_cast<float>(l)));
    // `timeRatio` is wanted over data, so dividing stretches the offset when the target is faster:
    // 100 points at a ratio of 0.5 become 200.
    return static_cast<std::int64_t>(position - static_cast<double>(trigger / data.timeRatio));
}

// Widened before the addition, so two large 32-bit values cannot overflow.
std::int64_t PlainPosition(const WaveformHeader& header) {
    return std::int64_t{header.horizontalBase} + header.horizontalAdjustment;
}

// In the zoom window of a zoom acquisition a reference follows the zoom; a spectrum, and every reference elsewhere,
// stands at its own position.
bool FollowsZoom(int reference, bool zoomWindow) {
    return zoomWindow && ZoomAcquisition() && !IsSpectrum(RefRecords[reference].kind);
}

// The reference's position in the window, in display points, before it is truncated.
double WindowPosition(int reference, bool zoomWindow) {
    const WaveformRecord& header = RefRecords[reference];
    if (FollowsZoom(reference, zoomWindow)) return ZoomTerm(reference, ZoomIndexFor(header.timebaseIndex));
    return static_cast<double>(PlainPosition(header));
}

// An empty window: both steps are 0, and the one column that may remain marks the side on which
// the trace left.
void ClearWindow(WindowGeometry& window, bool keepLastColumn) {
    window = {0, 0, 0, 0, 0, keepLastColumn ? LastColumn : 0};
}

void FullWindow(WindowGeometry& window) { window = {0, WindowPoints - 1, 1, 0, 0, LastColumn}; }

// Negative values are raised to 0 first, because converting a negative double to an unsigned type
// is undefined. The upper limit is applied by the caller.
std::uint32_t Column(double value) { return static_cast<std::uint32_t>(Sys_MaxDouble(0.0, value)); }

// For at least one sample per point. The window's two edges are turned into sample indexes s0 and
// s1, which are then cut to the record, with the columns narrowed to match. A record of 10000
// samples at 10 per point with no offset gives s0 = 0 and s1 = 9999, the full width.
void DecimatedWindow(const WaveformHeader& header, DisplayRecord& record, std::int64_t position) {
    const float p = record.shownRatio;
    const Q4 step = Hw_RatioToQ4(p);
    WindowGeometry& window = record.window;
    window.stepWhole = static_cast<std::int32_t>(step.whole);
    window.stepSixteenths = static_cast<std::int32_t>(step.sixteenths);

    const std::int64_t n = std::max(0, header.memoryLength);
    // Half the record in points plus half the window is the offset at which the trace has just
    // left the screen. Clamping there bounds the products below and still yields an empty window:
    // in the 10000-sample case the limit is 1000, where s0 becomes 10000, one past the last
    // sample.
    const std::int64_t limit = (n / 2) / std::max(1, record.wholeRatio) + HalfWindow;
    const auto g =
        std::clamp(position - static_cast<std::int64_t>(static_cast<float>(record.triggerSample) / record.timeRatio),
                   -limit, limit);
    const std::int64_t h = n / 2;
    const auto s0 = static_cast<std::int64_t>(static_cast<double>(h) + static_cast<double>(g - HalfWindow) * p);
    const auto s1 = static_cast<std::int64_t>(static_cast<double>(h - 1) + static_cast<double>(g + HalfWindow) * p);
    // Three pixel columns cover four points. With the 10000 samples moved by 100 points, s1 is
    // 10999, so 99.8 points are missing on the right and the last column is 899.2 * 3 / 4,
    // truncated to 674.
    const auto endColumn = [&] { return Column((WindowPoints - 1 - static_cast<double>(s1 - n - 1) / p) * 3 / 4); };
    // With s0 = -1000 at 10 samples a point, 100 points are empty on the left and the trace starts
    // at column 75.
    const auto startColumn = [&] { return Column(static_cast<double>(-3 * s0) / (4 * p)); };
    const auto set = [&](std::int64_t first, std::int64_t last, std::uint32_t from, std::uint32_t to) {
        window.firstSample = static_cast<std::int32_t>(first);
        window.lastSample = static_cast<std::int32_t>(last);
        window.firstPixel = static_cast<std::int32_t>(std::min<std::uint32_t>(from, LastColumn));
        window.lastPixel = static_cast<std::int32_t>(std::min<std::uint32_t>(to, LastColumn));
    };
    // The record lies wholly to one side of the window. The cases after this can rely on some
    // overlap.
    if (s0 > n - 1 || (s0 < 0 && s1 < 0)) return set(0, 0, 0, 0);
    // The record begins inside the window; it either runs past the right edge or ends inside as
    // well.
    if (s0 < 0) return s1 <= n - 1 ? set(0, s1, startColumn(), LastColumn) : set(0, n - 1, startColumn(), endColumn());
    if (s1 <= n - 1) return set(s0, s1, 0, LastColumn);
    set(s0, n - 1, 0, endColumn());
}

// For fewer samples than points. The window counts interpolated points here, so its step is 1 and
// its sample limits index `points`. `e` is points per sample and `p` samples per point.
void ExpandedWindow(DisplayRecord& record, std::int64_t position) {
    const double e = record.expansion, p = record.shownRatio;
    const double h = record.recordLength / 2.0;
    const auto g = position - static_cast<std::int64_t>(static_cast<float>(record.triggerSample) / record.timeRatio);
    // `q` is the shift of the window's middle in whole samples, and its sign tells which end of
    // the record can come into view.
    const auto q = static_cast<std::int64_t>(static_cast<double>(g) / e);
    const auto q2 = static_cast<std::int64_t>(static_cast<double>(position < 0 ? g + HalfWindow : g - HalfWindow) / e);
    record.decimationStart = record.centredStart + q2;
    record.decimationPhase = static_cast<std::int64_t>(e * static_cast<double>(q2)) + HalfWindow - position;
    WindowGeometry& window = record.window;
    const double reach = HalfWindow * p;
    if (q > 0) {
        // `reach` is half the window in samples. While that many samples remain beyond the shifted
        // middle, the record's end stays off screen.
        if (h - static_cast<double>(q) >= reach) return FullWindow(window);
        if (h - static_cast<double>(q) + reach < 0) return ClearWindow(window, true);
        // For 128 samples at expansion 8, trigger 0 and position 100, q2 is -50 and `visible` is
        // (64 + 50) / 0.125 = 912 points, giving last point 911 and last column 684.
        const double visible = (h - static_cast<double>(q2)) / p;
        window = {0, static_cast<std::int32_t>(WindowPoints - 1 - (WindowPoints - visible)),         1, 0,
                  0, static_cast<std::int32_t>(std::clamp(visible * 3 / 4, 0.0, double{LastColumn}))};
    } else if (q == 0) {
        // A shift of less than one sample counts as centred and takes the full width, whatever the
        // record's length.
        FullWindow(window);
    } else {
        // The mirror case: the record's start may come into view, so the first column moves and
        // the last one stays at the edge.
        if (static_cast<double>(q) + h >= reach) return FullWindow(window);
        if (static_cast<double>(q) + h + reach < 0) return ClearWindow(window, false);
        const double visible = (h + static_cast<double>(q2)) / p;
        window = {0,
                  static_cast<std::int32_t>(WindowPoints - (WindowPoints - visible)),
                  1,
                  0,
                  static_cast<std::int32_t>(std::clamp(WindowPixels - visible * 3 / 4, 0.0, double{LastColumn})),
                  LastColumn};
    }
}

// A spectrum of at most 1000 points is drawn as it is, against one edge.
void PlaceSpectrum(int reference, DisplayRecord& main, DisplayRecord& zoom) {
    const WaveformHeader& header = RefRecords[reference];
    const int points = header.horizontalOldPosition;
    const int k = points & 0xFFFF;
    // The columns left empty by k points: 600 points leave 300. A negative `horizontalBase` puts
    // that gap on the left, otherwise it is on the right.
    const int d = (3 * WindowPoints - 3 * k) / 4;
    WindowGeometry window{0, WindowPoints - 1, 1, 0, 0, LastColumn};
    if (points < WindowPoints && d != WindowPixels) {
        window = {
            0, k - 1, 1, 0, header.horizontalBase < 0 ? d : 0, header.horizontalBase < 0 ? LastColumn : LastColumn - d};
    }
    main.window = zoom.window = window;
    const int count = std::clamp(header.memoryLength, 0, WindowPoints);
    for (int i = 0; i < count; ++i) {
        main.points[i] = zoom.points[i] = static_cast<Code>(RefRecords[reference].samples[i]);
    }
    // A whole ratio of 0 marks the zoom record as shown through `points`, which were just filled.
    zoom.wholeRatio = 0;
}

void ConvertOne(int reference) {
    const WaveformRecord& header = RefRecords[reference];
    const TraceSource source = ReferenceSource(reference);
    DisplayRecord& main = AcqDisplayRecords[Index(source)];
    DisplayRecord& zoom = AcqZoomDisplayRecords[Index(source)];
    const bool spectrum = IsSpectrum(header.kind);
    const bool zoomed = ZoomAcquisition();

    // The ratio has to be known before anything else, since `wholeRatio` and `expansion` choose
    // the path below.
    Ref_ComputeDisplayRatio(zoomed && spectrum ? 0 : header.timebaseIndex, main);
    if (main.wholeRatio != 0) {
        Ref_ComputeDisplayWindow(reference, main, false);
    } else if (main.expansion <= MaxExpansion) {
        Ref_ComputeDisplayWindow(reference, main, false);
        Ref_InterpolateWindow(main, main, header, reference, false);
    }

    if (zoomed) {
        const int tz = ZoomIndexFor(header.timebaseIndex);
        // The zoom record describes the same data as the main one.
        zoom.recordLength = main.recordLength;
        // These fields are inputs of the ratio computation, so they must be copied before it runs
        // for the zoom record.
        zoom.timebaseIndex = main.timebaseIndex;
        zoom.samplesPerPoint = main.samplesPerPoint;
        zoom.triggerSample = main.triggerSample;
        zoom.triggerFraction = main.triggerFraction;
        zoom.centredStart = main.centredStart;
        Ref_ComputeDisplayRatio(tz, zoom);
        if (zoom.wholeRatio != 0) {
            Ref_ComputeDisplayWindow(reference, zoom, true);
        } else if (zoom.expansion > MaxExpansion) {
            if (RefShown(reference)) RefOverRangeMask |= static_cast<std::uint8_t>(1u << reference);
        } else {
            Ref_ComputeDisplayWindow(reference, zoom, true);
            // The main record describes how the samples were taken, while the zoom record supplies
            // the expansion and receives the points.
            Ref_InterpolateWindow(main, zoom, header, reference, true);
        }
    }
    // Has to come last, because it overwrites the windows and points that the general path has
    // just produced.
    if (spectrum && header.memoryLength <= WindowPoints) PlaceSpectrum(reference, main, zoom);
}

}  // namespace

std::int32_t Ref_HorPositionToPoints(int index, int reference) {
    const std::string_view text = RefRecords[reference].horizontalPositionText.view();
    const double seconds = std::strtod(Fmt_SiTextToExponent(text, 3).c_str(), nullptr);
    // The time is divided by the timebase to give divisions: 2 µs at 1 µs per division is two
    // divisions' worth of points. Extreme values saturate instead of overflowing the integer.
    return SaturateCast<std::int32_t>(seconds / (T(index) * 1e-9) * PointsPerDivision);
}

// Reads `recordLength`, `timebaseIndex`, `samplesPerPoint` and `interpolationClass`, which must be
// set beforehand. Data at 100 ns shown at 50 ns has a `timeRatio` of 0.5.
void Ref_ComputeDisplayRatio(int target, DisplayRecord& record) {
    const double data = T(record.timebaseIndex), wanted = T(target);
    record.timeRatio = static_cast<float>(wanted / data);
    const auto n = static_cast<float>(std::max(0, record.recordLength));
    float v = 0;
    const bool pointPerSample = static_cast<int>(record.samplesPerPoint) < 1;
    if (pointPerSample && record.interpolationClass == EquivalentTimeClass) {
        // Equivalent-time data has a sample for each of its display points at its own timebase.
        v = record.timeRatio;
        record.expansion = static_cast<float>(data / wanted);
    } else {
        // Ten samples a point at 1 µs leave 0.5 at 50 ns, so interpolation is needed; at 100 ns
        // exactly 1 remains and the samples are stepped through.
        v = static_cast<float>(record.samplesPerPoint * wanted / data);
        if (static_cast<int>(v) < 1) {
            const Fraction fraction = Hw_DecimationFraction(v);
            record.expansion = static_cast<float>(fraction.numerator) / static_cast<float>(fraction.denominator);
        } else {
            record.expansion = record.firstExpansion = record.secondExpansion = 1;
        }
    }
    if (static_cast<int>(v) < 1 || pointPerSample) {
        // The expansion is split into a factor of at most 500 and the rest: 1000 becomes 500 and
        // 2, while 40 becomes 40 and 1.
        record.firstExpansion = std::min(record.expansion, MaxExpansion);
        record.secondExpansion = record.expansion > MaxExpansion ? record.expansion / MaxExpansion : 1;
    }
    // A record shorter than one point's share of samples goes into a single point. An empty record
    // gets ratio 0 and therefore takes the interpolated path.
    if (n < v) {
        record.shownRatio = n;
        record.wholeRatio = static_cast<int>(n);
    } else {
        record.shownRatio = v;
        record.wholeRatio = SaturateCast<int>(v);
    }
}

void Ref_ComputeDisplayWindow(int reference, DisplayRecord& record, bool zoomWindow) {
    const auto position = SaturateCast<std::int64_t>(WindowPosition(reference, zoomWindow));
    // The markers of the zoom window stand where the reference does.
    if (FollowsZoom(reference, zoomWindow))
        Chan_SourceProperties(ReferenceSource(reference)).zoomPosition = SaturateCast<std::int32_t>(position);
    // Relies on Ref_ComputeDisplayRatio having run on this record for the same timebase.
    if (record.wholeRatio != 0) return DecimatedWindow(RefRecords[reference], record, position);
    ExpandedWindow(record, position);
}

void Ref_InterpolateWindow(const DisplayRecord& data, DisplayRecord& target, const WaveformRecord& record,
                           int reference, bool zoomWindow) {
    // The length comes from the header, so it is limited to the sample store before a span is made
    // from it.
    const auto n = static_cast<std::size_t>(std::clamp(record.memoryLength, 0, MaxWaveformPoints));
    Ref_InterpolatePoints(data, target.firstExpansion, std::span(record.samples).first(n),
                          WindowPosition(reference, zoomWindow), std::span(target.points).first(WindowPoints));
}

void Ref_InterpolatePoints(const DisplayRecord& data, float expansion, std::span<const std::uint16_t> samples,
                           double position, std::span<Code> out) {
    const auto n = static_cast<std::int64_t>(samples.size());
    // Expansion becomes the fraction m/l. Only 1.6 (8/5) and 2.5 (5/2) keep a fractional part;
    // other values are cut to whole numbers of at least 1, so 3.7 counts as 3.
    const int k = static_cast<int>(expansion * 10);
    int m = std::max(1, static_cast<int>(expansion)), l = 1;
    if (k == 16) {
        m = 8;
        l = 5;
    } else if (k == 25) {
        m = 5;
        l = 2;
    }
    const std::int64_t t = TriggerOffsetPoints(data, position, m, l);
    // Distance in points from the window's left edge to the data's middle. The trigger fraction is
    // rounded to points: 2048/4096 of a sample at m = 10 adds 5, so with t = 0 u is 504, which
    // gives phase 4 and q = 50.
    std::int64_t u = (std::int64_t{m} * data.triggerFraction + l * 2048) / (l * 4096) - t + (HalfWindow - 1);
    std::int64_t phase = 0, q = 0;
    if (l == 1) {
        phase = u % m;
        // The remainder of a negative number is negative, so both values move down one sample to
        // make the division round downwards: u = -3 with m = 10 becomes phase 7 and q = -1.
        if (phase < 0) {
            phase += m;
            u -= m;
        }
        q = u / m;
    } else {
        phase = u % (m / l);
        if (phase < 0) {
            phase += m;
            u -= m;
        }
        q = (l * u) / m;
    }
    const std::int64_t g = n / 2 - q - 1;
    // The samples that 1000 points span plus 16 for the filter: 116 at expansion 10, and 1016 at
    // expansion 1, which fills the scratch array exactly.
    const std::int64_t needed = std::min<std::int64_t>(ScratchLength, (l * WindowPoints) / m + 16);
    // The window starts beyond the samples; `out` keeps whatever it held.
    if (g > n) return;

    // Beyond the stored samples the interpolator sees 0.
    std::array<Code, ScratchLength> scratch{};
    // The start is never below 0, so the loop only has to check the upper end of the samples.
    const std::int64_t first = g < ScratchLead ? 0 : g - ScratchLead;
    for (std::int64_t i = 0; i < needed; ++i) {
        const std::int64_t at = first + i;
        if (at < n)
            scratch[static_cast<std::size_t>(i)] =
                static_cast<Code>(std::min<int>(samples[static_cast<std::size_t>(at)], MaxCode));
    }
    if (l == 1) {
        Acq_InterpolateSinx(scratch, out, static_cast<int>(phase), m);
    } else {
        Acq_InterpolateSinxStep(scratch, out, static_cast<int>(phase), m, l);
    }
    // A sin(x)/x filter can overshoot at steep edges, so its results are brought back into the
    // code range.
    for (Code& point : out) point = std::clamp<Code>(point, 0, MaxCode);
}

// Uses the ratio and expansion left by the last conversion, so the reference must have been
// converted first. `samples` should be as long as the reference's record, because the points are
// aligned on the middle of the span.
bool Ref_InterpolateAsShown(int reference, bool zoomWindow, std::span<const std::uint16_t> samples,
                            std::span<Code> out) {
    if (reference < 0 || reference >= MaxReferences) return false;
    const WaveformRecord& header = RefRecords[reference];
    const TraceSource source = ReferenceSource(reference);
    const bool zoomed = zoomWindow && ZoomAcquisition();
    const DisplayRecord& shown = (zoomed ? AcqZoomDisplayRecords : AcqDisplayRecords)[Index(source)];
    if (IsSpectrum(header.kind) || shown.wholeRatio != 0 || shown.expansion > MaxExpansion) return false;
    Ref_InterpolatePoints(shown, shown.firstExpansion, samples, WindowPosition(reference, zoomWindow), out);
    return true;
}

void Ref_ConvertForDisplay(RefConvert which, int reference) {
    // With this setting at 1 the display records stay as they are, for a single reference as well
    // as for all.
    if (MaskSettings.limitsInReferences == 1) return;
    RecordBarFlags.raise(RecordBar::FromReference);  // the overview bar of a selected reference follows it
    if (which == RefConvert::One) {
        // An index out of range is ignored. Unlike the loop below, this path does not ask whether
        // the reference is saved.
        if (reference >= 0 && reference < MaxReferences) ConvertOne(reference);
        return;
    }
    for (int r = 0; r < MaxReferences; ++r)
        if (RefSaved(r)) ConvertOne(r);
}

void Ref_AdoptAcquisitionTimebase() {
    for (int r = 0; r < MaxReferences; ++r) {
        WaveformRecord& header = RefRecords[r];
        if (!RefSaved(r) || IsSpectrum(header.kind)) continue;
        DisplayRecord& main = AcqDisplayRecords[Index(ReferenceSource(r))];
        const int index = AcqMainTimebase.index;
        // The ratio is tried on a copy, so a refused timebase leaves the displayed record's ratio
        // and expansion intact.
        DisplayRecord trial = main;
        Ref_ComputeDisplayRatio(index, trial);
        if (trial.wholeRatio == 0 && trial.expansion > MaxExpansion) {
            if (RefShown(r)) RefOverRangeMask |= static_cast<std::uint8_t>(1u << r);
            // The reference keeps its former timebase; the bit is raised only if it is on screen.
            continue;
        }
        Ref_SetTimebaseIndex(r, index);
    }
}

void Ref_SetTimebaseIndex(int reference, int index) {
    WaveformRecord& header = RefRecords[reference];
    // The samples stay at the timebase of their capture, which a copy of the reference must still know.
    if (header.captureTimebaseIndex < 0) header.captureTimebaseIndex = header.timebaseIndex;
    // Must follow the capture index being saved above, which would otherwise record the new
    // timebase.
    header.timebaseIndex = static_cast<std::int16_t>(index);
    header.horizontalScale = Hor_TimebaseText(index);
    // The position text holds a time, so the same offset is converted again into points of the new
    // timebase.
    header.horizontalBase = header.horizontalPosition = Ref_HorPositionToPoints(index, reference);
    // The adjustment is added to the base when the trace is placed, so points left from the old
    // timebase would shift it.
    header.horizontalAdjustment = 0;
    ReferencePropertyRecord& properties = Chan_SourceProperties(ReferenceSource(reference));
    properties.horizontalPosition = header.horizontalPosition;
    properties.timebaseIndex = static_cast<std::int8_t>(index);
}
