// The channels' digital filters: switching them, and the limits that the sample rate puts on their cut-offs.
#pragma once

#include <optional>

#include "base/flags.h"
#include "scope/ui/menu_ids.h"
#include "scope/ui/popup_request.h"
#include "scope/vertical/filter_settings.h"

// A cut-off of one channel's filter.
struct FilterEditTarget {
    int channel = 0;
    CutOff cutOff = CutOff::Upper;
};

// The cut-off that the frequency pop-up edits, as an edit slot: 0..3 are the upper cut-offs of CH1 to CH4, 4..7 their
// lower ones. Set by the cut-off menus.
inline constexpr int FilterEditSlotCount = 2 * MaxChannels;
inline std::int32_t FilterEditSlot = 0;

constexpr int Chan_FilterEditSlotOf(FilterEditTarget target) {
    return target.channel + (target.cutOff == CutOff::Lower ? MaxChannels : 0);
}
// The cut-off of an edit slot, none outside 0..7.
std::optional<FilterEditTarget> Chan_FilterEditTargetOf(int slot);

// What the next UI turn does to the frequency pop-up of FilterEditSlot. UI thread only.
inline PopupRequest FreqPopupRequest;

inline constexpr int FilterEntryDigits = 9;

// The keys of a channel's filter menu that show its type and its two cut-offs.
inline constexpr int FilterTypeKey = 2, FilterUpperKey = 3, FilterLowerKey = 4;

// The edited frequency, and its digit that the knob turns (0 is the leftmost); none while FilterEditSlot names no
// channel.
std::optional<double> Chan_GetEditedFilterValue();
int* Chan_GetFilterCursorDigit();

double Chan_GetFilterFreq(int channel, CutOff cutOff);
void Chan_StoreFilterFreq(int channel, CutOff cutOff, double hertz);  // unchecked; Chan_CommitFilterFreqs applies it
bool Chan_FilterUses(FilterType type, CutOff cutOff);

// The sample rate that the filter works at: that of the held record while stopped.
float Chan_GetFilterSampleRate(int channel);
double Chan_GetFilterFreqMax(int channel, CutOff cutOff);
double Chan_GetFilterFreqMin(int channel, CutOff cutOff);
// `hertz` within the cut-off's limits; where they cross, as when the sample rate fell below a band, the upper one.
double Chan_LimitFilterFreq(int channel, CutOff cutOff, double hertz);
float Chan_GetFilterFreqDefault(int channel, CutOff cutOff);

// The cut-offs that a clamp moved.
enum class ClampedCutOff : std::uint8_t { Upper = 0x1, Lower = 0x2 };
using ClampedCutOffs = Flags<ClampedCutOff>;
constexpr ClampedCutOff ClampBitOf(CutOff cutOff) {
    return cutOff == CutOff::Upper ? ClampedCutOff::Upper : ClampedCutOff::Lower;
}

// Pulls the cut-offs into their limits and applies the filter.
ClampedCutOffs Chan_ClampFilterFreqs(int channel);

// After the sample rate changed, with side menu `menu` open: clamps every channel's cut-offs; where the menu shows a
// channel's clamped cut-offs it is repainted, and the entry of a clamped cut-off says so.
void Chan_RecheckFilterFreqs(SideMenu menu);

// Tells the user that a cut-off ran into its upper or its lower limit.
void Chan_ReportFilterLimit(CutOff limit);

// Switching on is refused where Menu_IsFilterBlocked.
void Chan_SetFilterEnable(int channel, bool on);
void Chan_SetFilterTracking(bool on);

// After another filter type was chosen for `channel`: the cut-offs are pulled into the limits of the new type (a band's
// lower one under its upper one) and the filter is applied.
void Chan_ApplyFilterChoice(int channel);

// These act on FilterChannel.
void Chan_SetFilterType(FilterType type);
// A type changed: the channels' keys of the filter bottom menu, and the type and cut-off keys of the filter menu.
void Chan_RedrawFilterTypeKeys();
void Chan_ResetFilterFreqs();
void Chan_CommitFilterFreqs();
void Chan_ApplyTracking();

void Chan_UpdateFilterActiveFlag();

// Bit n is the filter of channel n. `filters` are the live ones or the acquisition thread's copy.
void Chan_SetFilterEnableMask(ChannelFilters& filters, unsigned mask);
unsigned Chan_GetFilterEnableMask();

// Once per UI turn: redraws the filter menu after Chan_SetFilterEnableMask.
void Chan_ServiceFilterMenu();
