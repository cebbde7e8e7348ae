// Keeps the XY pair in step with the sources that are on.
#include "scope/display/xy_pair.h"

#include <algorithm>

#include "base/casts.h"
#include "scope/cursor/cursor.h"
#include "scope/cursor/cursor_settings.h"
#include "scope/display/display_settings.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/storage/save_settings.h"
#include "scope/ui/menu.h"
#include "scope/vertical/channel.h"

namespace {

// In order of preference.
constexpr std::array Pairs{XyPair::Ch12, XyPair::Ch34, XyPair::Ref12, XyPair::Ref34};

bool IsOn(TraceSource source) {
    return IsChannel(source) ? Channels[ChannelOf(source)].display != 0 : RefShown(ReferenceOf(source));
}
bool IsComplete(XyPair pair) { return std::ranges::all_of(XySources(pair), IsOn); }

// Makes `pair` current and switches both its sources on or off; a pair switched off gives way to the next at once.
void SwitchPair(XyPair pair, bool on) {
    DisplaySettings.xyPair = pair;
    for (const TraceSource source : XySources(pair)) {
        if (IsChannel(source)) {
            Chan_SetDisplay(ChannelOf(source), on);
            PanelPaintFlags.raise(Panel::Channels);
        } else {
            // The reference menu's keys tell which references are shown.
            SaveRecallSettings.refShown[ReferenceOf(source)] = on;
            Menu_RequestBottomItemRedraw(ReferenceOf(source) + 1);
            PanelPaintFlags.raise(Panel::References);
        }
    }
    if (!on) Disp_SelectFirstXyPair();
}

using PairSetter = void (*)(bool);
constexpr std::array<PairSetter, Pairs.size()> Setters{Disp_SetXyPairCh12, Disp_SetXyPairCh34, Disp_SetXyPairRef12,
                                                       Disp_SetXyPairRef34};

}  // namespace

CursorSource Disp_XyCursorSource(XyPair pair) {
    if (pair < XyPair::Ch12 || pair > XyPair::Ref34) return CursorSource::XyNone;
    return Nth(CursorSource::XyCh1Ch2, Index(pair) - Index(XyPair::Ch12));
}

void Disp_SelectXyPair(XySourceKind kind, int index, bool on) {
    if (DisplayModeState != DisplayMode::Xy) return;
    if (kind == XySourceKind::Channel)
        (index > 1 ? Disp_SetXyPairCh34 : Disp_SetXyPairCh12)(on);
    else
        (index > 2 ? Disp_SetXyPairRef34 : Disp_SetXyPairRef12)(on);
    if (CursorRecord.mode != CursorMode::Off) WaveAreaRequestFlags.raise(WaveArea::XySourceTags);
}

void Disp_SelectFirstXyPair() {
    const auto first = std::ranges::find_if(Pairs, IsComplete);
    DisplaySettings.xyPair = first == Pairs.end() ? XyPair::None : *first;
    // XyNone follows the four pairs, as the end of the table does.
    Cursor_SetSource(Nth(CursorSource::XyCh1Ch2, static_cast<int>(first - Pairs.begin())));
}

void Disp_EnsureXyPair() {
    if (std::ranges::count(Pairs, DisplaySettings.xyPair) > 0 && IsComplete(DisplaySettings.xyPair)) return;
    // The last pair switched on is the one that stays chosen.
    for (std::size_t pair = Pairs.size(); pair-- > 0;)
        if (std::ranges::any_of(XySources(Pairs[pair]), IsOn)) Setters[pair](true);
}

void Disp_SetXyPairCh12(bool on) { SwitchPair(XyPair::Ch12, on); }
void Disp_SetXyPairCh34(bool on) { SwitchPair(XyPair::Ch34, on); }
void Disp_SetXyPairRef12(bool on) { SwitchPair(XyPair::Ref12, on); }
void Disp_SetXyPairRef34(bool on) { SwitchPair(XyPair::Ref34, on); }
