// Hands the channels' samples to the waveform windows of the layout in force.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "scope/acq/display_record.h"
#include "scope/acq/stages.h"
#include "scope/horizontal/horizontal_record.h"
#include "scope/hw/wave_window.h"

// Each waveform window has one record through which it is programmed, also for math and the references: made at
// start-up, filled by the finishing stages before each programming.
inline constexpr int WaveWindowCount = 4;
void Acq_CreateWindowRecords();
// Null for a window beyond the four.
AcqWindowRecord* Acq_GetWindowRecord(WaveWindow window);
// Around each programming of a window: its control word starts and ends at 0.
void Acq_BeginWindowUpdate(WaveWindow window);
void Acq_EndWindowUpdate(WaveWindow window);

// The display stages' shared work area: the channels' clamped display points of the main and the zoom window, and a
// record-long area into which the math stage copies a result that holds only the newest part of its record.
struct InterpPointsArea {
    std::array<std::array<std::array<Code, WindowPoints>, MaxChannels>, 2> channels{};
    std::vector<Code> record;
};
extern InterpPointsArea AcqInterpPoints;

// For a window that is to show nothing.
inline constexpr WindowGeometry PlaceholderGeometry{0, 999, 1, 0, 0, 0};

struct WindowTraces {
    unsigned channels = 0;
    WindowSamples samples{};
    int count = 0;  // samples of each
    WindowGeometry geometry;

    void add(int channel, std::span<const Code> data) {
        channels |= ChannelBit(channel);
        samples[channel] = data.data();
    }
};

// The self calibration suspends the display; the temperature calibration lets it show what it measures. While it is
// suspended the finishing stages leave their requests for the first record after it.
bool Acq_DisplaySuspended();

// Whether the picture that persistence has built up goes.
enum class Wipe { No, Yes };

// Each returns whether samples went into the waveform devices' buffers. `source` is the window record's source
// byte: any channel stands for all those of the traces; the channel-turn layout names the channel whose turn it is.
// The only window of the normal and the XY layout, or the upper one of a view.
bool Acq_ShowMainWindow(const WindowTraces& traces, Wipe wipe, TraceSource source = TraceSource::Ch1);
// The spectrum and FFT views: the channels go to the waveform window above the view, while it is shown, and the
// view's own window gets the placeholder; without that window nothing is drawn.
bool Acq_ShowAppViewWindows(const WindowTraces& traces, Wipe wipe, TraceSource source = TraceSource::Ch1);
bool Acq_ShowZoomWindows(const WindowTraces& main, const WindowTraces& zoom, Wipe wipe,
                         TraceSource source = TraceSource::Ch1);

// The display points of the main or zoom records, ready to be drawn in the style in force.
WindowTraces Acq_PointTraces(unsigned channels, bool zoom);

// The geometry of a window centred on the middle of acquisition memory, which the display hardware shows by itself:
// the plan's columns, and its step at `factor` samples of memory a readout sample. Without a plan, that of the first
// channel, which also places the digital channels. Returns the step's sixteenths.
std::uint32_t Acq_CentredWindowGeometry(WindowGeometry& geometry, const HorizontalRecord* plan, int factor);

// A window narrower than the display's 750 columns: from the readout's start, as many samples as its columns show at
// its step. A full-width window is returned as it is.
WindowGeometry Acq_FitWindowToDisplayWidth(WindowGeometry geometry);

// The geometry as the XY figure's columns take it.
WindowGeometry Acq_CopyWindowGeometryNarrow(WindowGeometry geometry);
// On a new XY set-up: the display controller's second register set takes the figure's columns of the main window,
// and the zoom offset, which the XY layout has none of, goes to 0.
void Acq_ProgramXyRegisters(const WindowGeometry& main);

// Leaves the drawing of the following records to the display hardware, and the finishing stage's slot to
// Acq_MakeWord64: FreeRunStarted.
StageWord Acq_StartFreeRun();
