// The MEASure commands: the two remote sources, the gating, the top and base method and the reference levels, and a
// query per item that replies its latest text. Delays, the phase and the counts are measured for the query, at the
// measurement thread's next turn.
#include "scope/measure/measure_commands.h"

#include <array>

#include "scope/autoset/autoset.h"
#include "scope/core/model.h"
#include "scope/measure/item_texts.h"
#include "scope/measure/measure.h"
#include "scope/measure/measure_menus.h"
#include "scope/remote/commands/families.h"
#include "scope/ui/language.h"

namespace {

// Of the queries, and of the delays and phase between them.
std::array<MeasSource, 2> RemoteSources{MeasSource::Ch1, MeasSource::Ch2};

// One row of the query table: ItemCommand turns it into a command definition whose reply is the
// item's text for whatever sources RemoteSources names when the query runs.
struct ItemQuery {
    // A row can carry two headers joined by a bar, as the mean's does, so that both give the same
    // reply.
    const char* path;
    MeasItemId item;
    const char* summary;
};

// A new query needs only a row here if its item is a single-source one, a delay or the phase. Any
// other item would fall through to Meas_PairText, which replies InvalidText for it.
constexpr ItemQuery ItemQueries[] = {
    {"MEASure:PK2Pk", MeasItemId::PeakToPeak, "Peak to peak of the first source"},
    {"MEASure:MAXimum", MeasItemId::Max, "Its largest value"},
    {"MEASure:MINimum", MeasItemId::Min, "Its smallest value"},
    {"MEASure:AMPlitude", MeasItemId::Amplitude, "High less low"},
    {"MEASure:HIGH", MeasItemId::High, "Its top level"},
    {"MEASure:LOW", MeasItemId::Low, "Its base level"},
    {"MEASure:MEAN|MEASure:AVERage", MeasItemId::Mean, "Its mean"},
    {"MEASure:CMEan", MeasItemId::CycleMean, "The mean of its first whole period"},
    {"MEASure:RMS", MeasItemId::Rms, "Its RMS value"},
    {"MEASure:CRMS", MeasItemId::CycleRms, "The RMS value of its first whole period"},
    {"MEASure:AREa", MeasItemId::Area, "Its area"},
    {"MEASure:CARea", MeasItemId::CycleArea, "The area of its first whole period"},
    {"MEASure:ROVShoot", MeasItemId::RiseOvershoot, "Overshoot after a rising edge"},
    {"MEASure:FOVShoot", MeasItemId::FallOvershoot, "Overshoot after a falling edge"},
    {"MEASure:RPReshoot", MeasItemId::RisePreshoot, "Preshoot before a rising edge"},
    {"MEASure:FPReshoot", MeasItemId::FallPreshoot, "Preshoot before a falling edge"},
    {"MEASure:FREQuency", MeasItemId::Frequency, "Its frequency"},
    {"MEASure:PERIod", MeasItemId::Period, "Its period"},
    {"MEASure:RISe", MeasItemId::RiseTime, "Rise time"},
    {"MEASure:FALL", MeasItemId::FallTime, "Fall time"},
    {"MEASure:PWIDth", MeasItemId::PositiveWidth, "Positive width"},
    {"MEASure:NWIDth", MeasItemId::NegativeWidth, "Negative width"},
    {"MEASure:PDUTy", MeasItemId::DutyCycle, "Duty cycle"},
    {"MEASure:PPULSE", MeasItemId::PositivePulses, "Positive pulses"},
    {"MEASure:NPULSE", MeasItemId::NegativePulses, "Negative pulses"},
    {"MEASure:PEDGE", MeasItemId::PositiveEdges, "Rising edges"},
    {"MEASure:NEDGE", MeasItemId::NegativeEdges, "Falling edges"},
    {"MEASure:PFLicker", MeasItemId::PercentFlicker, "Percent flicker"},
    {"MEASure:FLICker", MeasItemId::FlickerIndex, "Flicker index"},
    {"MEASure:FRRDelay", MeasItemId::DelayFrr, "First rise of source 1 to first rise of source 2"},
    {"MEASure:FRFDelay", MeasItemId::DelayFrf, "First rise to first fall"},
    {"MEASure:FFRDelay", MeasItemId::DelayFfr, "First fall to first rise"},
    {"MEASure:FFFDelay", MeasItemId::DelayFff, "First fall to first fall"},
    {"MEASure:LRRDelay", MeasItemId::DelayLrr, "First rise to last rise"},
    {"MEASure:LRFDelay", MeasItemId::DelayLrf, "First rise to last fall"},
    {"MEASure:LFRDelay", MeasItemId::DelayLfr, "First fall to last rise"},
    {"MEASure:LFFDelay", MeasItemId::DelayLff, "First fall to last fall"},
    {"MEASure:PHAse", MeasItemId::Phase, "Phase of source 2 against source 1"},
};

// A source that is off is answered in the interface language, as the readouts name it.
std::string InLanguage(std::string text) { return text == NoSourceText ? Translate(NoSourceText) : text; }

// The counts, the delays and the phase are measured for the query by the measurement thread at its next turn; the
// other items are answered from the last one.
std::string ItemReply(MeasItemId item) {
    // This has to come before the text is read. For a count, a delay or the phase it blocks for up
    // to two seconds, until the measurement thread has written the new text into the published
    // table; for any other item, such as the frequency, it returns true at once.
    const bool served = Meas_RequestRemoteValue(item, RemoteSources[0], RemoteSources[1]);
    // The outcome of the wait is not used here: a count whose wait ran out is answered with the
    // text that was last published for the source.
    if (IsSingleSourceItem(item)) return InLanguage(Meas_ItemText(RemoteSources[0], item));
    // A delay or phase that was not served in time replies InvalidText, because the pair table may
    // still hold a text from an earlier turn.
    return served ? InLanguage(Meas_PairText(item, RemoteSources[0], RemoteSources[1])) : std::string(InvalidText);
}

ScpiCommandDef ItemCommand(const ItemQuery& query) {
    // The item is captured by value, so the handler does not depend on the lifetime of the row
    // passed in. The sources are not captured: they are looked up at each query.
    return {.path = query.path, .summary = query.summary, .query = [item = query.item](RemoteInterface& remote) {
                Scpi_Reply(remote, ItemReply(item));
            }};
}

// Without a suffix the command names the first source.
std::size_t SourceSlot(int index) { return static_cast<std::size_t>(std::clamp(index, 0, 1)); }

// Suffix 2 arrives as index 1 and changes the second source. Only the remote pair changes; the
// entries of the main measurement list keep their own sources.
void SetSource(int index, MeasSource source) { RemoteSources[SourceSlot(index)] = source; }

// Guard of MEASure:SOURce, which refuses a channel that this model does not have. On a model with
// two analog channels CH3 has code 2, and 2 >= 2 gives DeviceSpecific, while CH2 with code 1
// passes.
ScpiError RefuseAbsentSource(const RemoteInterface& remote) {
    // A query, or a command without a parameter, carries no source to check and passes.
    if (!Scpi_IsQuery(remote) && Scpi_GetParamCount(remote) > 0) {
        const auto source = Scpi_GetChoiceParam<MeasSource>(remote);
        // Math is exempted by name because its code lies above those of the channels and would
        // fail the comparison on any model.
        if (source != MeasSource::Math && static_cast<int>(source) >= Sys_AnalogChannelCount)
            return ScpiError::DeviceSpecific;
    }
    return ScpiError::None;
}

// The reference levels as Menu_SetMeasRefLevel counts them, and as the settings hold them: tenths of a percent of the
// amplitude.
enum class RefLevel { High, Mid, Mid2, Low };
// The unit is a tenth of a percent, so 500 stands for 50 % and 1000 for the whole amplitude.
inline constexpr ScpiRange RefLevelRange{0, 1000, OutOfRange::Clamp};

std::int16_t StoredRefLevel(RefLevel level) {
    switch (level) {
    case RefLevel::High: return MeasRefLevels.high;
    case RefLevel::Mid: return MeasRefLevels.mid;
    case RefLevel::Mid2: return MeasRefLevels.mid2;
    // Low leaves the switch for the return below it, so that every path through the function
    // returns a level.
    case RefLevel::Low: break;
    }
    return MeasRefLevels.low;
}

// The level is passed on as its position in RefLevel: High 0, Mid 1, Mid2 2, Low 3. Reordering the
// enumerators would make the commands set a different level from the one that StoredRefLevel reads
// back.
void SetRefLevel(RefLevel level, int value) { Menu_SetMeasRefLevel(value, static_cast<int>(level), true); }

// The mid level of source 1, or with suffix 2 that of source 2 in a delay.
RefLevel MidLevel(int index) { return index == 1 ? RefLevel::Mid2 : RefLevel::Mid; }

// Only the MID handlers take an index, since only that path has a suffix; MidLevel maps index 1,
// which is suffix 2, to Mid2.
ScpiCommands RefLevelCommands() {
    return {
        IntegerCommand(
            {.path = "MEASure:REFLevel:PERCent:HIGH",
             .summary = "The high reference level, in tenths of a percent of the amplitude: 0 to 1000"},
            RefLevelRange, [] { return StoredRefLevel(RefLevel::High); },
            [](int value) { SetRefLevel(RefLevel::High, value); }),
        IntegerCommand(
            {.path = "MEASure:REFLevel:PERCent:MID[<1-2>]",
             .summary = "The mid reference level of source 1, or of source 2 with suffix 2: 0 to 1000"},
            RefLevelRange, [](int index) { return StoredRefLevel(MidLevel(index)); },
            [](int index, int value) { SetRefLevel(MidLevel(index), value); }),
        IntegerCommand(
            {.path = "MEASure:REFLevel:PERCent:LOW", .summary = "The low reference level: 0 to 1000"}, RefLevelRange,
            [] { return StoredRefLevel(RefLevel::Low); }, [](int value) { SetRefLevel(RefLevel::Low, value); }),
    };
}

}  // namespace

// Builds the whole MEASure command list anew at each call: the source, gating and method rows
// first, then the reference levels, the item queries, and the rows that autoset and the
// alternative command sets supply.
ScpiCommands ScpiCmd_MeasureCommands() {
    ScpiCommands rows{
        ChoiceCommand(
            {.path = "MEASure:SOURce[<1-2>]",
             .summary = "The source of the item queries, and the second one of the delays and the phase",
             .guard = RefuseAbsentSource},
            {{"CH1", MeasSource::Ch1},
             {"CH2", MeasSource::Ch2},
             {"CH3", MeasSource::Ch3},
             {"CH4", MeasSource::Ch4},
             {"MATH", MeasSource::Math}},
            [](int index) { return RemoteSources[SourceSlot(index)]; }, SetSource),
        ChoiceCommand(
            {.path = "MEASure:GATing", .summary = "The part of the record that is measured"},
            {{"OFF", MeasGatingMode::Off}, {"SCREen", MeasGatingMode::Screen}, {"CURSor", MeasGatingMode::Cursor}},
            [] { return MeasOptions.gating; },
            [](MeasGatingMode mode) {
                // The measurement thread copies the gating once at the start of measuring a
                // snapshot, so a change made during a turn applies from the next snapshot on.
                MeasOptions.gating = mode;
                // The call is given no mode, so the assignment has to come first for it to find
                // the new one in the options.
                Meas_StoreSelectionInSetup();
            }),
        ChoiceCommand(
            {.path = "MEASure:METHod", .summary = "How the top and base levels are found"},
            {{"AUTo", MeasTopBaseMethod::Auto},
             {"HIStogram", MeasTopBaseMethod::Histogram},
             {"MINMax", MeasTopBaseMethod::MinMax}},
            [] { return MeasOptions.topBaseMethod; }, Meas_SetTopBaseMethod),
    };
    // The list returned here is a temporary that lives until the loop ends, so its rows can be
    // moved out rather than copied.
    for (ScpiCommandDef& row : RefLevelCommands()) rows.push_back(std::move(row));
    // These rows are built from the constant table, one definition for each entry, so there is
    // nothing to move from.
    for (const ItemQuery& query : ItemQueries) rows.push_back(ItemCommand(query));
    for (ScpiCommandDef& row : Autoset_Commands()) rows.push_back(std::move(row));
    for (ScpiCommandDef& row : Meas_AlternativeCommands()) rows.push_back(std::move(row));
    return rows;
}
