// The redraw requests. Nothing is drawn where a setting changes: code raises a bit here, and the redraw dispatch
// serves it once per turn of the UI thread. A paint bit creates a panel if needed and draws it; an erase bit destroys
// it. Erasing comes first, so raising both rebuilds the panel.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/flags.h"

// The scope's own panels, in PanelPaintFlags and PanelEraseFlags.
enum class Panel : std::uint32_t {
    Channels = 0x1,
    Timebase = 0x2,
    Trigger = 0x4,
    References = 0x8,
    MeasBars = 0x10,     // a running script's message box instead, while it holds the screen
    ShownPanels = 0x20,  // stands for every optional panel that is switched on
    Math = 0x40,
    Counter = 0x100,
    AcqModeAll = 0x200,
    AcqMode = 0x400,  // erases only a box that is no longer needed
    AcqStateAll = 0x800,
    AcqState = 0x1000,  // paints only the selected window's badge, erases only unused ones
    InfoStrip = 0x8000,
    TriggerLevelPopup = 0x10000,
    PositionPopup = 0x20000,
    SampleRateKey = 0x40000,  // the last bottom key of the acquire menu
    MessageBox = 0x80000,
    ImagePreview = 0x100000,
    Logo = 0x200000,
    DateTime = 0x400000,
    BeeperPopup = 0x800000,
    Spare = 0x1000000,  // no panel: the whole-screen requests raise it with the others, and no pass serves it
    SegmentInfo = 0x2000000,
    SearchResult = 0x4000000,
    SegmentCounter = 0x8000000,
    Voltmeter = 0x10000000,
    SearchAndDecode = 0x20000000,  // no panel: the UI turn's search and decode step takes it
    Generator = 0x40000000,
    DlogPoints = 0x80000000,
};

// The panels of the applications and options and the top-row readouts, in AppPanelPaintFlags and AppPanelEraseFlags.
enum class AppPanel : std::uint32_t {
    DlogReadout = 0x1,
    StripCheck = 0x2,  // removes the information strip under a full application view
    SampleRate = 0x4,
    RecordLength = 0x8,
    DlogStats = 0x10,
    DlogRunIndicator = 0x20,
    FraAxisLabels = 0x40,
    FraReadouts = 0x80,
    DlogPlot = 0x100,
    ImpAxisLabels = 0x200,
    ImpReadouts = 0x400,
    FraPlotArea = 0x800,  // the frequency-response plot area: the cursor table beside the complex plane
    ImpPlot = 0x1000,
    SpectrumInfo = 0x2000,
    Multimeter = 0x4000,
    PowerSupply = 0x8000,
};

// The record overview bar. Every bit but PickBasis and Close repaints it.
enum class RecordBar : std::uint16_t {
    PickBasis = 0x1,  // decide again between FromRecord and FromSettings
    FromRecord = 0x2,
    FromSettings = 0x4,
    Refresh = 0x8,  // the general request: start from the selected source
    FromFft = 0x10,
    FromReference = 0x20,
    Close = 0x8000,
};

// The cursor readouts of the waveform windows and the XY panel.
enum class WaveArea : std::uint16_t {
    PaintCursorBar = 0x1,  // of the selected window
    CloseCursorBar = 0x2,
    PaintAllCursorBars = 0x4,
    CloseAllCursorBars = 0x8,
    CursorReadout1 = 0x20,  // the only readout of the single layout
    CursorReadout2 = 0x40,
    CursorReadout3 = 0x80,
    CursorReadout4 = 0x100,
    XyPanel = 0x200,
    XyValues = 0x400,
    XySourceTags = 0x800,
    CloseXyPanel = 0x1000,
};

// One of these is served per turn, the lowest first.
enum class LayoutRequest : std::uint16_t {
    Switch = 0x1,  // rebuild the whole screen for the layout in force
    Frames = 0x2,  // the frames of the split windows, with the selection mark
    Grids = 0x4,   // the grids, then markers and cursors
};

inline FlagWord<Panel> PanelPaintFlags;
inline FlagWord<Panel> PanelEraseFlags;
inline FlagWord<AppPanel> AppPanelPaintFlags;
inline FlagWord<AppPanel> AppPanelEraseFlags;
inline FlagWord<RecordBar> RecordBarFlags;
inline FlagWord<WaveArea> WaveAreaRequestFlags;
inline FlagWord<LayoutRequest> LayoutRequestFlags;

// The panels that a closed pull-up list wider than the side menu column reached over: the measurement bar, beyond the
// part of it beside the side menu.
enum class WidePanel : std::uint16_t { UnderWideList = 0x4 };
inline FlagWord<WidePanel> Disp_WidePanelRedraw;
// Set when the side menu column closes: the single window's measurement bar is filled again at its next paint.
inline bool MeasBarRefillFlag = false;

inline constexpr Flags<Panel> InfoBoxes = Panel::Channels | Panel::Timebase | Panel::Trigger;
inline constexpr Flags<Panel> ValuePopups = Panel::TriggerLevelPopup | Panel::PositionPopup;
inline constexpr Flags<Panel> TransientPopups = ValuePopups | Panel::BeeperPopup;

// The readouts at the right end of the badge row, which move with it.
inline constexpr Flags<Panel> BadgeRowReadouts = Panel::Counter | Panel::Voltmeter | Panel::Generator;

// What an autoset leaves out of date.
inline constexpr Flags<Panel> PanelsAfterAutoset = InfoBoxes | Panel::InfoStrip | Panel::References | Panel::MeasBars |
                                                   Panel::Math | Panel::AcqState | BadgeRowReadouts;

// Every lasting panel, with the spare bit: not the pop-ups, and not the bits that only stand for others.
inline constexpr Flags<Panel> AllPanels = InfoBoxes | Panel::InfoStrip | Panel::References | Panel::MeasBars |
                                          Panel::Math | BadgeRowReadouts | Panel::AcqModeAll | Panel::AcqStateAll |
                                          Panel::Logo | Panel::DateTime | Panel::Spare | Panel::SegmentInfo |
                                          Panel::SearchResult | Panel::SegmentCounter | Panel::DlogPoints;

inline constexpr Flags<AppPanel> AppReadouts =
    AppPanel::DlogReadout | AppPanel::DlogStats | AppPanel::FraReadouts | AppPanel::ImpReadouts;

// Every application panel: all bits but StripCheck.
inline constexpr Flags<AppPanel> AllAppPanels =
    AppReadouts | AppPanel::FraPlotArea | AppPanel::SampleRate | AppPanel::RecordLength | AppPanel::DlogRunIndicator |
    AppPanel::FraAxisLabels | AppPanel::DlogPlot | AppPanel::ImpAxisLabels | AppPanel::ImpPlot |
    AppPanel::SpectrumInfo | AppPanel::Multimeter | AppPanel::PowerSupply;

inline constexpr Flags<RecordBar> RecordBarRepaint = RecordBar::FromRecord | RecordBar::FromSettings |
                                                     RecordBar::Refresh | RecordBar::FromFft | RecordBar::FromReference;

inline constexpr Flags<WaveArea> RebuildCursorBar = WaveArea::CloseCursorBar | WaveArea::PaintCursorBar;
inline constexpr Flags<WaveArea> RebuildAllCursorBars = WaveArea::CloseAllCursorBars | WaveArea::PaintAllCursorBars;

// The bit of waveform window 0..3.
constexpr WaveArea CursorReadoutOf(int window) { return NthFlag(WaveArea::CursorReadout1, window); }

// True while a dialog window of any subsystem is open; the value pop-ups stay hidden then. A script raises it from
// its own thread to hide the next one.
inline std::atomic<bool> DialogOpenFlag{false};

// Set when the information strip moved: the paint pass then repairs the grid and the markers under it.
inline bool LayoutRefreshFlag = false;

// Raise both the erase and the paint bits.
void Disp_RebuildPanels(Flags<Panel> panels);
void Disp_RebuildPanels(Flags<AppPanel> panels);

// AllPanels and AllAppPanels: in the paint words, in the erase words, in all four.
void Disp_RequestAllPanelsPaint();
void Disp_RequestAllPanelsErase();
void Disp_RebuildAllPanels();

// Rebuilds the grids, the cursor bars and all panels.
void Disp_RequestGridRepaint();

// Rebuilds all panels, the cursor bars and the record bar.
void Disp_RequestFullRepaint();

// Disp_RequestGridRepaint when the math mode is FFT, whose grid has gaps for its labels.
void Disp_RequestRepaintIfMathShown();

// Repaints what a closed application view, dialog or overlay covered.
void Disp_RequestPanelsRepaint();

// Repaints the information boxes after a menu closed over them.
void Disp_RequestInfoBoxesRepaint();

// Repaints the optional panels that the layout shows, and with them the side menu that they may cover.
void Disp_RequestShownPanelsRepaint(bool redrawSideMenu);

// Closes the value and beeper pop-ups, before something else takes the screen.
void Disp_RequestPopupsHide();

// Refreshes the cursor readout of the selected waveform window.
void Disp_RequestWaveWindowRedraw();

// The steps of the redraw dispatch, in the order in which the UI turn calls them.
void Disp_ClosePopups();
void Disp_ExpandShownPanelsRequest();
void Disp_ErasePanels();
void Disp_TickDateTime();
void Disp_PaintPanels();
void Disp_PaintPopups();
