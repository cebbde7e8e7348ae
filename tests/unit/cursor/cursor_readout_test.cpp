#include "scope/cursor/cursor_readout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <mutex>
#include <tuple>
#include <vector>

#include "base/casts.h"
#include "scope/acq/display_record.h"
#include "scope/acq/rate_tables.h"
#include "scope/acq/sample_record.h"
#include "scope/acq/status.h"
#include "scope/cursor/cursor.h"
#include "scope/display/display_settings.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/hw/acq_images.h"
#include "scope/math/math_request.h"
#include "scope/math/math_settings.h"
#include "scope/math/math_stage.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/setup/bus_settings.h"
#include "scope/storage/waveform_record.h"
#include "scope/vertical/channel_settings.h"
#include "scope/vertical/reference_properties.h"

namespace {

CursorSet Set(int a, int b, CursorTimeUnit unit = CursorTimeUnit::Seconds) {
    CursorSet set{.timePosA = a, .timePosB = b, .horizontalUnit = unit, .mode = CursorMode::Time};
    return set;
}

TEST(CursorReadout, TimeLinesReadSecondsHertzPercentAndDegrees) {
    constexpr HorizontalScale OneMsPerDiv{1e-5, 500};
    HorizontalTexts t = Cursor_FormatHorizontal(Set(500, 600), OneMsPerDiv);
    EXPECT_EQ(t.a, "0.00s");
    EXPECT_EQ(t.b, "1.00ms");
    EXPECT_EQ(t.delta, "1.00ms");
    EXPECT_DOUBLE_EQ(t.deltaValue, 1e-3);
    EXPECT_EQ(Cursor_FormatHorizontal(Set(500, 600), {1e-5, 499}).a, "10.0us") << "four windows";

    t = Cursor_FormatHorizontal(Set(500, 400, CursorTimeUnit::Hertz), OneMsPerDiv);
    EXPECT_EQ(t.a, "∞ Hz");
    EXPECT_EQ(t.b, "1.000kHz") << "the frequency of a negative time is positive, with five characters";
    EXPECT_EQ(t.delta, "1.000kHz");
    EXPECT_EQ(t.deltaValue, 0) << "B left of A";
    t = Cursor_FormatHorizontal(Set(497, 800, CursorTimeUnit::Hertz), OneMsPerDiv);
    EXPECT_EQ(t.a, "33.33kHz");
    EXPECT_EQ(t.b, "333.3Hz");

    CursorSet phase = Set(250, 350, CursorTimeUnit::Phase);
    phase.phaseRef0 = 200;
    phase.phaseRef360 = 400;
    t = Cursor_FormatHorizontal(phase, OneMsPerDiv);
    EXPECT_EQ(t.a, "90.0°");
    EXPECT_EQ(t.b, "270°");

    CursorSet ratio = Set(300, 100, CursorTimeUnit::Ratio);
    ratio.ratioRef0 = ratio.ratioRef100 = 200;
    t = Cursor_FormatHorizontal(ratio, OneMsPerDiv);
    EXPECT_EQ(t.a, "∞ %");
    EXPECT_EQ(t.b, "-∞ %");
    EXPECT_EQ(t.delta, " --- %");
    EXPECT_EQ(t.scale.step, 0);
    ratio.timePosA = 200;
    EXPECT_EQ(Cursor_FormatHorizontal(ratio, OneMsPerDiv).a, " --- %");
}

TEST(CursorReadout, LevelsReadTheTraceOrTheLines) {
    const LevelScale volts{.valuePerDiv = 1, .position = 0};
    const LevelGeometry full{200, 50};
    CursorSet set = Set(400, 600);
    VerticalTexts v = Cursor_FormatVertical(set, {Code{153}, Code{103}}, volts, full, 2e-3);
    EXPECT_EQ(v.a, "1.00V");
    EXPECT_EQ(v.b, "-1.00V");
    EXPECT_EQ(v.delta, "2.00V");
    EXPECT_EQ(v.slope, "-1.00kV/s");
    EXPECT_EQ(v.slopeLabel, "dV/dt");

    v = Cursor_FormatVertical(set, {Code{153}, std::nullopt}, {.valuePerDiv = 1, .unit = "A"}, full, 2e-3);
    EXPECT_EQ(v.b, " --- A");
    EXPECT_EQ(v.delta, " --- A");
    EXPECT_EQ(v.slope, " --- A/s");
    EXPECT_EQ(v.slopeLabel, "dI/dt");
    // Math in amperes still reads its slope as dV/dt.
    v = Cursor_FormatVertical(set, {Code{153}, Code{103}}, {.valuePerDiv = 1, .unit = "A", .mathReadout = true}, full,
                              2e-3);
    EXPECT_EQ(v.slope, "-1.00kA/s");
    EXPECT_EQ(v.slopeLabel, "dV/dt");

    // Levels in decibels differ, and change, by plain decibels.
    set.horizontalUnit = CursorTimeUnit::Hertz;
    v = Cursor_FormatVertical(set, {Code{153}, Code{103}}, {.valuePerDiv = 10, .unit = "dBm"}, full, 1e3);
    EXPECT_EQ(v.a, "10.0dBm");
    EXPECT_EQ(v.delta, "20.0dB");
    EXPECT_EQ(v.slope, "-20.0mdB/Hz");
    EXPECT_EQ(v.slopeLabel, "d/dt");
    set.horizontalUnit = CursorTimeUnit::Seconds;

    set.mode = CursorMode::TimeAndLevel;
    set.levelPosA = 200;
    set.levelPosB = 150;
    v = Cursor_FormatVertical(set, {}, volts, full, 0);
    EXPECT_EQ(v.a, "0.00V");
    EXPECT_EQ(v.b, "1.00V");
    EXPECT_EQ(v.slope, " --- V/s") << "no time between the cursors";
    ASSERT_TRUE(v.conversion);
    EXPECT_EQ(v.conversion->centre, 200);
    EXPECT_FLOAT_EQ(v.conversion->valuePerPixel, 0.02f);
    v = Cursor_FormatVertical(set, {}, {.valuePerDiv = 1, .position = 25}, full, 0);
    EXPECT_EQ(v.a, "-1.00V") << "a trace one division up reads one division less";

    set.verticalUnit = CursorLevelUnit::Percent;
    set.percentRef0 = 300;
    set.percentRef100 = 100;
    set.levelPosA = 200;
    EXPECT_EQ(Cursor_FormatVertical(set, {}, volts, full, 0).a, "50.0%");
    set.percentRef100 = 300;
    set.levelPosB = 300;
    v = Cursor_FormatVertical(set, {}, volts, full, 0);
    EXPECT_EQ(v.a, "∞ %");
    EXPECT_EQ(v.b, " --- %");
}

TEST(CursorReadout, ADerivativeReadsPerSecondInEveryValueButNoneWithoutOne) {
    const LevelScale perSecond{.valuePerDiv = 1, .position = 0, .unit = "V", .timeSuffix = "/s"};
    const LevelGeometry full{200, 50};
    CursorSet set = Set(400, 600);
    VerticalTexts v = Cursor_FormatVertical(set, {Code{155}, Code{103}}, perSecond, full, 1);
    EXPECT_EQ(v.a, "1.08V/s");
    EXPECT_EQ(v.delta, "2.08V/s");
    EXPECT_EQ(v.slope, "-2.08V/s/s");
    v = Cursor_FormatVertical(set, {Code{155}, std::nullopt}, perSecond, full, 1);
    EXPECT_EQ(v.b, " --- V");
    EXPECT_EQ(v.delta, " --- V");
    EXPECT_EQ(v.slope, " --- V/s") << "the slope's own time, without the derivative's";

    // An integral, on the level lines and in percent.
    const LevelScale seconds{.valuePerDiv = 1, .position = 0, .unit = "V", .timeSuffix = "s"};
    set.mode = CursorMode::TimeAndLevel;
    set.levelPosA = 150;
    set.levelPosB = 200;
    v = Cursor_FormatVertical(set, {}, seconds, full, 2);
    EXPECT_EQ(v.a, "1.00Vs");
    EXPECT_EQ(v.slope, "-500mVs/s");
    set.verticalUnit = CursorLevelUnit::Percent;
    set.percentRef0 = 200;
    set.percentRef100 = 100;
    v = Cursor_FormatVertical(set, {}, perSecond, full, 0);
    EXPECT_EQ(v.a, "50.0%/s");
    EXPECT_EQ(v.delta, "50.0%/s");
    EXPECT_EQ(v.slope, " --- %/s") << "no time between the cursors";
}

TEST(CursorReadout, TheSampleUnderACursorIsTheOneTheScreenShows) {
    std::vector<Code> data(500);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<Code>(i % 256);
    // 500 samples, one a point, centred.
    const RecordView centred{.start = 0, .span = 500, .firstPoint = 250, .points = 500, .samplesPerPoint = 1};
    EXPECT_EQ(Cursor_SampleAt(data, centred, 100), std::nullopt);
    EXPECT_EQ(Cursor_SampleAt(data, centred, 600), Code{349 % 256});
    EXPECT_EQ(Cursor_SampleAt(data, centred, 750), Code{499 % 256});
    EXPECT_EQ(Cursor_SampleAt(data, centred, 751), std::nullopt);
    // Ten samples a point: the middle one of each.
    const RecordView dense{.start = 0, .span = 500, .firstPoint = 0, .points = 50, .samplesPerPoint = 10};
    EXPECT_EQ(Cursor_SampleAt(data, dense, 1), Code{5});
    EXPECT_EQ(Cursor_SampleAt(data, dense, 50), Code{495 % 256});
    // A view that claims more than the data hold reads nothing beyond them.
    const RecordView beyond{.start = 400, .span = 1000, .firstPoint = 0, .points = 1000, .samplesPerPoint = 1};
    EXPECT_EQ(Cursor_SampleAt(data, beyond, 100), Code{499 % 256});
    EXPECT_EQ(Cursor_SampleAt(data, beyond, 101), std::nullopt);
}

// Codes that name their own index, up to 65535, so that a test can tell which one a cursor read.
std::vector<Code> Numbered(int count) {
    std::vector<Code> data(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<Code>(i);
    return data;
}

std::optional<int> Read(const SampleLookup& lookup, int point, int offset = 0, int sub = 0) {
    const std::optional<Code> code = Cursor_ReadAtCursors(lookup, {point, point}, offset, sub)[0];
    return code ? std::optional<int>(*code) : std::nullopt;
}

TEST(CursorReadout, TheCodeUnderACursorLiesWhereTheRecordIsPlaced) {
    const std::vector<Code> data = Numbered(20'000);
    const std::span<const Code> all(data);
    const SampleLookup narrow{.data = all.first(500), .count = 500};         // one code a point, centred on 250..749
    const SampleLookup dense{.data = all, .count = 20'000, .perPoint = 10};  // 2000 points, centred on the screen
    const SampleLookup single{.data = all.first(1), .count = 1};
    const SampleLookup shortOfItsCount{.data = all.first(300), .count = 500};
    const SampleLookup points{.data = all.first(1000),
                              .count = 300,
                              .displayResolution = true,
                              .mapped = true,
                              .mapping = {.overlap = Overlap::RecordInside, .first = 600, .last = 899}};
    const struct {
        const char* what;
        const SampleLookup& lookup;
        int point, offset, sub;
        std::optional<int> code;
    } cases[] = {
        {"left of a centred record", narrow, 100, 0, 0, std::nullopt},
        {"inside it", narrow, 600, 0, 0, 349},
        {"its last point", narrow, 750, 0, 0, 499},
        {"past it", narrow, 751, 0, 0, std::nullopt},
        {"moved by the offset", narrow, 600, 10, 0, 359},
        {"the middle code of ten", dense, 1, 0, 0, 5005},
        {"two after it", dense, 1, 0, 2, 5007},
        {"capped at the last", dense, 1, 0, 7, 5009},
        {"a negative sum caps too", dense, 1, 0, -6, 5009},
        {"wide data moved to their start", dense, 1, -500, 0, 5},
        {"and off it", dense, 1, -501, 0, std::nullopt},
        {"no code past the data, whatever their count", shortOfItsCount, 600, 0, 0, std::nullopt},
        {"one point on the middle", single, 500, 0, 0, 0},
        {"and nowhere else", single, 501, 0, 0, std::nullopt},
        {"display points where the mapping puts them", points, 601, 0, 0, 600},
        {"not before", points, 600, 0, 0, std::nullopt},
        {"nor after", points, 901, 0, 0, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Read(c.lookup, c.point, c.offset, c.sub), c.code) << c.what;

    // A wide redrawn record is read where its window lies on its data, and not from the kinds of a narrow one.
    SampleLookup redrawn = dense;
    redrawn.mapped = true;
    redrawn.mapping.overlap = Overlap::WindowOverEnd;
    EXPECT_EQ(Read(redrawn, 1), 5005);
    redrawn.mapping.overlap = Overlap::RecordInside;
    EXPECT_EQ(Read(redrawn, 1), std::nullopt);
    // Where 0 marks a gap, a 0 is no sample.
    SampleLookup gaps = narrow;
    gaps.zeroMeansMissing = true;
    EXPECT_EQ(Read(gaps, 251), std::nullopt);
    EXPECT_EQ(Read(gaps, 252), 1);
}

TEST(CursorReadout, ARollingRecordEndsAtTheRightEdge) {
    const std::vector<Code> data = Numbered(10'000);
    // 300 of its codes are in, at the end of the readout, one a point: only the last 300 points show them.
    const SampleLookup filling{.data = data, .count = 300};
    const auto at = [](const SampleLookup& lookup, int point) {
        const std::optional<Code> code = Cursor_ReadRollingAtCursors(lookup, {point, point}, 0)[0];
        return code ? std::optional<int>(*code) : std::nullopt;
    };
    EXPECT_EQ(at(filling, 700), std::nullopt);
    EXPECT_EQ(at(filling, 701), 9700);
    EXPECT_EQ(at(filling, 1000), 9999);
    // Once it holds more than the screen, the screen shows the newest thousand points.
    const SampleLookup full{.data = data, .count = 10'000, .perPoint = 2};
    EXPECT_EQ(at(full, 1), 8001);
    EXPECT_EQ(at(full, 1000), 9999);
}

// The eighteen XY texts of the figure at cursors A and B, rectangular then polar; a cursor without a sample is none.
std::array<std::string, 18> XyTexts(std::array<std::optional<float>, 2> x, std::array<std::optional<float>, 2> y,
                                    std::string xUnit = "V", std::string yUnit = "V") {
    XyValues values{.xUnit = std::move(xUnit), .yUnit = std::move(yUnit)};
    const auto fill = [](const std::array<std::optional<float>, 2>& at, std::array<float, 3>& out) {
        std::uint8_t missing = 0;
        for (std::size_t k = 0; k < 2; ++k) {
            out[k] = at[k].value_or(0);
            if (!at[k]) missing |= k == 0 ? Index(XySampleMissing::AtA) : Index(XySampleMissing::AtB);
        }
        out[2] = out[1] - out[0];
        return missing;
    };
    values.xMissing = fill(x, values.x);
    values.yMissing = fill(y, values.y);
    std::array<std::string, 18> texts;
    std::ranges::copy(Cursor_FormatXyRectangular(values), texts.begin());
    std::ranges::copy(Cursor_FormatXyPolar(values), texts.begin() + 6);
    return texts;
}

TEST(CursorReadout, XyReadsRectangularPolarProductAndRatio) {
    std::array<std::string, 18> t = XyTexts({3, -1}, {4, 0});
    EXPECT_EQ(t[0], " 3.00V");
    EXPECT_EQ(t[3], " 4.00V");
    EXPECT_EQ(t[6], " 5.00V");
    EXPECT_EQ(t[9], " 53.1°");
    EXPECT_EQ(t[10], " 180°") << "four digits, without the point that would end them";
    EXPECT_EQ(t[12], " 12.0VV");
    EXPECT_EQ(t[15], " 1.33V/V");
    EXPECT_EQ(t[2], "-4.00V");

    t = XyTexts({100, 0}, {250, 0}, "A", "V");
    EXPECT_EQ(t[12], " 25.0kVA") << "products from 10000 up keep their digits";
    EXPECT_EQ(t[6].substr(t[6].size() - 1), "?");
    EXPECT_EQ(t[16], " 1.00V/A") << "0 over 0 counts as 1";
    EXPECT_EQ(t[10], " 0.00°");

    t = XyTexts({0, -2}, {-2, -2});
    EXPECT_EQ(t[9], "-90.0°");
    EXPECT_EQ(t[10], "-135°");

    // A missing sample at B leaves the texts of A as they are.
    t = XyTexts({0, std::nullopt}, {2, 1});
    EXPECT_EQ(t[15], "∞");
    EXPECT_EQ(t[6], " 2.00V");
    EXPECT_EQ(t[1], "---");
    EXPECT_EQ(t[2], "---");
    EXPECT_EQ(t[5], "-1.00V") << "the Y delta has both its samples";
    EXPECT_EQ(t[13], "---");
    EXPECT_EQ(t[17], "---");

    // A source that is not available has none at either cursor: every text that needs it reads "---".
    XyValues unavailable{.x = {1, 2, 1}, .y = {1, 1, 0}, .xMissing = XyNoSamples};
    const std::array<std::string, 6> rectangular = Cursor_FormatXyRectangular(unavailable);
    EXPECT_EQ(rectangular[0], "---");
    EXPECT_EQ(rectangular[3], " 1.00V");
    for (const std::string& text : Cursor_FormatXyPolar(unavailable)) EXPECT_EQ(text, "---");
}

// Values, radii and ratios scale between micro and kilo only, as their units' prefixes go, and are cut to four digits.
TEST(CursorReadout, XyValuesKeepToThePrefixesOfTheirUnits) {
    const std::array<std::string, 18> t = XyTexts({1e-7f, 2e6f}, {-0.19695f, 5e-4f});
    EXPECT_EQ(t[0], " 0.10uV");
    EXPECT_EQ(t[1], " 2000kV");
    EXPECT_EQ(t[3], "-196mV");
    EXPECT_EQ(t[4], " 500uV");
    EXPECT_EQ(t[16], " 0.00uV/V") << "2.5e-10, below the smallest prefix";

    struct Case {
        float value;
        int first, zeroPrefix;
        const char* text;
        int prefix;
    };
    for (const Case& c : {Case{0, 2, 1, "0.000", 1}, Case{1500, 2, 2, "1.500", 3}, Case{-0.5f, 2, 2, "-500.000", 1},
                          Case{5e6f, 2, 2, "5000.000", 3}, Case{0.25f, 0, 0, "0.250", 0}}) {
        const ScaledNumber n = Cursor_FormatScaled3(c.value, c.first, c.zeroPrefix);
        EXPECT_EQ(n.text, c.text) << c.value;
        EXPECT_EQ(n.prefix, c.prefix) << c.value;
    }
}

TEST(CursorReadout, AngleFunctionKeepsTheQuadrant) {
    constexpr float Pi = 3.1415927f;
    EXPECT_FLOAT_EQ(Cursor_Atan2(-1, 0), Pi);
    EXPECT_FLOAT_EQ(Cursor_Atan2(0, -2), -Pi / 2);
    EXPECT_FLOAT_EQ(Cursor_Atan2(0, 0), 0);
    EXPECT_FLOAT_EQ(Cursor_Atan2(-1, -1), std::atan(1.0f) - Pi);
}

}  // namespace

namespace {

TEST(CursorReadout, ASpectrumReadsFrequenciesFromItsFirstPoint) {
    CursorSet set = Set(101, 301);
    const HorizontalTexts t = Cursor_FormatHorizontal(set, {.step = 500, .origin = 1}, "Hz");
    EXPECT_EQ(t.a, "50.0kHz");
    EXPECT_EQ(t.b, "150kHz");
    EXPECT_EQ(t.delta, "100kHz");
    EXPECT_DOUBLE_EQ(t.deltaValue, 100e3);

    // Levels in dB: the slope is in dB per hertz.
    set.mode = CursorMode::TimeAndLevel;
    set.horizontalUnit = CursorTimeUnit::Hertz;
    set.levelPosA = 100;
    set.levelPosB = 150;
    const VerticalTexts v =
        Cursor_FormatVertical(set, {}, {.valuePerDiv = 20, .position = 0, .unit = "dB"}, {200, 50}, t.deltaValue);
    EXPECT_EQ(v.a, "40.0dB");
    EXPECT_EQ(v.delta, "20.0dB");
    EXPECT_EQ(v.slope, "-200udB/Hz");
}

// A reference that holds a spectrum reads hertz from the scale it was saved at: whole hertz a point for a spectrum of
// a screen, bins a point of the sample rate for a longer one; 0 Hz lies where the FFT placed it.
TEST(CursorReadout, ASpectrumReferenceReadsItsSavedScale) {
    const struct {
        int length;
        std::uint32_t hertzPerDiv;
        float binsPerPoint;
        int position;
        float step;
        int origin;
    } cases[] = {
        {1000, 2500, 1, 0, 25, 9500},      // 20000 points to 500 kHz, centred
        {1000, 2550, 1, 40, 25, 9343},     // the step in whole hertz
        {4000, 0, 2, 10, 250, 510},        // 2000 points of two bins
        {1000, 100000, 1, 0, 1000, -250},  // 500 points, centred on the screen
    };
    const ReferencePropertyRecord savedProperties = ReferenceProperties[1];
    for (const auto& c : cases) {
        // Its length, scale and position as the reference publishes them; its rate and bins a point in its header.
        ReferencePropertyRecord& properties = ReferenceProperties[1];
        properties.recordLength = c.length;
        properties.hertzPerDiv = c.hertzPerDiv;
        properties.horizontalPosition = c.position;
        WaveformRecord& header = RefRecords[1];
        header.kind = WaveformKind::Fft;
        header.displayStep = c.binsPerPoint;
        header.sampleRate = 1e6;
        EXPECT_FLOAT_EQ(Cursor_GetRefPointStep(TraceSource::Ref2), c.step) << c.length << " " << c.hertzPerDiv;
        EXPECT_EQ(Cursor_GetRefFftOrigin(TraceSource::Ref2), c.origin) << c.length << " " << c.hertzPerDiv;
    }
    ReferenceProperties[1] = savedProperties;
    RefRecords[1].kind = WaveformKind{};
    RefRecords[1].memoryLength = 0;
}

// The zoom window of an FFT magnifies the frequency axis by the whole ratio of the two timebases, also where that
// ratio is no whole number (5 us over 2 us): a truncated 2 there would put a frequency at the wrong point.
TEST(CursorReadout, TheFftZoomWindowsAxisIsMagnifiedByTheWholeTimebaseRatio) {
    const MathSettingsRecord keptMath = MathSettings;
    const HorizontalSettings keptMain = MainTimebase, keptZoom = ZoomTimebase;
    const DisplayMode keptMode = DisplayModeState;
    CursorSet* const keptActive = ActiveCursorSet;
    const CursorSet keptLower = CursorSets.lower;
    MathSettings.shown = true;
    MathSettings.type = MathType::Fft;
    DisplayModeState = DisplayMode::Zoom;
    CursorSets.lower = Set(100, 200);
    CursorSets.lower.source = CursorSource::Math;
    CursorSets.lower.window = WindowKind::Lower;
    ActiveCursorSet = &CursorSets.lower;
    // Timebase indices 10, 11, 12: 2, 5 and 10 us a division.
    for (const auto& [main, zoom, ratio] :
         {std::tuple{11, 10, 2.5}, std::tuple{12, 10, 5.0}, std::tuple{12, 11, 2.0}}) {
        MainTimebase.index = static_cast<std::int8_t>(main);
        ZoomTimebase.index = static_cast<std::int8_t>(zoom);
        // The main window's axis, at the main timebase: the rate it is read at may follow the timebase.
        const float perPoint = Cursor_GetFftHzPerPoint();
        ASSERT_GT(perPoint, 0);
        const HorizontalScale scale = Cursor_GetConversionScale();
        EXPECT_TRUE(scale.spectrum);
        EXPECT_NEAR(scale.step * ratio / perPoint, 1.0, 1e-6) << main << "/" << zoom;
    }
    ActiveCursorSet = keptActive;
    CursorSets.lower = keptLower;
    DisplayModeState = keptMode;
    MainTimebase = keptMain;
    ZoomTimebase = keptZoom;
    MathSettings = keptMath;
}

// A saved spectrum of at most a screen reads through the main window's bounds, in the zoom window too; a reference
// that holds a capture reads through its zoom record there. Here the zoom record's points hold no samples.
TEST(CursorReadout, ASpectrumReferenceReadsTheMainWindowsBoundsInTheZoomWindow) {
    const WaveformRecord keptHeader = RefRecords[1];
    const DisplayRecord keptMain = AcqDisplayRecords[5], keptZoom = AcqZoomDisplayRecords[5];
    const auto keptShown = SaveRecallSettings.refShown;
    const DisplayMode keptMode = DisplayModeState;
    CursorSet* const keptActive = ActiveCursorSet;
    const CursorSet keptLower = CursorSets.lower;
    SaveRecallSettings.refShown[1] = 1;
    RefRecords[1].memoryLength = 500;
    for (DisplayRecord* record : {&AcqDisplayRecords[5], &AcqZoomDisplayRecords[5]}) {
        record->window = {0, 499, 1, 0, 0, 749};
        record->wholeRatio = 0;  // read through its points
    }
    AcqDisplayRecords[5].points.fill(77);
    AcqZoomDisplayRecords[5].points.fill(0);
    DisplayModeState = DisplayMode::Zoom;
    CursorSets.lower = Set(100, 200);
    CursorSets.lower.source = CursorSource::Ref2;
    CursorSets.lower.window = WindowKind::Lower;
    ActiveCursorSet = &CursorSets.lower;
    for (const auto& [kind, reads] : {std::pair{WaveformKind::Fft, true}, std::pair{WaveformKind::Ch1, false}}) {
        RefRecords[1].kind = kind;
        CursorReadoutTexts[0] = {};
        Cursor_UpdateReadouts();
        const std::string& a = CursorReadoutTexts[0].valueA;
        EXPECT_EQ(a.find("---") == std::string::npos, reads) << static_cast<int>(kind) << " " << a;
    }
    ActiveCursorSet = keptActive;
    CursorSets.lower = keptLower;
    DisplayModeState = keptMode;
    SaveRecallSettings.refShown = keptShown;
    AcqZoomDisplayRecords[5] = keptZoom;
    AcqDisplayRecords[5] = keptMain;
    RefRecords[1] = keptHeader;
}

}  // namespace

// A reference reads the rate it was saved at, or without one shown that of the next shown reference below it; with
// none shown below it, the channels' rate.
TEST(CursorReadout, AReferenceTakesTheRateOfTheFirstShownReferenceFromItDown) {
    const float channels = Cursor_GetSampleRate(TraceSource::Ch1);
    RefRecords[0].sampleRate = 2e6;
    RefRecords[3].sampleRate = 5e8;
    SaveRecallSettings.refShown = {1, 0, 0, 0};
    EXPECT_FLOAT_EQ(Cursor_GetSampleRate(TraceSource::Ref3), 2e6f);
    EXPECT_FLOAT_EQ(Cursor_GetSampleRate(TraceSource::Ref1), 2e6f);
    SaveRecallSettings.refShown = {0, 0, 0, 1};
    EXPECT_FLOAT_EQ(Cursor_GetSampleRate(TraceSource::Ref4), 5e8f);
    EXPECT_FLOAT_EQ(Cursor_GetSampleRate(TraceSource::Ref2), channels);
    SaveRecallSettings.refShown = {};
    RefRecords[0].sampleRate = RefRecords[3].sampleRate = 0;
}

// A record of 1M points at 100 us/div is taken at 1 GSa/s. Read out whole it keeps every sample; the readout that
// leaves room for a zoom window holds half as many and so keeps every other one, and a channel's rate is that of the
// samples it holds: the FFT of those samples is labelled by it.
TEST(CursorReadout, AChannelReadsTheRateOfItsThinnedReadout) {
    int timebase = 0;
    while (NanosecondsPerDivision(timebase) < 100'000) ++timebase;
    const int wholeColumn = 6;  // 1M points read out whole, up to 1 GSa/s
    const int halvedColumn = Acq_ColumnForZoom(wholeColumn, true);
    ASSERT_NE(halvedColumn, wholeColumn);
    const DisplayRecord kept = AcqDisplayRecords[0];
    const int keptTimebase = MainTimebase.index;
    const int keptColumn = AcqCtrlImages.appliedColumn;
    MainTimebase.index = static_cast<decltype(MainTimebase.index)>(timebase);

    struct Case {
        int column;
        bool acquired;
        float rate;
    };
    for (const Case c : {Case{wholeColumn, true, 1e9f}, Case{halvedColumn, true, 5e8f}, Case{wholeColumn, false, 1e9f},
                         Case{halvedColumn, false, 5e8f}}) {
        DisplayRecord& record = AcqDisplayRecords[0];
        record.updateCount = c.acquired ? 1 : 0;
        record.column = c.column;
        record.timebaseIndex = timebase;
        record.sampleRate = c.acquired ? 1e9f : 0;
        AcqCtrlImages.appliedColumn = c.column;
        EXPECT_FLOAT_EQ(Cursor_GetSampleRate(TraceSource::Ch1), c.rate) << c.column << (c.acquired ? " acquired" : "");
    }
    AcqDisplayRecords[0] = kept;
    MainTimebase.index = static_cast<decltype(MainTimebase.index)>(keptTimebase);
    AcqCtrlImages.appliedColumn = keptColumn;
}

// A stopped record drawn again at a faster time base still holds the samples it was taken with: its rate is its own,
// not the faster one that the settings would acquire at now, though its ready bit went with the redraw.
TEST(CursorReadout, ARecordDrawnAgainKeepsTheRateItWasTakenAt) {
    int slow = 0, fast = 0;
    while (NanosecondsPerDivision(slow) < 1'000'000) ++slow;
    while (NanosecondsPerDivision(fast) < 100'000) ++fast;
    const int column = 6;
    const DisplayRecord kept = AcqDisplayRecords[0];
    const int keptTimebase = MainTimebase.index;
    const int keptColumn = AcqCtrlImages.appliedColumn;
    const std::uint32_t keptReady = AcqRecordReadyWord;
    AcqCtrlImages.appliedColumn = column;
    DisplayRecord& record = AcqDisplayRecords[0];
    record.updateCount = 1;
    record.column = column;
    record.timebaseIndex = slow;
    record.sampleRate = Acq_LookupSampleRate(column, slow);
    MainTimebase.index = static_cast<decltype(MainTimebase.index)>(fast);
    AcqRecordReadyWord = AcqRecordReadyWord & ~1u;

    const float settingsRate =
        Acq_LookupSampleRate(column, fast) / static_cast<float>(Acq_PreDecimation(column, fast, fast).factor);
    const float recordRate = record.sampleRate / static_cast<float>(Acq_PreDecimation(column, slow, fast).factor);
    ASSERT_GT(settingsRate, recordRate) << "the fixture must acquire faster at the faster time base";
    EXPECT_FLOAT_EQ(Cursor_GetSampleRate(TraceSource::Ch1), recordRate);

    AcqDisplayRecords[0] = kept;
    MainTimebase.index = static_cast<decltype(MainTimebase.index)>(keptTimebase);
    AcqCtrlImages.appliedColumn = keptColumn;
    AcqRecordReadyWord = keptReady;
}

// The acquisition rewrites a channel's record under the sample lock and the math stage the math record under its data
// lock: while one of them writes, a readout of that source waits, so that it never reads half of each acquisition.
TEST(CursorReadout, AReadoutWaitsUntilItsRecordIsWrittenWhole) {
    using namespace std::chrono_literals;
    const CursorSet keptSet = *ActiveCursorSet;
    const bool keptShown = MathSettings.shown, keptValid = MathDataValid, keptDisplay = Channels[0].display;
    const auto keptCount = AcqDisplayRecords[0].updateCount;
    MathSettings.shown = true;
    MathDataValid = true;
    Channels[0].display = true;
    AcqDisplayRecords[0].updateCount = 1;
    const struct {
        CursorSource source;
        std::mutex& writer;
    } cases[] = {{CursorSource::Ch1, AcqSampleMutex}, {CursorSource::Math, MathDataMutex}};
    for (const auto& c : cases) {
        *ActiveCursorSet = Set(300, 700);
        ActiveCursorSet->source = c.source;
        std::unique_lock writing(c.writer);
        std::future<void> readout = std::async(std::launch::async, Cursor_UpdateReadouts);
        EXPECT_EQ(readout.wait_for(100ms), std::future_status::timeout) << static_cast<int>(c.source);
        writing.unlock();
        EXPECT_EQ(readout.wait_for(10s), std::future_status::ready) << static_cast<int>(c.source);
    }
    *ActiveCursorSet = keptSet;
    MathSettings.shown = keptShown;
    MathDataValid = keptValid;
    Channels[0].display = keptDisplay;
    AcqDisplayRecords[0].updateCount = keptCount;
}

namespace {

// A bus reads the decoded elements under the time cursors and has no delta or slope. A bus of a type that no decoder
// knows only loses its slope; a bus that is off changes nothing.
TEST(CursorReadout, ABusReadsItsElementsAndAnUnknownTypeKeepsItsTexts) {
    const CursorSet keptSet = *ActiveCursorSet;
    const auto keptBuses = BusDecodeSettings;
    const CursorTexts before{"A", "B", "D", "S", "L"};
    struct Case {
        BusType type;
        bool on;
        CursorTexts after;
    };
    for (const auto& [type, on, after] :
         {Case{BusType::Uart, true, {"Tx:--- Rx:---", "Tx:--- Rx:---", "", "", ""}},
          Case{BusType{6}, true, {"A", "B", "D", "", ""}}, Case{BusType::Uart, false, before}}) {
        BusDecodeSettings.protocol[0].type = type;
        BusDecodeSettings.on[0] = on;
        *ActiveCursorSet = Set(300, 700);
        ActiveCursorSet->source = CursorSource::Bus1;
        CursorReadoutTexts[0] = before;
        Cursor_UpdateReadouts();
        EXPECT_EQ(CursorReadoutTexts[0], after) << static_cast<int>(type) << " " << on;
    }
    *ActiveCursorSet = keptSet;
    BusDecodeSettings = keptBuses;
}

// Each window of a split layout reads its own set: the bus of window 1's set, not that of the set the keys edit.
TEST(CursorReadout, EachSplitWindowReadsItsOwnSet) {
    const CursorSetTable keptSets = CursorSets;
    CursorSet* const keptActive = ActiveCursorSet;
    const auto keptBuses = BusDecodeSettings;
    const DisplayLayout keptLayout = DisplaySettings.displayLayout;
    const CursorTexts before{"A", "B", "D", "S", "L"};
    BusDecodeSettings.protocol[0].type = BusType::Uart;
    BusDecodeSettings.protocol[1].type = BusType{6};  // no decoder knows it: only its slope goes
    BusDecodeSettings.on = {true, true};
    DisplaySettings.displayLayout = DisplayLayout::FourWindows;
    for (CursorSet& set : CursorSets.split) set.mode = CursorMode::Off;
    CursorSets.split[0] = Set(300, 700);
    CursorSets.split[0].source = CursorSource::Bus1;
    CursorSets.split[1] = Set(300, 700);
    CursorSets.split[1].source = CursorSource::Bus2;
    ActiveCursorSet = &CursorSets.split[0];
    CursorReadoutTexts[0] = CursorReadoutTexts[1] = before;
    Cursor_UpdateAllReadouts();
    EXPECT_EQ(CursorReadoutTexts[0], (CursorTexts{"Tx:--- Rx:---", "Tx:--- Rx:---", "", "", ""}));
    EXPECT_EQ(CursorReadoutTexts[1], (CursorTexts{"A", "B", "D", "", ""}));
    EXPECT_EQ(CursorReadoutWindow, 0) << "the readout window is the active set's again";
    EXPECT_EQ(CursorRecord.source, CursorSource::Bus1) << "and so is the working record";
    DisplaySettings.displayLayout = keptLayout;
    BusDecodeSettings = keptBuses;
    ActiveCursorSet = keptActive;
    CursorSets = keptSets;
}

// An XY pair outside the XY display has no levels to read: the window keeps its texts, in both cursor modes.
TEST(CursorReadout, ASourceWithoutLevelsKeepsItsTexts) {
    const CursorSet keptSet = *ActiveCursorSet;
    const CursorTexts before{"A", "B", "D", "S", "L"};
    for (const CursorMode mode : {CursorMode::Time, CursorMode::TimeAndLevel}) {
        *ActiveCursorSet = Set(300, 700);
        ActiveCursorSet->mode = mode;
        ActiveCursorSet->source = CursorSource::XyCh1Ch2;
        CursorReadoutTexts[0] = before;
        Cursor_UpdateReadouts();
        EXPECT_EQ(CursorReadoutTexts[0], before) << static_cast<int>(mode);
    }
    *ActiveCursorSet = keptSet;
}

}  // namespace
