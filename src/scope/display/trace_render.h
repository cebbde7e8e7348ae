// Traces that the program draws itself, not the display controller: those of the spectrum view.
#pragma once

#include <cstdint>
#include <span>

#include "platform/board/display_registers.h"
#include "platform/kit/types.h"

enum class RenderTarget : std::uint8_t { Full, Overview, Split };  // 401, 80 and 321 rows

// The row of a sample in a target of `rows` rows at `scale` rows a code, counted from the bottom and limited to the
// target. `offset` moves it up by 2.5 rows each.
int Disp_TraceRow(int sample, double scale, int offset, int rows);

// Draws a connected trace into `pixels`, 750 to a row and the top row first, and leaves the other pixels alone.
// The window's fraction counts 1024ths here. The trace ends where the samples do.
void RasteriseTrace(std::span<GrPixel> pixels, RenderTarget target, std::span<const std::int16_t> samples,
                    const WindowGeometry& window, int offset, GrPixel colour);

// The pixmap of a target, which its user clears first and copies to the trace page afterwards.
DrawableId Disp_TracePixmap(RenderTarget target);

// The colour selector of spectrum trace n (0..3) is SpectrumTraceSelector + n: the trace's colour in the spectrum
// palette. A selector of nothing else draws nothing.
inline constexpr int SpectrumTraceSelector = 20;

// Adds a trace in the colour that `colourSelector` names to the target's pixmap.
void Disp_RenderTrace(std::span<const std::int16_t> samples, const WindowGeometry& window, int offset,
                      int colourSelector, RenderTarget target);

// Leaves nothing on the trace page but the scale labels.
void Disp_ClearWaveWindows();
