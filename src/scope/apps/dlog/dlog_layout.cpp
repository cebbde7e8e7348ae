#include "scope/apps/dlog/dlog_layout.h"

#include "scope/acq/requests.h"
#include "scope/autoset/autoset.h"
#include "scope/bus/bus_decode.h"
#include "scope/core/key_actions.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/display/xy_pair.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/run_state.h"
#include "scope/seams/la_hooks.h"
#include "scope/search/segment_settings.h"
#include "scope/search/segments.h"
#include "scope/storage/reference/reference.h"
#include "scope/storage/setup/dlog_settings.h"
#include "scope/trigger/trigger.h"
#include "scope/trigger/trigger_menus.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/badges.h"
#include "scope/ui/menu_ids.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"
#include "scope/ui/views.h"

namespace {

// Beside an application view there is no room for decoded buses, references, digital traces or segments, and the
// bus trigger needs its decoder.
void TakeOverScreen() {
    if (Trigger.type == TriggerType::Bus) {
        Trigger.type = TriggerType::Edge;
        Menu_SyncTypeListSelection();
        Trig_ApplyType(SharedTriggerSlot, Trigger);
    }
    Bus_AllBusesOff();
    Ref_HideAll();
    La_AllDigitalOff();
    Menu_RefreshAfterLayoutChange();
    Disp_SelectFirstXyPair();
    Autorange_Cancel(ManualChange::Any);
    Acq_RestartAndWait();
}

// The refresh of the layout asks for every cursor bar to be painted and closed. A pending request for only one of the
// two stays the only one; under the application list neither is wanted.
void RefreshKeepingCursorBarChoice() {
    constexpr Flags<WaveArea> Both = WaveArea::PaintAllCursorBars | WaveArea::CloseAllCursorBars;
    const Flags<WaveArea> before = WaveAreaRequestFlags.load() & Both;
    Menu_RefreshAfterLayoutChange();
    if (MenuState.bottom == BottomMenu::Applications) {
        WaveAreaRequestFlags.clear(Both);
    } else if (before == WaveArea::PaintAllCursorBars) {
        WaveAreaRequestFlags.clear(WaveArea::CloseAllCursorBars);
    } else if (before == WaveArea::CloseAllCursorBars) {
        WaveAreaRequestFlags.clear(WaveArea::PaintAllCursorBars);
    }
}

void GiveScreenBack() {
    Bus_RefreshDecodeLayout();
    Acq_RestartAndWait();
    RefreshKeepingCursorBarChoice();
    La_RelayoutDigitalTraces();
}

}  // namespace

void Dlog_LayoutSwitch(bool entering) {
    DlogSettingsRecord& d = DlogSettings;
    if (entering) {
        const bool fromScope = d.prevViewCode == View::Scope;
        if (fromScope) d.savedDisplayMode = static_cast<std::uint8_t>(DisplayModeState);
        d.prevViewCode = ViewCode;
        // From another application view everything is off already.
        if (!fromScope) return;
        // Segments under review are not given up silently.
        if (SegmentStatSettings.on) return Msg_Show(Message::NotInThisMode);
        TakeOverScreen();
        // A long record running for the zoom cannot be laid out beside the view: the acquisition stops.
        const bool longZoomRecord = static_cast<DisplayMode>(d.savedDisplayMode) == DisplayMode::Zoom &&
                                    Acquire.recordLength > RecordLength::Points100k;
        if (longZoomRecord && !Hor_IsStopped()) Key_ToggleRunStop();
    } else {
        d.prevViewCode = View::Scope;
        GiveScreenBack();
    }
    // Pending requests stay; the labels are repainted over the new layout.
    OverlayRefreshBits.raise(OverlayRefresh::AllLabels);
    Gui_UpdateAllBadges();
}

void Dlog_LayoutHook(bool /*entering*/) {}
