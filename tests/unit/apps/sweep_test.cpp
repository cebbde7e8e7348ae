// The sweeps' arithmetic: point lists, decade steps, amplitude profiles, the range search's verdicts, the record files
// and the CSV export.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "scope/apps/sweep/auto_range.h"
#include "scope/apps/sweep/bode_scale.h"
#include "scope/apps/sweep/sweep_analysis.h"
#include "scope/apps/sweep/sweep_axes.h"
#include "scope/apps/sweep/sweep_csv.h"
#include "scope/apps/sweep/sweep_engine.h"
#include "scope/apps/sweep/sweep_files.h"
#include "scope/apps/sweep/sweep_menus.h"
#include "scope/apps/sweep/sweep_points.h"
#include "scope/apps/sweep/sweep_readouts.h"
#include "scope/apps/sweep/sweep_run.h"
#include "scope/apps/sweep/sweep_view.h"
#include "scope/apps/sweep/sweep_windows.h"
#include "scope/apps/view/axis_map.h"
#include "scope/remote/interface.h"
#include "scope/seams/sweep_hooks.h"
#include "scope/storage/setup/sweep_settings.h"
#include "unit/apps/sweep_samples.h"
#include "unit/temporary_root.h"

namespace {

std::vector<double> Frequencies(const FraPointSource& source) {
    FraPointList list{.points = std::vector<FraPoint>(SweepCapacity)};
    const int count = Fra_GeneratePointList(list, source);
    std::vector<double> frequencies;
    for (int i = 0; i < count; ++i) frequencies.push_back(list.points[static_cast<std::size_t>(i)].frequency);
    return frequencies;
}

TEST(SweepPoints, DefaultSweepHas53PointsInLinearStepsOfEachDecade) {
    const auto points = Frequencies({.start = 100, .stop = 25e6, .amplitude = 0.2f});
    ASSERT_EQ(points.size(), 53u);
    EXPECT_EQ(points[0], 100);
    EXPECT_EQ(points[1], 190);
    EXPECT_EQ(points[9], 910);
    EXPECT_EQ(points[10], 1000);
    EXPECT_EQ(points[11], 1900);
    EXPECT_EQ(points[50], 10e6);
    EXPECT_EQ(points[51], 19e6);
    EXPECT_EQ(points[52], 25e6);  // the regular step would reach 28 MHz
}

TEST(SweepPoints, EqualEndsGiveOnePointAndFallingSweepsEndOnTheStop) {
    EXPECT_EQ(Frequencies({.start = 5000, .stop = 5000}), std::vector<double>{5000});
    const auto falling = Frequencies({.start = 1000, .stop = 123});
    ASSERT_GE(falling.size(), 3u);
    EXPECT_EQ(falling[0], 1000);
    EXPECT_EQ(falling[1], 910);
    EXPECT_EQ(falling[2], 820);
    EXPECT_EQ(falling.back(), 123);
    for (std::size_t i = 1; i < falling.size(); ++i) EXPECT_LT(falling[i], falling[i - 1]);
}

TEST(SweepPoints, GetPointAddressesTheFirstSlotOfAnEmptyList) {
    FraPointList list{.points = std::vector<FraPoint>(SweepCapacity)};
    EXPECT_EQ(Fra_GetPoint(list, 0), &list.points[0]);
    EXPECT_EQ(Fra_GetPoint(list, 1), nullptr);
    EXPECT_EQ(Fra_GetPoint(list, -1), nullptr);
}

TEST(SweepPoints, DecadeStepsOfBothApplications) {
    struct Case {
        double from;
        int perDecade;
        bool down;
        double next;
    };
    for (const Case c : {Case{100, 10, false, 190}, Case{1000, 10, true, 910}, Case{1000, 10, false, 1900},
                         Case{10e6, 90, false, 11e6}, Case{0.05, 10, false, 0}, Case{2e8, 10, true, 0}}) {
        EXPECT_DOUBLE_EQ(Fra_DecadeStep(c.from, c.perDecade, c.down), c.next) << c.from;
        const double step = c.next == 0 ? 0 : c.next - c.from;
        EXPECT_DOUBLE_EQ(Imp_DecadeStep(c.from, c.perDecade, c.down), step) << c.from;
    }
}

TEST(SweepPoints, ProfileAmplitudeByBinWithInterpolationAndClamp) {
    const AmplitudeLimits fiftyOhm{0.005f, 2.5f};
    std::array<float, ProfileBins> bins{0.1f, 0.3f, 1.0f, 2.0f, 3.0f, 0.5f, 0.6f, 0.7f};
    struct Case {
        float frequency;
        unsigned mode;
        float expected;
    };
    for (const Case c : {Case{150, 1, 0.3f}, Case{50, 1, 0.1f}, Case{25e6, 1 | 0x1FE, 0.7f},
                         Case{5500, 1 | 1 << 3, 1.5f}, Case{200e3, 1, 2.5f}, Case{150, 0, 9.0f}}) {
        float out = 9.0f;
        Fra_ProfileAmplitude(out, c.frequency, bins, c.mode, fiftyOhm);
        EXPECT_FLOAT_EQ(out, c.expected) << c.frequency;
    }
}

TEST(SweepPoints, ProfileOffKeepsTheFixedAmplitude) {
    FraSettings.amplitudeProfileOn = 0;
    FraAmplitudeProfile.amplitude.fill(1.7f);
    FraPointList list{.points = std::vector<FraPoint>(SweepCapacity)};
    Fra_GeneratePointList(list, {.start = 100, .stop = 1e4, .amplitude = 0.3f});
    for (int i = 0; i < list.count; ++i) EXPECT_FLOAT_EQ(list.points[static_cast<std::size_t>(i)].amplitude, 0.3f);
    FraAmplitudeProfile = {};
}

TEST(RangeSearch, VerdictsByCodesAndScale) {
    struct Case {
        CodeSpan codes;
        int scale;
        RangeVerdict verdict;
    };
    for (const Case c : {Case{{166, 90}, 6, RangeVerdict::Finer}, Case{{166, 90}, 7, RangeVerdict::Finer},
                         Case{{170, 90}, 6, RangeVerdict::Keep}, Case{{170, 90}, 7, RangeVerdict::Finer},
                         Case{{229, 128}, 3, RangeVerdict::Coarser}, Case{{128, 27}, 0, RangeVerdict::Coarser},
                         Case{{228, 28}, 5, RangeVerdict::Keep}}) {
        EXPECT_EQ(Fra_JudgeCodes(c.codes, c.scale), c.verdict) << c.codes.largest << " " << c.scale;
    }
    EXPECT_EQ(Fra_ScaleStepRatio(12), 2.5f);
    EXPECT_EQ(Fra_ScaleStepRatio(13), 2.0f);
    EXPECT_EQ(Fra_ScaleStepRatio(0), 2.0f);
}

TEST(RangeSearch, TimebaseFollowsThePointFrequency) {
    struct Case {
        double frequency;
        int index;
    };
    for (const Case c : {Case{0.5, 28}, Case{15, 22}, Case{100, 21}, Case{200, 21}, Case{201, 20}, Case{4000, 18},
                         Case{9999, 17}, Case{10'000, 16}, Case{1e6, 13}, Case{12e6, 10}}) {
        EXPECT_EQ(Fra_TimebaseIndexFor(c.frequency), c.index) << c.frequency;
    }
    EXPECT_EQ(Fra_CycleExponentForTimebase(24), 1);
    EXPECT_EQ(Fra_CycleExponentForTimebase(23), 2);
    EXPECT_EQ(Fra_CycleExponentForTimebase(22), 2);
    EXPECT_EQ(Fra_CycleExponentForTimebase(21), 3);
}

TEST(SweepFiles, RecordsRoundTripAtTheirSizes) {
    const auto results = SweepSampleFraPoints();
    const auto image = Fra_RecordImage(SweepSampleHeader("FRA APP"), FraSettingsRecord{}, *results);
    ASSERT_EQ(image.size(), FrdFileSize);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data())), "FRA APP");
    auto read = std::make_unique<FraRecordContents>();
    ASSERT_TRUE(Fra_ParseRecord(image, *read));
    EXPECT_EQ(read->results.block.count, 3);
    EXPECT_EQ(read->results.at(2, 2), -30.0f);
    EXPECT_FALSE(read->results.valid(1, 1));

    auto impedance = std::make_unique<ImpResultStore>();
    SweepFileHeader header;
    std::memcpy(header.application.data(), "Imped Anal APP", 14);
    const auto acp = Imp_RecordImage(header, ImpSettingsRecord{}, *impedance);
    EXPECT_EQ(acp.size(), AcpFileSize);
    auto readImpedance = std::make_unique<ImpRecordContents>();
    EXPECT_TRUE(Imp_ParseRecord(acp, *readImpedance));
    EXPECT_FALSE(Fra_ParseRecord(acp, *read));  // another application's record
}

TEST(SweepFiles, UnsoundRecordsAreRefused) {
    const auto results = SweepSampleFraPoints();
    const auto good = Fra_RecordImage(SweepSampleHeader("FRA APP"), FraSettingsRecord{}, *results);
    auto read = std::make_unique<FraRecordContents>();
    const auto refused = [&](std::vector<std::uint8_t> bytes) { return !Fra_ParseRecord(bytes, *read); };
    EXPECT_TRUE(refused({good.begin(), good.begin() + 20'000}));
    const auto patched = [&](std::size_t offset, std::span<const std::uint8_t> bytes) {
        auto copy = good;
        std::memcpy(copy.data() + offset, bytes.data(), bytes.size());
        return copy;
    };
    const std::int32_t tooMany = 1001, badMonth = 12;
    const float notANumber = NAN;
    const std::uint8_t badChannel = 4, full = 'x';
    const auto bytes = [](const auto& value) {
        return std::span(reinterpret_cast<const std::uint8_t*>(&value), sizeof value);
    };
    EXPECT_TRUE(refused(patched(508 + 20, bytes(tooMany))));    // the point count
    EXPECT_TRUE(refused(patched(100 + 16, bytes(badMonth))));   // the start time's month
    EXPECT_TRUE(refused(patched(188, bytes(badChannel))));      // the input channel
    EXPECT_TRUE(refused(patched(636 + 4, bytes(notANumber))));  // the second point's frequency
    std::vector<std::uint8_t> unterminated(20, full);
    EXPECT_TRUE(refused(patched(40, unterminated)));
}

// The channel tags of the information window keep their places after the English labels, 8 pixels a character, and
// move past a longer label of another language.
TEST(SweepWindows, ChannelTagsFollowLabelsLongerThanTheEnglish) {
    struct Case {
        int place, labelWidth, x;
    };
    for (const Case& c :
         {Case{140, 13 * 8, 140}, Case{150, 14 * 8, 150}, Case{140, 15 * 8, 156}, Case{150, 18 * 8, 180}}) {
        EXPECT_EQ(Sweep_ChannelTagX(c.place, c.labelWidth), c.x) << c.labelWidth;
    }
}

TEST(SweepFiles, YearsOutside2022To2037ShowAs2022) {
    AppFileTime time{.second = 5, .minute = 4, .hour = 3, .day = 2, .month = 0, .year = 140};
    EXPECT_EQ(AppFile_TimeText(time), "02 Jan 2022 03:04:05");
    EXPECT_EQ(time.year, 122);
    time.year = 125;
    EXPECT_EQ(AppFile_TimeText(time), "02 Jan 2025 03:04:05");
}

TEST(SweepCsv, FrequencyResponseRowsMarkInvalidValues) {
    const std::string csv = AppView_ExportFraCsv(SweepSampleHeader("FRA APP"), *SweepSampleFraPoints());
    EXPECT_NE(csv.find("Format,5.0K,\r\nFirmware,V1,\r\nAPP Name,FRA APP,\r\nInput Source,CH1,\r\nOutput Source,CH2,"
                       "\r\nTotal Points,3,\r\nPoints/Decade,10,\r\nAWG Setup,\r\n"),
              std::string::npos)
        << csv;
    EXPECT_NE(csv.find("Record Data,\r\nFrequency,Amplitude,Gain,Phase,\r\n1.000000e+02,0.20,-5.000000000000e-01,"
                       "-1.000000000000e+01,\r\n2.000000e+02,0.20,?,-2.000000000000e+01,\r\n"),
              std::string::npos)
        << csv;
}

// The data reply is handed to the interface as it is made: by its end all of it is released, the header first, then
// the rows as one block of the length it announces.
TEST(SweepCommands, DataReplyIsReleasedAsItIsMadeAndCountsItsBlock) {
    FraResults = *SweepSampleFraPoints();
    FraFileHeader = SweepSampleHeader("FRA APP");
    FraRun.record = SweepRecordState::Measured;
    const ScpiCommands commands = Fra_Commands();
    const auto data = std::ranges::find(commands, std::string("FRA:DATA"), &ScpiCommandDef::path);
    ASSERT_NE(data, commands.end());
    for (const bool header : {false, true}) {
        WaveformHeaderFlag = header;
        RemoteInterface remote{.id = InterfaceId::Socket};
        remote.command.def = &*data;
        remote.command.isQuery = true;
        remote.early.allowed = true;
        data->query(remote);
        ASSERT_TRUE(remote.reply);
        const std::string& reply = *remote.reply;
        EXPECT_EQ(remote.early.bytes.load(), reply.data());
        EXPECT_EQ(remote.early.made.load(), reply.size());
        const std::size_t block = reply.find('#');
        ASSERT_NE(block, std::string::npos) << reply;
        EXPECT_EQ(block == 0, !header) << reply;
        if (header) {
            EXPECT_TRUE(reply.starts_with("Format,5.0K;Firmware,V1;APP Name,FRA APP;Input Source,CH1;")) << reply;
            EXPECT_NE(reply.find("Record Data;Frequency,Amplitude,Gain,Phase;\n#"), std::string::npos) << reply;
        }
        const auto digits = static_cast<std::size_t>(reply[block + 1] - '0');
        const auto length = std::stoul(reply.substr(block + 2, digits));
        EXPECT_EQ(block + 2 + digits + length, reply.size()) << reply;
        EXPECT_NE(reply.find("2.000000e+02,0.20,?,-2.000000000000e+01,\n"), std::string::npos) << reply;
    }
    WaveformHeaderFlag = true;
    FraRun.record = SweepRecordState::None;
}

// The impedance export is named after the record it holds; a sweep that was never saved takes the next free number.
TEST(SweepCsv, AnImpedanceExportTakesItsRecordsName) {
    const TemporaryRoot root;
    const std::string saved = ImpRecordName;
    ImpRecordName = "IMPED0007.ACP";
    EXPECT_EQ(Imp_CsvExportName(), "IMPED0007.CSV");
    ImpRecordName = "COIL";
    EXPECT_EQ(Imp_CsvExportName(), "COIL.CSV");
    ImpRecordName.clear();
    EXPECT_EQ(Imp_CsvExportName(), "IMPED0001.CSV");
    ImpRecordName = saved;
}

TEST(SweepCsv, ImpedanceColumnsFollowTheDeviceType) {
    auto results = std::make_unique<ImpResultStore>();
    results->block.count = 1;
    results->at(0, 0) = 1000;
    results->invalid[2 * SweepCapacity] = 1;
    const std::string csv = AppView_ExportImpedanceCsv({}, *results, 2);
    EXPECT_NE(csv.find("DUT Type,C,\r\nRecord Data,\r\nFrequency,C,ESR,D,Z,Theta,\r\n1.000000e+03,"
                       "0.000000000000e+00,?,0.000000000000e+00,"),
              std::string::npos)
        << csv;
    EXPECT_NE(AppView_ExportImpedanceCsv({}, *results, 1).find("Frequency,L,ESR,Q,Z,Theta,"), std::string::npos);
}

}  // namespace

namespace {

TEST(BodeScale, StepsFromTheTablesForTheRangeOfTheRun) {
    TraceScale gain, phase;
    ASSERT_TRUE(Fra_ScaleTrace(0, -64, BodeGainPerDivision, gain));
    EXPECT_EQ(gain.stepIndex, 2);  // 10 dB a division
    EXPECT_EQ(gain.position, -320);
    EXPECT_FLOAT_EQ(gain.centre, -32);
    ASSERT_TRUE(Fra_ScaleTrace(0, -90, BodePhasePerDivision, phase));
    EXPECT_EQ(phase.stepIndex, 3);  // even the smallest step of 15 degrees leaves room
    EXPECT_FLOAT_EQ(phase.centre, -45);
    ASSERT_TRUE(Fra_ScaleTrace(20, -160, BodeGainPerDivision, gain));
    EXPECT_EQ(gain.stepIndex, 0);  // too wide for any step: the largest
    const std::array<float, 2> equal{1, 1};
    EXPECT_EQ(Fra_PickScaleStep({0, 1}, equal, {8, 6}), -1);
}

TEST(BodeScale, FrequencyAxisOfTheDefaultSweep) {
    FrequencyAxisScale axis;
    ASSERT_TRUE(Fra_ScaleFrequencyAxis(100, 25e6f, axis));
    EXPECT_EQ(axis.firstDecade, 3);  // from 100 Hz
    EXPECT_EQ(axis.widthIndex, 2);   // 1.5 divisions a decade: 6.7 decades on the plot
    EXPECT_FALSE(Fra_ScaleFrequencyAxis(200e6f, 300e6f, axis));
}

}  // namespace

namespace {

TEST(SweepViews, ComplexPlaneTakesTheRealPartFromGainAndPhase) {
    auto results = std::make_unique<FraResultStore>();
    results->block.count = 2;
    const std::array<std::array<float, 3>, 2> points{{{-6.0206f, -60, -0.4330f}, {0, -90, -1}}};  // dB, degrees, im
    for (int k = 0; k < 2; ++k) {
        results->at(static_cast<int>(FraArray::Gain), k) = points[k][0];
        results->at(static_cast<int>(FraArray::Phase), k) = points[k][1];
        results->at(static_cast<int>(FraArray::Imaginary), k) = points[k][2];
    }
    results->invalid[static_cast<std::size_t>(FraArray::Gain) * SweepCapacity + 1] = 1;
    const PlanePoints plane = AppView_PrepFraComplexData(*results);
    ASSERT_EQ(plane.x.size(), 2u);
    EXPECT_NEAR(plane.x[0], 0.25, 1e-4);
    EXPECT_FLOAT_EQ(plane.y[0], -0.4330f);
    EXPECT_TRUE(plane.valid[0]);
    EXPECT_FALSE(plane.valid[1]);
    const PlanePoints nichols = AppView_PrepFraGainPhaseData(*results);
    EXPECT_FLOAT_EQ(nichols.x[1], -90);
    EXPECT_FLOAT_EQ(nichols.y[0], -6.0206f);
}

}  // namespace

namespace {

TEST(SweepEntries, LimitChecksClipOrKeepThePreviousValue) {
    FraSettings = {};
    ImpSettings = {};
    EXPECT_EQ(Fra_CheckEntryValue(EntryKind::Start, 3e7, 100, 1), 25e6);    // clipped to the upper limit
    EXPECT_EQ(Fra_CheckEntryValue(EntryKind::Start, 10, 100, -1), 100);     // below: the previous value stays
    EXPECT_EQ(Imp_CheckEntryValue(EntryKind::Start, 10, 100, 1), 10);       // the impedance goes down to 10 Hz
    EXPECT_EQ(Fra_CheckEntryValue(EntryKind::Amplitude, 3, 0.2, -1), 0.2);  // 2.5 V into 50 ohm
    FraSettings.highImpedance = 1;
    EXPECT_EQ(Fra_CheckEntryValue(EntryKind::Amplitude, 3, 0.2, -1), 3);
    FraSettings.highImpedance = 0;
    // A default that does not fit is clipped: 0.2 V with an offset of 1.2 V leaves 0.1 V at 50 ohm.
    ImpSettings.offset = 1.2f;
    EXPECT_NEAR(Imp_CheckEntryValue(EntryKind::Amplitude, 0.2, 0, 0), 0.1, 1e-6);
    ImpSettings.offset = 0;
    ImpSettings.amplitude = 1.5f;
    EXPECT_EQ(Imp_CheckEntryValue(EntryKind::Offset, 0.4, 0, 1), 0.4);  // within (2.5 - 1.5) / 2
    EXPECT_EQ(Imp_CheckEntryValue(EntryKind::Offset, 0.6, 0.1, -1), 0.1);
    EXPECT_EQ(Imp_CheckEntryValue(EntryKind::Reference, 2e7, 1000, -1), 1e7);
    ImpSettings = {};
}

// The entry window's value line groups the digits by thousands and marks the highlighted one.
TEST(SweepEntries, ValueLineGroupsDigitsAndMarksThePosition) {
    const EntryLine hundredHertz = Sweep_EntryLine(EntryKind::Start, 100, 5);
    EXPECT_EQ(hundredHertz.text, " 00,000,100.0 Hz");
    EXPECT_EQ(hundredHertz.text[hundredHertz.highlight], '1');
    EXPECT_EQ(Sweep_EntryLine(EntryKind::Stop, 25e6, 8).highlight, 12u);  // the tenths
    EXPECT_EQ(Sweep_EntryLine(EntryKind::Reference, 1000, 5).text, "  00,001,000 Ohm");
    EXPECT_EQ(Sweep_EntryLine(EntryKind::Reference, 1000, 5).highlight, 7u);
    const EntryLine amplitude = Sweep_EntryLine(EntryKind::Amplitude, 0.2, 3);
    EXPECT_EQ(amplitude.text, "  00.200 Vpp");
    EXPECT_EQ(amplitude.text[amplitude.highlight], '2');
    EXPECT_EQ(Sweep_EntryLine(EntryKind::Offset, -0.5, 1).text, " -00.500 Vpp");
}

// One unit of the highlighted digit, against the sign of the count, and the limits after it.
TEST(SweepEntries, KnobStepMovesOneDigitThenChecksTheLimits) {
    FraSettings = {};
    struct Case {
        EntryKind kind;
        double value;
        int position, count;
        double stepped;
    };
    const Case cases[] = {
        {EntryKind::Start, 25, 6, 1, 15},           // the tens
        {EntryKind::Stop, 24.5e6, 1, -1, 25.5e6},   // the millions
        {EntryKind::Start, 100.3, 8, -1, 100.4},    // the tenths, exactly
        {EntryKind::Amplitude, 2.45, 3, -1, 2.55},  // tenths of a volt
        {EntryKind::Offset, 0.001, 5, 1, 0},        // a millivolt
        {EntryKind::Reference, 1000, 5, -1, 2000},  // the thousands
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Sweep_StepEntryDigit(c.kind, c.value, c.position, c.count), c.stepped, 1e-9)
            << static_cast<int>(c.kind) << " " << c.value;
    // 15 Hz is below the range: 25 Hz stays. 25.5 MHz is above: the limit. 2.55 V at 50 ohm: refused.
    EXPECT_EQ(Fra_CheckEntryValue(EntryKind::Start, 15, 25, 1), 25);
    EXPECT_EQ(Fra_CheckEntryValue(EntryKind::Stop, 25.5e6, 24.5e6, -1), 25e6);
    EXPECT_NEAR(Fra_CheckEntryValue(EntryKind::Amplitude, 2.55, 2.45, -1), 2.45, 1e-9);
}

// The keys move the highlighted digit within its kind's range; the default key sets its own menu's kind.
TEST(SweepEntries, KeysMoveTheDigitAndRestoreTheDefault) {
    FraSettings = {};
    FraSettings.stopFrequency = 1e6;
    Fra_EntryKeyAction(SideMenu::FraStopEntry, DigitEntryKey::Default);
    EXPECT_EQ(FraSettings.stopFrequency, 25e6);
    for (int press = 0; press < 12; ++press) Fra_EntryKeyAction(SideMenu::FraStartEntry, DigitEntryKey::CursorLeft);
    EXPECT_EQ(Fra_EntryDigitPosition(), 0);
    for (int press = 0; press < 12; ++press) Fra_EntryKeyAction(SideMenu::FraStartEntry, DigitEntryKey::CursorRight);
    EXPECT_EQ(Fra_EntryDigitPosition(), 8);
    Fra_EntryDigitPosition() = 5;
    FraSettings = {};
    // Go Back, and a page that remembered an entry menu, return to the page that opened it.
    EXPECT_EQ(Sweep_EntryParent(SideMenu::FraAmplitudeEntry), SideMenu::FraGeneratorSetup);
    EXPECT_EQ(Sweep_EntryParent(SideMenu::ImpOffsetEntry), SideMenu::ImpGeneratorSetup);
    ImpSettings.pages[0].deviceType = 1;
    EXPECT_EQ(Sweep_EntryParent(SideMenu::ImpReferenceEntry), SideMenu::ImpInductorAxes);
    ImpSettings = {};
    EXPECT_EQ(Sweep_EntryParent(SideMenu::FraCursors), SideMenu::FraCursors);
}

}  // namespace

namespace {

// The knob on a Bode trace keeps the value at the screen's centre when the step changes, and stops at the limits.
TEST(SweepAnalysis, BodeTraceStepKeepsTheCentreAndPositionStopsAtItsLimits) {
    FraSettings = {};
    ViewCode = View::BodeStrip;
    EXPECT_FALSE(Fra_BodeTraceKnob(-1, 0, BodeKnob::Scale));  // only in the full-screen view
    ViewCode = View::BodeFull;
    FraSettings.tracePosition[0] = 600;                      // 20 dB a division
    EXPECT_FALSE(Fra_BodeTraceKnob(1, 0, BodeKnob::Scale));  // a count of 1 or more goes coarser
    EXPECT_TRUE(Fra_BodeTraceKnob(-1, 0, BodeKnob::Scale));
    EXPECT_TRUE(Fra_BodeTraceKnob(0, 0, BodeKnob::Scale));
    EXPECT_EQ(FraSettings.traceStepIndex[0], 2);  // 10 dB
    EXPECT_EQ(FraSettings.tracePosition[0], 1200);
    EXPECT_EQ(Fra_BodePositionLimits(0, 10).high, 2600);
    EXPECT_EQ(Fra_BodePositionLimits(1, 15).low, -4400);
    // The position moves by the accelerated step of the count.
    EXPECT_TRUE(Fra_BodeTraceKnob(4, 0, BodeKnob::Position));
    EXPECT_EQ(FraSettings.tracePosition[0], 1210);
    FraSettings.tracePosition[0] = 2590;
    EXPECT_TRUE(Fra_BodeTraceKnob(16, 0, BodeKnob::Position));
    EXPECT_EQ(FraSettings.tracePosition[0], 2600);
    EXPECT_FALSE(Fra_BodeTraceKnob(16, 0, BodeKnob::Position));
    // The finest step ends the table.
    FraSettings.traceStepIndex[1] = 3;
    EXPECT_FALSE(Fra_BodeTraceKnob(-1, 1, BodeKnob::Scale));
    FraSettings.tracePosition[0] = 2600;
    const auto labels = Fra_FormatBodeAxisLabels(0);
    EXPECT_EQ(labels[0], "300.00");  // the centre, 260 dB, plus four divisions of 10 dB
    EXPECT_EQ(labels[1], "290.00dB");
    EXPECT_EQ(labels[8], "220.00");
    ViewCode = View::Scope;
    FraSettings = {};
}

TEST(SweepAnalysis, FrequencyLabelsOfTheDefaultSweep) {
    int count = 0;
    const auto hz = Fra_FrequencyAxisLabels(3, 2, false, count);  // 100 Hz on, 1.5 divisions a decade
    ASSERT_EQ(count, 7);
    EXPECT_EQ(hz[0].text, "100Hz");
    EXPECT_EQ(hz[0].x, 20);
    EXPECT_EQ(hz[1].text, "1k");
    EXPECT_EQ(hz[1].x, 132);
    EXPECT_EQ(hz[6].text, "100M");
    const auto radians = Fra_FrequencyAxisLabels(3, 2, true, count);
    EXPECT_EQ(radians[0].text, "100rad/s");
    EXPECT_EQ(radians[0].x, 0);
    const auto impedance = Imp_FrequencyAxisLabels(0, 9, false, count);  // ten divisions a decade
    ASSERT_EQ(count, 2);
    EXPECT_EQ(impedance[0].text, "100mHz");
    EXPECT_EQ(impedance[1].x, 750);
}

TEST(SweepAnalysis, ZoomBoxTakesAnEighthOffEachSideOfItsLines) {
    const SweepValueRange zoomed = Imp_ZoomedRange({.high = 6, .low = 0}, 280, 40);
    EXPECT_NEAR(zoomed.high, 5.25f, 1e-5f);
    EXPECT_NEAR(zoomed.low, 0.75f, 1e-5f);
    // The whole plot between the lines gives the drawn range less its margins.
    const SweepValueRange whole = Imp_ZoomedRange({.high = 6, .low = 0}, 0, 320);
    EXPECT_NEAR(whole.high, 6, 1e-5f);
    EXPECT_NEAR(whole.low, 0, 1e-5f);
}

// The symbols that the axis tags and readouts give the five quantities, by device type.
TEST(SweepAnalysis, QuantitySymbolsByDeviceType) {
    const std::array<std::array<const char*, 5>, 3> expected{
        {{"R", "ESR", "Q", "Z", "\u03B8"}, {"L", "ESR", "Q", "Z", "\u03B8"}, {"C", "ESR", "D", "Z", "\u03B8"}}};
    for (int device = 0; device < 3; ++device)
        for (int quantity = 0; quantity < 5; ++quantity)
            EXPECT_EQ(Imp_QuantitySymbol(quantity, device), expected[device][quantity]) << device << quantity;
}

// The middle line of a quantity's axis: three of the range's sixths above its low end, moved by the offset in
// hundredths of a division and kept by the zoom; a flat quantity sits on the middle line.
TEST(SweepAnalysis, QuantityAxisMiddleLineFollowsOffsetAndZoom) {
    struct Case {
        float high, low, offset, zoom, middle, step;
    };
    for (const Case c : {Case{6, 0, 0, 1, 3, 1}, Case{6, 0, 100, 1, 2, 1}, Case{6, 0, -50, 2, 3.5f, 0.5f},
                         Case{5, 5, 0, 1, 5, 1.0f / 3}}) {
        ImpSettings = {};
        ImpResults.block = {};
        ImpResults.block.range[0] = {.high = c.high, .low = c.low};
        ImpResults.block.highest[0] = c.high;
        ImpResults.block.lowest[0] = c.low;
        ImpSettings.quantityOffset[0] = c.offset;
        ImpSettings.quantityZoom[0] = c.zoom;
        const AxisScale axis = Imp_QuantityAxis(0);
        EXPECT_NEAR(axis.step, c.step, 1e-5f) << c.high << " " << c.offset;
        EXPECT_NEAR(axis.lowest + 4 * axis.step, c.middle, 1e-5f) << c.high << " " << c.offset;
    }
    ImpSettings = {};
    ImpResults.block = {};
}

// The noise filter of a run low-passes the acquisition's copy of the filters at twice the point frequency, for the
// application whose view is shown; without the option or outside a run the user's filters pass unchanged.
TEST(SweepEngine, NoiseFilterFollowsTheShownRunAndLeavesOtherFiltersAlone) {
    const View before = ViewCode;
    ChannelFilters users{};
    users[1] = {.enabled = 1, .type = FilterType::HighPass, .lowerFreq = 5e3};
    struct Case {
        View view;
        bool fraRuns, impRuns, fraOption, impOption;
        double cutOff;  // 0: unchanged
    };
    for (const Case c :
         {Case{View::BodeStrip, true, false, true, false, 2000}, Case{View::BodeFull, true, false, false, true, 0},
          Case{View::BodeStrip, false, false, true, true, 0},
          Case{View::ImpedanceFull, false, true, false, true, 300}}) {
        ViewCode = c.view;
        FraSettings.running = c.fraRuns;
        ImpSettings.running = c.impRuns;
        FraSettings.filterOn = c.fraOption;
        ImpSettings.pages[0].filterOn = c.impOption;
        FraSettings.pointFrequency = 1000;
        ImpSettings.pointFrequency = 150;
        ChannelFilters filters = users;
        Fra_ApplyNoiseFilter(filters);
        for (std::size_t channel = 0; channel < filters.size(); ++channel) {
            if (c.cutOff == 0) {
                EXPECT_EQ(filters[channel].enabled, users[channel].enabled);
                EXPECT_EQ(filters[channel].type, users[channel].type);
            } else {
                EXPECT_EQ(filters[channel].enabled, 1);
                EXPECT_EQ(filters[channel].type, FilterType::LowPass);
                EXPECT_DOUBLE_EQ(filters[channel].upperFreq, c.cutOff);
            }
        }
    }
    ViewCode = before;
    FraSettings = {};
    ImpSettings = {};
}

TEST(SweepAnalysis, ZoomKnobKeepsTheLinesApartAndInsideThePlot) {
    ImpSettings = {};
    Imp_ZoomKnob(-100);  // both lines: the upper one stops at the top
    EXPECT_EQ(ImpSettings.limits.y[0], 0);
    EXPECT_EQ(ImpSettings.limits.y[1], 240);
    ImpSettings.limits.ySelection = 2;
    Imp_ZoomKnob(500);
    EXPECT_EQ(ImpSettings.limits.y[1], 320);
    ImpSettings = {};
}

}  // namespace

namespace {

// The readout of the complex plane: the real part from gain and phase, the magnitude, and cursor 2 minus cursor 1.
TEST(SweepAnalysis, ComplexReadoutGivesSignedDifferences) {
    FraResults = {};
    const auto put = [](int point, float frequency, float gain, float phase, float imaginary) {
        FraResults.at(static_cast<int>(FraArray::Frequency), point) = frequency;
        FraResults.at(static_cast<int>(FraArray::Gain), point) = gain;
        FraResults.at(static_cast<int>(FraArray::Phase), point) = phase;
        FraResults.at(static_cast<int>(FraArray::Imaginary), point) = imaginary;
    };
    put(0, 100, 0, 0, 0);                      // 1 + 0j
    put(1, 1000, -6.0206f, -60, -0.4330127f);  // 0.5 at -60 degrees
    FraResults.block.count = 2;
    Fra_SetComplexCursorValues(0, 0);
    Fra_SetComplexCursorValues(1, 1);
    Fra_SetComplexCursorDifference();
    const ComplexCursorValues& second = Fra_ComplexCursorValues(1);
    EXPECT_NEAR(second.values[1], 0.25f, 1e-4f);
    EXPECT_NEAR(second.values[3], 0.5f, 1e-4f);
    const ComplexCursorValues& difference = Fra_ComplexCursorValues(-1);
    EXPECT_NEAR(difference.values[0], 900, 1e-3f);
    EXPECT_NEAR(difference.values[1], -0.75f, 1e-4f);
    EXPECT_NEAR(difference.values[4], -60, 1e-4f);
    EXPECT_EQ(difference.texts[0].size(), 10u);
    FraResults = {};
}

// The cursors of the full-screen complex plane read their points' real and imaginary parts for the axis tags, the one
// not selected first; a point marked not valid says so, and the strip view has no tags.
TEST(SweepAnalysis, PlaneCursorMarksReadTheirPointsValues) {
    FraResults = {};
    FraSettings = {};
    const auto put = [](int point, float gain, float phase, float imaginary) {
        FraResults.at(static_cast<int>(FraArray::Frequency), point) = 100.0f * static_cast<float>(point + 1);
        FraResults.at(static_cast<int>(FraArray::Gain), point) = gain;
        FraResults.at(static_cast<int>(FraArray::Phase), point) = phase;
        FraResults.at(static_cast<int>(FraArray::Imaginary), point) = imaginary;
    };
    put(0, 0, 0, 0);                     // 1 + 0j
    put(1, -6.0206f, -60, -0.4330127f);  // 0.25 - 0.433j
    put(2, -20, -90, -0.1f);
    FraResults.block.count = 3;
    FraResults.invalid[static_cast<std::size_t>(static_cast<int>(FraArray::Phase) * SweepCapacity + 2)] = 1;
    FraSettings.cursors = {.on = 1, .selected = 2, .sample = {1, 2}};
    ViewCode = View::NyquistStrip;
    EXPECT_TRUE(Fra_PlaneCursorMarks().empty());
    ViewCode = View::NyquistFull;
    const auto marks = Fra_PlaneCursorMarks();
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_FALSE(marks[0].selected);
    EXPECT_NEAR(marks[0].horizontal, 0.25f, 1e-4f);
    EXPECT_NEAR(marks[0].vertical, -0.4330127f, 1e-6f);
    EXPECT_TRUE(marks[0].valid);
    EXPECT_TRUE(marks[1].selected);
    EXPECT_FALSE(marks[1].valid);
    ViewCode = View::Scope;
    FraResults = {};
    FraSettings = {};
}

}  // namespace
