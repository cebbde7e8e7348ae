#include "scope/storage/reference/reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <initializer_list>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "base/casts.h"
#include "platform/board/display_registers.h"
#include "scope/acq/applied.h"
#include "scope/acq/display_record.h"
#include "scope/acq/handshake.h"
#include "scope/acq/ref_stages.h"
#include "scope/acq/requests.h"
#include "scope/acq/status.h"
#include "scope/core/view_code.h"
#include "scope/cursor/cursor_settings.h"
#include "scope/display/display_settings.h"
#include "scope/display/label_names.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/hw/backup.h"
#include "scope/math/math_settings.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_errors.h"
#include "scope/storage/files/file_names.h"
#include "scope/storage/reference/ref_display.h"
#include "scope/storage/reference/ref_menus.h"
#include "scope/storage/reference/ref_scale.h"
#include "scope/storage/save_file.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/setup_apply.h"
#include "scope/storage/waveform_actions.h"
#include "scope/storage/waveform_files.h"
#include "scope/ui/gui.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/menu_tables.h"
#include "scope/vertical/channel_settings.h"
#include "scope/vertical/reference_properties.h"
#include "sim/board.h"
#include "unit/temporary_root.h"

namespace {

constexpr int ProbeTimesOne = 9;

WaveformHeader ChannelHeader(int scaleIndex, int fine = 0, int probe = ProbeTimesOne) {
    WaveformHeader header;
    header.kind = WaveformKind::Ch1;
    header.verticalScaleIndex = static_cast<std::int16_t>(scaleIndex);
    header.verticalFineNumber = static_cast<std::int16_t>(fine);
    header.probeRatioIndex = static_cast<std::int16_t>(probe);
    header.verticalUnit = "V";
    return header;
}

WaveformHeader MathHeader(WaveformKind kind, int operation, int scaleIndex = 0) {
    WaveformHeader header;
    header.kind = kind;
    header.mathOperation = static_cast<std::int8_t>(operation);
    header.verticalScaleIndex = static_cast<std::int16_t>(scaleIndex);
    return header;
}

TEST(ReferenceScale, FineStepsStopAtTheEndsAndCarryBetweenSteps) {
    struct Case {
        int index, fine, step, wantIndex, wantFine;
    };
    for (const Case c : {Case{13, 0, 1, 13, 0}, Case{0, 0, -1, 0, 0}, Case{7, 0, 1, 8, -99}, Case{8, -99, -1, 7, 0},
                         Case{7, 0, -1, 7, -1}, Case{7, -5, 0, 7, -5}}) {
        WaveformHeader header = ChannelHeader(c.index, c.fine);
        Ref_StepFineScale(header, c.step);
        EXPECT_EQ(header.verticalScaleIndex, c.wantIndex) << c.index << "/" << c.fine << " by " << c.step;
        EXPECT_EQ(header.verticalFineNumber, c.wantFine) << c.index << "/" << c.fine << " by " << c.step;
    }
}

TEST(ReferenceScale, TextsFollowTheKindAndTheProbe) {
    EXPECT_EQ(Ref_GetScaleText(ChannelHeader(0), 0), "500u");
    EXPECT_EQ(Ref_GetScaleText(ChannelHeader(0), 7), "100m");
    EXPECT_EQ(Ref_GetScaleText(ChannelHeader(0), 13), "10");
    EXPECT_EQ(Ref_GetScaleText(ChannelHeader(0, 0, 0), 0), "500n");   // x0.001
    EXPECT_EQ(Ref_GetScaleText(ChannelHeader(0, 0, 2), 0), "2.5u");   // x0.005
    EXPECT_EQ(Ref_GetScaleText(ChannelHeader(0, 0, 10), 2), "4m");    // x2
    EXPECT_EQ(Ref_GetScaleText(ChannelHeader(0, 0, 18), 13), "10k");  // x1000
    EXPECT_EQ(Ref_GetScaleText(MathHeader(WaveformKind::Math, 2), 0), "2p");
    EXPECT_EQ(Ref_GetScaleText(MathHeader(WaveformKind::Math, 2), 59), "100M");
    EXPECT_EQ(Ref_GetScaleText(MathHeader(WaveformKind::Math, 0), 17), "1k");
    EXPECT_EQ(Ref_GetScaleText(MathHeader(WaveformKind::AdvancedMath, 0), 79), "500T");
    EXPECT_EQ(Ref_GetScaleText(MathHeader(WaveformKind::Math, 0), 18), "");  // past its list
    EXPECT_DOUBLE_EQ(Ref_GetScaleValue(MathHeader(WaveformKind::Math, 3), 59), 1e8);
}

TEST(ReferenceScale, FormattedScaleCarriesFineAndProbe) {
    EXPECT_EQ(Ref_FormatScale(ChannelHeader(7)), "100m");
    EXPECT_EQ(Ref_FormatScale(ChannelHeader(13)), "10");
    EXPECT_EQ(Ref_FormatScale(ChannelHeader(13, 0, 18)), "10k");
    EXPECT_EQ(Ref_FormatScale(ChannelHeader(7, -50)), "75m");  // half way down to 50 mV
    EXPECT_EQ(Ref_FormatScale(ChannelHeader(7, 0, 40)), "0");  // a probe index that no table has
    // The value as it is: a fine scale of 0.55 V/div reads 550m, not 550.001m.
    for (const auto& [scale, fine, probe, text] :
         {std::tuple{10, -90, ProbeTimesOne, "550m"}, {13, -1, ProbeTimesOne, "9.95"}, {7, 0, 3, "1m"}})
        EXPECT_EQ(Ref_FormatScale(ChannelHeader(scale, fine, probe)), text) << scale << "/" << fine << " x " << probe;
}

TEST(ReferenceScale, CodesAreAlwaysWorkedOutFromTheCapture) {
    const std::vector<std::int16_t> captured{0, 100, 128, 200, 255};
    const CapturedScale scale{.scaleIndex = 7};
    WaveformHeader header = ChannelHeader(7);
    std::vector<std::uint16_t> stored(captured.size());

    header.verticalAdjustment = 300;  // everything above the screen
    Ref_Rescale(header, scale, captured, stored);
    EXPECT_TRUE(std::ranges::all_of(stored, [](std::uint16_t code) { return code == 255; }));
    header.verticalAdjustment = 0;
    Ref_Rescale(header, scale, captured, stored);
    EXPECT_EQ(stored, (std::vector<std::uint16_t>{0, 100, 128, 200, 255}));

    header.verticalScaleIndex = 8;  // twice the volts per division: half the height
    Ref_Rescale(header, scale, captured, stored);
    EXPECT_EQ(stored, (std::vector<std::uint16_t>{64, 114, 128, 163, 191}));
    header.verticalScaleIndex = 6;  // half the volts per division
    Ref_Rescale(header, scale, captured, stored);
    EXPECT_EQ(stored, (std::vector<std::uint16_t>{0, 73, 128, 255, 255}));
}

TEST(ReferenceScale, AbsoluteMathKeepsItsGaps) {
    const std::vector<std::int16_t> captured{0, 10, 128, 250};
    WaveformHeader header = MathHeader(WaveformKind::Math, 7, 1);  // four times finer than at capture
    std::vector<std::uint16_t> stored(captured.size());
    Ref_Rescale(header, {.scaleIndex = 3}, captured, stored);
    EXPECT_EQ(stored, (std::vector<std::uint16_t>{0, 1, 128, 255}));  // no sample, and one below the screen
}

TEST(ReferenceDisplay, RatioAndExpansionByTimebase) {
    DisplayRecord record;
    record.timebaseIndex = 12;
    record.recordLength = 10'000;
    record.samplesPerPoint = 10;
    Ref_ComputeDisplayRatio(12, record);  // as captured
    EXPECT_FLOAT_EQ(record.timeRatio, 1);
    EXPECT_EQ(record.wholeRatio, 10);

    record.samplesPerPoint = 1;
    Ref_ComputeDisplayRatio(12 - 9, record);  // 1000 times faster
    EXPECT_EQ(record.wholeRatio, 0);
    EXPECT_FLOAT_EQ(record.expansion, 1000);
    EXPECT_FLOAT_EQ(record.firstExpansion, MaxExpansion);
    EXPECT_FLOAT_EQ(record.secondExpansion, 2);

    record.timebaseIndex = 11;  // 5 us/div, shown at 2 us/div
    record.samplesPerPoint = 2;
    Ref_ComputeDisplayRatio(10, record);
    EXPECT_FLOAT_EQ(record.expansion, 1.25f);
    record.samplesPerPoint = 1;
    Ref_ComputeDisplayRatio(10, record);
    EXPECT_FLOAT_EQ(record.expansion, 2.5f);
    EXPECT_EQ(record.wholeRatio, 0);
}

// REF1 of `length` samples at horizontal position `position`, outside zoom.
WaveformRecord& PlaceRef1(int length, std::int32_t position) {
    WaveformRecord& header = RefRecords[0];
    header.kind = WaveformKind::Ch1;
    header.memoryLength = length;
    header.horizontalBase = position;
    header.horizontalAdjustment = 0;
    return header;
}

TEST(ReferenceDisplay, TheWindowFollowsThePositionAndEndsAtTheData) {
    DisplayRecord record;
    record.timebaseIndex = 12;
    record.recordLength = 10'000;
    record.samplesPerPoint = 10;
    Ref_ComputeDisplayRatio(12, record);

    PlaceRef1(10'000, 0);
    Ref_ComputeDisplayWindow(0, record, false);
    EXPECT_EQ(record.window.firstSample, 0);
    EXPECT_EQ(record.window.lastSample, 9'999);
    EXPECT_EQ(record.window.firstPixel, 0);
    EXPECT_EQ(record.window.lastPixel, 749);

    PlaceRef1(10'000, 200).horizontalAdjustment = 50;  // a quarter of the screen to the right
    Ref_ComputeDisplayWindow(0, record, false);
    EXPECT_EQ(record.window.firstSample, 2'500);
    EXPECT_EQ(record.window.lastSample, 9'999);
    EXPECT_EQ(record.window.lastPixel, 561);

    PlaceRef1(10'000, 2'000);  // all of it off the screen
    Ref_ComputeDisplayWindow(0, record, false);
    EXPECT_EQ(record.window.firstSample, 0);
    EXPECT_EQ(record.window.lastSample, 0);
}

// In the zoom window of a zoom acquisition a reference stands at the zoom's place for it, and the zoom window's markers
// go there; the main window, and a spectrum anywhere, keep the reference's own position.
TEST(ReferenceDisplay, OnlyTheZoomWindowOfAZoomAcquisitionFollowsTheZoom) {
    const HorizontalSettings main = AcqMainTimebase, zoom = AcqZoomTimebase;
    AcqMainTimebase.index = 12;  // 10 us/div
    AcqMainTimebase.displayMode = DisplayMode::Zoom;
    AcqMainTimebase.position = 0;
    AcqZoomTimebase.index = 10;  // 2 us/div, five times faster
    AcqZoomTimebase.position = 100;
    for (const auto& [kind, zoomWindow, follows] : {std::tuple{WaveformKind::Ch1, true, true},
                                                    {WaveformKind::Ch1, false, false},
                                                    {WaveformKind::Fft, true, false}}) {
        WaveformRecord& header = PlaceRef1(10'000, 0);
        header.kind = kind;
        header.timebaseIndex = 12;
        header.horizontalPositionText = "0.000s";
        ReferencePropertyRecord& properties = Chan_SourceProperties(ReferenceSource(0));
        properties.zoomPosition = -1;
        DisplayRecord record;
        record.timebaseIndex = 12;
        record.recordLength = 10'000;
        record.samplesPerPoint = 10;
        Ref_ComputeDisplayRatio(zoomWindow ? 10 : 12, record);
        Ref_ComputeDisplayWindow(0, record, zoomWindow);
        // A reference of the main timebase stands where the zoom does.
        EXPECT_EQ(properties.zoomPosition, follows ? 100 : -1) << static_cast<int>(kind) << zoomWindow;
    }
    AcqMainTimebase = main;
    AcqZoomTimebase = zoom;
    PlaceRef1(0, 0);
}

// An expanded window notes where its expansion starts in the data and its phase, from the position in display points;
// both are truncated towards zero, and a negative position counts half a screen the other way.
TEST(ReferenceDisplay, AnExpandedWindowNotesTheStartAndPhaseOfItsExpansion) {
    struct Case {
        float samplesPerPoint;
        std::int64_t position, start, phase;
    };
    for (const Case& c : {Case{0.5f, 0, -150, 0}, Case{0.5f, -100, 300, 1'000}, Case{0.4f, 1, -99, 2}}) {
        PlaceRef1(500, static_cast<std::int32_t>(c.position));
        DisplayRecord record;
        record.timebaseIndex = 12;
        record.recordLength = 500;
        record.samplesPerPoint = c.samplesPerPoint;
        record.centredStart = 100;
        Ref_ComputeDisplayRatio(12, record);
        ASSERT_EQ(record.wholeRatio, 0);
        Ref_ComputeDisplayWindow(0, record, false);
        EXPECT_EQ(record.decimationStart, c.start) << c.samplesPerPoint << " " << c.position;
        EXPECT_EQ(record.decimationPhase, c.phase) << c.samplesPerPoint << " " << c.position;
    }
}

// Data of fewer samples than display points: only equivalent-time data has a sample for each point at its own timebase;
// real-time and sin(x)/x data are expanded over the screen.
TEST(ReferenceDisplay, OnlyEquivalentTimeDataIsShownAPointASample) {
    for (const auto& [interpolationClass, wholeRatio, expansion] :
         {std::tuple{EquivalentTimeClass, 1, 1.0f}, {RealTimeClass, 0, 2.0f}, {4, 0, 2.0f}}) {
        DisplayRecord record;
        record.timebaseIndex = 12;
        record.recordLength = 500;
        record.samplesPerPoint = 0.5f;
        record.interpolationClass = interpolationClass;
        Ref_ComputeDisplayRatio(12, record);
        EXPECT_EQ(record.wholeRatio, wholeRatio) << interpolationClass;
        EXPECT_FLOAT_EQ(record.expansion, expansion) << interpolationClass;
    }
}

// The trigger sample counts display points at the data's timebase. At twice the points a sample it moves the trace by
// twice its value for equivalent-time data, by that times the samples a point for real-time data, and by the ratio of
// the timebases for sin(x)/x data.
TEST(ReferenceDisplay, TheTriggerSampleMovesTheTraceAsTheDataWasMade) {
    std::vector<std::uint16_t> samples(4000);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint16_t>((i * 37) % 256);
    const auto draw = [&](int interpolationClass, int triggerSample, double position) {
        DisplayRecord data;
        data.samplesPerPoint = 8;
        data.timeRatio = 0.0625f;  // 8 samples a point shown 16 times faster: 2 points a sample
        data.triggerSample = triggerSample;
        data.interpolationClass = interpolationClass;
        std::vector<Code> out(WindowPoints);
        Ref_InterpolatePoints(data, 2, samples, position, out);
        return out;
    };
    constexpr int Trigger = 4;
    for (const auto& [interpolationClass, shift] :
         {std::pair{EquivalentTimeClass, 2 * Trigger}, {RealTimeClass, 8 * 2 * Trigger}, {5, 16 * Trigger}}) {
        const std::vector<Code> centred = draw(interpolationClass, 0, 100);
        EXPECT_EQ(draw(interpolationClass, Trigger, 100 + shift), centred) << interpolationClass;
        EXPECT_NE(draw(interpolationClass, Trigger, 100), centred) << interpolationClass;
    }
}

// A slot with display buffers, as the acquisition engine gives them at start-up.
// A record put into a slot, which then counts as saved, as the save and recall actions mark it.
bool CommitSaved(int reference, const WaveformRecord& record, RefRecordOrigin origin = RefRecordOrigin::Capture) {
    if (!Ref_CommitRecord(reference, record, origin)) return false;
    SaveRecallSettings.refSaved[static_cast<std::size_t>(reference)] = 1;
    return true;
}

class ReferenceSlotTest : public testing::Test {
protected:
    void SetUp() override {
        platform::InstallBoard(board_);
        for (int reference = 0; reference < MaxReferences; ++reference) {
            buffers_[reference].assign(MaxWaveformPoints, 0);
            AcqDisplayRecords[Index(ReferenceSource(reference))].samples = buffers_[reference];
            Ref_ClearRecord(reference);
        }
        SaveRecallSettings = {};
        AcqMainTimebase = {};
        RefOverRangeMask = 0;
    }
    void TearDown() override {
        for (int reference = 0; reference < MaxReferences; ++reference)
            AcqDisplayRecords[Index(ReferenceSource(reference))].samples = {};
        SaveRecallSettings = {};
    }

    static std::unique_ptr<WaveformRecord> Capture(int length = 10'000) {
        auto record = std::make_unique<WaveformRecord>();
        Ref_ResetSlotHeader(*record);
        record->memoryLength = length;
        record->timebaseIndex = 12;
        record->horizontalScale = "10us";
        record->verticalScaleIndex = 7;
        record->probeRatioIndex = ProbeTimesOne;
        for (int i = 0; i < length; ++i)
            record->samples[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(i % 200);
        return record;
    }

    std::array<std::vector<Code>, MaxReferences> buffers_;
    sim::Board board_{4};  // showing and hiding a trace writes the display controller
};

// Putting a record into a slot does not make it saved: the save or recall that put it there says so.
TEST_F(ReferenceSlotTest, ACommittedRecordIsNotYetSaved) {
    ASSERT_TRUE(Ref_CommitRecord(3, *Capture()));
    EXPECT_EQ(SaveRecallSettings.refSaved[3], 0);
}

TEST_F(ReferenceSlotTest, ARecordThatMakesNoSenseLeavesTheSlotAsItWas) {
    ASSERT_TRUE(CommitSaved(0, *Capture()));
    const std::vector<std::uint16_t> before(RefRecords[0].samples.begin(), RefRecords[0].samples.begin() + 10'000);

    for (const auto& spoil : std::vector<void (*)(WaveformRecord&)>{
             [](WaveformRecord& r) { r.memoryLength = 0; },
             [](WaveformRecord& r) { r.memoryLength = MaxWaveformPoints + 1; },
             [](WaveformRecord& r) { r.timebaseIndex = TimebaseCount; },
             [](WaveformRecord& r) { r.verticalScaleIndex = ChannelScaleSteps; },
             [](WaveformRecord& r) { r.verticalFineNumber = 5; },
             [](WaveformRecord& r) { r.probeRatioIndex = -1; },
         }) {
        auto bad = Capture();
        std::ranges::fill(bad->samples, 7);
        spoil(*bad);
        EXPECT_FALSE(Ref_CommitRecord(0, *bad));
        EXPECT_EQ(RefRecords[0].memoryLength, 10'000);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), RefRecords[0].samples.begin()));
    }
    EXPECT_FALSE(Ref_CommitRecord(1, *Capture(0)));
    EXPECT_FALSE(RefSaved(1));  // marked only once written
}

// A reference's own file is read while the settings backup keeps away from it, and not while the backup runs.
TEST_F(ReferenceSlotTest, AFileIsReadOnlyOutsideTheBackup) {
    const TemporaryRoot root;
    std::filesystem::create_directories(root.path(std::string(WaveFolder)));
    ASSERT_TRUE(platform::WriteFile(std::string(WaveFolder) + "/" + Save_RefFileName(0),
                                    Save_EncodeLsf(*Capture(1000), HeaderExtras{})));
    std::future<bool> read;
    {
        const std::scoped_lock backup(BackupLock);
        read = std::async(std::launch::async,
                          [] { return Recall_ReadWaveformFile(Ref_OwnFilePath(0), 0, RefStore::Keep); });
        EXPECT_EQ(read.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    }
    EXPECT_TRUE(read.get());
    EXPECT_EQ(RefRecords[0].memoryLength, 1000);
}

// The file of a whole record fits the reader's area; a longer file is refused and leaves the slot as it was.
TEST_F(ReferenceSlotTest, AFileLongerThanAWholeRecordIsRefused) {
    const TemporaryRoot root;
    std::filesystem::create_directories(root.path(std::string(WaveFolder)));
    const std::string path = std::string(WaveFolder) + "/" + Save_RefFileName(0);
    std::vector<std::uint8_t> whole = Save_EncodeLsf(*Capture(MaxWaveformPoints), HeaderExtras{});
    ASSERT_TRUE(platform::WriteFile(path, whole));
    ASSERT_TRUE(Recall_ReadWaveformFile(path, 0, RefStore::Store));
    EXPECT_EQ(RefRecords[0].memoryLength, MaxWaveformPoints);

    std::vector<std::uint8_t> padded = Save_EncodeLsf(*Capture(1000), HeaderExtras{});
    padded.resize(2'400'001, ' ');
    ASSERT_TRUE(platform::WriteFile(path, padded));
    EXPECT_FALSE(Recall_ReadWaveformFile(path, 0, RefStore::Store));
    EXPECT_EQ(RefRecords[0].memoryLength, MaxWaveformPoints);
}

// A reference shown at another timebase than that of its capture keeps its samples at the capture's: read back from
// its file, where the old scale says which that was, and copied into another slot.
// A template goes to its file at one sample a display point, and both of its reference's windows take that step; any
// other reference keeps the step it is shown at.
TEST_F(ReferenceSlotTest, ATemplateIsWrittenAtOneSampleAPoint) {
    const TemporaryRoot root;
    auto shape = Capture(1000);
    shape->kind = WaveformKind::Template;
    ASSERT_TRUE(CommitSaved(1, *shape));
    ASSERT_TRUE(CommitSaved(2, *Capture()));
    for (const int reference : {1, 2}) {
        const int source = Index(ReferenceSource(reference));
        AcqDisplayRecords[source].samplesPerPoint = AcqZoomDisplayRecords[source].samplesPerPoint = 20;
    }
    ASSERT_TRUE(Save_StoreReferenceFile(1));
    ASSERT_TRUE(Save_StoreReferenceAs(2, "Wave3.LSF"));

    const int templateSource = Index(ReferenceSource(1)), otherSource = Index(ReferenceSource(2));
    EXPECT_EQ(AcqDisplayRecords[templateSource].samplesPerPoint, 1.0f);
    EXPECT_EQ(AcqZoomDisplayRecords[templateSource].samplesPerPoint, 1.0f);
    EXPECT_EQ(AcqDisplayRecords[otherSource].samplesPerPoint, 20.0f);
    EXPECT_TRUE(std::filesystem::is_regular_file(root.path(Ref_OwnFilePath(1))));
}

// A template in the save-target reference is written under the header and the label of a channel: its samples and
// the place where it was moved to stay, the reference holds it as a template from then on, and only a channel gives
// the header.
TEST_F(ReferenceSlotTest, ATemplateIsWrittenUnderTheHeaderOfAChannel) {
    const TemporaryRoot root;
    constexpr int Target = 2;
    const auto labels = AnalogLabelTable;
    AnalogLabelTable[0].assign("CLK");
    AnalogLabelTable[FirstRefLabel + Target].assign("GOLD");
    ASSERT_TRUE(CommitSaved(Target, *Capture(1000)));
    RefRecords[Target].verticalAdjustment = 5;
    SaveRecallSettings.targetReference = Target;
    const std::string path = root.path(Ref_OwnFilePath(Target));
    constexpr int Math = 4;
    EXPECT_EQ(Save_WriteLsfFile(LsfMode::Template, Math), LsfCaptureRefused);
    EXPECT_NE(RefRecords[Target].kind, WaveformKind::Template);
    EXPECT_FALSE(std::filesystem::exists(path));

    const int position = RefRecords[Target].verticalPosition + 5;
    PanelPaintFlags.clear();
    ASSERT_EQ(Save_WriteLsfFile(LsfMode::Template, 0), 0);
    const WaveformRecord& record = RefRecords[Target];
    EXPECT_EQ(record.kind, WaveformKind::Template);
    EXPECT_EQ(record.memoryLength, TemplateRecordPoints);
    EXPECT_EQ(record.verticalPosition + record.verticalAdjustment, position);
    EXPECT_EQ(record.samples[199], 199);
    EXPECT_TRUE(PanelPaintFlags.test(Panel::ShownPanels));
    const auto bytes = platform::ReadFile(Ref_OwnFilePath(Target), 1 << 20);
    ASSERT_TRUE(bytes);
    const std::string file(bytes->begin(), bytes->end());
    EXPECT_NE(file.find(";Source,Go-NoGo;"), std::string::npos);
    EXPECT_NE(file.find(";Memory Length,1000;"), std::string::npos);
    EXPECT_NE(file.find(";Label,CLK;"), std::string::npos);
    AnalogLabelTable = labels;
}

TEST_F(ReferenceSlotTest, TheSamplesKeepTheTimebaseOfTheirCapture) {
    constexpr int Captured = 12, Shown = 13;  // 10 us and 20 us a division
    const auto& data = [](int reference) -> const DisplayRecord& {
        return AcqDisplayRecords[Index(ReferenceSource(reference))];
    };
    auto record = Capture(1000);
    record->horizontalOldScale = "10us";
    record->timebaseIndex = Shown;
    record->horizontalScale = "20us";
    WaveformRecord read;
    ASSERT_EQ(Recall_DecodeLsf(Save_EncodeLsf(*record, HeaderExtras{}), read).fault, HeaderFault::None);
    ASSERT_TRUE(CommitSaved(0, read));
    EXPECT_EQ(RefRecords[0].timebaseIndex, Shown);
    EXPECT_EQ(data(0).timebaseIndex, Captured);
    EXPECT_EQ(Chan_SourceProperties(ReferenceSource(0)).timebaseIndex, Captured);

    ASSERT_TRUE(CommitSaved(1, *Capture(1000)));
    Ref_SetTimebaseIndex(1, Shown);
    ASSERT_TRUE(CommitSaved(2, RefRecords[1]));
    EXPECT_EQ(data(2).timebaseIndex, Captured);
    EXPECT_FLOAT_EQ(data(2).timeRatio, data(0).timeRatio);
}

// How a file's data was made comes with it: a short equivalent-time record is drawn a point a sample, a real-time one
// over the screen.
TEST_F(ReferenceSlotTest, AShortRecordIsDrawnAsItsDataWasMade) {
    const DisplayRecord& shown = AcqDisplayRecords[Index(ReferenceSource(0))];
    auto record = Capture(500);
    record->sincMode = EquivalentTimeClass;
    ASSERT_TRUE(CommitSaved(0, *record));
    EXPECT_EQ(shown.wholeRatio, 1);
    record->sincMode = RealTimeClass;
    ASSERT_TRUE(CommitSaved(0, *record));
    EXPECT_EQ(shown.wholeRatio, 0);
    EXPECT_FLOAT_EQ(shown.expansion, 2);
}

// What the reference offers math as a source: its kind, its samples and, of a spectrum, the hertz a division at which
// it was taken.
TEST_F(ReferenceSlotTest, ACommittedReferenceDescribesItselfAsASource) {
    auto captured = Capture();
    captured->mathOperation = 3;  // as a file may state it of a channel: no operation of a channel's
    ASSERT_TRUE(CommitSaved(0, *captured));
    const ReferencePropertyRecord& channel = Chan_SourceProperties(ReferenceSource(0));
    std::int32_t operation = -1;
    ASSERT_TRUE(Chan_GetSourceProperty(ReferenceSource(0), Index(ReferenceProperty::MathOperation), operation));
    EXPECT_EQ(operation, 0);
    EXPECT_FALSE(channel.spectrum);
    EXPECT_EQ(channel.recordLength, 10'000);
    EXPECT_EQ(channel.hertzPerDiv, 0u);

    auto spectrum = Capture(1000);
    spectrum->kind = WaveformKind::Fft;
    spectrum->verticalScaleIndex = 2;  // 5 dB a division
    spectrum->horizontalScale = spectrum->horizontalOldScale = "2.50KHz";
    spectrum->timebaseIndex = 0;
    // Only a spectrum read from a file is marked as one; a captured spectrum is not. A captured one is timed by the
    // live record of the FFT's source, a spectrum from a file by its own header.
    const MathSettingsRecord math = std::exchange(MathSettings, {});
    MathSettings.type = MathType::Fft;
    MathSettings.fftSource = TraceSource::Ch2;
    const int liveTimebase = std::exchange(AcqDisplayRecords[Index(TraceSource::Ch2)].timebaseIndex, 17);
    const auto timebase = [] {
        std::int32_t index = -1;
        EXPECT_TRUE(Chan_GetSourceProperty(ReferenceSource(1), Index(ReferenceProperty::TimebaseIndex), index));
        return index;
    };
    ASSERT_TRUE(CommitSaved(1, *spectrum));
    const ReferencePropertyRecord& properties = Chan_SourceProperties(ReferenceSource(1));
    EXPECT_FALSE(properties.spectrum);
    EXPECT_EQ(timebase(), 17);
    ASSERT_TRUE(CommitSaved(1, *spectrum, RefRecordOrigin::File));
    EXPECT_TRUE(properties.spectrum);
    EXPECT_EQ(timebase(), 0);
    AcqDisplayRecords[Index(TraceSource::Ch2)].timebaseIndex = liveTimebase;
    MathSettings = math;
    EXPECT_EQ(properties.hertzPerDiv, 2500u);
    std::int32_t hertz = 0;  // the key that the readers of a reference's properties know it by
    ASSERT_TRUE(Chan_GetSourceProperty(ReferenceSource(1), Index(ReferenceProperty::HertzPerDiv), hertz));
    EXPECT_EQ(hertz, 2500);
    EXPECT_EQ(Index(ReferenceProperty::HertzPerDiv), 14);

    // A linear spectrum has the eighteen steps of its FFT, 2 mV to 1 kV rms a division.
    spectrum->kind = WaveformKind::FftRms;
    spectrum->verticalScaleIndex = 15;
    ASSERT_TRUE(CommitSaved(2, *spectrum));
    EXPECT_EQ(Chan_SourceProperties(ReferenceSource(2)).scaleIndex, 15);
}

// A spectrum keeps its scale and position: its vertical and horizontal keys are greyed, and neither a press nor the
// knob changes it.
TEST_F(ReferenceSlotTest, TheSideKeysOfASpectrumAreGreyedAndChangeNothing) {
    Menu_RegisterAll();
    auto spectrum = Capture(1000);
    spectrum->kind = WaveformKind::Fft;
    spectrum->verticalScaleIndex = 2;  // 5 dB a division
    ASSERT_TRUE(CommitSaved(0, *spectrum));
    MenuState.side = SideMenu::Ref1;
    const int scale = RefRecords[0].verticalScaleIndex;
    for (const int key : {1, 2}) {
        const MenuItemRecord& side = Menu_KeyOf(SideMenu::Ref1, key);
        EXPECT_TRUE(Menu_IsSideItemGreyed(key)) << key;
        const RefVerticalTarget vertical = RefVertKnobTarget;
        const RefHorizontalTarget horizontal = RefHorKnobTarget;
        side.press();
        side.knob(3);
        EXPECT_EQ(RefVertKnobTarget, vertical) << key;
        EXPECT_EQ(RefHorKnobTarget, horizontal) << key;
        EXPECT_EQ(RefRecords[0].verticalScaleIndex, scale) << key;
        EXPECT_EQ(RefRecords[0].horizontalAdjustment, 0) << key;
    }
    MenuState.side = SideMenu::None;
}

// While the information window of side key 4 is up, the value pop-ups stay hidden: drawing it raises the dialog flag,
// and taking it down lowers the flag again.
TEST_F(ReferenceSlotTest, TheInformationWindowHoldsBackTheValuePopups) {
    static sim::Memory screen{platform::display::ScreenMemoryBytes};
    board_.attach(platform::display::ScreenMemoryBase, platform::display::ScreenMemoryBytes, screen);
    GrOpen();
    Gui_CreateGraphicsContexts();
    Gui_CreateWindows();
    Menu_RegisterAll();
    ASSERT_TRUE(CommitSaved(0, *Capture()));
    MenuState.side = SideMenu::Ref1;
    DialogOpenFlag = false;
    Menu_KeyOf(SideMenu::Ref1, 4).press();
    EXPECT_FALSE(DialogOpenFlag) << "raised by the drawing, not by the key";
    Ref_ServeInfoOpen();
    EXPECT_TRUE(DialogOpenFlag);
    Ref_CloseInfoWindow();
    EXPECT_TRUE(DialogOpenFlag) << "still up until the close service takes it down";
    Ref_ServeInfoClose();
    EXPECT_FALSE(DialogOpenFlag);
    MenuState.side = SideMenu::None;
}

// The knob on REF1's keys does to REF1 what the steps below do to an equal REF2: the scales and the horizontal
// position move against the count, the vertical position with it.
TEST_F(ReferenceSlotTest, TheKnobStepsTheReferenceInTheDirectionOfItsTarget) {
    Menu_RegisterAll();
    MenuState.side = SideMenu::Ref1;
    const auto same = [] {
        const WaveformRecord &turned = RefRecords[0], &stepped = RefRecords[1];
        return turned.verticalScaleIndex == stepped.verticalScaleIndex &&
               turned.verticalFineNumber == stepped.verticalFineNumber &&
               turned.verticalPosition == stepped.verticalPosition &&
               turned.horizontalAdjustment == stepped.horizontalAdjustment &&
               turned.horizontalScale.str() == stepped.horizontalScale.str();
    };
    struct Case {
        int key;
        RefVerticalTarget vertical;
        RefHorizontalTarget horizontal;
        std::function<void()> step;
    };
    constexpr int Count = 3;  // the position curve's step for it is 5
    for (const Case& c : {Case{1, RefVerticalTarget::Scale, {}, [] { Ref_StepScale(1, 1); }},
                          Case{1, RefVerticalTarget::Position, {}, [] { Ref_MovePosition(1, -Count); }},
                          Case{2, {}, RefHorizontalTarget::Timebase, [] { Ref_StepTimebase(1, 1); }},
                          Case{2, {}, RefHorizontalTarget::Position, [] { Ref_MoveHorPosition(1, 5); }}}) {
        ASSERT_TRUE(CommitSaved(0, *Capture()));
        ASSERT_TRUE(CommitSaved(1, *Capture()));
        RefVertKnobTarget = c.vertical;
        RefHorKnobTarget = c.horizontal;
        Menu_KeyOf(SideMenu::Ref1, c.key).knob(Count);
        c.step();
        EXPECT_TRUE(same()) << "key " << c.key << " targets " << int(c.vertical) << int(c.horizontal);
    }
    RefVertKnobTarget = {};
    RefHorKnobTarget = {};
    MenuState.side = SideMenu::None;
}

// A new scale of REF1 has the math computed again when math other than an FFT takes REF1 as its first source; a
// position step, another first source, an FFT or math that is off ask for nothing.
TEST_F(ReferenceSlotTest, AScaleStepRecomputesTheMathTakenFromTheReference) {
    Acq_BecomeServer();
    Menu_RegisterAll();
    MenuState.side = SideMenu::Ref1;
    struct Case {
        RefVerticalTarget target;
        MathType type;
        TraceSource first;
        std::uint8_t shown;
        bool recomputed;
    };
    constexpr auto Scale = RefVerticalTarget::Scale, Position = RefVerticalTarget::Position;
    for (const Case c : {Case{Scale, MathType::Dual, TraceSource::Ref1, 1, true},
                         {Position, MathType::Dual, TraceSource::Ref1, 1, false},
                         {Scale, MathType::Dual, TraceSource::Ref2, 1, false},
                         {Scale, MathType::Dual, TraceSource::Ref1, 0, false},
                         {Scale, MathType::Fft, TraceSource::Ref1, 1, false}}) {
        ASSERT_TRUE(CommitSaved(0, *Capture()));
        MathSettings = {};
        MathSettings.type = c.type;
        MathSettings.shown = c.shown;
        MathSettings.dualSource1 = MathSettings.fftSource = c.first;
        RefVertKnobTarget = c.target;
        AcqRequest.take();
        Menu_KeyOf(SideMenu::Ref1, 1).knob(1);
        EXPECT_EQ(AcqRequest.take().test(AcqJob::MathRecompute), c.recomputed)
            << "type " << int(c.type) << " source " << int(c.first) << " shown " << int(c.shown);
    }
    MathSettings = {};
    RefVertKnobTarget = {};
    MenuState.side = SideMenu::None;
}

// A step of one reference asks for that reference to be drawn again, by its number.
TEST_F(ReferenceSlotTest, AStepAsksForItsOwnReferenceToBeDrawnAgain) {
    constexpr int Reference = 2;
    for (const auto& step : std::initializer_list<std::function<void()>>{
             [] { Ref_StepScale(Reference, 1); }, [] { Ref_MovePosition(Reference, 4); },
             [] { Ref_StepTimebase(Reference, 1); }, [] { Ref_MoveHorPosition(Reference, 5); }}) {
        ASSERT_TRUE(CommitSaved(Reference, *Capture()));
        AcqRefRedisplay.take();
        AcqRefRedisplayIndex = 0;
        step();
        EXPECT_TRUE(AcqRefRedisplay.take().test(RefRedisplay::Shown));
        EXPECT_EQ(AcqRefRedisplayIndex, Reference);
    }
}

// The horizontal knob, on either target, asks for every shown panel that tells a time to be painted again.
TEST_F(ReferenceSlotTest, AHorizontalKnobStepRepaintsTheShownPanels) {
    ASSERT_TRUE(CommitSaved(0, *Capture()));
    for (const RefHorizontalTarget target : {RefHorizontalTarget::Timebase, RefHorizontalTarget::Position}) {
        RefHorKnobTarget = target;
        PanelPaintFlags.take();
        Ref_HorizontalKnob(0, -1);
        EXPECT_TRUE(PanelPaintFlags.take().test(Panel::ShownPanels)) << static_cast<int>(target);
    }
    RefHorKnobTarget = {};
}

TEST_F(ReferenceSlotTest, TheRefKeyOnAnEmptySlotDoesNothing) {
    EXPECT_TRUE(Ref_SelectToggle(2));
    EXPECT_FALSE(RefShown(2));
    EXPECT_EQ(RefRecords[2].date.str(), "----");
}

TEST_F(ReferenceSlotTest, TheRefKeyShowsSelectsAndHandsOnTheSelection) {
    for (int reference : {0, 1}) ASSERT_TRUE(CommitSaved(reference, *Capture()));
    BottomMenuState& menu = MenuKeyState[BottomMenu::Reference];
    menu = {};

    EXPECT_FALSE(Ref_SelectToggle(0));  // nothing selected: shown, and the menu selects it
    EXPECT_TRUE(RefShown(0));
    menu.selectedKey = 1;
    EXPECT_FALSE(Ref_SelectToggle(1));  // another one is selected: shown too
    EXPECT_TRUE(RefShown(1));
    EXPECT_EQ(DisplaySettings.selectedTrace, TraceSource::Ref2);

    menu.selectedKey = 2;
    EXPECT_TRUE(Ref_SelectToggle(1));  // the selected one: hidden, and REF1 takes over
    EXPECT_FALSE(RefShown(1));
    EXPECT_EQ(Ref_Selected(), 0);
    EXPECT_EQ(DisplaySettings.selectedTrace, TraceSource::Ref1);

    EXPECT_FALSE(Ref_SelectToggle(0));  // the last one shown goes, and nothing takes over
    EXPECT_FALSE(RefShown(0));
    ASSERT_EQ(Ref_Selected(), 0);
    EXPECT_TRUE(Ref_SelectToggle(0));  // the selected one again: shown, and it is the first shown, so it stays selected
    EXPECT_TRUE(RefShown(0));
    EXPECT_EQ(Ref_Selected(), 0);
    menu = {};
}

// The REF key moves the boxes under the waveforms and the readouts in the row of the references: both words ask for
// them, to be erased and painted again; a split layout adds the badges of its windows, and math its box.
TEST_F(ReferenceSlotTest, TheRefKeyRebuildsThePanelsItMoves) {
    Acq_BecomeServer();
    ASSERT_TRUE(CommitSaved(0, *Capture()));
    const auto math = MathSettings.shown;
    MathSettings.shown = 1;
    const Flags<Panel> moved =
        InfoBoxes | Panel::Counter | Panel::InfoStrip | Panel::SegmentInfo | BadgeRowReadouts | Panel::Math;
    for (const DisplayLayout layout : {DisplayLayout::Single, DisplayLayout::TwoWindows}) {
        SCOPED_TRACE(static_cast<int>(layout));
        DisplaySettings.displayLayout = layout;
        MenuKeyState[BottomMenu::Reference] = {};
        SaveRecallSettings.refShown[0] = 0;
        PanelPaintFlags.clear();
        PanelEraseFlags.clear();
        ASSERT_FALSE(Ref_SelectToggle(0));
        for (const auto& word : {&PanelPaintFlags, &PanelEraseFlags}) {
            EXPECT_TRUE(word->testAll(moved));
            EXPECT_EQ(word->test(Panel::AcqStateAll), layout != DisplayLayout::Single);
        }
    }
    MathSettings.shown = math;
    DisplaySettings = {};
    MenuKeyState[BottomMenu::Reference] = {};
}

// A split layout picks no window once the last trace of its windows is gone, and then nothing is selected; while
// other windows show something the first of them is picked.
TEST_F(ReferenceSlotTest, AWindowIsPickedOnlyWhileOneShowsSomething) {
    Acq_BecomeServer();  // nothing serves the passes that a layout change waits for
    for (int reference : {0, 2}) ASSERT_TRUE(CommitSaved(reference, *Capture()));
    const auto channels = Channels;
    for (auto& channel : Channels) channel.display = 0;
    BottomMenuState& menu = MenuKeyState[BottomMenu::Reference];

    for (const DisplayLayout layout : {DisplayLayout::Single, DisplayLayout::TwoWindows, DisplayLayout::FourWindows}) {
        SCOPED_TRACE(static_cast<int>(layout));
        DisplaySettings.displayLayout = layout;
        DisplaySettings.selectedWaveWindow[OfTwoWindows] = DisplaySettings.selectedWaveWindow[OfFourWindows] = 0;
        menu = {};
        ASSERT_FALSE(Ref_SelectToggle(2));
        menu.selectedKey = 3;
        ASSERT_FALSE(Ref_SelectToggle(0));
        EXPECT_EQ(SelectedWaveWindow(), 0);

        menu.selectedKey = 1;
        EXPECT_TRUE(Ref_SelectToggle(0));  // REF1 goes: REF3's window, the first that shows something
        EXPECT_EQ(SelectedWaveWindow(), layout == DisplayLayout::FourWindows ? 2 : 0);
        EXPECT_EQ(DisplaySettings.selectedTrace, TraceSource::Ref3);

        ASSERT_EQ(Ref_Selected(), 2);
        EXPECT_FALSE(Ref_SelectToggle(2));  // the last one goes
        EXPECT_EQ(DisplaySettings.selectedWaveWindow[OfTwoWindows], NoWaveWindow);
        EXPECT_EQ(DisplaySettings.selectedWaveWindow[OfFourWindows], NoWaveWindow);
        EXPECT_EQ(SelectedWaveWindow(), layout == DisplayLayout::Single ? 0 : -1);
        EXPECT_EQ(DisplaySettings.selectedTrace, TraceSource::None);
    }
    DisplaySettings = {};
    Channels = channels;
    menu = {};
}

// When the second of two windows empties, the first is picked with the trace its cursors measured, as long as that
// window still shows it.
TEST_F(ReferenceSlotTest, TheFirstWindowTakesBackTheTraceItsCursorsMeasured) {
    Acq_BecomeServer();
    for (int reference : {0, 1}) ASSERT_TRUE(CommitSaved(reference, *Capture()));
    const auto channels = Channels;
    for (auto& channel : Channels) channel.display = 0;
    Channels[0].display = 1;
    BottomMenuState& menu = MenuKeyState[BottomMenu::Reference];
    DisplaySettings.displayLayout = DisplayLayout::TwoWindows;

    const std::pair<CursorSource, TraceSource> cases[] = {
        {CursorSource::Ref1, TraceSource::Ref1},  // the window's other trace
        {CursorSource::Ch1, TraceSource::Ch1},
        {CursorSource::Ch3, TraceSource::Ch1},  // not a trace of this window
    };
    for (const auto& [measured, selected] : cases) {
        SCOPED_TRACE(static_cast<int>(measured));
        for (int reference : {0, 1}) SaveRecallSettings.refShown[static_cast<std::size_t>(reference)] = 1;
        DisplaySettings.splitWindowSource = {TraceSource::Ch1, TraceSource::None};
        DisplaySettings.selectedWaveWindow[OfTwoWindows] = 1;
        CursorSets.split[0].source = measured;
        menu = {.selectedKey = 2};
        EXPECT_TRUE(Ref_SelectToggle(1));  // REF2 goes, and REF1 takes over the reference menu
        EXPECT_EQ(DisplaySettings.selectedWaveWindow[OfTwoWindows], 0);
        EXPECT_EQ(DisplaySettings.selectedTrace, selected);
    }
    DisplaySettings = {};
    CursorSets = DefaultCursorSets();
    Channels = channels;
    menu = {};
}

// Two windows, the first showing only REF1 and the second measuring with its cursors: hiding REF1 rebuilds the
// windows' readouts from scratch: a request still pending, here one of the XY view's, is dropped.
TEST_F(ReferenceSlotTest, HidingTheFirstWindowsOnlyTraceStartsTheReadoutsOver) {
    Acq_BecomeServer();
    for (int reference : {0, 1}) ASSERT_TRUE(CommitSaved(reference, *Capture()));
    const auto channels = Channels;
    for (auto& channel : Channels) channel.display = 0;
    for (int reference : {0, 1}) SaveRecallSettings.refShown[static_cast<std::size_t>(reference)] = 1;
    DisplaySettings.displayLayout = DisplayLayout::TwoWindows;
    CursorSets.split[1].mode = CursorMode::Time;
    MenuKeyState[BottomMenu::Reference] = {.selectedKey = 1};
    WaveAreaRequestFlags.store(WaveArea::XyValues);
    LayoutRequestFlags.clear();

    Ref_SelectToggle(0);
    EXPECT_FALSE(RefShown(0));
    EXPECT_FALSE(WaveAreaRequestFlags.test(WaveArea::XyValues));
    EXPECT_TRUE(WaveAreaRequestFlags.testAll(WaveArea::PaintAllCursorBars | WaveArea::CloseAllCursorBars));
    EXPECT_TRUE(LayoutRequestFlags.test(LayoutRequest::Grids)) << "which asks for the readouts again";

    WaveAreaRequestFlags.clear();
    LayoutRequestFlags.clear();
    DisplaySettings = {};
    CursorSets = DefaultCursorSets();
    Channels = channels;
    MenuKeyState[BottomMenu::Reference] = {};
}

// Only the XY view refuses it; an application's view beside the traces still shows references.
TEST_F(ReferenceSlotTest, TheRefKeyIsRefusedInTheXyViewOnly) {
    ASSERT_TRUE(CommitSaved(0, *Capture()));
    MenuKeyState[BottomMenu::Reference] = {};
    DisplayModeState = DisplayMode::Xy;
    EXPECT_TRUE(Ref_SelectToggle(0));
    EXPECT_FALSE(RefShown(0));
    DisplayModeState = DisplayMode::Normal;
    ViewCode = View::TrendStrip;  // the data log's trend beside the traces
    EXPECT_FALSE(Ref_SelectToggle(0));
    ViewCode = View::Scope;
    EXPECT_TRUE(RefShown(0));
}

// An XY pair needs both references, each drawn a point a sample: a shown one brings its partner along when it can,
// and goes otherwise. The record length of 1000 is the one that is stretched over the screen.
TEST_F(ReferenceSlotTest, AnXyPairKeepsItsReferencesOnlyWhenBothCanBeDrawn) {
    constexpr int Empty = 0, Drawable = 10'000, Stretched = 1000;
    struct Case {
        const char* what;
        bool showFirst, showSecond;
        int firstLength, secondLength;
        bool switchedOff, firstAfter, secondAfter;
    };
    for (const bool secondPair : {false, true}) {
        for (const Case c : {
                 Case{"both shown and drawable", true, true, Drawable, Drawable, false, true, true},
                 Case{"both shown, one stretched", true, true, Drawable, Stretched, true, false, false},
                 Case{"the first brings its partner", true, false, Drawable, Drawable, false, true, true},
                 Case{"the second brings its partner", false, true, Drawable, Drawable, false, true, true},
                 Case{"the partner is stretched", true, false, Drawable, Stretched, true, false, false},
                 Case{"the partner's slot is empty", true, false, Drawable, Empty, true, false, false},
                 Case{"the shown one is stretched", false, true, Drawable, Stretched, true, false, false},
                 Case{"neither shown", false, false, Drawable, Drawable, false, false, false},
             }) {
            SCOPED_TRACE(std::string(c.what) + (secondPair ? ", REF3 and REF4" : ", REF1 and REF2"));
            SaveRecallSettings = {};
            for (int reference = 0; reference < MaxReferences; ++reference) Ref_ClearRecord(reference);
            const int first = secondPair ? 2 : 0, second = first + 1;
            for (const auto& [reference, length] :
                 {std::pair{first, c.firstLength}, std::pair{second, c.secondLength}}) {
                if (length == Empty) continue;
                ASSERT_TRUE(CommitSaved(reference, *Capture(length)));
            }
            SaveRecallSettings.refShown[first] = c.showFirst;
            SaveRecallSettings.refShown[second] = c.showSecond;
            const int otherPair = secondPair ? 0 : 2;
            SaveRecallSettings.refShown[otherPair] = 1;  // left alone, saved or not
            BottomMenuState& menu = MenuKeyState[BottomMenu::Reference];
            menu = {.selectedKey = first + 1, .side = SideMenu::Ref1 + first};

            EXPECT_EQ(secondPair ? Ref_CheckXyPair34() : Ref_CheckXyPair12(), c.switchedOff);
            EXPECT_EQ(RefShown(first), c.firstAfter);
            EXPECT_EQ(RefShown(second), c.secondAfter);
            EXPECT_TRUE(RefShown(otherPair));
            EXPECT_EQ(menu.selectedKey, c.switchedOff ? 0 : first + 1);
            menu = {};
        }
    }
}

TEST_F(ReferenceSlotTest, ScaleAndPositionStepsAreRefusedAtTheirLimits) {
    ASSERT_TRUE(CommitSaved(0, *Capture()));
    RefRecords[0].verticalScaleIndex = 13;
    Ref_StepScale(0, 1);
    EXPECT_EQ(RefRecords[0].verticalScaleIndex, 13);
    EXPECT_EQ(RefRecords[0].verticalFineNumber, 0);

    EXPECT_FALSE(Ref_StepTimebase(0, -13));  // below 1 ns/div
    EXPECT_TRUE(Ref_StepTimebase(0, 1));
    EXPECT_EQ(RefRecords[0].horizontalScale.str(), "20us");
    AcqDisplayRecords[Index(TraceSource::Ref1)].expansion = 400;
    EXPECT_FALSE(Ref_StepTimebase(0, -1));  // expanded far enough
    EXPECT_TRUE(Ref_StepTimebase(0, 1));    // slower is still allowed

    Ref_MoveHorPosition(0, 250);  // a quarter of the screen at 50 us/div
    EXPECT_EQ(RefRecords[0].horizontalPositionText.str(), "125.000us");
    // A position far past any record stays there instead of wrapping round to the other side.
    Ref_MoveHorPosition(0, INT32_MAX);
    EXPECT_EQ(RefRecords[0].horizontalPosition, INT32_MAX);
    Ref_MoveHorPosition(0, -INT32_MAX);
    EXPECT_EQ(RefRecords[0].horizontalPosition, 0);
    Ref_MoveHorPosition(0, 250);
    Ref_MovePosition(0, 25);  // a division at 10 V/div
    Ref_UpdatePositionText(0);
    EXPECT_EQ(RefRecords[0].verticalPositionText.str(), "10.00V");
    Ref_MovePosition(0, -25);  // back on the ground line: no prefix for nothing
    Ref_UpdatePositionText(0);
    EXPECT_EQ(RefRecords[0].verticalPositionText.str(), "0.000V");
}

TEST_F(ReferenceSlotTest, TheZoomNoticeHidesWhatCannotBeDrawnAndNamesIt) {
    for (int reference : {0, 1, 2}) ASSERT_TRUE(CommitSaved(reference, *Capture()));
    SaveRecallSettings.refShown = {1, 0, 1, 0};
    RefOverRangeMask = 0b0111;

    Ref_ServiceOverRangeNotice();  // outside the zoom window the mask waits
    EXPECT_EQ(RefOverRangeMask, 0b0111);
    EXPECT_TRUE(RefShown(0));

    AcqMainTimebase.displayMode = DisplayMode::Zoom;
    MenuState.bottom = MenuState.pendingBottom = BottomMenu::Reference;
    MenuRequests.clear();
    Ref_ServiceOverRangeNotice();
    EXPECT_EQ(RefOverRangeMask, 0);
    EXPECT_FALSE(RefShown(0));
    EXPECT_FALSE(RefShown(2));
    // The reference menu is closed and brought back, so that no side menu of a hidden reference stays open.
    EXPECT_TRUE(MenuRequests.test(MenuRequest::SwitchBottom));
}

}  // namespace

namespace {

TEST(ReferenceStage, AnUnfilledRollRecordIsBlankedWithinItsLength) {
    struct Case {
        int length;
        std::uint32_t lastDot;
        int blanked;
    };
    auto record = std::make_unique<WaveformRecord>();
    for (const Case c : {Case{1000, 400, 600}, Case{1000, 5000, 0}, Case{MaxWaveformPoints + 7, 0, MaxWaveformPoints},
                         Case{-3, 10, 0}}) {
        std::ranges::fill(record->samples, 9);
        record->horizontalMode = WaveformTimeMode::Roll;
        record->displayFull = false;
        record->memoryLength = c.length;
        record->displayLastDot = c.lastDot;
        EXPECT_TRUE(Acq_BlankUnfilledRoll(*record));
        const auto zeros = std::ranges::count(record->samples, 0);
        EXPECT_EQ(zeros, c.blanked) << c.length << " " << c.lastDot;
    }
    record->displayFull = true;
    EXPECT_FALSE(Acq_BlankUnfilledRoll(*record));
}

}  // namespace

// The recall of a stored waveform into the target reference, from a slot of the wave folder or a file of the current
// folder, on the reference's own file.
class WaveformRecallTest : public ReferenceSlotTest {
protected:
    void SetUp() override {
        ReferenceSlotTest::SetUp();
        Acq_BecomeServer();  // nothing serves the passes that a recall in the XY view waits for
        std::filesystem::create_directories(root_.path(std::string(WaveFolder)));
        std::filesystem::create_directories(root_.path(FmCurrentFolder.path()));
        DisplayModeState = DisplayMode::Normal;
        FileErrorFlags.clear();
        Fm_ForgetFailure();
    }
    void TearDown() override {
        DisplayModeState = DisplayMode::Normal;
        Fm_RecallName(FileKind::Lsf).clear();
        Fm_RecallName(FileKind::Csv).clear();
        ReferenceSlotTest::TearDown();
    }
    static void WriteSlot(int slot) {
        ASSERT_TRUE(platform::WriteFile(std::string(WaveFolder) + "/" + Save_WaveSlotFileName(slot),
                                        Save_EncodeLsf(*Capture(1000), HeaderExtras{})));
        SaveRecallSettings.waveformSlotSaved[static_cast<std::size_t>(slot)] = 1;
    }
    static void RecallFromSlot(int slot, int reference) {
        SaveRecallSettings.recallWaveformFrom = StoragePlace::Slot;
        SaveRecallSettings.waveformSlot = static_cast<std::uint8_t>(slot);
        SaveRecallSettings.targetReference = static_cast<std::uint8_t>(reference);
    }
    // The reference's own file cannot be written where a folder has its name.
    void BlockOwnFile(int reference) const {
        std::filesystem::create_directories(root_.path(Ref_OwnFilePath(reference)));
    }
    static void WriteText(const std::string& path, std::string_view text) {
        ASSERT_TRUE(
            platform::WriteFile(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
    }
    const TemporaryRoot root_;
};

TEST_F(WaveformRecallTest, ASlotRecallFillsSavesAndShowsTheTargetOnly) {
    WriteSlot(2);
    RecallFromSlot(2, 1);
    PanelPaintFlags.clear();
    EXPECT_EQ(Recall_WaveformAction(), RecallResult::Recalled);
    EXPECT_EQ(RefRecords[1].memoryLength, 1000);
    EXPECT_TRUE(RefSaved(1));
    EXPECT_TRUE(RefShown(1));
    EXPECT_FALSE(RefShown(0));
    EXPECT_TRUE(platform::Stat(Ref_OwnFilePath(1)));  // it comes back after a restart
    EXPECT_TRUE(PanelPaintFlags.test(Panel::ShownPanels));
    EXPECT_TRUE(PanelPaintFlags.test(Panel::References));
}

// A channel saved into a reference is captured into it before its file is written: a failed write leaves the capture
// in the reference, and a good one puts its own file beside it.
TEST_F(WaveformRecallTest, AChannelCapturedIntoAReferenceStaysThereWhenItsFileFails) {
    SaveRecallSettings.targetReference = 2;
    BlockOwnFile(2);
    EXPECT_EQ(Save_WriteLsfFile(LsfMode::CaptureToReference, 1), 1);
    EXPECT_EQ(RefRecords[2].kind, WaveformKind::Ch2);
    EXPECT_EQ(RefRecords[0].kind, Capture()->kind) << "no other reference is touched";
    std::filesystem::remove_all(root_.path(Ref_OwnFilePath(2)));
    PanelPaintFlags.clear();
    EXPECT_EQ(Save_WriteLsfFile(LsfMode::CaptureToReference, 1), 0);
    EXPECT_TRUE(platform::IsFile(Ref_OwnFilePath(2)));
    EXPECT_TRUE(PanelPaintFlags.test(Panel::ShownPanels));
}

// The file of a channel captured into a reference carries the channel's label, not the reference's.
TEST_F(WaveformRecallTest, AChannelCapturedIntoAReferenceKeepsItsLabelInTheFile) {
    SaveRecallSettings.targetReference = 2;
    AnalogLabelTable[1].assign("CLK");
    AnalogLabelTable[FirstRefLabel + 2].assign("OLD");
    ASSERT_EQ(Save_WriteLsfFile(LsfMode::CaptureToReference, 1), 0);
    auto file = platform::InputFile::open(Ref_OwnFilePath(2));
    ASSERT_TRUE(file);
    std::string text(static_cast<std::size_t>(file->size()), '\0');
    ASSERT_TRUE(file->read(std::span(reinterpret_cast<std::uint8_t*>(text.data()), text.size())));
    EXPECT_NE(text.find(";Label,CLK;"), std::string::npos);
    AnalogLabelTable[1] = {};
    AnalogLabelTable[FirstRefLabel + 2] = {};
}

TEST_F(WaveformRecallTest, InTheXyViewTheReferenceIsSavedButNotSwitchedOn) {
    WriteSlot(0);
    RecallFromSlot(0, 3);
    DisplayModeState = DisplayMode::Xy;
    EXPECT_EQ(Recall_FromWaveSlot(), RecallResult::Recalled);
    EXPECT_TRUE(RefSaved(3));
    EXPECT_FALSE(RefShown(3));
}

// Each refusal names what was missing and leaves the reference as it was.
TEST_F(WaveformRecallTest, RefusedRecallsSayWhyAndLeaveTheReference) {
    WriteText(FmCurrentFolder.pathOf("BAD.CSV"), "not a waveform\r\n");
    WriteText(FmCurrentFolder.pathOf("BAD.LSF"), "not a waveform");
    {
        const auto good = Save_EncodeLsf(*Capture(1000), HeaderExtras{});
        std::string scan(good.begin(), good.end());
        const std::string main = "Horizontal Mode,Main;";
        ASSERT_NE(scan.find(main), std::string::npos);
        scan.replace(scan.find(main), main.size(), "Horizontal Mode,Scan Mode;");
        WriteText(FmCurrentFolder.pathOf("SCAN.LSF"), scan);
    }
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* named;  // in the message
    };
    const std::vector<Case> cases{
        {"a slot never saved", [] { RecallFromSlot(2, 1); }, "Wave3"},
        {"an LSF slot that cannot be read",
         [] {
             SaveRecallSettings.waveformSlotSaved[4] = 1;
             RecallFromSlot(4, 1);
         },
         "Wave5"},
        {"no file to recall",
         [] {
             SaveRecallSettings.recallWaveformFrom = StoragePlace::File;
             SaveRecallSettings.recallFileType = WaveformFileType::FastCsv;
         },
         "DS0001.CSV"},
        {"a CSV file that the reader refuses is not supported",
         [] {
             SaveRecallSettings.recallWaveformFrom = StoragePlace::File;
             SaveRecallSettings.recallFileType = WaveformFileType::FastCsv;
             Fm_RecallName(FileKind::Csv) = "BAD.CSV";
         },
         "Not supported"},
        {"an LSF file that cannot be read",
         [] {
             SaveRecallSettings.recallWaveformFrom = StoragePlace::File;
             Fm_RecallName(FileKind::Lsf) = "BAD.LSF";
         },
         "can't be opened"},
        {"an LSF file of a time mode that no record has",
         [] {
             SaveRecallSettings.recallWaveformFrom = StoragePlace::File;
             Fm_RecallName(FileKind::Lsf) = "SCAN.LSF";
         },
         "can't be opened"},
    };
    for (const Case& c : cases) {
        SaveRecallSettings = {};
        SaveRecallSettings.targetReference = 1;
        Fm_ForgetFailure();
        c.arrange();
        EXPECT_EQ(Recall_WaveformAction(), RecallResult::Failed) << c.what;
        EXPECT_NE(std::string(Fm_FailureText()).find(c.named), std::string::npos) << c.what << ": " << Fm_FailureText();
        EXPECT_FALSE(RefSaved(1)) << c.what;
        EXPECT_FALSE(RefShown(1)) << c.what;
    }
    // A reference is no place to recall from: nothing happens, and nothing is reported as recalled.
    SaveRecallSettings.recallWaveformFrom = StoragePlace::Reference;
    EXPECT_EQ(Recall_WaveformAction(), RecallResult::Failed);
}

// A shown reference whose own file cannot be read back at power-on is switched off, and the message names the file.
TEST_F(WaveformRecallTest, AReferenceThatCannotBeReadBackNamesItsFile) {
    WriteText(Ref_OwnFilePath(0), "Format,5.0K;Memory Length,;");
    ASSERT_TRUE(platform::WriteFile(Ref_OwnFilePath(1), Save_EncodeLsf(*Capture(1000), HeaderExtras{})));
    for (const int reference : {0, 1}) {
        SaveRecallSettings.refSaved[static_cast<std::size_t>(reference)] = 1;
        SaveRecallSettings.refShown[static_cast<std::size_t>(reference)] = 1;
    }
    Ref_ReloadFiles();
    EXPECT_FALSE(RefShown(0));
    EXPECT_TRUE(RefShown(1));
    const std::string failure(Fm_FailureText());
    EXPECT_NE(failure.find("Ref1.LSF can't be opened"), std::string::npos) << failure;
    EXPECT_EQ(failure.find("Ref2"), std::string::npos) << failure;
}

// A file of a time mode that no record has is refused without a message: the reference is switched off silently.
TEST_F(WaveformRecallTest, AReferenceOfAnUnknownTimeModeIsDroppedWithoutAMessage) {
    const auto good = Save_EncodeLsf(*Capture(1000), HeaderExtras{});
    std::string scan(good.begin(), good.end());
    const std::string main = "Horizontal Mode,Main;";
    ASSERT_NE(scan.find(main), std::string::npos);
    scan.replace(scan.find(main), main.size(), "Horizontal Mode,Scan Mode;");
    WriteText(Ref_OwnFilePath(2), scan);
    SaveRecallSettings.refSaved[2] = SaveRecallSettings.refShown[2] = 1;
    Fm_ForgetFailure();
    Ref_ReloadFiles();
    EXPECT_FALSE(RefShown(2));
    EXPECT_TRUE(Fm_FailureText().empty()) << Fm_FailureText();
}

// A file recall whose reference could not keep its own copy says so and fails: the reference would be gone after a
// restart. A slot is itself in the wave folder, and its recall goes on.
TEST_F(WaveformRecallTest, AReferenceFileThatCannotBeWrittenFailsAFileRecall) {
    ASSERT_TRUE(platform::WriteFile(FmCurrentFolder.pathOf("W.LSF"), Save_EncodeLsf(*Capture(1000), HeaderExtras{})));
    BlockOwnFile(0);
    SaveRecallSettings.recallWaveformFrom = StoragePlace::File;
    Fm_RecallName(FileKind::Lsf) = "W.LSF";
    EXPECT_EQ(Recall_WaveformAction(), RecallResult::Failed);
    EXPECT_FALSE(Fm_FailureText().empty());
    EXPECT_FALSE(FileErrorFlags.any());
    EXPECT_FALSE(RefShown(0));

    WriteSlot(1);
    RecallFromSlot(1, 0);
    EXPECT_EQ(Recall_WaveformAction(), RecallResult::Recalled);
    EXPECT_TRUE(RefShown(0));
    EXPECT_FALSE(FileErrorFlags.any());
}
