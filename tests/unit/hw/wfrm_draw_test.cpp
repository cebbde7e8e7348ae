// What the waveform devices' sources ask of their drivers and of the display controller.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/casts.h"
#include "platform/clock.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/display_images.h"
#include "scope/hw/readout.h"
#include "scope/hw/wave_window.h"
#include "scope/hw/wfrm_devices.h"
#include "sim/board.h"

namespace {

using namespace platform::display;
using testing::ElementsAre;

using Requests = std::vector<std::pair<std::string_view, WaveRequest>>;

// Keeps what is written to the display transfer flag.
struct TransferFlagLog : sim::AddressRange {
    std::vector<std::uint32_t> values;
    std::uint32_t load(std::uint32_t, int) override { return 0; }
    void store(std::uint32_t offset, int, std::uint32_t value) override {
        if (offset == platform::fpga::DisplayUpdate.offset) values.push_back(value);
    }
    bool raised() const { return !values.empty() && values.back() != 0; }
};

// Takes every request at once, and keeps the draw requests with the transfer flag as it stood at each.
struct DrawLog : sim::AddressRange {
    explicit DrawLog(const TransferFlagLog& flag) : flag(flag) {}
    const TransferFlagLog& flag;
    std::vector<std::uint32_t> draws;
    std::vector<bool> flagAtDraw;
    std::vector<std::uint32_t> spans;  // the window register sets written, by the place of their span
    std::vector<bool> flagAtDrawWait;  // the transfer flag at each look at the draw request
    std::uint32_t load(std::uint32_t offset, int) override {
        if (offset == DrawRequest.offset) flagAtDrawWait.push_back(flag.raised());
        return 0;
    }
    const Requests* requests = nullptr;
    std::vector<std::size_t> requestsBeforeSpan;  // the device requests made before each register set
    void store(std::uint32_t offset, int, std::uint32_t value) override {
        if (offset == MainWindowRegs.span.offset || offset == ZoomWindowRegs.span.offset) {
            spans.push_back(offset);
            if (requests) requestsBeforeSpan.push_back(requests->size());
        }
        if (offset != DrawRequest.offset) return;
        draws.push_back(value);
        flagAtDraw.push_back(flag.raised());
    }
};

struct BoxFilter {
    std::string_view view;
    int channel;
    int firstSample, lastSample;
    bool operator==(const BoxFilter&) const = default;
};

// A driver that grants every request, notes it, and maps a buffer of the size asked for.
struct AgreeingDevice : platform::Device {
    AgreeingDevice(std::string_view name, int channel, Requests& log, std::vector<BoxFilter>& filters)
        : name(name), channel(channel), log(log), filters(filters) {}
    int request(std::uint32_t code, std::span<std::uint8_t> argument) override {
        const auto request = static_cast<WaveRequest>(code);
        log.emplace_back(name, request);
        if (std::ranges::find(refused, request) != refused.end()) return -1;
        if (request == WaveRequest::SetSegmentCount) segmentRequests.push_back(channel);
        if (request == WaveRequest::SetBoxFilter) {
            WindowGeometry geometry;
            std::memcpy(&geometry, argument.data(), sizeof geometry);
            filters.push_back({name, channel, geometry.firstSample, geometry.lastSample});
        }
        return 0;
    }
    std::span<std::uint8_t> map(std::size_t size) override {
        mappings.emplace_back(std::make_unique<std::vector<std::uint8_t>>(size));
        return *mappings.back();
    }
    std::string_view name;
    int channel;
    Requests& log;
    std::vector<BoxFilter>& filters;
    std::vector<int> segmentRequests;
    std::vector<std::unique_ptr<std::vector<std::uint8_t>>> mappings;  // each kept, as a driver's would be
    std::vector<WaveRequest> refused;                                  // these fail
};

class WfrmDraw : public testing::Test {
protected:
    WfrmDraw() {
        board.attach(DispCtrlRegs.base, DispCtrlRegs.size, log);
        board.attach(platform::FpgaRegs.base, platform::FpgaRegs.size, transferFlag);
        for (int channel = 0; channel < MaxChannels; ++channel) {
            board.attach(std::string(MainWaveDevicePrefix).append(WaveSourceNames[channel]), main[channel]);
            board.attach(std::string(ZoomWaveDevicePrefix).append(WaveSourceNames[channel]), zoom[channel]);
        }
        platform::InstallBoard(board);
        log.requests = &requests;
    }
    ~WfrmDraw() override {
        for (int channel = 0; channel < MaxChannels; ++channel) Hw_CloseWfrmSource(ChannelSource(channel));
    }

    void open(int channels) {
        for (int channel = 0; channel < channels; ++channel)
            ASSERT_EQ(Hw_OpenWfrmSource(ChannelSource(channel)), OpenResult::Ok);
        log.draws.clear();
    }

    std::array<AgreeingDevice, MaxChannels> devices(std::string_view name) {
        return {{{name, 0, requests, filters},
                 {name, 1, requests, filters},
                 {name, 2, requests, filters},
                 {name, 3, requests, filters}}};
    }

    sim::Board board{MaxChannels};
    TransferFlagLog transferFlag;
    DrawLog log{transferFlag};
    Requests requests;
    std::vector<BoxFilter> filters;
    std::array<AgreeingDevice, MaxChannels> main = devices("main"), zoom = devices("zoom");
    ReadoutBuffer readout;
};

TEST_F(WfrmDraw, ANewSourceGetsBothBuffersBeforeItsBoxFilters) {
    ASSERT_EQ(Hw_OpenWfrmSource(TraceSource::Ch1), OpenResult::Ok);
    using enum WaveRequest;
    EXPECT_EQ(requests, (Requests{{"main", SetSegmentInfo},
                                  {"main", SetSegmentCount},
                                  {"zoom", SetSegmentInfo},
                                  {"zoom", SetSegmentCount},
                                  {"main", SetBoxFilter},
                                  {"zoom", SetBoxFilter}}));

    requests.clear();
    ASSERT_EQ(Hw_OpenWfrmSource(TraceSource::Ch1), OpenResult::Ok);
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

// New persistence values need a frame to settle in each device that got them, before the next draw of that source.
TEST_F(WfrmDraw, EachSourceWithNewPersistenceSettlesOnceAtItsNextDraw) {
    using namespace std::chrono_literals;
    open(2);
    Hw_MarkPersistPending(TraceSource::Ch1);
    Hw_MarkPersistPending(TraceSource::Ch2);
    const auto start = platform::Now();
    Hw_DrawWfrmPairs(0b0011);
    EXPECT_GE(platform::Now() - start, 2 * 16ms);
    EXPECT_FALSE(Hw_IsPersistPending(TraceSource::Ch1));
    EXPECT_FALSE(Hw_IsPersistPending(TraceSource::Ch2));

    Hw_MarkPersistPending(TraceSource::Ch2);
    Hw_DrawWfrmSources(0b0001);
    EXPECT_TRUE(Hw_IsPersistPending(TraceSource::Ch2));
    Hw_ClearPersistPending(TraceSource::Ch2);
}

TEST_F(WfrmDraw, ABufferOfTheSameSizeStaysAndANewSizeIsMappedAfterTheOldOneIsDropped) {
    ASSERT_EQ(Hw_OpenWfrmSource(TraceSource::Ch1), OpenResult::Ok);
    const auto full = Hw_GetSegBuffer(TraceSource::Ch1);
    ASSERT_EQ(full.size(), 1'024'000u);
    requests.clear();

    std::span<std::uint8_t> same;
    EXPECT_EQ(devSwCtrlSetSegInfo(0, MaxSegmentCount, &same, TraceSource::Ch1), SegInfoResult::Ok);
    EXPECT_EQ(same.data(), full.data());
    EXPECT_EQ(requests, (Requests{{"main", WaveRequest::SetSegmentInfo}}));

    requests.clear();
    std::span<std::uint8_t> small;
    EXPECT_EQ(devSwCtrlSetSegInfo(0, 4, &small, TraceSource::Ch1), SegInfoResult::Ok);
    EXPECT_EQ(small.size(), 5u * 1024);
    EXPECT_NE(small.data(), full.data());
    EXPECT_EQ(requests, (Requests{{"main", WaveRequest::SetSegmentInfo}, {"main", WaveRequest::SetSegmentCount}}));
    EXPECT_EQ(Hw_GetSegBuffer(TraceSource::Ch1).data(), small.data());

    Hw_CloseWfrmSource(TraceSource::Ch1);
    EXPECT_TRUE(Hw_GetSegBuffer(TraceSource::Ch1).empty());
}

TEST_F(WfrmDraw, AZoomWindowWithoutARangeGetsItsGeometryAndThenTheFirstThousandSamples) {
    open(1);
    struct Case {
        WaveWindow window;
        WindowGeometry geometry;
        std::vector<BoxFilter> filters;
    };
    const std::vector<Case> cases{
        {WaveWindow::Zoom, {0, 0, 1, 0, 0, 749}, {{"zoom", 0, 0, 0}, {"zoom", 0, 0, 999}}},
        {WaveWindow::Zoom, {10, 500, 1, 0, 0, 749}, {{"zoom", 0, 10, 500}}},
        {WaveWindow::Full, {0, 0, 1, 0, 0, 749}, {{"main", 0, 0, 0}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << "window " << Index(test.window) << ", last " << test.geometry.lastSample);
        filters.clear();
        Hw_SendWindowBoxFilters({test.window, 0b1, TraceSource::Ch1, {}, &readout}, SourceBit(TraceSource::Ch1),
                                test.geometry);
        EXPECT_EQ(filters, test.filters);
    }
}

TEST_F(WfrmDraw, AnXyWindowKeepsTheZoomBufferOfEveryOpenChannelInStep) {
    open(3);
    std::vector<std::uint8_t> memory(4 * 3000);
    for (int channel = 0; channel < MaxChannels; ++channel)
        readout.data[channel] = std::span(memory).subspan(channel * 3000, 3000);
    for (int channel = 0; channel < 3; ++channel) {
        readout.destination[channel] = Hw_GetSegBuffer(ChannelSource(channel));
        main[channel].segmentRequests.clear();
        zoom[channel].segmentRequests.clear();
    }
    const std::vector<std::int16_t> samples(3000, 150);
    const WindowGeometry geometry{0, 2999, 4, 0, 0, 749};

    // The window shows CH1 and CH2; CH3 is open and resized with them.
    Hw_ProgramWaveWindow({WaveWindow::Xy, 0b0011, TraceSource::Ch1, {}, &readout},
                         {samples.data(), samples.data(), samples.data(), samples.data()}, &geometry, 3000);
    EXPECT_THAT(main[2].segmentRequests, ElementsAre(2));
    EXPECT_THAT(zoom[2].segmentRequests, ElementsAre(2));
    EXPECT_EQ(zoom[2].mappings.back()->size(), 3u * 1024);
    EXPECT_EQ(readout.destination[2].data(), Hw_GetSegBuffer(TraceSource::Ch3).data());
    EXPECT_EQ(readout.destination[2].size(), 3u * 1024);
    EXPECT_TRUE(main[3].segmentRequests.empty());
    // The zoom buffers of the shown channels hold what was placed in the main ones.
    EXPECT_EQ(Hw_GetZoomSegBuffer(TraceSource::Ch1)[2999], 150);
}

// A reference whose device could not be opened is not drawn through the buffer that another window left in the
// readout, which would put its samples on that source's trace.
TEST_F(WfrmDraw, AReferenceWindowGoesOnlyThroughItsOwnDevice) {
    Requests refRequests;
    std::vector<BoxFilter> refFilters;
    AgreeingDevice ref2Main{"main", 5, refRequests, refFilters}, ref2Zoom{"zoom", 5, refRequests, refFilters};
    board.attach(std::string(MainWaveDevicePrefix).append(WaveSourceNames[5]), ref2Main);
    board.attach(std::string(ZoomWaveDevicePrefix).append(WaveSourceNames[5]), ref2Zoom);
    ASSERT_EQ(Hw_OpenWfrmSource(TraceSource::Ref2), OpenResult::Ok);
    ASSERT_FALSE(Hw_IsWfrmDeviceOpen(TraceSource::Ref1));
    const std::span<std::uint8_t> ref2Buffer = Hw_GetSegBuffer(TraceSource::Ref2);
    ASSERT_FALSE(ref2Buffer.empty());
    std::fill(ref2Buffer.begin(), ref2Buffer.end(), std::uint8_t{40});
    std::vector<std::uint8_t> memory(1000);
    readout.data[0] = memory;
    readout.destination[0] = ref2Buffer;  // as the REF2 window left it
    log.draws.clear();

    const std::vector<std::int16_t> samples(1000, 200);
    const WindowGeometry geometry{0, 999, 1, 0, 0, 749};
    Hw_ProgramWaveWindow({WaveWindow::Full, 0b1, TraceSource::Ref1, {}, &readout}, {samples.data()}, &geometry, 1000);
    EXPECT_EQ(std::count(ref2Buffer.begin(), ref2Buffer.end(), 40), std::ssize(ref2Buffer));
    EXPECT_TRUE(log.draws.empty());
    EXPECT_EQ(readout.destination[0].data(), ref2Buffer.data());

    // Its own device, once open, takes the samples and is drawn.
    Hw_ProgramWaveWindow({WaveWindow::Full, 0b1, TraceSource::Ref2, {}, &readout}, {samples.data()}, &geometry, 1000);
    EXPECT_EQ(Hw_GetSegBuffer(TraceSource::Ref2)[999], 200);
    EXPECT_THAT(log.draws, ElementsAre(SourceBit(TraceSource::Ref2)));
    Hw_CloseWfrmSource(TraceSource::Ref2);
}

// After a reference, math or zoom window, the first open channel's main buffer holds the whole record again and is
// its destination; a channel's own main window leaves it to the next fetch, and so does a window with no samples.
TEST_F(WfrmDraw, AWindowOfAnotherKindGivesTheFirstOpenChannelItsWholeRecordBack) {
    struct Case {
        WaveWindow window;
        TraceSource source;
        bool rebuilt;  // the main buffer sized for the whole record, not for the window
        std::uint32_t count = 1000;
    };
    ASSERT_EQ(Hw_OpenWfrmSource(TraceSource::Ch2), OpenResult::Ok);
    ASSERT_EQ(Hw_OpenWfrmSource(TraceSource::Ch3), OpenResult::Ok);
    AgreeingDevice mathMain{"main", 8, requests, filters}, mathZoom{"zoom", 8, requests, filters};
    board.attach(std::string(MainWaveDevicePrefix).append(WaveSourceNames[8]), mathMain);
    board.attach(std::string(ZoomWaveDevicePrefix).append(WaveSourceNames[8]), mathZoom);
    ASSERT_EQ(Hw_OpenWfrmSource(TraceSource::Math), OpenResult::Ok);
    std::vector<std::uint8_t> memory(1000);
    readout.data[0] = memory;
    readout.data[1] = memory;
    const std::vector<std::int16_t> samples(1000, 150);
    const WindowGeometry geometry{0, 999, 1, 0, 0, 749};
    Hw_SetImageSlot16(5000);
    main[2].segmentRequests.clear();
    for (const Case& test :
         {Case{WaveWindow::Full, TraceSource::Ch2, false}, Case{WaveWindow::Full, TraceSource::Math, true},
          Case{WaveWindow::Full, TraceSource::Ch2, false}, Case{WaveWindow::Full, TraceSource::Math, false, 0},
          Case{WaveWindow::Zoom, TraceSource::Ch2, true}}) {
        SCOPED_TRACE(testing::Message() << Index(test.source) << " in window " << int(test.window) << ", " << test.count
                                        << " samples");
        readout.destination[1] = {};
        Hw_ProgramWaveWindow({test.window, 0b0010, test.source, {}, &readout}, {samples.data(), samples.data()},
                             &geometry, test.count);
        const int segments = test.rebuilt ? SegmentCountFor(5000) : SegmentCountFor(1000);
        EXPECT_EQ(Hw_GetSegBuffer(TraceSource::Ch2).size(), (segments + 1) * 1024u);
        if (test.count != 0) {
            EXPECT_EQ(readout.destination[1].data(), Hw_GetSegBuffer(TraceSource::Ch2).data());
        }
    }
    EXPECT_TRUE(main[2].segmentRequests.empty());
    Hw_SetImageSlot16(0);
    Hw_CloseWfrmSource(TraceSource::Math);
}

// The display controller draws the channels by itself from its register sets, which other sources leave alone.
TEST_F(WfrmDraw, OnlyAChannelWindowWritesItsRegisterSet) {
    struct Case {
        WaveWindow window;
        TraceSource source;
        std::vector<std::uint32_t> spans;
    };
    std::vector<std::uint8_t> memory(1000);
    readout.data[0] = memory;
    const std::vector<std::int16_t> samples(1000, 150);
    const WindowGeometry geometry{0, 999, 1, 0, 0, 749};
    for (const Case& test :
         {Case{WaveWindow::Full, TraceSource::Ch2, {MainWindowRegs.span.offset}},
          Case{WaveWindow::Zoom, TraceSource::Ch1, {ZoomWindowRegs.span.offset}},
          Case{WaveWindow::Full, TraceSource::Ref1, {}}, Case{WaveWindow::Zoom, TraceSource::Math, {}},
          Case{WaveWindow::Full, TraceSource::None, {}}}) {
        SCOPED_TRACE(Index(test.source));
        log.spans.clear();
        Hw_ProgramWaveWindow({test.window, 0b1, test.source, {}, &readout}, {samples.data()}, &geometry, 1000);
        EXPECT_EQ(log.spans, test.spans);
    }
}

// A window of two channels: both buffers are sized, then the register set is written, then both box filters go out.
TEST_F(WfrmDraw, TheBuffersAreSizedBeforeTheRegisterSetAndTheBoxFiltersFollowIt) {
    open(2);
    std::vector<std::uint8_t> memory(2000);
    readout.data[0] = std::span(memory).first(1000);
    readout.data[1] = std::span(memory).last(1000);
    const std::vector<std::int16_t> samples(1000, 150);
    const WindowGeometry geometry{0, 999, 1, 0, 0, 749};
    requests.clear();
    log.requestsBeforeSpan.clear();
    Hw_ProgramWaveWindow({WaveWindow::Full, 0b11, TraceSource::Ch1, {}, &readout}, {samples.data(), samples.data()},
                         &geometry, 1000);
    ASSERT_EQ(log.requestsBeforeSpan.size(), 1u);
    const auto atRegisters = static_cast<std::ptrdiff_t>(log.requestsBeforeSpan[0]);
    const auto isBoxFilter = [](const auto& request) { return request.second == WaveRequest::SetBoxFilter; };
    const auto isSizing = [](const auto& request) { return request.second == WaveRequest::SetSegmentInfo; };
    EXPECT_EQ(std::count_if(requests.begin(), requests.begin() + atRegisters, isSizing), 2);
    EXPECT_EQ(std::count_if(requests.begin(), requests.begin() + atRegisters, isBoxFilter), 0);
    EXPECT_EQ(std::count_if(requests.begin() + atRegisters, requests.end(), isBoxFilter), 2);
}

TEST_F(WfrmDraw, ARedrawPlacesNoSamplesSoTheTransferFlagStaysDown) {
    open(1);
    const WindowGeometry geometry{0, 999, 1, 0, 0, 749};
    Hw_RedrawWaveWindow({WaveWindow::Full, 0b1, TraceSource::Ch1, WaveWindowControl::WipeBefore, &readout}, &geometry,
                        1000);
    EXPECT_TRUE(transferFlag.values.empty());

    // Placing samples raises it for the while.
    std::vector<std::uint8_t> memory(1000);
    readout.data[0] = memory;
    const std::vector<std::int16_t> samples(1000, 150);
    Hw_ProgramWaveWindow({WaveWindow::Full, 0b1, TraceSource::Ch1, {}, &readout}, {samples.data()}, &geometry, 1000);
    EXPECT_THAT(transferFlag.values, ElementsAre(1, 0));
}

// A redraw turns the persistence of the source it draws off for the wait; a window without devices draws none, so no
// persistence changes, also not that of the first reference, as which such a window draws its samples.
TEST_F(WfrmDraw, ARedrawPausesThePersistenceOfItsSourceOnly) {
    std::array<AgreeingDevice, 2> reference{{{"ref", 4, requests, filters}, {"ref", 4, requests, filters}}};
    board.attach(std::string(MainWaveDevicePrefix).append(WaveSourceNames[4]), reference[0]);
    board.attach(std::string(ZoomWaveDevicePrefix).append(WaveSourceNames[4]), reference[1]);
    ASSERT_EQ(Hw_OpenWfrmSource(TraceSource::Ref1), OpenResult::Ok);
    const std::uint16_t saved = DisplayCtrlImages.references;
    DisplayCtrlImages.references = 1;  // infinite persistence
    const WindowGeometry geometry{0, 999, 1, 0, 0, 749};
    const auto persistenceRequests = [&](TraceSource source) {
        requests.clear();
        Hw_RedrawWaveWindow({WaveWindow::Full, 0b1, source, WaveWindowControl::WipeBefore, &readout}, &geometry, 1000);
        return std::ranges::count(requests, Requests::value_type{"ref", WaveRequest::SetPersistOff});
    };
    EXPECT_EQ(persistenceRequests(TraceSource::None), 0);
    EXPECT_EQ(persistenceRequests(TraceSource::Ref1), 2);  // off, then back
    EXPECT_EQ(DisplayCtrlImages.references, 1);
    // Only the two persistence flags decide: an image that has them off already, whatever its other bits, is left.
    for (const std::uint16_t off : {2, 6}) {
        DisplayCtrlImages.references = off;
        EXPECT_EQ(persistenceRequests(TraceSource::Ref1), 0) << off;
        EXPECT_EQ(DisplayCtrlImages.references, off);
    }
    DisplayCtrlImages.references = saved;
    Hw_CloseWfrmSource(TraceSource::Ref1);
}

// The flag stands from the placing of the samples until the devices that were filled are re-armed and drawn.
TEST_F(WfrmDraw, TheTransferFlagStaysUpWhileTheDevicesAreRearmed) {
    open(2);
    std::vector<std::uint8_t> memory(2 * 1000);
    readout.data[0] = std::span(memory).first(1000);
    readout.data[1] = std::span(memory).last(1000);
    const std::vector<std::int16_t> samples(1000, 150);
    const WindowGeometry geometry{0, 999, 1, 0, 0, 749};
    Hw_ProgramWaveWindow({WaveWindow::Full, 0b11, TraceSource::Ch1, WaveWindowControl::WipeDuring, &readout},
                         {samples.data(), samples.data()}, &geometry, 1000);
    EXPECT_THAT(log.draws, ElementsAre(0b01, 0b10));
    EXPECT_THAT(log.flagAtDraw, ElementsAre(true, true));
    EXPECT_THAT(transferFlag.values, ElementsAre(1, 0));
}

// The overview window of the zoom layout is drawn with the zoom window after it: its devices get no draw request of
// their own, but one still pending is waited for while the transfer stands.
TEST_F(WfrmDraw, TheOverviewWindowWaitsForAPendingDrawButAsksForNone) {
    open(1);
    std::vector<std::uint8_t> memory(1000);
    readout.data[0] = memory;
    const std::vector<std::int16_t> samples(1000, 150);
    const WindowGeometry geometry{0, 999, 1, 0, 0, 749};
    Hw_ProgramWaveWindow({WaveWindow::Overview, 0b1, TraceSource::Ch1, {}, &readout}, {samples.data()}, &geometry,
                         1000);
    EXPECT_TRUE(log.draws.empty());
    EXPECT_THAT(log.flagAtDrawWait, ElementsAre(true));
    EXPECT_THAT(transferFlag.values, ElementsAre(1, 0));
}

// A driver that refuses a request leaves nothing behind that would write into the wrong place: a record that could
// not be read is not written back as zeros, and a buffer that could not be resized is no destination any more (the
// old one is unmapped).
TEST_F(WfrmDraw, ARefusedRequestLeavesNoStaleRecordOrBuffer) {
    open(1);
    main[0].refused = {WaveRequest::GetRegisters};
    requests.clear();
    Hw_RearmWfrmRegisters(TraceSource::Ch1);
    EXPECT_THAT(requests, ElementsAre(std::pair{std::string_view("main"), WaveRequest::GetRegisters}));

    main[0].refused = {WaveRequest::SetSegmentCount};
    readout.destination[0] = Hw_GetSegBuffer(TraceSource::Ch1);
    ASSERT_FALSE(readout.destination[0].empty());
    Hw_PrepareWindowDevices({WaveWindow::Full, 0b1, TraceSource::Ch1, {}, &readout}, SourceBit(TraceSource::Ch1), 1000);
    EXPECT_TRUE(readout.destination[0].empty());
    EXPECT_TRUE(Hw_GetSegBuffer(TraceSource::Ch1).empty());
}

// A series of requests ends at the first that the driver refuses, and says which one it was.
TEST_F(WfrmDraw, ASeriesOfRequestsEndsAtTheFirstRefusedOne) {
    open(1);
    using enum WaveRequest;
    const struct {
        WaveRequest refused;
        int result;
        Requests asked;
    } cases[] = {
        {SetPersistInfinite, WfrmRequestFailed, {{"main", SetPersistInfinite}}},
        {SetPersistOff, WfrmRequestFailed - 1, {{"main", SetPersistInfinite}, {"main", SetPersistOff}}},
        {SetSkipZeros,
         WfrmRequestFailed - 2,
         {{"main", SetPersistInfinite}, {"main", SetPersistOff}, {"main", SetSkipZeros}}},
    };
    for (const auto& [refused, result, asked] : cases) {
        main[0].refused = {refused};
        requests.clear();
        testing::internal::CaptureStderr();
        EXPECT_EQ(devSwCtrlSetPersist({}, TraceSource::Ch1), result);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "devSwCtrlSetPersist: Invalid argument\n");
        EXPECT_EQ(requests, asked);
    }
    main[0].refused = {GetCentreHigh};
    std::uint32_t first = 0, second = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(devSwCtrlGetCenter(first, second, TraceSource::Ch1), WfrmRequestFailed - 1);
    testing::internal::GetCapturedStderr();
    main[0].refused = {};
    EXPECT_EQ(devSwCtrlSetPersist({}, TraceSource::Ch1), WfrmOk);
}

// The second math source (index 9) is a valid index that is never opened: its requests fail as those of any unopened
// source do, while an index past it is refused before any request.
TEST_F(WfrmDraw, TheSecondMathSourceFailsAsAnUnopenedSourceAndTheNextIndexIsRefused) {
    const auto secondMath = static_cast<TraceSource>(9), pastTheEnd = static_cast<TraceSource>(10);
    std::uint32_t value = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(devSwCtrlGetSegCount(value, secondMath), WfrmRequestFailed);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(devSwCtrlGetSegCount(value, pastTheEnd), WfrmNoSuchSource);
    EXPECT_TRUE(Hw_GetSegBuffer(pastTheEnd).empty());
}

// Keeps each 16-bit store to the display controller, in the order of the stores.
struct HalfWordStores : sim::AddressRange {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> stores;  // offset, value
    std::uint32_t load(std::uint32_t, int) override { return 0; }
    void store(std::uint32_t offset, int width, std::uint32_t value) override {
        if (width == 2) stores.emplace_back(offset, value);
    }
};

// The intensity sets both pairs of offset and gain, each offset before its gain: bright traces spread the rest of the
// range, middling ones a fixed gain, and faint ones lower the second pair's offset and both gains together.
TEST(WaveIntensity, SetsBothPairsByTheBandOfThePercentage) {
    sim::Board board{MaxChannels};
    HalfWordStores display;
    board.attach(DispCtrlRegs.base, DispCtrlRegs.size, display);
    platform::InstallBoard(board);
    const struct {
        int percent;
        std::uint32_t offset1, offset2, gain;
    } cases[]{
        {0, 50, 30, 261},    {29, 79, 1, 493},    {30, 80, 80, 501},    {50, 100, 100, 501},
        {79, 129, 129, 501}, {80, 130, 130, 501}, {100, 150, 150, 421},
    };
    for (const auto& c : cases) {
        display.stores.clear();
        Hw_SetWaveIntensity(c.percent);
        const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected{{IntensityOffset[0].offset, c.offset1},
                                                                            {IntensityGain[0].offset, c.gain},
                                                                            {IntensityOffset[1].offset, c.offset2},
                                                                            {IntensityGain[1].offset, c.gain}};
        EXPECT_EQ(display.stores, expected) << c.percent << " %";
    }
}

// A buffer holds (count + 1) KiB, so every count of samples must fit; the driver takes no count below 0.
TEST(WfrmSegmentCount, IsTheSmallestBufferThatHoldsTheSamples) {
    constexpr std::pair<std::uint32_t, int> Cases[]{{0, 0},    {999, 0},         {1000, 0},
                                                    {1001, 1}, {1500, 1},        {2000, 1},
                                                    {2500, 2}, {1'000'000, 999}, {1'500'000, MaxSegmentCount}};
    for (const auto& [samples, count] : Cases) {
        EXPECT_EQ(SegmentCountFor(samples), count) << samples << " samples";
        EXPECT_GE(static_cast<std::uint32_t>(SegmentCountFor(samples) + 1) * 1024,
                  std::min<std::uint32_t>(samples, 1'024'000));
    }
}

}  // namespace
