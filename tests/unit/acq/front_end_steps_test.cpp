// What the front-end step of the settings pass writes to the gain devices and the display controller, and which
// averages it starts again.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "scope/acq/display_record.h"
#include "scope/acq/engine.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/pass_steps.h"
#include "scope/acq/requests.h"
#include "scope/display/display_settings.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/wfrm_devices.h"
#include "scope/math/math_request.h"
#include "scope/math/math_settings.h"
#include "scope/search/segment_settings.h"
#include "scope/storage/setup_image.h"
#include "scope/vertical/channel_settings.h"
#include "sim/board.h"

namespace {

using namespace platform::display;

// The front-end step as the pass runs it: on the changes that the setters have raised.
void ApplyFrontEnd(Flags<FrontEndChange> changes) {
    AcqFrontEndPending.raise(changes);
    Acq_ApplyFrontEnd();
}

// The display controller, idle at once: notes when each channel clear was asked for, and the last word of each
// register.
struct ClearLog : sim::AddressRange {
    std::vector<double> clears;
    std::map<std::uint32_t, std::uint32_t> words;
    std::uint32_t load(std::uint32_t, int) override { return 0; }
    void store(std::uint32_t offset, int, std::uint32_t value) override {
        if (offset == ClearRequest.offset) clears.push_back(platform::NowSeconds());
        words[offset] = value;
    }
};

// A gain device that counts the words written to it.
struct GainDevice : platform::Device {
    int writes = 0;
    int request(std::uint32_t, std::span<std::uint8_t>) override {
        ++writes;
        return 0;
    }
};

// The I/O FPGA, counting the control words sent to it.
struct IoControlCounter : platform::Device {
    int writes = 0;
    int request(std::uint32_t code, std::span<std::uint8_t>) override {
        if (code == platform::io::ControlRequest) ++writes;
        return 0;
    }
};

class FrontEndSteps : public testing::Test {
protected:
    FrontEndSteps() {
        Setup_UnpackDefaults();
        board.attach(DispCtrlRegs.base, DispCtrlRegs.size, display);
        for (std::size_t channel = 0; channel < gains.size(); ++channel)
            board.attach(platform::DvgaDevices[channel], gains[channel]);
        board.attach(platform::IoFpgaDevice, ioFpga);
        platform::InstallBoard(board);
    }
    ~FrontEndSteps() override {
        Setup_UnpackDefaults();
        AcqLayoutCode = AcqLayout::Normal;
        AcqIndependentMask = AcqRunning;
    }

    sim::Board board{MaxChannels};
    ClearLog display;
    std::array<GainDevice, MaxChannels> gains;
    IoControlCounter ioFpga;
};

// Each channel's picture is given a millisecond to empty before the next one is cleared, and the last one too.
TEST_F(FrontEndSteps, EachChannelClearIsGivenItsSettleTime) {
    const double start = platform::NowSeconds();
    Acq_ClearChannelDisplays();
    const double end = platform::NowSeconds();
    ASSERT_EQ(display.clears.size(), std::size_t{MaxChannels});
    for (std::size_t i = 1; i < display.clears.size(); ++i)
        EXPECT_GE(display.clears[i] - display.clears[i - 1], 1e-3) << i;
    EXPECT_GE(end - display.clears.back(), 1e-3);
    EXPECT_GE(end - start, 4e-3);
}

// A change of one channel's gain writes every gain device again, that channel's first.
TEST_F(FrontEndSteps, AGainChangeWritesEveryGainDevice) {
    ApplyFrontEnd(ForChannel(FrontEndChange::Touched, 1) | ForChannel(FrontEndChange::Gain, 1));
    EXPECT_EQ(gains[0].writes, 1);
    EXPECT_EQ(gains[1].writes, 2);
    EXPECT_EQ(gains[3].writes, 1);
    for (GainDevice& gain : gains) gain.writes = 0;
    ApplyFrontEnd(ForChannel(FrontEndChange::Touched, 1) | ForChannel(FrontEndChange::Offset, 1));
    EXPECT_EQ(gains[0].writes + gains[1].writes, 0) << "an offset alone leaves the gains";
}

// Each channel whose settings changed sends the I/O control word; so does each channel when any is switched, after
// the channels that are on have been handed to the capture.
TEST_F(FrontEndSteps, TheIoControlWordIsSentForEachChannelThatChanged) {
    const struct {
        Flags<FrontEndChange> changes;
        int words;
    } cases[]{
        {ForChannel(FrontEndChange::Touched, 2), 1},
        {ForChannel(FrontEndChange::Touched, 0) | ForChannel(FrontEndChange::Touched, 3), 2},
        {ForChannel(FrontEndChange::Touched, 1) | ForChannel(FrontEndChange::OnOff, 1), 1 + MaxChannels},
        {ForChannel(FrontEndChange::Gain, 1), 0},
    };
    for (const auto& c : cases) {
        ioFpga.writes = 0;
        ApplyFrontEnd(c.changes);
        EXPECT_EQ(ioFpga.writes, c.words) << c.changes.bits();
    }
}

// The status image says whether segmented memory is on after either step, and that a gain has changed; the
// acquisition loop learns which channels' gains changed.
TEST_F(FrontEndSteps, TheStatusImageFollowsSegmentedMemoryAndNotesAGainChange) {
    AcqCtrlImages.statusImage.clear();
    AcqGainChangeMask = 0;
    SegmentStatSettings.on = 1;
    ApplyFrontEnd(ForChannel(FrontEndChange::Offset, 0));
    EXPECT_TRUE(AcqCtrlImages.statusImage.test(AcqStatusImage::Segmented));
    EXPECT_FALSE(AcqCtrlImages.statusImage.test(AcqStatusImage::GainChanged)) << "an offset is no gain";
    EXPECT_EQ(AcqGainChangeMask.load(), 0u);

    ApplyFrontEnd(ForChannel(FrontEndChange::Gain, 2));
    EXPECT_TRUE(AcqCtrlImages.statusImage.test(AcqStatusImage::GainChanged));
    EXPECT_EQ(AcqGainChangeMask.load(), ChannelBit(2));

    SegmentStatSettings.on = 0;
    Acq_WriteTriggerRegisters();
    EXPECT_FALSE(AcqCtrlImages.statusImage.test(AcqStatusImage::Segmented));
    AcqGainChangeMask = 0;
}

// While averaging, a new scale starts every average again, but not in the XY figure; in the split layouts a stopped
// window keeps the record it shows.
TEST_F(FrontEndSteps, ANewScaleStartsTheAveragesAgainOutsideTheXyFigure) {
    const struct {
        DisplayMode mode;
        AcqLayout layout;
        unsigned stoppedWindows;
        unsigned restarted;
    } cases[]{
        {DisplayMode::Normal, AcqLayout::Normal, 0, AllChannelsMask},
        {DisplayMode::Xy, AcqLayout::Normal, 0, 0},
        {DisplayMode::Split, AcqLayout::Alternate, 0b0100, AllChannelsMask & ~0b0100u},
    };
    Acquire.mode = AcquireMode::Average;
    for (const auto& c : cases) {
        DisplayModeState = c.mode;
        AcqLayoutCode = c.layout;
        AcqIndependentMask = c.layout == AcqLayout::Alternate ? AllChannelsMask & ~c.stoppedWindows : AcqRunning;
        AcqAverageStarted = StageBitsOf(AllChannelsMask);
        ApplyFrontEnd(ForChannel(FrontEndChange::Gain, 0));
        EXPECT_EQ(~AcqAverageStarted & StageBitsOf(AllChannelsMask), StageBitsOf(c.restarted))
            << static_cast<int>(c.mode);
    }
}

// A new probe changes what the samples mean: the math shown of a stopped record is made again; a running one is made
// afresh of the next record.
TEST_F(FrontEndSteps, ANewProbeRemakesTheMathShownOfAStoppedRecord) {
    const struct {
        bool mathShown;
        RunMode run;
        bool remade;
    } cases[]{{true, RunMode::Running, false}, {true, RunMode::Stopped, true}, {false, RunMode::Stopped, false}};
    for (const auto& c : cases) {
        MathSettings.shown = c.mathShown;
        RunState = c.run;
        MathRequestWord.clear();
        ApplyFrontEnd(ForChannel(FrontEndChange::Probe, 0));
        EXPECT_EQ(MathRequestWord.test(MathReqFftRestart), c.remade) << c.mathShown << static_cast<int>(c.run);
        EXPECT_EQ(MathRequestWord.test(MathReqDisplayCopy), c.remade);
    }
    RunState = RunMode::Running;
    MathRequestWord.clear();
}

// A channel switched off while its acquisition runs drops its record, which would be stale when it is switched on
// again; a stopped record stays and comes back with it. Where the channels take turns, a channel switched on again
// takes its turn only while its own window runs: a single shot it has ended stays ended.
TEST_F(FrontEndSteps, SwitchingAChannelOffAndOnKeepsAStoppedRecordAndAnEndedSingleShot) {
    constexpr int Channel = 2;
    constexpr unsigned Others = AllChannelsMask & ~(1u << Channel);
    const struct {
        const char* name;
        AcqLayout layout;
        unsigned mask;
        bool recordKept;
    } cases[]{
        {"running", AcqLayout::Normal, AcqRunning, false},
        {"stopped", AcqLayout::Normal, 0, true},
        {"taking turns", AcqLayout::Alternate, AllChannelsMask, false},
        {"its single shot ended", AcqLayout::Alternate, Others, true},
    };
    const auto switchChannel = [](bool on) {
        Channels[Channel].display = on;
        ApplyFrontEnd(ForChannel(FrontEndChange::Touched, Channel) | ForChannel(FrontEndChange::OnOff, Channel));
    };
    for (const auto& c : cases) {
        AcqLayoutCode = c.layout;
        AcqIndependentMask = c.mask;
        AcqDisplayRecords[Channel].updateCount = 7;
        switchChannel(false);
        EXPECT_EQ(AcqDisplayRecords[Channel].hasData(), c.recordKept) << c.name;
        switchChannel(true);
        EXPECT_EQ(AcqIndependentMask, c.mask) << c.name;
        EXPECT_EQ(AcqDisplayRecords[Channel].hasData(), c.recordKept) << c.name;
    }
    AcqDisplayRecords[Channel].updateCount = 0;
}

// A grounded channel's flat line is drawn at its position, clamped to the codes, once its coupling or its position
// has changed; its record says so. Another change leaves the line as it was, and another coupling switches it off.
TEST_F(FrontEndSteps, AGroundedChannelsLineFollowsItsCouplingAndPosition) {
    constexpr int Grounded = 2, Coupled = 3;
    const std::uint32_t line = GroundLevel(Grounded).offset, offLine = GroundLevel(Coupled).offset;
    struct Case {
        const char* name;
        FrontEndChange change;
        int position;
        std::optional<std::uint32_t> word;  // none: not written
    } const cases[]{
        {"grounded, above the top", FrontEndChange::Relays, 200, GroundLevelOn | 0xff},
        {"moved below the bottom", FrontEndChange::Offset, -200, GroundLevelOn},
        {"moved to the middle", FrontEndChange::Offset, 0, GroundLevelOn | 128},
        {"a new gain only", FrontEndChange::Gain, 50, std::nullopt},
    };
    Channels[Grounded].coupling = Coupling::Ground;
    Channels[Coupled].coupling = Coupling::Dc;
    for (const Case& c : cases) {
        Channels[Grounded].position = c.position;
        display.words.clear();
        AcqDisplayRecords[Grounded].flags = AcqDisplayRecords[Coupled].flags = {};
        ApplyFrontEnd(ForChannel(FrontEndChange::Touched, Grounded) | ForChannel(c.change, Grounded) |
                      ForChannel(FrontEndChange::Touched, Coupled));
        const auto written = display.words.find(line);
        EXPECT_EQ(written == display.words.end() ? std::nullopt : std::optional(written->second), c.word) << c.name;
        EXPECT_EQ(AcqDisplayRecords[Grounded].flags,
                  c.word ? RecordFlag::Untriggered | RecordFlag::HoldsData : Flags<RecordFlag>{})
            << c.name;
        EXPECT_EQ(display.words[offLine], 0u) << c.name;
        EXPECT_FALSE(AcqDisplayRecords[Coupled].flags.any()) << c.name;
    }
    AcqDisplayRecords[Grounded].flags = {};
}

// The display controller draws in the style in force when it draws: a stopped record is drawn again in the new style,
// a running one takes it with its next record.
TEST_F(FrontEndSteps, ANewWaveStyleDrawsAStoppedRecordAgainInIt) {
    for (const RunMode run : {RunMode::Running, RunMode::Stopped}) {
        RunState = run;
        for (const ::WaveStyle style : {::WaveStyle::Vectors, ::WaveStyle::Dots}) {
            AcqChannelRedisplay = 0;
            Acquire.waveStyle = style;
            AcqDisplayRequest.raise(DisplayChange::WaveStyle);
            Acq_ApplyDisplayRequests();
            EXPECT_EQ(display.words[platform::display::WaveStyle.offset], style == ::WaveStyle::Vectors ? 1u : 0u);
            EXPECT_EQ(AcqChannelRedisplay & RedisplayFor(Redisplay::Main),
                      run == RunMode::Stopped ? RedisplayFor(Redisplay::Main) : 0u)
                << static_cast<int>(run);
        }
    }
    RunState = RunMode::Running;
    AcqChannelRedisplay = 0;
}

}  // namespace
