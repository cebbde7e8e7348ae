// The one start-up of the FFT engine, its spans and units and the math result buffers.
#include <new>

#include "platform/log.h"
#include "scope/math/fft_engine.h"
#include "scope/math/fft_span.h"
#include "scope/math/fft_tone.h"
#include "scope/math/fft_zoom.h"
#include "scope/math/math_rescale.h"
#include "scope/math/spectrum_process.h"
#include "scope/vertical/reference_properties.h"
#include "scope/vertical/scale_arithmetic.h"

void Fft_EngineStartup() {
    Fft_FillSourceTable();
    Spec_InitCaches();
    Chan_AllocReferenceProperties();
    Tbl_VertInputParam_Init();
    vFFT_Engine_Init();
    if (!MathRecordBuffer) {
        MathRecordBuffer = new (std::nothrow) std::uint16_t[MathRecordCells]();
        if (!MathRecordBuffer) platform::Fatal("[Fft_EngineStartup]Mem. Init Failed!");
    }
    // The live spectrum takes its trace memory after the math buffers exist.
    Spec_InitLiveState();
}

// The windows, the shared buffers and plans, the main object, the four span records, the zoom transform and the tone
// measurement, in that order.
void vFFT_Engine_Init() {
    Fft_InitEngineBuffers();
    for (FftSpan* span : {&FftSpanMain, &FftSpanZoom, &FftSpanMainCopy, &FftSpanZoomCopy})
        *span = Fft_CreateSpan(FftMode1000);
    Fft_AllocZoomBuffers();
    if (!FftMathZoom) FftMathZoom = Fft_CreateZoomUnit();
    if (!FftTone) FftTone = Fft_CreateToneUnit();
}
