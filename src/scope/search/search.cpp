// The waveform search on the records that the acquisition publishes, and the marks that follow the screen.
#include "scope/search/search.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <optional>
#include <vector>

#include "base/casts.h"
#include "base/number_format.h"
#include "base/text.h"
#include "scope/acq/math_display.h"
#include "scope/acq/sample_record.h"
#include "scope/cursor/cursor_geometry.h"
#include "scope/display/display_settings.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/position.h"
#include "scope/horizontal/run_state.h"
#include "scope/math/fft_levels.h"
#include "scope/math/math_settings.h"
#include "scope/math/spectrum_menus.h"
#include "scope/math/spectrum_process.h"
#include "scope/math/spectrum_settings.h"
#include "scope/seams/bus_hooks.h"
#include "scope/seams/la_hooks.h"
#include "scope/search/bus_marks.h"
#include "scope/search/event_table.h"
#include "scope/search/peak_search.h"
#include "scope/search/screen_mapping.h"
#include "scope/search/search_engine.h"
#include "scope/search/search_results.h"
#include "scope/search/search_settings.h"
#include "scope/search/segment_settings.h"
#include "scope/trigger/search_level.h"
#include "scope/ui/badges.h"
#include "scope/ui/message_box.h"
#include "scope/vertical/scale.h"

namespace {

// An event this close to the centre is the one shown there.
constexpr float CentreTolerance = 1.0f;
// A mark this close to the centre is the one there.
constexpr float MarkCentreTolerance = 6.0f;
// A peak must stand half a division above its valleys.
constexpr float PeakProminence = CodesPerDivision / 2.0f;

// The spectrum view's selected trace, one screen code a display point, as the acquisition thread last showed it.
std::mutex SpectrumLock;
std::vector<Code> SpectrumPoints;  // under SpectrumLock
int SpectrumSequence = 0;          // under SpectrumLock; counts the traces

// The record and its place on the screen, as the search read them.
struct RecordPlace {
    RecordView view;
    int sequence = 0;
    std::vector<int> events;  // sample indices

    bool describes(const SampleRecord& record) const { return sameAs(record.sequence, Acq_MainView(record)); }
    bool sameAs(int otherSequence, const RecordView& other) const {
        return sequence == otherSequence && view.start == other.start && view.firstPoint == other.firstPoint &&
               view.samplesPerPoint == other.samplesPerPoint;
    }
};

// What one run found: the events by sample index and where they are on the screen.
struct Findings {
    RecordPlace place;
    std::vector<float> positions;  // display points from the window's centre
    std::vector<PeakEntry> peaks;  // of the FFT-peak search
    bool valid = false;
    int moves = 0;  // MovesSoFar when the run began
};

// Counts the moves of the screen over the record. Results of a run that began before the last move are stale.
std::atomic<int> MovesSoFar{0};

RecordPlace LastPlace;  // UI thread
int LastMoves = 0;

std::atomic<bool> RecordArrived{false};  // raised by the bus thread
std::vector<PeakEntry> Peaks;            // UI thread

bool AtCentre(float position) { return std::abs(position) < MarkCentreTolerance; }

bool SearchesShape() { return SearchSettings.type <= SearchType::RiseFall; }

float PointOf(const RecordView& view, double sample) {
    const float perPoint = view.samplesPerPoint > 0 ? view.samplesPerPoint : 1.0f;
    return static_cast<float>(view.firstPoint + (sample - view.start) / perPoint) - HalfWindowPoints;
}

int LevelCode(const SampleRecord& record, LevelKind kind) {
    const auto& levels = kind == LevelKind::Low ? SearchSettings.lowLevel : SearchSettings.level;
    return GroundCode(record.position) + levels[Index(SearchSettings.source)];
}

SearchCondition ConditionFor(const SampleRecord& record) {
    const SearchType type = SearchSettings.type;
    const bool band = type == SearchType::Runt || type == SearchType::RiseFall;
    return {.type = type,
            .slope = type == SearchType::RiseFall ? SearchSettings.riseFallSlope : SearchSettings.edgeSlope,
            .polarity = type == SearchType::Runt ? SearchSettings.runtPolarity : SearchSettings.pulsePolarity,
            .comparison = SearchSettings.comparison,
            .timeLimit = static_cast<double>(SearchSettings.timeLimit) * 1e-9,
            .level = LevelCode(record, LevelKind::Main),
            .lowLevel = band ? LevelCode(record, LevelKind::Low) : LevelCode(record, LevelKind::Main)};
}

const SampleRecord* SourceRecord() {
    const SearchSource source = SearchSettings.source;
    if (IsChannel(source)) return &AcqSampleRecords[Index(source)];
    if (source == SearchSource::Math) return &AcqSampleRecords[Index(TraceSource::Math)];
    return nullptr;
}

bool SearchesSpectrumView() {
    return SearchSettings.type == SearchType::FftPeak && DisplayModeState == DisplayMode::Spectrum;
}

// The peaks of the spectrum view's trace: its points span the view from its start to its stop frequency, 25 codes a
// division about its position.
Findings RunSpectrum() {
    Findings found{.moves = MovesSoFar};
    std::vector<float> spectrum;
    {
        std::scoped_lock lock(SpectrumLock);
        found.place.sequence = SpectrumSequence;
        spectrum.assign(SpectrumPoints.begin(), SpectrumPoints.end());
    }
    if (spectrum.size() < 2) return found;
    const SpectrumSettingsRecord& view = SpectrumSettings;
    const int zero = CentreCode + view.position;
    const PeakQuery query{.method = SearchSettings.peakMethod,
                          .count = SearchSettings.peakCount,
                          .level = static_cast<float>(zero + SearchSettings.level[Index(SearchSource::Math)]),
                          .prominence = PeakProminence};
    const double hertzPerPoint = static_cast<double>(view.span) / static_cast<double>(spectrum.size());
    const double start = static_cast<double>(view.centre) - static_cast<double>(view.span) / 2;
    for (const Peak& peak : Search_FindPeaks(spectrum, query)) {
        found.positions.push_back(static_cast<float>(peak.bin) - HalfWindowPoints);
        found.peaks.push_back({start + peak.bin * hertzPerPoint, Spec_LevelOfCode(peak.value)});
    }
    found.valid = true;
    return found;
}

// The matches of the bus search in the decoded record, placed by the record that the first shown channel describes.
Findings RunBus() {
    Findings found{.moves = MovesSoFar};
    // The conditions may have changed since the last decode; the matching is quick. Before the acquisition's lock,
    // which the bus locks never wait for.
    Bus_UpdateSearchMarks();
    std::scoped_lock lock(AcqSampleMutex);
    const SampleRecord* record = Search_BusRecord();
    if (record == nullptr) return found;
    found.place.sequence = record->sequence;
    found.place.view = Acq_MainView(*record);
    found.place.events = Search_BusMarkSamples(*record);
    for (const int event : found.place.events) found.positions.push_back(PointOf(found.place.view, event));
    found.valid = true;
    return found;
}

// The events of the record as it stands. Takes the acquisition's lock, so it may run on any thread.
Findings Run() {
    if (SearchesSpectrumView()) return RunSpectrum();
    if (SearchSettings.type == SearchType::Bus) return RunBus();
    Findings found{.moves = MovesSoFar};
    if (SearchSettings.type == SearchType::Logic) {
        if (auto marks = La_FindLogicMarks()) {
            found.positions = std::move(*marks);
            found.valid = true;
        }
        return found;
    }
    const SampleRecord* record = SourceRecord();
    if (record == nullptr) return found;
    std::scoped_lock lock(AcqSampleMutex);
    found.place.sequence = record->sequence;
    if (!record->shown || record->sequence == 0) return found;
    if (SearchSettings.type == SearchType::FftPeak) {
        found.place.view = Acq_MainView(*record);
        // The spectrum's samples are all its bins from 0 Hz; the view tells which of them the window shows, and
        // where. While the window spreads fewer bins than points over its display points, the view counts those, and
        // the FFT's own view gives the bins a point.
        const auto bins =
            std::span<const Code>(record->samples)
                .first(std::min(static_cast<std::size_t>(std::max(record->recordLength, 0)), record->samples.size()));
        if (bins.empty() || record->viewPoints <= 0) return found;
        const bool spread = record->flags.test(SampleFlag::UsesPoints);
        const FftView fft = Acq_FftMainView();
        const double binsPerPoint = spread ? fft.binsPerPoint : std::max(record->samplesPerPoint, 1.0f);
        const double binZero = spread ? static_cast<double>(fft.firstPoint) * binsPerPoint
                                      : record->viewStart - record->viewFirstPoint * binsPerPoint;
        const std::vector<float> spectrum(bins.begin(), bins.end());
        const PeakQuery query{.method = SearchSettings.peakMethod,
                              .count = SearchSettings.peakCount,
                              .level = static_cast<float>(LevelCode(*record, LevelKind::Main)),
                              .prominence = PeakProminence};
        const float valuePerCode = Acq_RecordVoltsPerDiv(*record) / CodesPerDivision;
        for (const Peak& peak : Search_FindPeaks(spectrum, query)) {
            const double point = (peak.bin - binZero) / binsPerPoint;
            found.positions.push_back(static_cast<float>(point) - HalfWindowPoints);
            found.peaks.push_back({peak.bin / binsPerPoint * static_cast<double>(record->sampleRate),
                                   (peak.value - GroundCode(record->position)) * valuePerCode});
        }
        found.valid = true;
        return found;
    }
    if (!SearchesShape() || record->sampleRate <= 0) return found;
    const auto samples = std::span<const Code>(record->samples).first(std::max(record->recordLength, 0));
    RecordPlace& place = found.place;
    place.view = Acq_MainView(*record);
    place.events = Search_FindEvents(samples, ConditionFor(*record), 1.0 / record->sampleRate);
    for (const int event : place.events) found.positions.push_back(PointOf(place.view, event));
    found.valid = true;
    return found;
}

// Where the zoom window lay when its lists were last filled; empty outside the zoom view.
std::optional<ZoomWindowPlace> ZoomedPlace;  // UI thread

std::optional<ZoomWindowPlace> CurrentZoomPlace() {
    if (DisplayModeState != DisplayMode::Zoom) return std::nullopt;
    return ZoomWindowPlace{.mainPosition = static_cast<double>(MainTimebase.position),
                           .zoomPosition = static_cast<double>(ZoomTimebase.position),
                           .magnification = Cursor_GetZoomRatio(false)};
}

void FillZoomed(SearchPositions& positions, const std::optional<ZoomWindowPlace>& place) {
    ZoomedEntries zoomed = place ? Search_PlaceInZoomWindow(positions.main, *place) : ZoomedEntries{};
    positions.zoomed = std::move(zoomed.positions);
    positions.zoomedEntries = std::move(zoomed.entries);
}

// The zoom window's events and marks are those of the main window that fall in it.
void FollowZoomWindow() {
    ZoomedPlace = CurrentZoomPlace();
    FillZoomed(SearchState.events, ZoomedPlace);
    FillZoomed(SearchState.marks, ZoomedPlace);
}

// The events or the marks moved, or the list changed.
void MarksMoved() {
    FollowZoomWindow();
    OverlayRefreshBits.raise(OverlayRefresh::SearchMarks);
}

// The result panel draws its text again only when asked to.
void RaisePanelText() {
    SearchRefreshFlags.raise(SearchRefresh::ResultPanel);
    PanelPaintFlags.raise(Panel::SearchResult);
}

void RaiseRedraw() {
    FollowZoomWindow();
    Search_RequestTableRedraw();
    OverlayRefreshBits.raise(OverlayRefresh::SearchMarks);
    SearchRefreshFlags.raise(SearchRefresh::NewResults);
    RaisePanelText();
}

// The event nearest the centre is the current one, if it lies there within a mark's reach: the crossing of a live
// trace moves by a point or so from one record to the next, and the panel would lose it and find it again. In the zoom
// view the centre is the zoom window's.
void PickCurrentAtCentre() {
    FollowZoomWindow();
    const bool zoomed = ZoomedPlace.has_value();
    const SearchPositions& events = SearchState.events;
    const std::vector<float>& shown = zoomed ? events.zoomed : events.main;
    const auto at = std::ranges::min_element(shown, {}, [](float p) { return std::abs(p); });
    if (at == shown.end() || !AtCentre(*at)) {
        SearchState.currentMark = 0;
        return;
    }
    const auto index = static_cast<std::size_t>(at - shown.begin());
    SearchState.currentMark =
        SaturateCast<std::int16_t>((zoomed ? events.zoomedEntries[index] : static_cast<int>(index)) + 1);
}

// Until the record is published again after a move of the screen, it describes the old place; the events, moved
// along with the screen, are right as they stand.
bool IsStale(const Findings& found) {
    return SearchState.valid && found.moves != LastMoves && found.place.sameAs(LastPlace.sequence, LastPlace.view);
}

// The same events of the same record have followed every move of the screen already. The record may be published at
// its new place only some turns after a move, so its view is no better than the positions they have.
bool IsUnchanged(const Findings& found) {
    return SearchState.valid && found.valid && SearchSettings.type != SearchType::FftPeak &&
           found.place.sequence == LastPlace.sequence && found.place.events == LastPlace.events;
}

void Show(Findings found) {
    if (IsStale(found)) return;
    LastMoves = found.moves;
    if (IsUnchanged(found)) {
        LastPlace.view = found.place.view;
        return;
    }
    LastPlace = std::move(found.place);
    SearchState.events.main = std::move(found.positions);
    SearchState.valid = found.valid;
    SearchState.total = static_cast<std::int32_t>(SearchState.events.main.size());
    SearchState.listed = SearchState.total;
    Peaks = std::move(found.peaks);
    if (SearchSettings.type != SearchType::FftPeak) PickCurrentAtCentre();
    if (SearchState.currentMark > SearchState.total) SearchState.currentMark = 0;
    RaiseRedraw();
}

void Clear() {
    SearchState.events = {};
    SearchState.valid = false;
    SearchState.total = SearchState.listed = 0;
    SearchState.currentMark = 0;
    LastPlace = {};
    Peaks.clear();
    RaiseRedraw();
}

// The positions of events and marks on one side of the centre, nearest first; in the zoom view in the zoom window's
// points from its centre.
std::optional<float> Nearest(MarkDirection direction) {
    std::optional<float> best;
    const bool next = direction == MarkDirection::Next;
    const std::optional<ZoomWindowPlace> zoom = CurrentZoomPlace();
    for (const auto* list : {&SearchState.events.main, &SearchState.marks.main}) {
        for (const float entry : *list) {
            const auto position = zoom ? static_cast<float>(Search_ZoomPointOf(entry, *zoom)) : entry;
            if (next ? position <= CentreTolerance / 2 : position >= -CentreTolerance / 2) continue;
            if (!best || (next ? position < *best : position > *best)) best = position;
        }
    }
    return best;
}

// Marks are made and taken at the centre of the window that shows the record at full size: in the zoom view, the zoom
// window's. They are kept in main-window points like the events.
float MarkCentre() {
    const std::optional<ZoomWindowPlace> zoom = CurrentZoomPlace();
    return zoom ? static_cast<float>(Search_MainPointOf(0, *zoom)) : 0.0f;
}

bool AtMarkCentre(float mainPosition) {
    const std::optional<ZoomWindowPlace> zoom = CurrentZoomPlace();
    return AtCentre(zoom ? static_cast<float>(Search_ZoomPointOf(mainPosition, *zoom)) : mainPosition);
}

// The record can be published after the screen moved over it, and then the events have other places.
bool RecordMoved() {
    const SampleRecord* record = SourceRecord();
    if (record == nullptr) return false;
    std::unique_lock lock(AcqSampleMutex, std::try_to_lock);
    return lock && record->sequence != 0 && !LastPlace.describes(*record);
}

}  // namespace

void Search_SetOn(bool on) {
    if (on == (SearchSettings.on != 0)) return;
    if (SegmentStatSettings.on) return Msg_Show(Message::NotInThisMode);
    SearchSettings.on = on;
    Gui_UpdateBadge(Badge::Search);
    // The result panel goes with the search: its painter draws nothing while the search is off.
    Disp_RebuildPanels(Panel::SearchResult);
    OverlayRefreshBits.raise(OverlayRefresh::SearchSwitched | OverlayRefresh::SearchLevels);
    Disp_RequestPanelsRepaint();
    if (on) {
        Search_Execute();
    } else {
        Clear();
        SearchState.marks = {};
    }
}

void Search_Execute() {
    if (!SearchSettings.on || SegmentStatSettings.on) return;
    Show(Run());
}

void Search_Restart() {
    SearchState.currentMark = 0;
    RaisePanelText();
    Search_Execute();
}

void Search_UpdateBaseOffset() {
    if (SearchSettings.on && SearchState.valid && RecordMoved()) Search_Execute();
}

void Search_BuildPeakTable() { RecordArrived = true; }

void Search_NoteSpectrum(std::span<const std::uint16_t> screen) {
    {
        std::scoped_lock lock(SpectrumLock);
        SpectrumPoints.assign(screen.begin(), screen.end());
        ++SpectrumSequence;
    }
    RecordArrived = true;
}

void Search_ServiceEventTable() {
    if (SearchSettings.on && !SegmentStatSettings.on && (RecordArrived.exchange(false) || RecordMoved()))
        Search_Execute();
    Search_FollowZoomWindow();
    Search_PaintEventTable();
}

void Search_ShiftMarks(int points) {
    if (!SearchSettings.on || points == 0) return;
    ++MovesSoFar;
    for (auto* list : {&SearchState.events.main, &SearchState.marks.main}) {
        for (float& position : *list) position -= static_cast<float>(points);
    }
    MarksMoved();
}

void Search_ScaleMarks(float factor) {
    if (!SearchSettings.on) return;
    ++MovesSoFar;
    for (auto* list : {&SearchState.events.main, &SearchState.marks.main}) {
        for (float& position : *list) position *= factor;
    }
    MarksMoved();
}

void Search_EndNavigation() { Search_UpdateBaseOffset(); }

void Search_FollowZoomWindow() {
    if (SearchSettings.on && CurrentZoomPlace() != ZoomedPlace) MarksMoved();
}

void Search_GoToMark(MarkDirection direction) {
    if (!SearchSettings.on) return Msg_Show(Message::NotInThisMode);
    const std::optional<float> target = Nearest(direction);
    if (!target) return;
    // A step of the zoom window counts the other way round.
    const int step = static_cast<int>(std::lround(*target));
    Hor_StepPosition(DisplayModeState == DisplayMode::Zoom ? -step : step);
    PickCurrentAtCentre();
    RaiseRedraw();
}

void Search_ToggleMark() {
    if (!SearchSettings.on) return Msg_Show(Message::NotInThisMode);
    std::ranges::any_of(SearchState.marks.main, AtMarkCentre) ? Search_DeleteMark() : Search_CreateMark();
}

void Search_StepPeakMark(MarkDirection direction) {
    const int count = static_cast<int>(Peaks.size());
    if (count == 0) return;
    int current = SearchState.currentMark;
    current = direction == MarkDirection::Next ? current % count + 1 : (current <= 1 ? count : current - 1);
    SearchState.currentMark = static_cast<std::int16_t>(current);
    // The spectrum view centres on the peak picked here.
    if (SearchesSpectrumView()) {
        SpecMarkerFrequency = static_cast<float>(Peaks[static_cast<std::size_t>(current - 1)].frequency);
        Spec_CenterOnFrequency();
    }
    RaiseRedraw();
}

std::vector<EventTableRow> Search_EventTableRows() {
    std::vector<EventTableRow> rows;
    if (SearchSettings.type == SearchType::FftPeak) {
        for (std::size_t i = 0; i < Peaks.size(); ++i) {
            const int mark = static_cast<int>(i);
            auto [frequency, level] = SearchesSpectrumView() ? Search_SpecMarkTexts(mark) : Search_FftMarkTexts(mark);
            rows.push_back({std::move(frequency), std::move(level)});
        }
        return rows;
    }
    // Display points from the centre of the main window, and the time at the centre.
    const double secondsPerPoint =
        static_cast<double>(NanosecondsPerDivision(MainTimebase.index)) * 1e-9 / PointsPerDivision;
    const double centre = static_cast<double>(MainTimebase.position) * secondsPerPoint;
    for (const float position : SearchState.events.main)
        rows.push_back({Fmt_SiValue(centre + position * secondsPerPoint, "s", 5), {}});
    return rows;
}

namespace {

// The frequency and the level of a peak, the level in the unit of the trace it was found on.
std::pair<std::string, std::string> PeakTexts(int mark, bool decibels) {
    if (mark < 0 || mark >= std::ssize(Peaks)) return {};
    const PeakEntry& peak = Peaks[static_cast<std::size_t>(mark)];
    return {Fmt_SiValue(peak.frequency, "Hz", 5), Fmt_SiValue(peak.value, decibels ? "dB" : "V", 3)};
}

}  // namespace

std::pair<std::string, std::string> Search_FftMarkTexts(int mark) { return PeakTexts(mark, Chan_IsMathInDecibels()); }

std::pair<std::string, std::string> Search_SpecMarkTexts(int mark) {
    return PeakTexts(mark, SpectrumSettings.unit != SpectrumUnit::VoltsRms);
}

void Search_RefreshLevels() {
    for (const LevelKind kind : {LevelKind::Main, LevelKind::Low}) Trig_StepSearchLevel(0, SearchSettings.source, kind);
    OverlayRefreshBits.raise(OverlayRefresh::SearchLevels);
}

void Search_RefreshSettingTexts() {
    Search_RefreshLevels();
    SearchState.valid = false;
    RaisePanelText();
}

void Search_NoteRollMode(bool rolling) {
    if (rolling && SearchSettings.on) {
        Msg_Show(Message::SearchNotInRollMode);
        Clear();
    }
}

void Search_CreateMark() {
    auto& marks = SearchState.marks.main;
    if (std::ssize(marks) >= MaxMarks || std::ranges::any_of(marks, AtMarkCentre)) return;
    marks.push_back(MarkCentre());
    MarksMoved();
}

void Search_DeleteMark() {
    auto& marks = SearchState.marks.main;
    if (const auto at = std::ranges::find_if(marks, AtMarkCentre); at != marks.end()) {
        marks.erase(at);
        MarksMoved();
    }
}

void Search_MarkAllEvents() {
    auto& marks = SearchState.marks.main;
    marks = SearchState.events.main;
    if (std::ssize(marks) > MaxMarks) marks.resize(MaxMarks);
    MarksMoved();
}

void Search_ClearMarks() {
    SearchState.marks.main.clear();
    MarksMoved();
}

std::string Search_FormatPeakList(std::span<const PeakEntry> peaks) {
    std::string text = "No.,Frequency,Value;";
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        const std::string row =
            Format("%zu,%s,%s;", i + 1, Fmt_SiTextToExponent(Fmt_SiValue(peaks[i].frequency, " ", 5), 6).c_str(),
                   Fmt_SiTextToExponent(Fmt_SiValue(peaks[i].value, " ", 3), 3).c_str());
        if (text.size() + row.size() <= LongestPeakList) text += row;
    }
    return text;
}

std::string Search_BuildPeakList() { return Search_FormatPeakList(Peaks); }
