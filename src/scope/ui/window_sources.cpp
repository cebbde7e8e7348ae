// Which source each waveform window shows.
#include <algorithm>

#include "base/text.h"
#include "scope/display/display_settings.h"
#include "scope/display/interface_colours.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/math_settings.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/setup/bus_settings.h"
#include "scope/ui/language.h"
#include "scope/ui/message_box.h"
#include "scope/ui/split_windows.h"
#include "scope/vertical/channel_settings.h"

namespace {

// Resolves which trace a waveform window shows, and which channel slot the mode settings belong
// to, from the layout, the shown channels and references, and the sources picked for two windows.
// A slot pairs a channel with the reference of the same number. With four windows the window
// number is the slot itself, while with two it indexes the picked sources or the shown slots in
// ascending order. Selecting a window stores its number for the layout, then moves the selected
// trace to that window's source.
constexpr bool IsSlot(int slot) { return slot >= 0 && slot < MaxChannels; }

// The channel of the slot if it is on, else its reference.
TraceSource ShownInSlot(int slot) {
    // Callers pass window numbers straight in, so one out of range, such as -1 for no selection,
    // must end here before it indexes Channels.
    if (!IsSlot(slot)) return TraceSource::None;
    if (Channels[slot].display) return ChannelSource(slot);
    return RefShown(slot) ? ReferenceSource(slot) : TraceSource::None;
}

TraceSource FirstShownSource() {
    for (int channel = 0; channel < MaxChannels; ++channel)
        if (Channels[channel].display) return ChannelSource(channel);
    for (int reference = 0; reference < MaxReferences; ++reference)
        if (RefShown(reference)) return ReferenceSource(reference);
    if (MathSettings.shown) return TraceSource::Math;
    if (Bus_IsOn(0)) return TraceSource::Bus1;
    return Bus_IsOn(1) ? TraceSource::Bus2 : TraceSource::None;
}

}  // namespace

int Menu_SlotOfSource(TraceSource source) {
    if (IsChannel(source)) return ChannelOf(source);
    return IsReference(source) ? ReferenceOf(source) : -1;
}

// The count drops only at slots that show something, as the && skips the decrement for the rest.
// With just CH2 and CH4 on, which = 1 passes slot 1 and returns 3. A negative or too large number
// gives -1.
int Menu_FindShownSlot(int which) {
    for (int slot = 0; slot < MaxChannels; ++slot)
        if (ShownInSlot(slot) != TraceSource::None && which-- == 0) return slot;
    return -1;
}

int Menu_CountShownSlots() {
    int count = 0;
    for (int slot = 0; slot < MaxChannels; ++slot) count += ShownInSlot(slot) != TraceSource::None;
    return count;
}

TraceSource Menu_GetShownChannelOfSlot(int which) {
    const int slot = Menu_FindShownSlot(which);
    return IsSlot(slot) && Channels[slot].display ? ChannelSource(slot) : TraceSource::None;
}

// A slot showing both its channel and its reference counts once, and here still yields the
// reference.
TraceSource Menu_GetShownRefOfSlot(int which) {
    const int slot = Menu_FindShownSlot(which);
    return IsSlot(slot) && RefShown(slot) ? ReferenceSource(slot) : TraceSource::None;
}

TraceSource Menu_GetDefaultSource(int window) {
    if (DisplaySettings.displayLayout == DisplayLayout::FourWindows) return ShownInSlot(window);
    if (DisplaySettings.displayLayout != DisplayLayout::TwoWindows) return FirstShownSource();
    if (window != 0 && window != 1) return TraceSource::None;
    const TraceSource picked = DisplaySettings.splitWindowSource[window];
    // With nothing picked, only a reference fills the window; a shown channel does not.
    return picked != TraceSource::None ? picked : Menu_GetShownRefOfSlot(window);
}

int Menu_GetSelectedSlot() {
    const TraceSource selected = DisplaySettings.selectedTrace;
    if (DisplaySettings.displayLayout == DisplayLayout::FourWindows) return Menu_SlotOfSource(selected);
    // Without the test for None, an empty selection would match the first window whose slot lacks
    // a channel or a reference, since the lookups below return None too.
    if (DisplaySettings.displayLayout != DisplayLayout::TwoWindows || selected == TraceSource::None) return -1;
    for (const int window : {0, 1})
        if (Menu_GetShownChannelOfSlot(window) == selected || Menu_GetShownRefOfSlot(window) == selected) return window;
    return -1;
}

// With two windows, the first form follows the selected trace and the second the source picked for
// the selected window. With four, both give the window's number, but the second only while that
// channel is on. Math, a bus or any other layout gives -1.
int Menu_GetModeChannel(bool second) {
    if (DisplaySettings.displayLayout == DisplayLayout::TwoWindows) {
        const int window = SelectedWaveWindow();
        if (!second) return Menu_SlotOfSource(DisplaySettings.selectedTrace);
        return window < 0 ? -1 : Menu_SlotOfSource(DisplaySettings.splitWindowSource[static_cast<std::size_t>(window)]);
    }
    if (DisplaySettings.displayLayout != DisplayLayout::FourWindows) return -1;
    const int channel = SelectedWaveWindow();
    return IsSlot(channel) && (!second || Channels[channel].display) ? channel : -1;
}

// Always usable as an index: -1 becomes slot 0.
int Menu_ModeSlot() { return Disp_IsSplitLayout() ? std::max(Menu_GetModeChannel(), 0) : 0; }

std::string Menu_ModeChannelTab() {
    const int channel = Menu_GetModeChannel();
    return channel < 0 ? std::string() : Format("CH%d", channel + 1);
}

GrColour Menu_ModeChannelTabColour() {
    const int channel = Menu_GetModeChannel();
    return channel < 0 ? Colour::Text : ChannelColour(channel);
}

const HorizontalSettings& Menu_GetModeTimebase() {
    const int channel = Disp_IsSplitLayout() ? Menu_GetModeChannel() : -1;
    return channel < 0 ? MainTimebase : WindowTimebases[static_cast<std::size_t>(channel)];
}

bool Menu_IsModeSourceInvalid() {
    if (!Disp_IsSplitLayout()) return false;
    const int channel = Menu_GetModeChannel();
    // With two windows a selected channel passes even while it is off. A selected reference passes
    // only if the channel of its number is on.
    if (DisplaySettings.displayLayout == DisplayLayout::TwoWindows && IsChannel(DisplaySettings.selectedTrace))
        return false;
    return channel < 0 || !Channels[channel].display;
}

// True means the message was raised and the caller should stop.
bool Menu_RefuseInvalidModeSource() {
    if (!Menu_IsModeSourceInvalid()) return false;
    const int channel = Menu_GetModeChannel();
    Msg_Show(Message::TurnOnSourceFirst, channel < 0 ? Translate(N_("Channel")) : Format("CH%d", channel + 1));
    return true;
}

namespace {

// The bars under the windows are made anew, in their new colours, with the frames.
void RepaintWindowSelection() {
    LayoutRequestFlags.raise(LayoutRequest::Frames);
    PanelEraseFlags.raise(Panel::InfoStrip);
    PanelPaintFlags.raise(InfoBoxes | Panel::InfoStrip | Panel::AcqStateAll);
}

}  // namespace

bool Menu_SelectWaveWindow(int window) {
    if (!Disp_IsSplitLayout() || window < 0 || window >= Disp_WaveWindowCount()) return false;
    const bool twoWindows = DisplaySettings.displayLayout == DisplayLayout::TwoWindows;
    (twoWindows ? DisplaySettings.selectedWaveWindow[OfTwoWindows]
                : DisplaySettings.selectedWaveWindow[OfFourWindows]) = static_cast<std::uint8_t>(window);
    // An empty window still becomes the selected one, but the selected trace stays as it was.
    if (const TraceSource source = Menu_GetDefaultSource(window); source != TraceSource::None)
        DisplaySettings.selectedTrace = source;
    RepaintWindowSelection();
    return true;
}

// Clears the choice of both layouts; the picked sources and the selected trace are left alone.
void Menu_ClearWaveWindowSelection() {
    DisplaySettings.selectedWaveWindow[OfTwoWindows] = DisplaySettings.selectedWaveWindow[OfFourWindows] = NoWaveWindow;
    RepaintWindowSelection();
}
