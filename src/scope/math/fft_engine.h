// The FFT engine: transform objects, their plans, the windows and the buffers that every transform shares. Everything
// is created once at start-up; afterwards only the acquisition thread runs transforms.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <span>
#include <vector>

#include "scope/acq/code.h"
#include "scope/math/fixed_fft.h"
#include "scope/math/math_settings.h"

// The lengths an object or a span record can name, by length mode.
inline constexpr std::array<std::uint32_t, 9> FftLengthPoints{500,  1000,  1024,   2000,   2048,
                                                              4000, 10000, 100000, 1000000};
enum FftLengthMode : std::uint16_t {
    FftMode1000 = 1,  // the 1000-point record of the zoom transform
    FftMode10k = 6,
    FftMode100k = 7,
    FftMode1M = 8,
};
inline constexpr std::uint32_t FftLengthModeCount = FftLengthPoints.size();
inline constexpr std::uint32_t FftLargestPoints = 1'000'000;
inline constexpr std::uint32_t FftLargestBins = FftLargestPoints / 2 + 1;

using FftBin = std::complex<float>;

// The window kinds, by their index in the settings. The fifth has constants but no table: nothing runs with it.
enum FftWindowKind : std::uint16_t { WindowHanning, WindowRectangular, WindowHamming, WindowBlackman, WindowFifth };
inline constexpr int FftWindowKinds = 5;
inline constexpr std::int16_t WindowFull = 32767;  // a coefficient of 1

enum class FftInput : std::uint8_t { Real, Complex };

// Windows `n` centred samples into `destination`; the table is a half table (point k > n/2 reads entry n - k).
using FftWindowFn = void (*)(const Code* samples, const std::int16_t* table, void* destination, std::uint32_t n,
                             int offset);
using FftZeroPadFn = void (*)(void* destination, std::uint32_t first, std::uint32_t count);
using FftTransformFn = void (*)(const void* input, FftBin* output);

enum class FftObjectFlag : std::uint8_t { NewSamples = 0x1 };

struct FftObject {
    std::uint8_t flags = 0;  // FftObjectFlag
    std::uint8_t dataType = 0;
    FftInput inputKind = FftInput::Real;
    std::uint16_t lengthMode = FftMode1000;
    std::uint16_t dataLengthMode = FftMode1000;  // also selects the window table
    std::uint16_t sizeClass = 0;                 // row of the level corrections; set by the transform
    std::uint32_t points = 1000;
    FftWindowFn windowConstFn = nullptr;  // the rectangular window
    FftWindowFn windowTableFn = nullptr;
    FftZeroPadFn zeroPadFn = nullptr;
    FftTransformFn transformFn = nullptr;  // null: the object computes nothing at this length
    void* input = nullptr;
    FftBin* output = nullptr;
};

// Size classes of the level corrections.
inline constexpr std::uint16_t SizeClassOther = 255;

// ---- Shared buffers, created by Fft_EngineStartup.
inline float* FftInputBuffer = nullptr;  // FftLargestPoints values (int32 or float)
inline FftBin* FftOutputBuffer = nullptr;
inline FftObject* FftMainObject = nullptr;

// The math results: one 16-bit cell a record point; the zoom window's result in the second half.
inline constexpr std::uint32_t MathRecordCells = 1'000'000;
inline constexpr std::uint32_t MathZoomHalf = MathRecordCells / 2;
inline std::uint16_t* MathRecordBuffer = nullptr;
inline std::array<std::uint16_t, 1000> MathTrace{};
inline std::array<std::uint16_t, 1000> MathZoomTrace{};

// The samples of sources 0..12: CH1..CH4, REF1..REF4, the edit function, the zoom copies of CH1..CH4. The records
// keep their buffers for the whole run, so the table is filled once at start-up; the edit function's entry is set
// each time its record is built. The math stage reads its operands through it, by the slots its sources map to.
inline constexpr int MathSourceSlots = 13;
inline constexpr int EditFunctionSlot = 8;
inline constexpr int ZoomCopySlot = 9;
inline std::array<std::span<Code>, MathSourceSlots> MathSourceSamples{};

// ---- Windows
// [window][length mode]: the half table of that length, or null.
inline std::array<std::array<const std::int16_t*, FftLengthModeCount>, FftWindowKinds> FftWindowMatrix{};
inline constexpr std::array<float, FftWindowKinds> FftWindowGain{0.5000171661f, 1.0f, 0.5400180221f, 0.4200144708f,
                                                                 0.2155855894f};
inline constexpr std::array<float, FftWindowKinds> FftWindowEnbw{1.5f, 1.0f, 1.36f, 1.73f, 3.77f};

void Fft_InitWindowMatrix();
float Fft_GetWindowEnbw(std::uint32_t window);
float Fft_GetWindowGain(std::uint32_t window);
// Coefficient k of the tabled window of length n, as the windowing functions read it.
std::int16_t Fft_WindowCoefficient(const std::int16_t* table, std::uint32_t n, std::uint32_t k);

// The windowing functions an object carries.
void Fft_WindowConstInt(const Code* samples, const std::int16_t* table, void* destination, std::uint32_t n, int offset);
void Fft_WindowTableInt(const Code* samples, const std::int16_t* table, void* destination, std::uint32_t n, int offset);
void Fft_WindowConstFloat(const Code* samples, const std::int16_t* table, void* destination, std::uint32_t n,
                          int offset);
void Fft_WindowTableFloat(const Code* samples, const std::int16_t* table, void* destination, std::uint32_t n,
                          int offset);
void Fft_WindowConstComplex(const Code* samples, const std::int16_t* table, void* destination, std::uint32_t n,
                            int offset);
void Fft_WindowTableComplex(const Code* samples, const std::int16_t* table, void* destination, std::uint32_t n,
                            int offset);
void Fft_ZeroPadReal(void* destination, std::uint32_t first, std::uint32_t count);
void Fft_ZeroPadComplex(void* destination, std::uint32_t first, std::uint32_t count);

// A window generated at run time, for lengths without a stored table. Holds half tables only.
struct FftWindowTable {
    bool half = true;
    std::uint8_t window = 0;
    std::uint32_t length = 0;  // 0: empty
    std::uint32_t capacity = 0;
    std::uint32_t count = 0;
    std::int16_t* values = nullptr;
};
FftWindowTable* Fft_CreateWindowTable(std::uint32_t capacity, bool half);
// 0 done, 1 refused (no table, too long, not a half table, a window without a generator, or n = 0).
int Fft_FillWindowTable(FftWindowTable* table, std::uint32_t window, std::uint32_t n);
// The generators: `bits` of resolution, truncated. Return the values written.
std::uint32_t Fft_GenHanning(std::int16_t* destination, std::uint32_t n, int bits);
std::uint32_t Fft_GenHamming(std::int16_t* destination, std::uint32_t n, int bits);
std::uint32_t Fft_GenBlackman(std::int16_t* destination, std::uint32_t n, int bits);

// ---- Objects and plans
// Allocates FftOutputBuffer; running out of memory for it ends the program.
void vCpxDataMemInit();
// The three real plans, in the library's own radix order, and the two 2000-point plans of the zoom transform.
void Fft_CreatePlans();
void Fft_FreeRealPlans();
// Gives back the shared buffers, the scratch memory and the main object of Fft_InitEngineBuffers. Only once no thread
// transforms any more.
void Fft_FreeEngineBuffers();
FftObject* Fft_CreateObject(std::uint8_t dataType, FftInput inputKind, std::uint16_t lengthMode);
int Fft_SetLength(FftObject& object, std::uint32_t lengthMode, std::uint32_t dataLengthMode);
std::uint32_t Fft_GetPoints(std::uint32_t lengthMode);
// Temporary memory of FftScratchBytes for the math stage and the spectrum plans; `request` gets the bytes left.
inline constexpr std::uint32_t FftScratchBytes = 4'000'000;
void* Fft_LendScratch(std::uint32_t& request);
void Fft_FillSourceTable();

// Windows, zero-pads and transforms the samples; does nothing without a window table or a transform.
void Fft_Run(FftObject& object, std::uint16_t window, const Code* samples, int offset);

// The two 2000-point plans of the zoom transform, 16-bit forward and 32-bit inverse, of the radix order
// ZoomPlanFactors: every stage divides by its radix, so the results come divided by 2000.
inline constexpr int ZoomPlanPoints = 2000;
inline constexpr std::array<int, 10> ZoomPlanFactors{4, 500, 4, 125, 5, 25, 5, 5, 5, 1};
using Q15Pair = FixedComplex<std::int16_t>;
using Q31Pair = FixedComplex<std::int32_t>;
void FftPlan16Fwd2000(std::span<const Q15Pair, ZoomPlanPoints> in, std::span<Q15Pair, ZoomPlanPoints> out);
void FftPlan32Inv2000(std::span<const Q31Pair, ZoomPlanPoints> in, std::span<Q31Pair, ZoomPlanPoints> out);

// A float complex forward transform of the zoom transform's 2000 points; false for another length or without its plan.
bool Fft_ComplexForward(std::uint32_t n, const FftBin* in, FftBin* out);

// Creates everything of the engine, the spans, the zoom and tone units; main calls it once before the threads start.
void Fft_EngineStartup();
void vFFT_Engine_Init();
// The first part of vFFT_Engine_Init: the window matrix, the output buffer, the plans, the input buffer and the main
// object.
void Fft_InitEngineBuffers();

// ---- The band zoom of the spectrum view: the spectrum of L windowed real samples at K frequencies A, A + W, ...
// (radians a sample), by a circular convolution of M points.
enum BandZoomFlag : std::uint32_t {
    BandZoomLayout = 0x1,  // lay out the work arrays and clear the convolution's zero tail
    BandZoomStart = 0x2,   // the start angle changed
    BandZoomStep = 0x4,    // the step changed
};
inline constexpr std::int32_t BandZoomMaxInput = 100'000;
inline constexpr std::int32_t BandZoomMaxConvolution = 131'072;

// A complex forward transform of one length: unscaled, from `in` to `out`.
using SpecTransform = void (*)(const FftBin* in, FftBin* out);

struct FftBandZoom {
    FftObject* object = nullptr;
    std::uint32_t flags = 0;
    FftBin* preChirp = nullptr;         // L entries: exp(-j A n)
    FftBin* postChirp = nullptr;        // M entries: exp(-j W n^2 / 2)
    FftBin* filter = nullptr;           // M entries: the conjugate chirp laid out for the circular convolution
    FftBin* work = nullptr;             // 4 M entries
    std::int32_t inputLength = 0;       // L
    std::int32_t convLength = 0;        // M
    std::int32_t blockLength = 0;       // K
    SpecTransform forwardFn = nullptr;  // of M points; null: not planned
    std::vector<FftBin> storage;        // sized at creation for the largest L and M
};

FftBandZoom* Fft_CreateBandZoom(std::int32_t l, std::int32_t m, std::int32_t k, bool noBuffers);
void Fft_FreeBandZoom(FftBandZoom* zoom);
// 0 planned, 1 refused (the zoom then computes nothing until a plan succeeds).
int Fft_BandZoomPlan(FftBandZoom& zoom, std::int32_t l, std::int32_t k);
// `out` has room for M values and receives `count` (at most K) results, M times the chirp-z sums; returns them.
std::int32_t Fft_BandZoomBlock(FftBandZoom& zoom, const float* x, FftBin* out, float a, float w, std::int32_t count);
void Fft_BuildChirp(FftBin* post, FftBin* filter, float w, std::int32_t l, std::int32_t m, std::int32_t k);
// out[i] = a[i] b[i] for i < n.
void Fft_ComplexMultiply(FftBin* out, const FftBin* a, const FftBin* b, std::int32_t n);
// out[i] = a[i] with its real and imaginary parts exchanged, times b[i].
void Fft_ComplexMultiplySwapped(FftBin* out, const FftBin* a, const FftBin* b, std::int32_t n);
// out[i] = a[i] x[i].
void Fft_ScaleComplexByReal(FftBin* out, const FftBin* a, const float* x, std::int32_t n);
// Exchanges the real and imaginary parts of each value in place.
void Fft_SwapComplex(FftBin* values, std::int32_t n);

// The spectrum view's band zoom, made when its processing starts and let go when the view is left: entry 0 of the
// list, and the one in use.
inline std::array<FftBandZoom*, 1> FftBandZoomList{};
inline FftBandZoom* FftBandZoomCurrent = nullptr;
FftBandZoom* Fft_StartBandZoom();
void Fft_StopBandZoom();
