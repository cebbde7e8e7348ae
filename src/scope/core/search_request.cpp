#include "scope/core/search_request.h"

#include <optional>

#include "base/soft_timer.h"
#include "platform/clock.h"
#include "platform/threads.h"
#include "scope/acq/status.h"
#include "scope/core/key_state.h"
#include "scope/core/ui_thread.h"
#include "scope/core/ui_timers.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/horizontal/run_state.h"
#include "scope/math/math_menus.h"
#include "scope/math/math_request.h"
#include "scope/seams/bus_hooks.h"
#include "scope/seams/la_hooks.h"
#include "scope/search/search.h"
#include "scope/search/search_results.h"
#include "scope/search/search_settings.h"
#include "scope/search/segment_settings.h"
#include "scope/storage/setup/bus_conditions.h"
#include "scope/storage/setup/bus_settings.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"

namespace {

constexpr int DelayTicks = SearchRequestDelayTicks;
constexpr Flags<DataState> HeldData = DataState::HeldAnalog | DataState::HeldDigital;

// Why the search cannot run. The acquisition thread finds this out too, so the UI turn acts on it.
enum class Obstacle { None, SpectrumView, PeaksWithoutFft, ShapeOnFft };
std::atomic<Obstacle> SearchObstacle{Obstacle::None};

Obstacle FindObstacle() {
    const SearchType type = SearchSettings.type;
    const bool fft = MathSettings.type == MathType::Fft;
    if (DisplayModeState == DisplayMode::Spectrum && type != SearchType::FftPeak) return Obstacle::SpectrumView;
    if (!MathSettings.shown) return Obstacle::None;
    if (type == SearchType::FftPeak && !fft) return Obstacle::PeaksWithoutFft;
    const bool shape = type >= SearchType::PulseWidth && type <= SearchType::RiseFall;
    return shape && fft && SearchSettings.source == SearchSource::Math ? Obstacle::ShapeOnFft : Obstacle::None;
}

// Says why the search cannot run, and clears its results. On the UI thread only.
void RefuseSearch(Obstacle obstacle) {
    if (obstacle == Obstacle::None) return;
    if (obstacle == Obstacle::PeaksWithoutFft) Msg_Show(Message::PeakSearchNeedsFft);
    if (obstacle == Obstacle::ShapeOnFft) Msg_Show(Message::SearchTypeNotOnFft);
    Search_Restart();
}

// The acquisition thread must not draw: what it found is refused by the next UI turn.
void ServeObstacle() { RefuseSearch(SearchObstacle.exchange(Obstacle::None)); }

// The old results are void when the record is changing, or when the FFT of a held record is computed anew.
bool ResultsAreVoid() { return Hor_IsRunning() ? !AcqStopFlags : MathRequestWord.test(MathReqStoppedRecompute); }

// The user only moves over the record, so the results stay valid and must follow without a delay.
bool IsNavigating() {
    const Key key = LastKeyCode;
    return key == Key::HorizontalPositionKnob || key == Key::SearchPrevious || key == Key::SearchNext ||
           (key == Key::VariableKnob && MenuState.bottom == BottomMenu::Zoom);
}

bool IsPanningFft() { return MenuState.side == SideMenu::Fft && Fft_HorizontalKnobIsPosition(); }

// Whether the bus that the bus search looks at is decoding.
bool SearchBusDecoding() { return Bus_IsOn(BusSearchSettings.sourceBus % BusCount); }

// The searches over the analog record: of a channel, of the math trace, or of a bus that the search decodes itself.
bool SearchesTheAnalogRecord() {
    const SearchType type = SearchSettings.type;
    const SearchSource source = SearchSettings.source;
    if (type == SearchType::Bus) return !SearchBusDecoding();
    return (IsChannel(source) && type <= SearchType::RiseFall) ||
           (source == SearchSource::Math && type <= SearchType::FftPeak);
}

// The searches over digital data: the digital channels, a logic pattern, or the results of a bus that is decoding.
bool SearchesDigitalData() {
    const SearchType type = SearchSettings.type;
    if (type == SearchType::Bus) return SearchBusDecoding();
    return type == SearchType::Logic || (SearchSettings.source >= SearchSource::D0 && type <= SearchType::PulseWidth);
}

// Both return whether they followed a move.
bool ServeDecode() {
    if (!Bus_AnyOn()) return false;
    if (IsNavigating() || IsBetween(MenuState.bottom, BottomMenu::TriggerI2c, BottomMenu::TriggerLin)) {
        SearchDecodeState.raise(DecodeState::Redraw);
        return true;
    }
    if (SearchDecodeRequest.take(SearchRequest::Decode)) {
        Bus_ResetDecodePosition();
        SearchDecodeState.raise(DecodeState::Redraw | DecodeState::Restart);
    }
    return false;
}

bool ServeSearch() {
    if (!SearchSettings.on || SegmentStatSettings.on) return false;
    if (!SearchesTheAnalogRecord() && !SearchesDigitalData()) return false;
    if (IsNavigating() || IsPanningFft()) {
        SearchRefreshFlags.raise(SearchRefresh::NewResults | SearchRefresh::ResultPanel);
        Search_UpdateBaseOffset();
        Search_Execute();
        return true;
    }
    if (SearchDecodeRequest.take(SearchRequest::Search)) {
        Search_Restart();
        if (SearchSettings.type == SearchType::Bus) SearchDecodeState.raise(DecodeState::BusSearchEvents);
    }
    return false;
}

}  // namespace

void Key_UpdateLongRecordFlags(std::atomic<bool>& isLongRecord) {
    const bool isLong = Acquire.recordLength >= RecordLength::Points1M;
    isLongRecord = isLong;
    LongRecordHoldFlag = isLong && (SearchSettings.on || Bus_AnyOn());
    if (isLong) {
        Acq_DataState.raise(DataState::NewWhileLive);
        Acq_DataState.clear(DataState::NewWhileHeld);
        return;
    }
    const bool digital = La_AnyDigitalChannelOn() || La_AnyAnalogViewOn();
    if (Acq_DataState.take(digital ? HeldData : DataState::HeldAnalog)) Acq_DataState.raise(DataState::NewWhileLive);
}

bool Sys_RequestSearchUpdate(SearchUpdate kind) {
    if (!Bus_AnyOn() && !SearchSettings.on) return false;
    Key_UpdateLongRecordFlags(DriveModeLongRecord);
    DecodePending = false;
    if (kind != SearchUpdate::Search && Bus_AnyOn() && ResultsAreVoid()) {
        SearchDecodeRequest.raise(SearchRequest::Decode);
    }
    if (kind != SearchUpdate::Decode && SearchSettings.on) {
        if (ResultsAreVoid()) SearchDecodeRequest.raise(SearchRequest::Search);
        if (const Obstacle obstacle = FindObstacle(); obstacle != Obstacle::None) {
            if (Sys_OnUiThread()) {
                RefuseSearch(obstacle);
            } else {
                SearchObstacle = obstacle;
            }
            return true;
        }
    }
    SearchRequestTimer.count = DelayTicks;
    PanelPaintFlags.raise(Panel::SearchAndDecode);
    return false;
}

void Sys_HandOverDecode() {
    if (DriveModeLongRecord) {
        Acq_DataState.raise(Acq_FetchedDataState.take(HeldData));
    } else {
        Acq_DataState.clear(DataState::NewWhileLive);
        Acq_DataState.raise(DataState::NewWhileHeld);
    }
    DecodePending = true;
}

bool Sys_ServiceSearchRequest() {
    ServeObstacle();
    if (!PanelPaintFlags.take(Panel::SearchAndDecode)) return false;

    // While records keep coming, the acquisition thread hands each of them over itself.
    if (Hor_IsRunning() && !AcqStopFlags) {
        if (DriveModeLongRecord) Bus_RestartDecodeTimers();
        return false;
    }
    const bool decodeFollowed = ServeDecode();
    if (ServeSearch() || decodeFollowed) {
        DecodePending = false;
        SearchDecodeRequest.clear(SearchRequest::Decode | SearchRequest::Search);
        return true;
    }
    if (Timer_Start(SearchRequestTimer, DelayTicks)) {
        Sys_HandOverDecode();
    } else {
        PanelPaintFlags.raise(Panel::SearchAndDecode);
    }
    return false;
}

// BusThread looks for a hand-over this often.
constexpr auto BusThreadPeriod = 500us;

void BusThread() {
    for (;; platform::Sleep(BusThreadPeriod)) {
        if (!DecodePending) continue;
        if (Bus_AnyOn()) Bus_WaitSearchLock();
        if (SearchSettings.on && !SegmentStatSettings.on) Search_BuildPeakTable();
        DecodePending = false;
    }
}
