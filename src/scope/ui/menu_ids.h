// The ids of the soft-key menus. The numbers are fixed: they index the per-menu state, and remote commands and
// scripts use them. An application adds the names of its own menus here when it is built.
#pragma once

#include <cstdint>

// A row of seven keys under the waveform area.
enum class BottomMenu : std::int32_t {
    None = -1,

    Ch1 = 0,
    Ch2,
    Ch3,
    Ch4,
    Acquire = 4,
    Measure = 5,

    // One menu for each trigger type, in the order of the types, and one for each kind of bus trigger.
    TriggerEdge = 6,
    TriggerDelay,
    TriggerPulseWidth,
    TriggerVideo,
    TriggerSetupHold,
    TriggerRunt,
    TriggerRiseFall,
    TriggerI2c = 13,
    TriggerSpi,
    TriggerUart,
    TriggerParallel,
    TriggerCan,
    TriggerCanFd,
    TriggerLin,
    TriggerLogic = 20,
    TriggerTimeout = 66,

    CursorH = 21,   // the horizontal-position cursors alone
    CursorHV = 22,  // both pairs
    SaveRecall = 23,
    SaveRecallSpare = 24,
    Utility = 25,
    Math = 26,
    Zoom = 27,
    Display = 28,
    Reference = 29,
    Applications = 30,

    Bus1Uart = 31,
    Bus2Uart,
    Bus1I2c,
    Bus2I2c,
    Bus1Spi,
    Bus2Spi,
    Bus1Parallel,
    Bus2Parallel,
    Bus1Can,
    Bus2Can,
    Bus1Lin,
    Bus2Lin,
    Bus1Script,
    Bus2Script,

    Autoset = 45,
    Autorange = 46,
    SplitWindows = 47,
    Options = 48,
    LogicAnalyzer = 49,
    ModuleGenerator1 = 50,
    ModuleGenerator2 = 51,

    // One menu for each search type, in the order of the types, and one for each kind of bus search.
    SearchEdge = 52,
    SearchPulseWidth,
    SearchRunt,
    SearchRiseFall,
    SearchFftPeak,
    SearchLogic,
    SearchI2c = 58,
    SearchSpi,
    SearchUart,
    SearchParallel,
    SearchCan,
    SearchCanFd,
    SearchLin,
    SearchSpectrumPeak = 89,

    Segments = 65,
    Voltmeter = 67,
    Multimeter = 68,
    DataLogging = 69,
    Generator = 70,
    GeneratorCh1,
    GeneratorCh2,
    ArbitraryCh1,
    ArbitraryCh2,
    DataLogMain = 75,
    DataLogAnalyze,
    DataLogSetup,
    DataLogLimits,
    FraMain = 79,
    FraAnalyze,
    FraLimits,
    ChannelFilters = 82,
    MaskTest = 83,
    Course = 84,
    ImpedanceMain = 85,
    ImpedanceAnalyze,
    ImpedanceLimits,
    Spectrum = 88,
    PowerSupply = 90,
};

// A column of five keys at the right edge.
enum class SideMenu : std::int32_t {
    None = -1,

    // Channels
    Ch1Bandwidth = 0,
    Ch2Bandwidth,
    Ch3Bandwidth,
    Ch4Bandwidth,
    Ch1Probe = 4,
    Ch2Probe,
    Ch3Probe,
    Ch4Probe,
    Ch1Filter = 335,
    Ch2Filter,
    Ch3Filter,
    Ch4Filter,
    Ch1FilterUpperLimit = 339,
    Ch2FilterUpperLimit,
    Ch3FilterUpperLimit,
    Ch4FilterUpperLimit,
    Ch1FilterLowerLimit = 343,
    Ch2FilterLowerLimit,
    Ch3FilterLowerLimit,
    Ch4FilterLowerLimit,

    // Acquisition and display
    AcquireMode = 8,
    Persistence = 9,
    Intensity = 10,
    Graticule = 11,
    XY = 12,
    RecordLength = 167,

    // Measurement
    MeasureAdd = 13,
    MeasureRemove = 14,
    MeasureGating = 15,
    MeasureDisplayAll = 16,
    MeasureHighLow = 17,
    MeasureRefLevels = 18,
    MeasureIndicators = 19,
    MeasureStatistics = 168,

    // Trigger
    TriggerType = 20,
    TriggerAnalogSource = 21,  // the sources of the video, runt and rise-and-fall triggers
    TriggerLogicSources = 22,
    TriggerSetupHoldSources = 23,
    TriggerSource = 24,  // also lists the digital channels
    TriggerCoupling = 25,
    TriggerLevel = 26,
    TriggerDelay = 27,
    TriggerWhen = 28,
    TriggerThreshold = 29,
    TriggerSetupHoldThreshold = 30,
    VideoStandard = 31,
    VideoTriggerOn = 32,
    TriggerLogic = 33,
    TriggerSetupHoldTime = 34,
    TriggerMode = 35,
    TriggerHoldoff = 36,
    TriggerModeHoldoff = 37,
    TriggerDigitalLevel = 162,
    TriggerDigitalThreshold = 163,
    TimeoutWhen = 171,
    TimeoutTimer = 172,

    // Files, save and recall
    FileUtilities = 38,
    FileKeypad = 39,
    SaveImage = 40,
    SaveWaveform = 41,
    SaveSetup = 42,
    RecallWaveform = 43,
    RecallSetup = 44,
    EditFileLabel = 45,
    HardcopySave = 46,
    HardcopyPrint = 47,
    HardcopyPrinter = 48,
    SaveOther = 370,
    SaveSpectrumWaveform = 408,
    Ref1 = 70,
    Ref2,
    Ref3,
    Ref4,

    // Utility
    SystemPage1 = 49,
    SystemPage2 = 59,
    SystemPage3 = 305,
    SystemPage4 = 169,
    SystemPage5 = 182,
    UserPage1 = 56,
    UserPage2 = 57,
    Language = 60,
    InputOutput = 61,
    UsbDevicePort = 62,
    Rs232 = 63,
    DateTime = 64,
    Ethernet = 65,
    DemoOutput = 66,
    ProbeCompensation = 67,
    SocketServer = 152,
    QrCode = 347,
    Education = 411,

    // Service and calibration
    FactoryAdjust = 50,
    DelayTime = 51,
    SelfCal = 52,
    SelfCalFactory = 53,
    TemperatureCal = 54,
    SignalPathCompensation = 55,
    FactoryBandwidth = 58,
    TriggerCompensation = 116,
    PhaseShift = 117,
    LaCal = 170,
    LaCardCal = 173,
    LaProbeCal = 174,
    LaCardInfo = 405,
    LaProbeInfo = 406,
    DmmCal = 178,
    DmmHandTune = 179,
    DmmCalibratorMode = 180,
    DmmCalibratorRun = 181,
    ModuleGeneratorCal = 183,
    GeneratorCal = 407,
    PowerSupplyCal = 412,
    PowerSupplyOutput1 = 409,
    PowerSupplyOutput2 = 410,

    // Generator option: a waveform's menu is GeneratorWaveformFirst + its code, a parameter's GeneratorParamFirst + its
    // code.
    GeneratorArbLine = 237,
    GeneratorArbScale = 239,
    GeneratorArbCopy = 241,
    GeneratorArbClear = 243,
    GeneratorArbPoint = 246,
    GeneratorArbCreate = 247,
    GeneratorOutputSetup = 232,
    GeneratorWaveformList = 233,
    GeneratorUtility = 250,
    GeneratorWaveformFirst = 253,
    GeneratorParamFirst = 281,

    // Math
    Math = 68,
    Fft = 69,
    MathOperator = 120,
    MathOperatorEdit = 121,
    MathExpression = 307,
    MathExpressionEdit = 308,
    MathVariable1 = 309,
    MathVariable2 = 310,

    // Spectrum view
    SpectrumSource = 397,
    SpectrumTraces = 398,
    SpectrumDetection = 399,
    SpectrumFrequency = 400,
    SpectrumBandwidth = 401,
    SpectrumAmplitude = 402,
    SpectrumPeakMethod = 403,
    SpectrumPeakTable = 404,

    // Search and segments
    Search = 134,
    SearchType = 135,
    SearchSource = 136,
    SearchWhen = 137,
    SearchThreshold = 138,
    SearchTwoThresholds = 139,
    SearchThresholdSpare = 140,
    SearchPeakMethod = 141,
    SearchPeakTable = 311,
    SaveSegments = 158,
    SaveSegmentsRange = 159,
    SelectSegments = 164,
    AnalyzeSegments = 165,
    SegmentMeasure = 166,

    // The digit-by-digit editor that the Select key opens on a time or a frequency.
    ValueEntry = 371,

    // Options and applications
    ApplicationList = 74,
    Bus1Type = 75,
    Bus2Type = 76,
    Bus1EventTable = 103,
    Bus2EventTable = 104,
    Demo = 118,
    MountDrive = 119,
    DigitalChannels = 122,
    DigitalEditLabel = 123,
    DigitalLabelKeypad = 124,
    DigitalThresholds = 125,
    LogicTriggerInputs = 126,
    LogicSearchInputs = 153,
    DigitalAnalogView = 157,
    AnalogViewEditLabel = 160,
    AnalogViewLabelKeypad = 161,
    VoltmeterSource = 175,
    VoltmeterMode = 176,
    MultimeterMode = 177,
    DataLoggingSetup = 213,
    DataLogTrendAnalyze = 312,
    DataLogTrendInputs = 321,
    DataLogTiming = 327,
    DataLogPlotMode = 324,
    DataLogExpression1Edit = 329,
    DataLogExpression2Edit = 330,
    ImpedanceDisplay = 387,
    FraSweepSetup = 356,
    FraGeneratorSetup = 359,
    FraCursors = 363,
    FraRecordFile = 369,
    ImpSweepSetup = 377,
    ImpResistorAxes = 379,
    ImpInductorAxes = 380,
    ImpCapacitorAxes = 381,
    ImpGeneratorSetup = 382,
    ImpCursors = 386,
    ImpRecordFile = 396,
};

inline constexpr int BottomMenuCount = 91;
inline constexpr int SideMenuCount = 413;
inline constexpr int BottomKeyCount = 7;  // numbered 1..7 from the left
inline constexpr int SideKeyCount = 5;    // numbered 1..5 from the top

constexpr bool IsValid(BottomMenu menu) { return menu > BottomMenu::None && static_cast<int>(menu) < BottomMenuCount; }
constexpr bool IsValid(SideMenu menu) { return menu > SideMenu::None && static_cast<int>(menu) < SideMenuCount; }

// Twins have consecutive ids: `SideMenu::Ch1Probe + channel`, and back with `menu - SideMenu::Ch1Probe`.
constexpr BottomMenu operator+(BottomMenu first, int n) { return static_cast<BottomMenu>(static_cast<int>(first) + n); }
constexpr SideMenu operator+(SideMenu first, int n) { return static_cast<SideMenu>(static_cast<int>(first) + n); }
constexpr int operator-(BottomMenu menu, BottomMenu first) { return static_cast<int>(menu) - static_cast<int>(first); }
constexpr int operator-(SideMenu menu, SideMenu first) { return static_cast<int>(menu) - static_cast<int>(first); }

// Whether a menu belongs to the family `first`..`last`.
constexpr bool IsBetween(BottomMenu menu, BottomMenu first, BottomMenu last) { return menu >= first && menu <= last; }
constexpr bool IsBetween(SideMenu menu, SideMenu first, SideMenu last) { return menu >= first && menu <= last; }
