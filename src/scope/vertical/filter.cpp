#include "scope/vertical/filter.h"

#include <array>
#include <atomic>
#include <optional>

#include "base/text.h"
#include "scope/acq/display_record.h"
#include "scope/acq/raisers.h"
#include "scope/acq/rate_tables.h"
#include "scope/acq/requests.h"
#include "scope/core/model.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/acq_images.h"
#include "scope/math/fft_settings.h"
#include "scope/search/segment_settings.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/message_box.h"
#include "scope/ui/views.h"
#include "scope/vertical/channel.h"

namespace {

// Fractions of the sample rate.
constexpr float HighestCutOff = 0.495f;
constexpr float DefaultBandTop = 0.375f;
constexpr float DefaultLowerCutOff = 0.125f;

constexpr double LowestCutOffHertz = 1;
constexpr int FirstCursorDigit = 2;  // megahertz

// One digit for each edit slot; not saved.
std::array<int, FilterEditSlotCount> FilterCursorDigits = [] {
    std::array<int, FilterEditSlotCount> digits{};
    digits.fill(FirstCursorDigit);
    return digits;
}();

std::atomic<bool> FilterMenuRefresh{false};

bool IsBand(int channel) { return Filters.channels[channel].type >= FilterType::BandPass; }

// A type byte beyond the four names no cut-offs: they are left as they are.
bool HasKnownType(int channel) { return Filters.channels[channel].type <= FilterType::BandReject; }

bool ClampCutOff(int channel, CutOff cutOff) {
    if (!Chan_FilterUses(Filters.channels[channel].type, cutOff)) return false;
    const double hertz = Chan_GetFilterFreq(channel, cutOff);
    Chan_StoreFilterFreq(channel, cutOff, Chan_LimitFilterFreq(channel, cutOff, hertz));
    return Chan_GetFilterFreq(channel, cutOff) != hertz;
}

void SendFilters() {
    Hw_RequestFilterUpdate();
    Acq_RestartAndWait();
}

// After a filter or the tracking was switched. The type list, if it is open, shows the switched filter.
void ApplySwitches() {
    Chan_ApplyTracking();
    Menu_RequestListRedraw();
    Chan_UpdateFilterActiveFlag();
    SendFilters();
}

}  // namespace

std::optional<FilterEditTarget> Chan_FilterEditTargetOf(int slot) {
    if (slot < 0 || slot >= FilterEditSlotCount) return std::nullopt;
    return FilterEditTarget{slot % MaxChannels, slot < MaxChannels ? CutOff::Upper : CutOff::Lower};
}

std::optional<double> Chan_GetEditedFilterValue() {
    const std::optional<FilterEditTarget> target = Chan_FilterEditTargetOf(FilterEditSlot);
    if (!target) return std::nullopt;
    return Chan_GetFilterFreq(target->channel, target->cutOff);
}

int* Chan_GetFilterCursorDigit() {
    if (!Chan_FilterEditTargetOf(FilterEditSlot)) return nullptr;
    return &FilterCursorDigits[static_cast<std::size_t>(FilterEditSlot)];
}

double Chan_GetFilterFreq(int channel, CutOff cutOff) {
    return cutOff == CutOff::Upper ? Filters.channels[channel].upperFreq : Filters.channels[channel].lowerFreq;
}

void Chan_StoreFilterFreq(int channel, CutOff cutOff, double hertz) {
    if (cutOff == CutOff::Upper) {
        Filters.channels[channel].upperFreq = hertz;
    } else {
        Filters.channels[channel].lowerFreq = hertz;
    }
}

bool Chan_FilterUses(FilterType type, CutOff cutOff) {
    return type != (cutOff == CutOff::Upper ? FilterType::HighPass : FilterType::LowPass);
}

float Chan_GetFilterSampleRate(int channel) {
    if (Hor_IsStopped() && AcqDisplayRecords[channel].hasData()) return AcqDisplayRecords[channel].sampleRate;
    return Acq_LookupSampleRate(AcqCtrlImages.plannedColumn, MainTimebase.index);
}

double Chan_GetFilterFreqMax(int channel, CutOff cutOff) {
    if (IsBand(channel) && cutOff == CutOff::Lower) return Filters.channels[channel].upperFreq;
    return HighestCutOff * Chan_GetFilterSampleRate(channel);
}

double Chan_GetFilterFreqMin(int channel, CutOff cutOff) {
    return IsBand(channel) && cutOff == CutOff::Upper ? Filters.channels[channel].lowerFreq : LowestCutOffHertz;
}

// The upper limit wins where the two cross, as they do when the sample rate falls below a band.
double Chan_LimitFilterFreq(int channel, CutOff cutOff, double hertz) {
    return std::min(std::max(hertz, Chan_GetFilterFreqMin(channel, cutOff)), Chan_GetFilterFreqMax(channel, cutOff));
}

float Chan_GetFilterFreqDefault(int channel, CutOff cutOff) {
    float fraction = HighestCutOff;
    if (cutOff == CutOff::Upper && IsBand(channel)) fraction = DefaultBandTop;
    if (cutOff == CutOff::Lower && Filters.channels[channel].type != FilterType::LowPass) fraction = DefaultLowerCutOff;
    return fraction * Chan_GetFilterSampleRate(channel);
}

ClampedCutOffs Chan_ClampFilterFreqs(int channel) {
    ClampedCutOffs clamped;
    // A channel the instrument has no filter for is left alone, as are the filters of the others.
    if (channel < 0 || channel >= MaxChannels || !HasKnownType(channel)) return clamped;
    // The upper first: a band's lower cut-off is checked against the upper one as just corrected.
    for (const CutOff cutOff : {CutOff::Upper, CutOff::Lower})
        if (ClampCutOff(channel, cutOff)) clamped.raise(ClampBitOf(cutOff));
    // A cut-off that a new sample rate or type moved is shown moved, also by a pop-up open on it.
    if (clamped.any()) FreqPopupRequest.raise(PopupStep::Draw);
    Chan_ApplyTracking();
    if (Filters.channels[channel].enabled) SendFilters();
    return clamped;
}

namespace {

// A side menu of the filters: a channel's filter menu, or the entry of one of its cut-offs.
struct FilterPage {
    int channel;
    std::optional<CutOff> entry;
};

std::optional<FilterPage> FilterPageOf(SideMenu menu) {
    if (IsBetween(menu, SideMenu::Ch1Filter, SideMenu::Ch4Filter)) return FilterPage{menu - SideMenu::Ch1Filter, {}};
    if (IsBetween(menu, SideMenu::Ch1FilterUpperLimit, SideMenu::Ch4FilterUpperLimit))
        return FilterPage{menu - SideMenu::Ch1FilterUpperLimit, CutOff::Upper};
    if (IsBetween(menu, SideMenu::Ch1FilterLowerLimit, SideMenu::Ch4FilterLowerLimit))
        return FilterPage{menu - SideMenu::Ch1FilterLowerLimit, CutOff::Lower};
    return std::nullopt;
}

}  // namespace

void Chan_RecheckFilterFreqs(SideMenu menu) {
    // Every channel's cut-offs follow the new rate, also while one channel's menu is open, since a filter that is on
    // must not run above 0.495 of the rate; the selected channel first: while tracking, the others are copies of it.
    std::array<ClampedCutOffs, MaxChannels> clamped{};
    clamped[FilterChannel] = Chan_ClampFilterFreqs(FilterChannel);
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
        if (channel != FilterChannel) clamped[channel] = Chan_ClampFilterFreqs(channel);
    }
    const std::optional<FilterPage> page = FilterPageOf(menu);
    if (!page) return;
    const ClampedCutOffs shown = clamped[page->channel];
    if (!shown.any()) return;
    if (!page->entry) {
        Menu_RequestSideItemRedraw(FilterUpperKey);
        Menu_RequestSideItemRedraw(FilterLowerKey);
        return;
    }
    FreqPopupRequest.raise(PopupStep::Draw);
    if (shown.test(ClampBitOf(*page->entry))) Chan_ReportFilterLimit(*page->entry);
}

void Chan_ReportFilterLimit(CutOff limit) {
    Msg_Show(Message::DataOutOfRange,
             Translate(limit == CutOff::Upper ? N_("value clipped to upper limit") : N_("lower limit exceeded")));
}

void Chan_SetFilterEnable(int channel, bool on) {
    if (on && Menu_IsFilterBlocked()) return;
    Filters.channels[channel].enabled = on;
    if (on) Math_CapRecordLength1M();
    ApplySwitches();
}

void Chan_SetFilterTracking(bool on) {
    FilterTracking = on;
    ApplySwitches();
}

void Chan_ApplyFilterChoice(int channel) { Chan_ClampFilterFreqs(channel); }

// The cut-offs are brought within the limits of the new type at once, whoever sets it: one that the old type did not
// use was not kept within the sample rate, and would reach the acquisition above its limit.
void Chan_SetFilterType(FilterType type) {
    Filters.channels[FilterChannel].type = type;
    Chan_ApplyFilterChoice(FilterChannel);
    Chan_RedrawFilterTypeKeys();
}

void Chan_RedrawFilterTypeKeys() {
    for (int channel = 0; channel < MaxChannels; ++channel) Menu_RequestBottomItemRedraw(channel + 1);
    for (const int key : {FilterTypeKey, FilterUpperKey, FilterLowerKey}) Menu_RequestSideItemRedraw(key);
}

void Chan_ResetFilterFreqs() {
    if (!HasKnownType(FilterChannel)) return;
    for (const CutOff cutOff : {CutOff::Upper, CutOff::Lower}) {
        if (!Chan_FilterUses(Filters.channels[FilterChannel].type, cutOff)) continue;
        const double hertz =
            Chan_LimitFilterFreq(FilterChannel, cutOff, Chan_GetFilterFreqDefault(FilterChannel, cutOff));
        Chan_StoreFilterFreq(FilterChannel, cutOff, hertz);
    }
    Chan_CommitFilterFreqs();
}

void Chan_CommitFilterFreqs() {
    FreqPopupRequest.raise(PopupStep::Draw);
    Chan_ApplyTracking();
    SendFilters();
}

void Chan_ApplyTracking() {
    PanelPaintFlags.raise(Panel::Channels);
    if (FilterTracking) Filters.channels.fill(ChannelFilter{Filters.channels[FilterChannel]});
}

void Chan_UpdateFilterActiveFlag() {
    FilterActive = (Chan_GetFilterEnableMask() & ShownChannelMask()) != 0;
    PanelPaintFlags.raise(Panel::AcqMode);
}

void Chan_SetFilterEnableMask(ChannelFilters& filters, unsigned mask) {
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel)
        filters[channel].enabled = HasChannel(mask, channel);
    if (FilterPageOf(MenuState.side)) FilterMenuRefresh = true;
}

unsigned Chan_GetFilterEnableMask() {
    unsigned mask = 0;
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
        if (Filters.channels[channel].enabled) mask |= ChannelBit(channel);
    }
    return mask;
}

// A filter menu shows the switches as they are now; with segmented memory, whose captures are not filtered, the
// filter bottom menu is opened again.
void Chan_ServiceFilterMenu() {
    if (!FilterMenuRefresh.exchange(false)) return;
    Menu_RequestListClose();
    for (int key = 1; key <= SideKeyCount; ++key) Menu_RequestSideItemRedraw(key);
    PanelPaintFlags.raise(Panel::Channels);
    if (SegmentStatSettings.on && MenuState.bottom == BottomMenu::ChannelFilters) Menu_RequestBottomMenuSwitch();
}
