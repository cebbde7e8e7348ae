/*
 * Builds the one table that says where each settings record lies in the setup image and which
 * bytes are its factory default. RegisterEveryBlock hands the live records to a BlockList in file
 * order, and each passes through Setup_RegisterBlock, which places it directly behind the one
 * before. CheckedRegistry then compares the resulting length with that of setup files and reports
 * a fatal error if they differ. This happens once, on the first call of any accessor or of
 * Setup_RegisterAllBlocks. The table holds views of the records and not copies, so it always
 * refers to the settings in force.
 */
#include "scope/storage/setup_blocks.h"

#include <array>
#include <mutex>
#include <vector>

#include "base/casts.h"
#include "platform/log.h"
#include "scope/core/system_settings.h"
#include "scope/cursor/cursor_settings.h"
#include "scope/display/display_settings.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/formula_settings.h"
#include "scope/math/math_settings.h"
#include "scope/math/spectrum_settings.h"
#include "scope/measure/measure_settings.h"
#include "scope/search/search_settings.h"
#include "scope/search/segment_settings.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/setup/awg_settings.h"
#include "scope/storage/setup/bus_conditions.h"
#include "scope/storage/setup/bus_settings.h"
#include "scope/storage/setup/bus_source_store.h"
#include "scope/storage/setup/dlog_settings.h"
#include "scope/storage/setup/fgen_settings.h"
#include "scope/storage/setup/la_settings.h"
#include "scope/storage/setup/la_trigger_settings.h"
#include "scope/storage/setup/limit_test_settings.h"
#include "scope/storage/setup/option_settings.h"
#include "scope/storage/setup/sweep_settings.h"
#include "scope/storage/setup_image.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/vertical/channel_settings.h"
#include "scope/vertical/filter_settings.h"

namespace {

// One constant for each record type, with static lifetime. The registry keeps only a view of these
// bytes, so a temporary default would leave it dangling.
template <class Record>
constexpr Record FactoryDefault{};

// Records that nothing reads any more. They keep their place in the image and travel with a setup, but for the word at
// byte 8, which every apply of a setup clears.
struct RetiredSettings {
    // The bytes not listed are zero. Bytes 8 and 9, the word that an apply clears, are zero in the
    // default too, so clearing changes something only after a setup has brought other values.
    std::array<std::uint8_t, 44> bytes{0, 1,  0, 0, 0,  2,   1, 1,  0, 0, 10, 0, 40, 0, 88,
                                       2, 50, 0, 0, 90, 160, 0, 10, 1, 1, 1,  0, 0,  10};
};
RetiredSettings Retired;
// Holds the place of 804 bytes in the image, so that the blocks behind it keep their offsets. Its
// default is all zero.
std::array<std::uint8_t, 804> SpareArea;

class BlockList {
public:
    // Records whose default is that of their type.
    template <class... Record>
    void add(Record&... live) {
        (addWith(live, FactoryDefault<Record>), ...);
    }

    // Makes one block of each element, in index order, where add would make a single block of the
    // whole array. The bytes come out the same, but the number of blocks does not.
    template <class Record, std::size_t Count>
    void addEach(std::array<Record, Count>& live) {
        for (Record& record : live) add(record);
    }

    // `defaults` must be static.
    template <class Record>
    void addWith(Record& live, const Record& defaults) {
        // Setup_RegisterBlock drops a block of another size without a word; here the same mistake
        // stops the build. The sizes of record and default agree because both have the same type.
        static_assert(sizeof(Record) % 4 == 0);
        Setup_RegisterBlock(registry, BytesOf(live), BytesOf(defaults));
    }

    // The more specialized overload, chosen for a pair of analog and digital stores. It registers
    // them as two blocks, and analog has to stay first because the file format fixes the order.
    template <class Store>
    void addWith(BySourceKind<Store>& live, const BySourceKind<Store>& defaults) {
        addWith(live.analog, defaults.analog);
        addWith(live.digital, defaults.digital);
    }

    SetupRegistry registry;
};

void AddBusSourceStores(BlockList& list) {
    // A reference and not a copy: the registry keeps views into these defaults after this function
    // has returned.
    const BusSourceStores& defaults = FactoryDefault<BusSourceStores>;
    list.addWith(BusSourceStore.i2c, defaults.i2c);
    list.addWith(BusSourceStore.spi, defaults.spi);
    list.addWith(BusSourceStore.uart, defaults.uart);
    list.addWith(BusSourceStore.parallel, defaults.parallel);
    list.addWith(BusSourceStore.can, defaults.can);
    list.addWith(BusSourceStore.lin, defaults.lin);
}

}  // namespace

void Setup_ClearRetiredWord() {
    // The word is two bytes here, unlike the four-byte words in which block sizes are counted. The
    // other 42 bytes stay as the setup brought them.
    constexpr std::size_t ClearedWord = 8;
    Retired.bytes[ClearedWord] = Retired.bytes[ClearedWord + 1] = 0;
}

void Setup_RegisterBlock(SetupRegistry& registry, std::span<std::uint8_t> live,
                         std::span<const std::uint8_t> defaults) {
    std::vector<SetupBlock>& blocks = registry.blocks;
    // Both limits are tested before the new block is counted, so the block that carries the length
    // past the capacity is still taken and the next one is dropped.
    if (blocks.size() >= SetupBlockCapacity || registry.usedLength >= SetupImageCapacity) return;
    if (live.size() != defaults.size() || live.size() % 4 != 0) return;
    if (blocks.empty()) {
        // Blocks of 8, 16 and 4 bytes show the count: the length goes 20, 28, 44 while the offsets
        // are 12, 20, 36. The closing step in RegisterEveryBlock adds 4 + 4 and ends at 52.
        registry.usedLength = SetupHeaderSize + live.size();
        blocks.push_back({SetupHeaderSize, live, defaults});
        return;
    }
    // Refers into the vector, so it must not be used once push_back has run, which may move the
    // elements. The new block is complete before that happens.
    const SetupBlock& previous = blocks.back();
    registry.usedLength += previous.live.size();
    blocks.push_back({previous.offset + previous.live.size(), live, defaults});
}

namespace {

// Never reorder, insert or resize: the files that users have saved depend on it.
SetupRegistry RegisterEveryBlock() {
    BlockList list;
    // The channels have a default of their own for each index, which addEach cannot pass on, as it
    // takes the default of the type.
    for (std::size_t channel = 0; channel < Channels.size(); ++channel)
        list.addWith(Channels[channel], DefaultChannels[channel]);
    list.addEach(WindowTimebases);
    // The comma fold in add registers its arguments from left to right, so their order within a
    // call is file format as much as the order of the lines.
    list.add(SavedTimebase, MainTimebase, ZoomTimebase);
    list.addEach(TriggerChannelRecords);
    list.add(TriggerFirstStage, TriggerDelayStage, TriggerMainRecord, Trigger);
    list.add(DisplaySettings);
    list.addEach(WindowAcquire);
    list.add(SavedAcquire, Acquire);
    list.add(MeasSourceChoice, MeasItemChoice, GpibSettings, SerialSettings, HardcopySettings, MathSettings);
    // The cursor sets go in member by member, with the split ones between main and xyOverview.
    list.add(CursorSets.main);
    list.addEach(CursorSets.split);
    list.add(CursorSets.xyOverview, CursorSets.xyPlot, CursorSets.zoomOverview, CursorSets.lower);
    list.add(SaveRecallSettings, GngSettings, SystemSettings, MeasPipelineSettings, Retired, BeeperSettings);
    list.add(BusDecodeSettings, BusI2cParams, BusSpiParams, BusUartParams, BusEventTable, BusTriggerSettings);
    list.add(MeasMainSetup);
    list.addEach(MeasChannelSetups);
    list.add(LiveTraceOrder, TraceOrderSettings, MeasSlotSettings, MeasImmSettings);
    list.add(ParallelBusSettings, LogicTriggerPattern, LaSearchPattern, LaModuleState, LaSettingsBlock);
    list.add(SegmentStatSettings, SearchSettings, ProbeCompSettings, BusSearchSettings);
    list.addEach(FgenOutputs);
    list.add(DvmSettings);
    list.addEach(FgenEntry);
    list.add(TimedSaveSettings, BusCanParams, BusCanTriggerSettings);
    // Takes a separate default, because the factory setting of this search is not that of its
    // type.
    list.addWith(BusCanSearchSettings, DefaultCanSearch);
    list.add(BusLinParams, BusLinTriggerSettings);
    list.addWith(BusLinSearchSettings, DefaultLinSearch);
    list.add(SpareArea, MeasRefLevels);
    AddBusSourceStores(list);
    list.add(Filters, AdvancedMathSettings, DlogExpressions, MaskSettings, AwgSettingsBlock, SpectrumSettings);
    list.add(DlogSettings, FraSettings, ImpSettings, PsuSettings);
    SetupRegistry& registry = list.registry;
    if (!registry.blocks.empty()) registry.usedLength += registry.blocks.back().live.size() + sizeof(std::uint32_t);
    // The name is a reference to a member, which a plain return would copy; the move hands the
    // vector over.
    return std::move(registry);
}

// A registry that lays out anything but the image that setup files hold would write files that no instrument reads.
SetupRegistry CheckedRegistry() {
    // Only the total length is compared. Two records that trade places leave it unchanged, so the
    // order rests on the list alone.
    SetupRegistry registry = RegisterEveryBlock();
    if (registry.usedLength != SetupUsedLength)
        platform::Fatal("the setup blocks take %zu bytes, where setup files hold %zu", registry.usedLength,
                        SetupUsedLength);
    return registry;
}

SetupRegistry TheRegistry;
std::once_flag Registered;

// Both accessors come through here, so neither depends on start-up having registered the blocks
// first.
const SetupRegistry& Registry() {
    Setup_RegisterAllBlocks();
    return TheRegistry;
}

}  // namespace

void Setup_RegisterAllBlocks() {
    // Threads that arrive together wait until the first has filled the registry. It is not changed
    // after that, so the spans handed out stay valid.
    std::call_once(Registered, [] { TheRegistry = CheckedRegistry(); });
}

// The table itself is read-only, but the live span in each entry is writable, and writing through
// it changes the settings in force.
std::span<const SetupBlock> Setup_Blocks() { return Registry().blocks; }

std::size_t Setup_UsedLength() { return Registry().usedLength; }
