/*
 * Takes scope samples through a window into an input buffer, pads them with zeros and transforms
 * them into bins. An FftObject carries the chosen functions and buffers: Fft_CreateObject and
 * Fft_SetLength pick them, and Fft_Run calls windowing, padding and transform in that order.
 * Window tables, plans and the large buffers are shared, so one run overwrites the bins of another
 * with the same output. Fft_InitEngineBuffers has to come first, because objects copy the buffer
 * addresses when they are created. The plans of ZoomPlanPoints serve callers directly, outside the
 * objects.
 */
#include "scope/math/fft_engine.h"

#include <kissfft/kiss_fft.h>
#include <kissfft/kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>
#include <utility>
#include <vector>

#include "base/casts.h"
#include "platform/log.h"
#include "scope/acq/display_record.h"
#include "scope/math/fft_zoom.h"

// The pointer casts between FftBin and kiss_fft_cpx below need both to be the same pair of floats;
// a kissfft built for double would stop the build here.
static_assert(sizeof(FftBin) == sizeof(kiss_fft_cpx));

namespace {

constexpr double Pi = std::numbers::pi;

// Large buffers of the engine live for the whole run. Running out of memory for one is fatal, with the status of a
// failure: the process did not start.
template <class T>
T* AllocateOrDie(std::size_t count, const char* who) {
    // The trailing parentheses zero the memory. It comes from the array form of new, so even a
    // single object has to be released with delete[].
    T* memory = new (std::nothrow) T[count]();
    if (!memory) platform::FatalVerbatim("[%s]Mem. Init Failed!", who);
    return memory;
}

// ---- Stored windows: half tables of n/2 + 1 coefficients for Hanning, Hamming and Blackman.
constexpr std::array<std::uint16_t, 4> TabledModes{FftMode1000, FftMode10k, FftMode100k, FftMode1M};
constexpr std::array<std::uint16_t, 3> TabledWindows{WindowHanning, WindowHamming, WindowBlackman};
// The window matrix points at this one value for every length, so only the constant windowing
// functions may read it.
const std::int16_t RectangularCoefficient = WindowFull;
// Owns the tables that FftWindowMatrix points into; clearing it leaves pointers copied from the
// matrix dangling.
std::vector<std::vector<std::int16_t>> StoredWindows;

double WindowShape(std::uint16_t window, double x) {
    switch (window) {
    case WindowHanning: return 0.5 - 0.5 * std::cos(x);
    case WindowHamming: return 0.54 - 0.46 * std::cos(x);
    default: return 0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2 * x);
    }
}

std::vector<std::int16_t> StoredWindow(std::uint16_t window, std::uint32_t n) {
    std::vector<std::int16_t> table(n / 2 + 1);
    for (std::uint32_t i = 0; i < n / 2; ++i) {
        // Rounds to the nearest: Hamming at i = 0 gives 0.08 * 32768 = 2621.44, stored as 2621.
        // Points next to the middle of a long table round to 32768, which int16 cannot hold, hence
        // the cap.
        const double value = std::floor(32768 * WindowShape(window, 2 * Pi * i / n) + 0.5);
        table[i] = static_cast<std::int16_t>(std::min(32767.0, value));
    }
    table[n / 2] = WindowFull;
    return table;
}

// ---- Plans
std::array<kiss_fftr_cfg, 3> RealPlans{};  // 10000, 100000 and 1000000 points
Q15Plan Plan16Fwd2000;
Q31Plan Plan32Inv2000;
kiss_fft_cfg ComplexForward2000 = nullptr;  // in float, for Fft_ComplexForward

// The scratch area lent to the math stage and the spectrum plans.
std::byte* Scratch = nullptr;

// The plan number is a template argument so that each plan has a plain function for FftPlanTable.
// Without its plan the output keeps its former contents.
template <int Plan>
void RealTransform(const void* input, FftBin* output) {
    if (RealPlans[Plan])
        kiss_fftr(RealPlans[Plan], static_cast<const float*>(input), reinterpret_cast<kiss_fft_cpx*>(output));
}
// Unlike a null entry, which makes Fft_Run return at once, this one lets the input be windowed and
// padded and leaves the output alone.
void NoTransform(const void*, FftBin*) {}

// By (dataType * 2 + inputKind) * 9 + length mode; null where nothing is planned.
constexpr FftTransformFn No = NoTransform;
// Four rows of nine length modes. dataType has to be 0 or 1: 1 with the second input kind and mode
// 8 gives (1 * 2 + 1) * 9 + 8 = 35, the last entry.
constexpr std::array<FftTransformFn, 36> FftPlanTable{
    No, nullptr, No, No, No, No, RealTransform<0>, RealTransform<1>, RealTransform<2>,  // real
    No, nullptr, No, No, No, No, nullptr,          nullptr,          nullptr,           // complex
    No, nullptr, No, No, No, No, nullptr,          nullptr,          nullptr,           // 32-bit real
    No, nullptr, No, No, No, No, nullptr,          nullptr,          nullptr,           // 32-bit complex
};

FftTransformFn PlanOf(const FftObject& object, std::uint32_t lengthMode) {
    return FftPlanTable[(object.dataType * 2 + Index(object.inputKind)) * FftLengthModeCount + lengthMode];
}

int Centred(Code sample, int offset) { return sample - (offset + CentreCode); }

template <class Out, class Coefficient>
void WindowInto(const Code* samples, Out* destination, std::uint32_t n, int offset, Coefficient coefficient) {
    for (std::uint32_t k = 0; k < n; ++k)
        destination[k] = static_cast<Out>(std::int32_t{coefficient(k)} * Centred(samples[k], offset));
}

template <class Out>
void WindowTableInto(const Code* samples, const std::int16_t* table, Out* destination, std::uint32_t n, int offset) {
    // The first half reads the table forwards, the second half backwards.
    const std::uint32_t forwards = std::min(n / 2 + 1, n);
    const int centre = offset + CentreCode;
    for (std::uint32_t k = 0; k < forwards; ++k)
        destination[k] = static_cast<Out>(std::int32_t{table[k]} * (samples[k] - centre));
    for (std::uint32_t k = forwards; k < n; ++k)
        destination[k] = static_cast<Out>(std::int32_t{table[n - k]} * (samples[k] - centre));
}

// The float windowing works in steps of four points, as the vector unit takes them: the stored lengths are multiples
// of four, and a length that is not has its last points done one by one.
constexpr std::uint32_t FloatStep = 4;

void WindowConstFloatInto(const Code* samples, std::int16_t w, float* destination, std::uint32_t n, int offset) {
    const int centre = offset + CentreCode;
    const std::uint32_t stepped = n / FloatStep * FloatStep;
    for (std::uint32_t k = 0; k < stepped; k += FloatStep)
        for (std::uint32_t lane = 0; lane < FloatStep; ++lane)
            destination[k + lane] = static_cast<float>(std::int32_t{w} * (samples[k + lane] - centre));
    for (std::uint32_t k = stepped; k < n; ++k)
        destination[k] = static_cast<float>(std::int32_t{w} * (samples[k] - centre));
}

// Both halves in steps of four: the first reads the table forwards from 0, the second backwards from n/2.
void WindowTableFloatInto(const Code* samples, const std::int16_t* table, float* destination, std::uint32_t n,
                          int offset) {
    const int centre = offset + CentreCode;
    const std::uint32_t half = n / 2;
    const auto point = [&](std::uint32_t k) {
        const std::int16_t w = k <= half ? table[k] : table[n - k];
        destination[k] = static_cast<float>(std::int32_t{w} * (samples[k] - centre));
    };
    const std::uint32_t firstStepped = half / FloatStep * FloatStep;
    for (std::uint32_t k = 0; k < firstStepped; k += FloatStep)
        for (std::uint32_t lane = 0; lane < FloatStep; ++lane)
            destination[k + lane] = static_cast<float>(std::int32_t{table[k + lane]} * (samples[k + lane] - centre));
    for (std::uint32_t k = firstStepped; k < std::min(half, n); ++k) point(k);
    const std::uint32_t second = std::min(half, n);
    // Steps count from the start of the second half, not from 0. For n = 10 the halves are 0 to 4
    // and 5 to 9, each one step of four and one single point.
    const std::uint32_t secondStepped = second + (n - second) / FloatStep * FloatStep;
    for (std::uint32_t k = second; k < secondStepped; k += FloatStep)
        for (std::uint32_t lane = 0; lane < FloatStep; ++lane) point(k + lane);
    for (std::uint32_t k = secondStepped; k < n; ++k) point(k);
}

}  // namespace

// ---- Windows

void Fft_InitWindowMatrix() {
    // The pointers go before the tables they point into. Modes without a table stay null, and
    // Fft_Run returns early for them; the rectangular window has its one coefficient in every
    // mode.
    FftWindowMatrix = {};
    StoredWindows.clear();
    StoredWindows.reserve(TabledWindows.size() * TabledModes.size());
    for (std::uint16_t window : TabledWindows)
        for (std::uint16_t mode : TabledModes) {
            StoredWindows.push_back(StoredWindow(window, FftLengthPoints[mode]));
            FftWindowMatrix[window][mode] = StoredWindows.back().data();
        }
    FftWindowMatrix[WindowRectangular].fill(&RectangularCoefficient);
}

float Fft_GetWindowEnbw(std::uint32_t window) { return window < FftWindowKinds ? FftWindowEnbw[window] : 1.0f; }
float Fft_GetWindowGain(std::uint32_t window) { return window < FftWindowKinds ? FftWindowGain[window] : 1.0f; }

// Mirrors the half table: for n = 1000, k = 750 reads entry 250. k must not exceed n, or n - k
// wraps round.
std::int16_t Fft_WindowCoefficient(const std::int16_t* table, std::uint32_t n, std::uint32_t k) {
    return k <= n / 2 ? table[k] : table[n - k];
}

void Fft_WindowConstInt(const Code* samples, const std::int16_t* table, void* destination, std::uint32_t n,
                        int offset) {
    WindowInto(samples, static_cast<std::int32_t*>(destination), n, offset, [w = *table](std::uint32_t) { return w; });
}
void Fft_WindowTableInt(const Code* samples, const std::int16_t* table, void* destination, std::uint32_t n,
                        int offset) {
    WindowTableInto(samples, table, static_cast<std::int32_t*>(destination), n, offset);
}
void Fft_WindowConstFloat(const Code* samples, const std::int16_t* table, void* destination, std::uint32_t n,
                          int offset) {
    WindowConstFloatInto(samples, *table, static_cast<float*>(destination), n, offset);
}
// The table must have been made for this very n and have n / 2 + 1 entries; one for another length
// would put its peak in the wrong place.
void Fft_WindowTableFloat(const Code* samples, const std::int16_t* table, void* destination, std::uint32_t n,
                          int offset) {
    WindowTableFloatInto(samples, table, static_cast<float*>(destination), n, offset);
}
void Fft_WindowConstComplex(const Code* samples, const std::int16_t* table, void* destination, std::uint32_t n,
                            int offset) {
    auto* pairs = static_cast<std::int32_t*>(destination);
    for (std::uint32_t k = 0; k < n; ++k) {
        pairs[2 * k] = std::int32_t{*table} * Centred(samples[k], offset);
        pairs[2 * k + 1] = 0;
    }
}
void Fft_WindowTableComplex(const Code* samples, const std::int16_t* table, void* destination, std::uint32_t n,
                            int offset) {
    auto* pairs = static_cast<std::int32_t*>(destination);
    for (std::uint32_t k = 0; k < n; ++k) {
        pairs[2 * k] = std::int32_t{Fft_WindowCoefficient(table, n, k)} * Centred(samples[k], offset);
        pairs[2 * k + 1] = 0;
    }
}
// Serves int32 and float input alike: zero bytes are 0 in both and both take four bytes, so
// Fft_SetLength can change the windowing without changing the padding.
void Fft_ZeroPadReal(void* destination, std::uint32_t first, std::uint32_t count) {
    std::memset(static_cast<std::int32_t*>(destination) + first, 0, count * sizeof(std::int32_t));
}
// Both counts are in complex points of two integers: a `first` of 1000 starts at integer 2000.
void Fft_ZeroPadComplex(void* destination, std::uint32_t first, std::uint32_t count) {
    std::memset(static_cast<std::int32_t*>(destination) + 2 * first, 0, 2 * count * sizeof(std::int32_t));
}

namespace {

// Writes the rising half and the middle, n / 2 + 1 entries, and returns their number, or 0 for n =
// 0. `bits` may be 15 at most, as the largest entry has to fit int16. Products are cut, not
// rounded, so an entry can be one below that of StoredWindow.
template <class Shape>
std::uint32_t Generate(std::int16_t* destination, std::uint32_t n, int bits, Shape shape) {
    const float scale = bits ? static_cast<float>(1u << bits) : 1.0f;
    const auto largest = static_cast<std::int32_t>(scale) - 1;
    if (n == 0) return 0;
    if (n == 1) {
        destination[0] = static_cast<std::int16_t>(largest);
        return 1;
    }
    destination[n / 2] = static_cast<std::int16_t>(largest);
    for (std::uint32_t i = 0; i < n / 2; ++i) {
        const auto x = static_cast<float>(double{static_cast<float>(i)} * (2 * Pi) / double{static_cast<float>(n)});
        const auto value = static_cast<std::int32_t>(scale * shape(x));
        destination[i] = static_cast<std::int16_t>(std::min(value, largest));
    }
    return n / 2 + 1;
}

}  // namespace

std::uint32_t Fft_GenHanning(std::int16_t* destination, std::uint32_t n, int bits) {
    return Generate(destination, n, bits, [](float x) { return 0.5f - 0.5f * std::cos(x); });
}
std::uint32_t Fft_GenHamming(std::int16_t* destination, std::uint32_t n, int bits) {
    return Generate(destination, n, bits,
                    [](float x) { return static_cast<float>(0.54 - 0.46 * double{std::cos(x)}); });
}
std::uint32_t Fft_GenBlackman(std::int16_t* destination, std::uint32_t n, int bits) {
    return Generate(destination, n, bits,
                    [](float x) { return 0.42f - 0.5f * std::cos(x) + 0.08f * std::cos(2.0f * x); });
}

// Does not return null, as a failed allocation is fatal. A half table for 1000 points keeps 501
// entries.
FftWindowTable* Fft_CreateWindowTable(std::uint32_t capacity, bool half) {
    auto* table = AllocateOrDie<FftWindowTable>(1, "Fft_CreateWindowTable");
    table->half = half;
    table->capacity = capacity;
    table->values = AllocateOrDie<std::int16_t>(half ? capacity / 2 + 1 : capacity, "Fft_CreateWindowTable");
    return table;
}

// Returns 0 when the table holds the wanted window. A null table, a length of 0 or beyond the
// capacity, a full table and a window without a generator are refused, and the former contents
// stay.
int Fft_FillWindowTable(FftWindowTable* table, std::uint32_t window, std::uint32_t n) {
    constexpr int Refused = 1;
    constexpr int WindowBits = 15;
    if (!table || n > table->capacity || !table->half) return Refused;
    // The same window and length as last time need no new entries, so filling again before each
    // transform costs little.
    if (table->length && table->window == window && table->length == n) return 0;
    std::uint32_t (*generator)(std::int16_t*, std::uint32_t, int) = nullptr;
    switch (window) {
    case WindowHanning: generator = Fft_GenHanning; break;
    case WindowHamming: generator = Fft_GenHamming; break;
    case WindowBlackman: generator = Fft_GenBlackman; break;
    default: return Refused;
    }
    const std::uint32_t written = generator(table->values, n, WindowBits);
    if (!written) return Refused;
    table->window = static_cast<std::uint8_t>(window);
    table->length = n;
    table->count = written;
    return 0;
}

// ---- Objects and plans

void Fft_CreatePlans() {
    // These follow the order of RealPlans and of the plan numbers in FftPlanTable; a change to one
    // has to be made in all three.
    constexpr std::array<int, 3> RealLengths{10000, 100000, 1000000};
    for (std::size_t plan = 0; plan < RealPlans.size(); ++plan) {
        // Only a missing plan is made, so a call after Fft_FreeRealPlans restores just the real
        // ones. One that cannot be allocated stays null, and its transform does nothing.
        if (RealPlans[plan]) continue;
        RealPlans[plan] = kiss_fftr_alloc(RealLengths[plan], 0, nullptr, nullptr);
    }
    if (Plan16Fwd2000.nfft == 0) Plan16Fwd2000 = Fft_MakeQ15Plan(ZoomPlanPoints, false, ZoomPlanFactors);
    if (Plan32Inv2000.nfft == 0) Plan32Inv2000 = Fft_MakeQ31Plan(ZoomPlanPoints, true, ZoomPlanFactors);
    if (!ComplexForward2000) ComplexForward2000 = kiss_fft_alloc(ZoomPlanPoints, 0, nullptr, nullptr);
}

void Fft_FreeRealPlans() {
    for (kiss_fftr_cfg& plan : RealPlans) {
        kiss_fftr_free(plan);
        plan = nullptr;
    }
}

// Leaves null behind, so that a second call does no harm and Fft_InitEngineBuffers can allocate
// again. Other objects still hold copies of the old addresses and must not run afterwards.
void Fft_FreeEngineBuffers() {
    delete std::exchange(FftMainObject, nullptr);
    delete[] std::exchange(FftInputBuffer, nullptr);
    delete[] std::exchange(FftOutputBuffer, nullptr);
    delete[] std::exchange(Scratch, nullptr);
}

// An unknown length mode is fatal, but lack of memory returns null. The output buffer is copied
// into both kinds of object, the input buffer only into the real kind, so a complex object needs
// its input set by the caller. A real object starts with int32 windowing; Fft_SetLength switches
// it to the float values that RealTransform reads.
FftObject* Fft_CreateObject(std::uint8_t dataType, FftInput inputKind, std::uint16_t lengthMode) {
    if (lengthMode >= FftLengthModeCount) platform::Fatal("[Fft_CreateObject] length mode %u", lengthMode);
    auto* object = new (std::nothrow) FftObject{};
    if (!object) return nullptr;
    object->dataType = dataType;
    object->inputKind = inputKind;
    object->lengthMode = object->dataLengthMode = lengthMode;
    object->points = FftLengthPoints[lengthMode];
    object->output = FftOutputBuffer;
    object->transformFn = PlanOf(*object, lengthMode);
    if (inputKind == FftInput::Real) {
        object->windowConstFn = Fft_WindowConstInt;
        object->windowTableFn = Fft_WindowTableInt;
        object->input = FftInputBuffer;
        object->zeroPadFn = Fft_ZeroPadReal;
    } else {
        object->windowConstFn = Fft_WindowConstComplex;
        object->windowTableFn = Fft_WindowTableComplex;
        object->zeroPadFn = Fft_ZeroPadComplex;
    }
    return object;
}

// Checks both modes first, so a return of -1 leaves the object unchanged. lengthMode sets the size
// of the transform and dataLengthMode the number of samples windowed; Fft_Run fills the difference
// with zeros.
int Fft_SetLength(FftObject& object, std::uint32_t lengthMode, std::uint32_t dataLengthMode) {
    if (lengthMode >= FftLengthModeCount || dataLengthMode >= FftLengthModeCount) return -1;
    object.lengthMode = static_cast<std::uint16_t>(lengthMode);
    object.points = FftLengthPoints[lengthMode];
    object.transformFn = PlanOf(object, lengthMode);
    object.dataLengthMode = static_cast<std::uint16_t>(dataLengthMode);
    // The zoom transform's object keeps its int32 windowing: its input feeds the fixed-point plans.
    const bool zoomObject = FftMathZoom && &object == FftMathZoom->object;
    if (object.inputKind == FftInput::Real && !zoomObject) {
        object.windowConstFn = Fft_WindowConstFloat;
        object.windowTableFn = Fft_WindowTableFloat;
    }
    return 0;
}

std::uint32_t Fft_GetPoints(std::uint32_t lengthMode) {
    return lengthMode < FftLengthModeCount ? FftLengthPoints[lengthMode] : 0;
}

// On entry `request` is the number of bytes wanted, on return the number left beyond them. Nothing
// is reserved: each granted request gets the same start address, so two borrowers would overwrite
// each other. A refused request stays unchanged.
void* Fft_LendScratch(std::uint32_t& request) {
    if (request > FftScratchBytes) return nullptr;
    request = FftScratchBytes - request;
    return Scratch;
}

void Fft_FillSourceTable() {
    for (int source = 0; source < EditFunctionSlot; ++source)
        MathSourceSamples[source] = AcqDisplayRecords[source].samples;
    for (int channel = 0; channel < MaxChannels; ++channel)
        MathSourceSamples[ZoomCopySlot + channel] = AcqZoomDisplayRecords[channel].samples;
}

// Leaves the output untouched when there is no window table, transform or sample pointer. The
// rectangular window takes the constant function because its table is a single coefficient, which
// the table functions would read past.
void Fft_Run(FftObject& object, std::uint16_t window, const Code* samples, int offset) {
    const std::int16_t* table =
        window < FftWindowKinds ? FftWindowMatrix[window][object.dataLengthMode % FftLengthModeCount] : nullptr;
    if (!table || !object.transformFn || !samples) return;
    const std::uint32_t windowed = std::min(FftLengthPoints[object.dataLengthMode], object.points);
    const std::uint32_t pad = object.points - windowed;
    (window == WindowRectangular ? object.windowConstFn : object.windowTableFn)(samples, table, object.input, windowed,
                                                                                offset);
    // Needed on each run: the input buffer is shared and may still hold the samples of a longer
    // record.
    if (pad && object.zeroPadFn) object.zeroPadFn(object.input, windowed, pad);
    object.transformFn(object.input, object.output);
    switch (object.lengthMode) {
    case FftMode10k: object.sizeClass = 1; break;
    case FftMode100k: object.sizeClass = 2; break;
    case FftMode1M: object.sizeClass = 3; break;
    default: object.sizeClass = 0; break;
    }
}

// Needs Fft_CreatePlans to have run; the span types fix both lengths at ZoomPlanPoints.
void FftPlan16Fwd2000(std::span<const Q15Pair, ZoomPlanPoints> in, std::span<Q15Pair, ZoomPlanPoints> out) {
    Fft_RunFixed(Plan16Fwd2000, in, out);
}

void FftPlan32Inv2000(std::span<const Q31Pair, ZoomPlanPoints> in, std::span<Q31Pair, ZoomPlanPoints> out) {
    Fft_RunFixed(Plan32Inv2000, in, out);
}

// Returns false with `out` unwritten for a length other than ZoomPlanPoints or before the plan
// exists; the caller then needs another transform.
bool Fft_ComplexForward(std::uint32_t n, const FftBin* in, FftBin* out) {
    if (n != ZoomPlanPoints || !ComplexForward2000) return false;
    kiss_fft(ComplexForward2000, reinterpret_cast<const kiss_fft_cpx*>(in), reinterpret_cast<kiss_fft_cpx*>(out));
    return true;
}

void vCpxDataMemInit() {
    if (!FftOutputBuffer) FftOutputBuffer = AllocateOrDie<FftBin>(FftLargestBins, "vCpxDataMemInit");
}

// Both buffers come before the main object, which copies their addresses. A repeated call
// allocates only what is missing, but rebuilds the window tables each time.
void Fft_InitEngineBuffers() {
    Fft_InitWindowMatrix();
    vCpxDataMemInit();
    Fft_CreatePlans();
    if (!FftInputBuffer) FftInputBuffer = AllocateOrDie<float>(FftLargestPoints + 2, "vFFT_Engine_Init");
    if (!Scratch) Scratch = AllocateOrDie<std::byte>(FftScratchBytes, "vFFT_Engine_Init");
    if (!FftMainObject) FftMainObject = Fft_CreateObject(0, FftInput::Real, FftMode1000);
}
