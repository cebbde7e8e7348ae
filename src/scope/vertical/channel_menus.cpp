/*
 * Builds three menus for each channel (settings, bandwidth, probe) and carries out what their keys
 * do. The definitions are built once at registration, but their lambdas look up the live Channels
 * entry or the channel number whenever they run, so the texts follow later changes. Key handlers
 * get only a menu id and a key number; they recover the channel from the id and change its
 * settings. Coupling, invert and bandwidth changes then raise a repaint of the channel panel and
 * restart the acquisition. In the probe menu the attenuation and deskew keys take turns at owning
 * the knob.
 */
#include "scope/vertical/channel_menus.h"

#include "base/casts.h"
#include "scope/acq/requests.h"
#include "scope/autoset/autoset.h"
#include "scope/calibration/calibration.h"
#include "scope/calibration/service_adjust.h"
#include "scope/calibration/temp_comp.h"
#include "scope/core/key_state.h"
#include "scope/display/interface_colours.h"
#include "scope/display/redraw.h"
#include "scope/trigger/trigger_level.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_marks.h"
#include "scope/vertical/channel.h"
#include "scope/vertical/position.h"
#include "scope/vertical/probe.h"

namespace {

constexpr Key PositionSoftKey = Key::Bottom6;
constexpr int AttenuationKey = 2, TenXKey = 3, DeskewKey = 4, DeskewZeroKey = 5;  // of the probe menu

// Relies on the channel menus having consecutive ids: Ch3 gives 2. The argument must be a
// channel's own menu, since the result indexes Channels directly.
int ChannelOf(BottomMenu menu) { return Index(menu) - Index(BottomMenu::Ch1); }
int ChannelOf(SideMenu probeMenu) { return Index(probeMenu) - Index(SideMenu::Ch1Probe); }

// The place in this list is the value stored in bandwidthLimit, so 0 must stay full bandwidth and
// the order must not change.
constexpr std::array BandwidthNames{N_("Full"), "20MHz", "100MHz", "200MHz"};

// Both tables are indexed by probeIndex and hold reciprocal values: entry 12, the 10X ratio, is
// 100mV/A here and 10A/V below. A row left out would still compile, but would shift the later
// entries and leave a null pointer at the end.
constexpr std::array<const char*, ProbeIndexCount> VoltsPerAmpere{
    "1KV/A",   "500V/A",  "200V/A",  "100V/A", "50V/A",  "20V/A",  "10V/A", "5V/A",  "2V/A", "1V/A",
    "500mV/A", "200mV/A", "100mV/A", "50mV/A", "20mV/A", "10mV/A", "5mV/A", "2mV/A", "1mV/A"};
constexpr std::array<const char*, ProbeIndexCount> AmperesPerVolt{
    "1mA/V", "2mA/V", "5mA/V", "10mA/V", "20mA/V", "50mA/V", "100mA/V", "200mA/V", "500mA/V", "1A/V",
    "2A/V",  "5A/V",  "10A/V", "20A/V",  "50A/V",  "100A/V", "200A/V",  "500A/V",  "1kA/V"};

std::string BandwidthText(const ChannelSettings& channel) {
    // With the 75 ohm input the text is fixed, whatever limit is stored.
    return channel.impedance == Impedance::Ohm75 ? "150MHz" : ClampedAt(BandwidthNames, channel.bandwidthLimit);
}

std::string AttenuationText(const ChannelSettings& channel) { return std::string(Chan_ProbeText(channel.probeIndex)); }

// A current probe shows its transfer both ways above the ratio, one to a line.
std::string ProbeRatioText(const ChannelSettings& channel) {
    if (channel.probeType == ProbeType::Voltage) return AttenuationText(channel);
    return Format("%s\n%s\n%s", VoltsPerAmpere[channel.probeIndex], AmperesPerVolt[channel.probeIndex],
                  AttenuationText(channel).c_str());
}

// The attenuations are the key's rows from the largest down, so that turning clockwise lowers the ratio.
constexpr int AttenuationRows = ProbeIndexCount;
// The mapping is its own inverse, so it also turns a row back into a probe index: index 12 is row
// 6, and row 6 is index 12.
int AttenuationRowOf(int probeIndex) { return AttenuationRows - 1 - probeIndex; }

void StepAttenuation(int ch, int count) {
    int row = AttenuationRowOf(Channels[ch].probeIndex);
    // The row is stepped in place. From 10X, row 6, one step up gives row 7, which is probe index
    // 11 or 5X. On false nothing is stored or redrawn.
    if (!Menu_StepListValue(count, row)) return;
    Chan_SetProbeIndex(ch, AttenuationRowOf(row));
    // The channel menu shows the ratio and the offset, which the ratio scales.
    Menu_RequestBottomItemRedraw(ChannelKey::Probe);
    Menu_RequestBottomItemRedraw(ChannelKey::Position);
}

void Menu_ToggleProbeType(int ch) {
    Chan_SetProbeType(ch, Channels[ch].probeType == ProbeType::Voltage ? ProbeType::Current : ProbeType::Voltage);
}

// clang-format off
BottomMenuDef ChannelMenu(int ch) {
    // The lambdas below keep this reference after the function has returned. That works because
    // Channels is a global array; a local copy would be left dangling.
    const ChannelSettings& channel = Channels[ch];
    const BottomMenu menu = Chan_MenuOf(ch);
    // The order of the entries gives the key numbers, counted from 1, and must match ChannelKey:
    // the position key is the sixth here, ChannelKey::Position and Bottom6.
    return {.id = menu, .keys = {{
        {.label = N_("Coupling"), .choices = "DC|AC|GND", .choice = ChoiceOf(channel.coupling),
         .press = [menu] { Chan_KeyCoupling(menu, ChannelKey::Coupling); }},
        {.label = N_("Scale"), .choices = N_("Coarse|Fine"), .choice = ChoiceOf(channel.fineKnob),
         .press = [menu] { Chan_KeyFineKnob(menu, ChannelKey::Scale); }},
        {.label = N_("Invert"), .choices = N_("Off|On"), .choice = ChoiceOf(channel.invert),
         .press = [menu] { Chan_KeyInvert(menu, ChannelKey::Invert); }},
        {.label = N_("Bandwidth"), .value = [&channel] { return BandwidthText(channel); },
         .opens = SideMenu::Ch1Bandwidth + ch},
        {.label = N_("Expand"), .choices = N_("Ground|Center"), .choice = ChoiceOf(channel.expandCenter),
         .press = [menu] { Chan_KeyExpand(menu, ChannelKey::Expand); }},
        {.label = N_("Position /\nSet to 0"), .value = [ch] { return OffsetText[ch]; },
         .press = [ch] { Chan_ResetPosition(ch, PositionSoftKey); }},
        {.label = [&channel] { return channel.probeType == ProbeType::Voltage ? N_("Probe\nVoltage") : N_("Probe\nCurrent"); },
         .value = [&channel] { return AttenuationText(channel); },
         .opens = SideMenu::Ch1Probe + ch, .knobKey = AttenuationKey},
    }}, .tab = Format("CH%d", ch + 1), .tabColour = [ch] { return ChannelColour(ch); }, .helpTopic = "CHAN"};
}

SideMenuDef BandwidthMenu(int ch) {
    SideMenuDef menu{.id = SideMenu::Ch1Bandwidth + ch, .title = N_("Bandwidth")};
    for (std::uint8_t choice = 0; choice < BandwidthNames.size(); ++choice) {
        // Entry 0 is key 1, hence choice + 1 in the press, which Menu_SelectBandwidthLimit takes
        // off again: key 3 is choice 2, 100MHz. The lambdas capture by value because the loop
        // variable is gone when they run.
        menu.keys[choice] = {
            .label = BandwidthNames[choice], .chosen = WhenEquals(Channels[ch].bandwidthLimit, choice),
            .hidden = [=] { return choice > Chan_GetMaxBandwidthLimit(ch); },
            .press = [=] { Menu_SelectBandwidthLimit(SideMenu::Ch1Bandwidth + ch, choice + 1); }};
    }
    return menu;
}

// The deskew of a channel on the value's field of its key.
void Chan_DrawDeskewText(const MenuCanvas& key, const MenuValueSpot& at, int channel) {
    Menu_DrawValueText(key, at, Chan_DeskewText(channel));
}

SideMenuDef ProbeMenu(int ch) {
    const ChannelSettings& channel = Channels[ch];
    const SideMenu menu = SideMenu::Ch1Probe + ch;
    // The entries must stay in the order of AttenuationKey to DeskewZeroKey, with the type switch
    // as key 1. The deskew negates the knob's count, while the attenuation passes it on unchanged
    // to step its rows.
    return {.id = menu, .title = N_("Probe"), .keys = {{
        {.choices = N_("Voltage|Current"), .choice = ChoiceOf(channel.probeType), .press = [ch] { Menu_ToggleProbeType(ch); }},
        {.label = N_("Attenuation"), .value = [&channel] { return ProbeRatioText(channel); }, .press = [menu] { Chan_ProbeMenuKey(menu, AttenuationKey); },
         .knobRows = AttenuationRows, .knob = [ch](int count) { StepAttenuation(ch, count); }},
        {.label = N_("Set to 10X"), .press = [menu] { Chan_ProbeMenuKey(menu, TenXKey); }},
        {.label = N_("Deskew"), .value = [ch] { return Chan_DeskewText(ch); },
         .drawValue = [ch](const MenuCanvas& key, const MenuValueSpot& at) { Chan_DrawDeskewText(key, at, ch); },
         .press = [menu] { Menu_ProbeDeskewKey(menu, DeskewKey); }, .knob = [](int count) { Chan_StepDeskew(-count); }},
        {.label = N_("Set to 0s"), .press = [menu] { Menu_ProbeDeskewKey(menu, DeskewZeroKey); }},
    }}};
}
// clang-format on

}  // namespace

void Chan_RegisterMenus() {
    for (int ch = 0; ch < MaxChannels; ++ch) {
        Menu_Register(ChannelMenu(ch));
        Menu_Register(BandwidthMenu(ch));
        Menu_Register(ProbeMenu(ch));
    }
}

void Chan_SetCoupling(int channel, Coupling coupling) {
    // Stored first, because Chan_ApplyCoupling is given only the channel number.
    Channels[channel].coupling = coupling;
    Chan_ApplyCoupling(channel);
    PanelPaintFlags.raise(Panel::Channels);
    Acq_RestartAndWait();
}

void Chan_KeyCoupling(BottomMenu menu, int /*key*/) {
    const int channel = ChannelOf(menu);
    Coupling next = Menu_NextKeyValue(Channels[channel].coupling, Coupling::Ground);
    // AC is offered only at 1 megohm. At 50 ohm a press on DC would lead to AC and goes to ground
    // instead; the next press returns to DC.
    if (next == Coupling::Ac && Channels[channel].impedance != Impedance::OneMegohm) next = Coupling::Ground;
    Chan_SetCoupling(channel, next);
}

void Chan_KeyInvert(BottomMenu menu, int /*key*/) {
    const int channel = ChannelOf(menu);
    // Any non-zero byte counts as on, and the result is stored as exactly 0 or 1.
    Channels[channel].invert = !Channels[channel].invert;
    Chan_ApplyInvert(channel);
    Trig_InvertChannelLevels(channel);
    PanelPaintFlags.raise(Panel::Channels);
    Acq_RestartAndWait();
}

void Chan_KeyExpand(BottomMenu menu, int /*key*/) {
    const int channel = ChannelOf(menu);
    Autorange_Cancel(ManualChange::Any);
    // Cleared with the change of reference, so that no remainder carries over. Nothing is
    // restarted here, since the setting only matters at the next scale change.
    FinePositionResidual[channel] = 0;
    Channels[channel].expandCenter = !Channels[channel].expandCenter;
}

void Chan_ToggleFineKnob(int channel) { Channels[channel].fineKnob = !Channels[channel].fineKnob; }

// The menu highlights the key, as for every key that shows a choice.
void Chan_KeyFineKnob(BottomMenu menu, int /*key*/) { Chan_ToggleFineKnob(ChannelOf(menu)); }

void Chan_ProbeMenuKey(SideMenu menu, int key) {
    const int channel = ChannelOf(menu);
    if (key == AttenuationKey) {
        // This key only moves the knob; the ratio stays as it is. Both keys are redrawn because
        // one may lose the knob as the other gains it.
        Menu_RequestListClose();
        Menu_SetKnobKey(AttenuationKey);
        Menu_RequestSideItemRedraw(AttenuationKey);
        Menu_RequestSideItemRedraw(DeskewKey);
    } else if (key == TenXKey) {
        // The knob stays with the key that has it.
        Chan_SetProbeIndex(channel, ProbeIndex10X);
        Menu_RequestBottomItemRedraw(ChannelKey::Probe);
        Menu_RequestSideItemRedraw(AttenuationKey);
    }
}

// Key 4 gives the knob to the deskew, key 5 sets it to 0 s.
void Menu_ProbeDeskewKey(SideMenu menu, int key) {
    const int channel = ChannelOf(menu);
    if (key == DeskewKey) {
        // A repeated press ends here, before the list is closed or anything is redrawn.
        if (Menu_KnobKey() == DeskewKey) return;
        Menu_RequestListClose();
        Menu_SetKnobKey(DeskewKey);
        Menu_RequestSideItemRedraw(AttenuationKey);
        Menu_RequestSideItemRedraw(DeskewKey);
    } else if (key == DeskewZeroKey) {
        // The offsets are applied again even when the deskew was 0 already.
        Channels[channel].deskew = 0;
        Menu_RequestSideItemRedraw(DeskewKey);
        Chan_ApplyDeskew(channel);
    }
}

void Chan_ApplyBandwidthLimit(int channel, int choice) {
    // The choice is passed on unchecked; the menu path has already tested it in
    // Menu_SelectBandwidthLimit.
    Chan_SetBandwidthLimit(channel, choice);
    PanelPaintFlags.raise(Panel::Channels);
    Acq_RestartAndWait();
}

void Menu_SelectBandwidthLimit(SideMenu menu, int key) {
    // ChannelOf cannot serve here, as its side menu form counts from Ch1Probe.
    const int channel = Index(menu) - Index(SideMenu::Ch1Bandwidth);
    const int choice = key - 1;
    // Key 0 would give choice -1 and is refused. The model's limit is tested here as well as in
    // the menu, where it only hides the key.
    if (Menu_IsSideItemGreyed(key) || choice < 0 || choice > Chan_GetMaxBandwidthLimit(channel)) return;
    Chan_ApplyBandwidthLimit(channel, choice);
}

void Chan_ResetPosition(int channel, Key key) {
    Chan_ZeroPosition(channel);
    // Only the menu's own key selects and flashes the position key; a push of the knob arrives
    // with another key and skips this.
    if (key == PositionSoftKey) {
        Menu_SelectBottomKey(Chan_MenuOf(channel), ChannelKey::Position);
        MenuRequests.raise(MenuRequest::FlashKey);
    }
    // Runs for either key and also for a channel that is off, so the sequence sees each of these
    // presses.
    Cal_ServiceKeySequence(key);
    // The position of a channel that is off is zeroed too, but without a restart.
    if (Channels[channel].display) Acq_RestartAndWait();
}
