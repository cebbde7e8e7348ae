// What the waveform devices' sources ask of their drivers and of the display controller.
#include <gmock/gmock.h>

#include <string>
#include <utility>
#include <vector>

#include "base/casts.h"
#include "scope/hw/wfrm_devices.h"
#include "sim/board.h"

namespace {

using namespace platform::display;
using testing::ElementsAre;

// Takes every request at once, and keeps the draw requests.
struct DrawLog : sim::AddressRange {
    std::vector<std::uint32_t> draws;
    std::uint32_t load(std::uint32_t, int) override { return 0; }
    void store(std::uint32_t offset, int, std::uint32_t value) override {
        if (offset == DrawRequest.offset) draws.push_back(value);
    }
};

using Requests = std::vector<std::pair<std::string_view, WaveRequest>>;

// A driver that grants every request, and notes it.
struct AgreeingDevice : platform::Device {
    AgreeingDevice(std::string_view name, Requests& log) : name(name), log(log) {}
    int request(std::uint32_t code, std::span<std::uint8_t>) override {
        log.emplace_back(name, static_cast<WaveRequest>(code));
        return 0;
    }
    std::string_view name;
    Requests& log;
};

class WfrmDraw : public testing::Test {
protected:
    WfrmDraw() {
        board.attach(DispCtrlRegs.base, DispCtrlRegs.size, log);
        for (int channel = 0; channel < MaxChannels; ++channel) {
            board.attach(std::string(MainWaveDevicePrefix).append(WaveSourceNames[channel]), main);
            board.attach(std::string(ZoomWaveDevicePrefix).append(WaveSourceNames[channel]), zoom);
        }
        platform::InstallBoard(board);
    }
    ~WfrmDraw() override {
        for (int channel = 0; channel < MaxChannels; ++channel) Hw_CloseWfrmSource(ChannelSource(channel));
    }

    void open(int channels) {
        for (int channel = 0; channel < channels; ++channel) ASSERT_TRUE(Hw_OpenWfrmSource(ChannelSource(channel)));
        log.draws.clear();
    }

    sim::Board board{MaxChannels};
    DrawLog log;
    Requests requests;
    AgreeingDevice main{"main", requests}, zoom{"zoom", requests};
};

TEST_F(WfrmDraw, ANewSourceGetsBothBuffersBeforeItsBoxFilters) {
    ASSERT_TRUE(Hw_OpenWfrmSource(TraceSource::Ch1));
    using enum WaveRequest;
    EXPECT_EQ(requests, (Requests{{"main", SetSegmentInfo},
                                  {"main", SetSegmentCount},
                                  {"zoom", SetSegmentInfo},
                                  {"zoom", SetSegmentCount},
                                  {"main", SetBoxFilter},
                                  {"zoom", SetBoxFilter}}));

    requests.clear();
    ASSERT_TRUE(Hw_OpenWfrmSource(TraceSource::Ch1));
    EXPECT_TRUE(requests.empty());
}

TEST_F(WfrmDraw, EachOpenSourceIsDrawnByARequestOfItsOwn) {
    open(3);
    Hw_DrawWfrmSources(0b1111);
    EXPECT_THAT(log.draws, ElementsAre(0b0001, 0b0010, 0b0100));

    log.draws.clear();
    Hw_DrawWfrmSources(0b0101 | DrawOnTop);
    EXPECT_THAT(log.draws, ElementsAre(0b0001 | DrawOnTop, 0b0100 | DrawOnTop));
}

TEST_F(WfrmDraw, AnXyPairIsDrawnByOneRequestOnlyWhenBothItsChannelsAreOpen) {
    struct Case {
        int open;
        unsigned channels;
        std::vector<std::uint32_t> draws;
    };
    const std::vector<Case> cases{
        {4, 0b1111, {0b0011, 0b1100}},
        {4, 0b0100, {0b1100}},
        {3, 0b1111, {0b0011}},
        {1, 0b0011, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.open << " open, mask " << test.channels);
        open(test.open);
        Hw_DrawWfrmPairs(test.channels);
        EXPECT_EQ(log.draws, test.draws);
        for (int channel = 0; channel < MaxChannels; ++channel) Hw_CloseWfrmSource(ChannelSource(channel));
    }
}

}  // namespace
