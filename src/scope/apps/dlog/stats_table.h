// The statistics table of the trend and XY views: a row for each item with its latest value, mean, minimum, maximum
// and standard deviation, and the overview panel of the full-screen trend. Each window is rebuilt by its service from
// the bits of its request word.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/flags.h"
#include "scope/apps/dlog/sample_log.h"
#include "scope/seams/dlog_hooks.h"
#include "scope/storage/setup/dlog_settings.h"

// What a request word asks: take the window down, or draw its frame, its item tags or its values.
enum class DlogTableRequest : std::uint8_t { Destroy = 0x1, Frame = 0x2, Tags = 0x4, Values = 0x8 };
void Dlog_RequestStatsWindow(Flags<DlogTableRequest> requests);
void Dlog_RequestOverviewWindow(Flags<DlogTableRequest> requests);
inline constexpr Flags<DlogTableRequest> DlogTableRebuild =
    DlogTableRequest::Frame | DlogTableRequest::Tags | DlogTableRequest::Values;

inline constexpr int DlogStatsColumns = 5;
using DlogStatsRow = std::array<std::string, DlogStatsColumns>;

// The texts of an item's row: "?" throughout without a record or a sample, or while its latest sample is not valid.
DlogStatsRow Dlog_FormatStatsRow(const DlogLog& log, int item, bool haveRecord);
void Dlog_FormatStatsValues();

void Dlog_DrawStatsFrame();
void Dlog_DrawStatsItemTags();
void Dlog_DrawStatsValues();
void Dlog_DrawOverviewFrame();
// Before another window covers their place: false when the window was not there.
bool Dlog_HideAuxWindow2();
bool Dlog_HideAuxWindow1();
