// The decode rows' windows: made once, placed from the settings, moved by the knob at most twice a second, carried
// between the normal and the zoom layout, and shown while their bus is on.
#include "scope/bus/decode_windows.h"

#include <algorithm>

#include "base/soft_timer.h"
#include "scope/acq/requests.h"
#include "scope/bus/bus_decode.h"
#include "scope/bus/bus_search.h"
#include "scope/bus/decode_view.h"
#include "scope/bus/event_table.h"
#include "scope/core/search_request.h"
#include "scope/display/overlay/refresh.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/search/screen_mapping.h"
#include "scope/search/search_settings.h"
#include "scope/storage/setup/bus_conditions.h"
#include "scope/trigger/trigger.h"
#include "scope/ui/gui.h"

namespace {

// Where the windows wait before their first placement: the normal layout's rows and the overview pane's.
constexpr std::array<int, 2> FirstRowY{50, 75};
constexpr std::array<int, 2> FirstPaneY{41, 46};
// The overview pane is a quarter as tall as the lower window: knob steps move its rows a quarter as far.
constexpr int PaneStepDivisor = 4;
// Conversions of a row position between the layouts.
constexpr double NormalPerZoomRow = 1.25;
constexpr double ZoomPerPaneRow = 2.5;
// Knob steps between two moves of the windows only add up: 10 ticks, 500 ms.
constexpr int MoveTicks = 10;

SoftTimer MoveTimer{0};
bool MovePending = false;
int MoveDelta = 0;
bool WindowsMade = false;

BusDecodeView& ViewOf(int bus) { return BusDecodeViews[Bus_At(bus) % BusCount]; }

int Highest(const RowLimits& limits, int rows) { return rows > 1 ? limits.highestOfTwo : limits.highest; }

int Clamp(int y, const RowLimits& limits, int rows) { return std::clamp(y, limits.lowest, Highest(limits, rows)); }

void Place(BackedWindow& window, int y) {
    if (window.exists()) GrMoveWindow(window.window(), DecodeRowX, y);
}

bool IsMapped(const BackedWindow& window) { return window.exists() && GrGetWindowInfo(window.window()).mapped; }

// The rows keep their place among the windows: above the waveform area's, below the menus and screens that open
// over it.
void Map(const BackedWindow& window) {
    if (window.exists() && !IsMapped(window)) GrMapWindow(window.window());
}

void Unmap(const BackedWindow& window) {
    if (IsMapped(window)) window.hide();
}

// The rows a bus of its type shows: one for each data line that is connected.
std::uint8_t RowsOf(int bus, BusType type) {
    const auto b = Bus_At(bus);
    const auto connected = [](OptionalBusLine line) { return line != OptionalBusLine::Off ? 1 : 0; };
    switch (type) {
    case BusType::Uart:
        return static_cast<std::uint8_t>(connected(BusUartParams.tx[b]) + connected(BusUartParams.rx[b]));
    case BusType::Spi:
        return static_cast<std::uint8_t>(connected(BusSpiParams.mosi[b]) + connected(BusSpiParams.miso[b]));
    case BusType::I2c:
    case BusType::Parallel:
    case BusType::Can:
    case BusType::Lin:
    case BusType::CanFd: return 1;
    }
    return 0;
}

void ClearWindow(BackedWindow& window) {
    if (!window.exists()) return;
    Gui_FillBox(window.canvas(), SeeThroughColour, {0, 0, DecodeRowWidth, DecodeRowHeight});
    if (GrGetWindowInfo(window.window()).mapped) window.show();
}

// The bus's tag in the left margin, which stands by its rows.
void RequestMarker(int bus) { OverlayRefreshBits.raise(NthFlag(OverlayRefresh::Bus1, bus) | OverlayRefresh::BusLabel); }

// The stored place of a bus, as the markers and a saved setup keep it.
void StorePlace(int bus, int rowPosition, int panePosition) {
    BusDecodeRecord::Rows& at = BusDecodeSettings.rows[Bus_At(bus)];
    at.main = static_cast<std::int16_t>(rowPosition);
    at.zoomPane = static_cast<std::int16_t>(panePosition);
    RequestMarker(bus);
    SearchDecodeState.raise(DecodeState::Redraw);
}

SearchUpdate UpdateKind() { return Bus_IsSearchBusDecoding() ? SearchUpdate::Both : SearchUpdate::Decode; }

// A data line switched on or off, by a key or a remote command: the rows follow, the table bus's through its moves.
void FollowLines(int bus) {
    BusDecodeView& view = ViewOf(bus);
    view.type = BusDecodeSettings.protocol[Bus_At(bus)].type;
    const std::uint8_t rows = RowsOf(bus, view.type);
    if (rows == view.rows) return;
    if (bus == BusTableBus % BusCount && Bus_IsOn(bus)) {
        while (view.rows < rows) {
            Bus_MoveDecodeRows(true);
            ++view.rows;
        }
        while (view.rows > rows) {
            Bus_MoveDecodeRows(false);
            --view.rows;
        }
    }
    view.rows = rows;
    BusDecodeSettings.protocol[Bus_At(bus)].rowCount = rows;
    Bus_ShowDecodeWindows(bus, false);
    if (rows > 0) Bus_ShowDecodeWindows(bus, Bus_IsOn(bus));
}

}  // namespace

void Bus_CreateDecodeWindows() {
    if (WindowsMade) return;
    WindowsMade = true;
    for (BusDecodeView& view : BusDecodeViews) {
        for (std::size_t row = 0; row < 2; ++row) {
            view.rowWindows[row].create({DecodeRowX, FirstRowY[row], DecodeRowWidth, DecodeRowHeight});
            view.paneWindows[row].create({DecodeRowX, FirstPaneY[row], DecodeRowWidth, DecodeRowHeight});
        }
    }
    MoveTimer.count = 0;
    MovePending = false;
    MoveDelta = 0;
    Bus_RefreshDecodeLayout();
}

void Bus_RefreshDecodeLayout() {
    BusTableBus = BusTriggerSettings.sourceBus % BusCount;
    BusZoomLayout = DisplayModeState == DisplayMode::Zoom;
    for (int bus = 0; bus < BusCount; ++bus) {
        BusDecodeRecord::Rows& at = BusDecodeSettings.rows[Bus_At(bus)];
        const RowLimits& rowLimits = BusZoomLayout ? ZoomRowLimits : NormalRowLimits;
        at.main = static_cast<std::int16_t>(std::clamp<int>(at.main, rowLimits.lowest, rowLimits.highest));
        if (BusZoomLayout)
            at.zoomPane =
                static_cast<std::int16_t>(std::clamp<int>(at.zoomPane, PaneRowLimits.lowest, PaneRowLimits.highest));
        BusDecodeView& view = ViewOf(bus);
        view.type = BusDecodeSettings.protocol[Bus_At(bus)].type;
        view.rows = RowsOf(bus, view.type);
        BusDecodeSettings.protocol[Bus_At(bus)].rowCount = view.rows;
        view.rowPosition = at.main;
        view.panePosition = at.zoomPane;
        for (BackedWindow& window : view.rowWindows) ClearWindow(window);
        for (BackedWindow& window : view.paneWindows) ClearWindow(window);
        if (view.rows > 0) Bus_ShowDecodeWindows(bus, Bus_IsOn(bus));
    }
    SearchDecodeState.raise(DecodeState::Redraw);
}

void Bus_ShowDecodeWindows(int bus, bool show) {
    BusDecodeView& view = ViewOf(bus);
    const bool two = view.rows > 1;
    if (!show) {
        for (std::size_t row = 0; row < 2; ++row) {
            if (IsMapped(view.rowWindows[row]) || IsMapped(view.paneWindows[row])) RequestMarker(bus);
            Unmap(view.rowWindows[row]);
            Unmap(view.paneWindows[row]);
        }
        return;
    }
    if (two && view.rowPosition > HighestShownTwoRows) view.rowPosition = HighestShownTwoRows;
    if (two && view.panePosition > PaneRowLimits.highestOfTwo) view.panePosition = PaneRowLimits.highestOfTwo;
    Place(view.rowWindows[0], view.rowPosition);
    Map(view.rowWindows[0]);
    Place(view.rowWindows[1], view.rowPosition + DecodeRowHeight);
    if (two) Map(view.rowWindows[1]);
    if (BusZoomLayout) {
        Place(view.paneWindows[0], view.panePosition);
        Map(view.paneWindows[0]);
        Place(view.paneWindows[1], view.panePosition + DecodeRowHeight);
        if (two) Map(view.paneWindows[1]);
    }
    RequestMarker(bus);
    SearchDecodeState.raise(DecodeState::Redraw);
}

void Bus_SetBusOn(int bus, bool on) {
    if (bus < 0 || bus >= BusCount) return;
    BusDecodeView& view = ViewOf(bus);
    view.type = BusDecodeSettings.protocol[Bus_At(bus)].type;
    view.rows = RowsOf(bus, view.type);
    BusDecodeSettings.on[Bus_At(bus)] = on ? 1 : 0;
    if (!on) {
        Bus_ShowDecodeWindows(bus, false);
        BusTableBus = 1 - bus;
        if (SearchSettings.on && SearchSettings.type == SearchType::Bus) Sys_RequestSearchUpdate(SearchUpdate::Search);
        Bus_UpdateSearchMarks();
    } else {
        if (view.rows > 0) Bus_ShowDecodeWindows(bus, true);
        BusTableBus = bus;
        StorePlace(bus, view.rowPosition, view.panePosition);
        Bus_WaitSearchLock();
        Sys_RequestSearchUpdate(SearchUpdate::Both);
    }
    Key_UpdateLongRecordFlags(DriveModeLongRecord);
    SearchDecodeState.raise(DecodeState::Redraw);
}

void Bus_TurnOff(int bus) {
    const int b = bus == 0 ? 0 : 1;
    BusDecodeSettings.on[Bus_At(b)] = 0;
    Bus_ShowDecodeWindows(b, false);
    Key_UpdateLongRecordFlags(DriveModeLongRecord);
    SearchDecodeState.raise(DecodeState::Redraw);
}

void Bus_AllBusesOff() {
    for (int bus = 0; bus < BusCount; ++bus) {
        BusDecodeSettings.on[Bus_At(bus)] = 0;
        Bus_ShowDecodeWindows(bus, false);
    }
    Key_UpdateLongRecordFlags(DriveModeLongRecord);
    Bus_UpdateSearchMarks();
    SearchDecodeState.raise(DecodeState::Redraw);
    // A bus trigger loses its bus: the trigger is set up again and the acquisition re-armed. Its callers include
    // application starts that go on at once, so the pass is asked for, not waited for.
    if (Trigger.type == TriggerType::Bus) {
        Trig_ApplyType(SharedTriggerSlot, Trigger);
        AcqRequest.raise(AcqJob::Rearm);
    }
}

void Bus_RestoreBusesAtStart() {
    // A CAN FD bus is decoded by an application that no start brings back; B2 comes back off as well.
    if (Bus_IsOn(0) && BusDecodeSettings.protocol[0].type == BusType::CanFd)
        Bus_SetBusOn(0, false);
    else if (Bus_IsOn(1))
        Bus_SetBusOn(1, false);
    if (Bus_AnyOn()) {
        Bus_WaitSearchLock();
        Sys_RequestSearchUpdate(SearchUpdate::Both);
    }
}

void Bus_StepRowPosition(int steps) {
    MovePending = true;
    MoveDelta += steps;
    const int bus = BusTableBus % BusCount;
    const BusDecodeRecord::Rows& at = BusDecodeSettings.rows[Bus_At(bus)];
    const int pane = BusZoomLayout ? at.zoomPane + steps / PaneStepDivisor : at.zoomPane;
    StorePlace(bus, at.main + steps, pane);
}

void Bus_MoveTableBusRows(int delta) {
    const int bus = BusTableBus % BusCount;
    BusDecodeView& view = ViewOf(bus);
    const int rows = view.rows;
    int y = view.rowPosition + delta;
    int pane = view.panePosition;
    if (BusZoomLayout) {
        y = Clamp(y, ZoomRowLimits, rows);
        pane = Clamp((y - ZoomRowLimits.lowest) / PaneStepDivisor + PaneRowLimits.lowest, PaneRowLimits, rows);
    } else {
        y = Clamp(y, NormalRowLimits, rows);
    }
    StorePlace(bus, y, pane);
    if (y == view.rowPosition) return;
    view.rowPosition = static_cast<std::int16_t>(y);
    Place(view.rowWindows[0], y);
    Place(view.rowWindows[1], y + DecodeRowHeight);
    if (BusZoomLayout) {
        view.panePosition = static_cast<std::int16_t>(pane);
        Place(view.paneWindows[0], pane);
        Place(view.paneWindows[1], pane + DecodeRowHeight);
    }
}

void Bus_MoveDecodeRows(bool added) {
    BusDecodeView& view = ViewOf(BusTableBus % BusCount);
    if (!added) {
        if (view.rows == 2) {
            Unmap(view.rowWindows[1]);
            Unmap(view.paneWindows[1]);
        } else if (view.rows == 1) {
            Unmap(view.rowWindows[0]);
            Unmap(view.paneWindows[0]);
        }
        return;
    }
    if (view.rows == 0) {
        Map(view.rowWindows[0]);
        if (BusZoomLayout) Map(view.paneWindows[0]);
        return;
    }
    if (view.rows != 1) return;
    // A second row below the first; at the bottom the first one moves up to make room.
    if (view.rowPosition > ZoomRowLimits.highestOfTwo - 1) {
        view.rowPosition = HighestShownTwoRows;
        view.panePosition = static_cast<std::int16_t>(PaneRowLimits.highestOfTwo);
        Place(view.rowWindows[0], view.rowPosition);
        if (BusZoomLayout) Place(view.paneWindows[0], view.panePosition);
    }
    Place(view.rowWindows[1], view.rowPosition + DecodeRowHeight);
    Map(view.rowWindows[1]);
    if (BusZoomLayout) {
        Place(view.paneWindows[1], view.panePosition + DecodeRowHeight);
        Map(view.paneWindows[1]);
    }
}

void Bus_ConvertRowPosition(int bus, bool toZoom) {
    BusDecodeView& view = ViewOf(bus);
    const int rows = view.rows;
    if (toZoom) {
        const double y = std::max(view.rowPosition - NormalRowLimits.lowest, 0);
        const int zoomY =
            std::min(static_cast<int>(y / NormalPerZoomRow + ZoomRowLimits.lowest), Highest(ZoomRowLimits, rows));
        const int pane =
            std::min(static_cast<int>((zoomY - ZoomRowLimits.lowest) / ZoomPerPaneRow + PaneRowLimits.lowest),
                     Highest(PaneRowLimits, rows));
        view.rowPosition = static_cast<std::int16_t>(zoomY);
        view.panePosition = static_cast<std::int16_t>(pane);
    } else {
        const double y = std::max(view.rowPosition - ZoomRowLimits.lowest, 0);
        view.rowPosition = static_cast<std::int16_t>(
            std::min(static_cast<int>(y * NormalPerZoomRow + NormalRowLimits.lowest), Highest(NormalRowLimits, rows)));
    }
    StorePlace(bus, view.rowPosition, view.panePosition);
}

void Bus_SetZoomLayout(bool zoom) {
    const auto shown = [](int bus) { return Bus_IsOn(bus) && ViewOf(bus).rows > 0; };
    if (zoom) {
        for (int bus = 0; bus < BusCount; ++bus)
            if (shown(bus)) Bus_ShowDecodeWindows(bus, false);
        BusZoomLayout = true;
    } else {
        for (int bus = 0; bus < BusCount; ++bus) {
            if (!shown(bus)) continue;
            Bus_ConvertRowPosition(bus, false);
            Bus_ShowDecodeWindows(bus, false);
        }
        BusZoomLayout = false;
    }
    for (int bus = 0; bus < BusCount; ++bus) {
        if (!shown(bus)) continue;
        if (zoom) Bus_ConvertRowPosition(bus, true);
        Bus_ShowDecodeWindows(bus, true);
    }
    // A move of nothing, so that the next service turn clamps and keeps the places.
    Bus_StepRowPosition(0);
    Sys_RequestSearchUpdate(UpdateKind());
}

void Bus_DecodeWindowService() {
    if (Timer_Expired(MoveTimer)) {
        if (MovePending) Bus_MoveTableBusRows(MoveDelta);
        MovePending = false;
        MoveDelta = 0;
        MoveTimer.count = MoveTicks;
    }
    const bool forced = static_cast<bool>(SearchDecodeState.take(DecodeState::Redraw));
    Search_UpdateScreenMapping();
    for (int bus = 0; bus < BusCount; ++bus) {
        if (Bus_IsOn(bus)) {
            Bus_DrawDecodeWindow(bus, forced);
            continue;
        }
        Bus_ShowDecodeWindows(bus, false);
        Bus_DrawSerialRows(bus, false);
    }
}

void Bus_DrawDecodeWindow(int bus, bool forced) {
    BusDecodeView& view = ViewOf(bus);
    FollowLines(bus);
    if (view.rows == 0) return;
    Bus_DrawSerialRows(bus, forced);
}
