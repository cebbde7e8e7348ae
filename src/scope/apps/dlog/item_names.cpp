/*
 * Builds the display and export names of data log items from two kinds of code. An item's source
 * below DlogFirstMeasurementSource is looked up in a fixed table; a higher one stands for a
 * position in the selected-measurement list and is named through a descriptor of measurement,
 * family and measured sources. The descriptor comes from the item set when a record is in memory
 * and from the list otherwise. The last functions keep the live set in step when measurements
 * leave that list.
 */
#include "scope/apps/dlog/item_names.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

#include "scope/apps/dlog/record_file.h"
#include "scope/apps/view/view_kinds.h"
#include "scope/measure/item_names.h"
#include "scope/measure/measure.h"
#include "scope/ui/language.h"

namespace {

// Indexed by an item's source code, so the order here must follow the codes 0 to 10, as in
// CsvNames below. A missing entry would compile and yield an empty name.
constexpr std::array<std::string_view, DlogFirstMeasurementSource> ShortNames{
    "CH1", "CH2", "CH3", "CH4", "MATH", "Exp1", "Exp2", "Wave_A1", "Wave_A2", "DVM", "DMM"};
constexpr std::array<std::string_view, DlogFirstMeasurementSource> CsvNames{
    "CH1", "CH2", "CH3", "CH4", "MATH", "Expression1", "Expression2", "A1", "A2", "DVM", "DMM"};

// The numbers are those held in a descriptor's group, which Dlog_DescriptorOf takes over by a
// plain cast from the list entry. Reordering them would change what existing descriptors mean.
enum Family : std::uint8_t { NoFamily, Voltage, Time, TwoSources };
// These codes name what a measurement measures and differ from an item's source codes: here 4 is
// REF1, while as an item's source 4 is MATH.
constexpr int LastAnalogSource = 8;  // MATH; D0..D15 follow
constexpr int LastSource = 24;
constexpr int FirstDigital = 9;
constexpr int LastChannel = 3;
constexpr int LastRef = 7;
// Where each family's names begin in the measurement items' list.
constexpr int VoltageFirst = static_cast<int>(MeasItemId::PeakToPeak);
constexpr int TimeFirst = 16;        // Frequency
constexpr int TwoSourceFirst = 34;   // FRR
constexpr int DigitalSkipped = 2;    // a digital channel has no rise and fall time
constexpr int DigitalLastPlain = 1;  // Frequency and Period keep their places

const DlogItemSet& SetOf(DlogSet set) { return set == DlogSet::Record ? DlogSettings.recordSet : DlogSettings.liveSet; }

// "CH1", "REF2", "MATH", "D3"; empty beyond.
std::string SourceName(int source) {
    std::array<char, 16> text{};
    if (source < 0 || source > LastSource) return {};
    if (source <= LastChannel) {
        std::snprintf(text.data(), text.size(), "CH%d", source + 1);
    } else if (source <= LastRef) {
        // REF1 to REF4 are codes 4 to 7, so code 5 gives 5 - 3 = REF2.
        std::snprintf(text.data(), text.size(), "REF%d", source - LastChannel);
    } else if (source == LastAnalogSource) {
        return "MATH";
    } else {
        std::snprintf(text.data(), text.size(), "D%d", source - FirstDigital);
    }
    return text.data();
}

// The menus' picture of a measured source, "{ch1}", "{ref2}", "{math}"; the digital channels have none.
std::string SourcePicture(int source) {
    if (source < 0 || source > LastAnalogSource) return {};
    std::string name = SourceName(source);
    // The parameter is unsigned char because std::tolower is undefined for negative character
    // values.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return "{" + name + "}";
}

// The analog sources that a two-source measurement names second.
std::string SecondSourceName(int source) {
    return source <= LastChannel || source == LastAnalogSource ? SourceName(source) : std::string{};
}

// The measurement item that names {index, family} measured on `source`, or none.
std::optional<MeasItemId> ItemOf(const DlogMeasDescriptor& measure) {
    int index = -1;
    switch (measure.group) {
    case Voltage: index = VoltageFirst + measure.item; break;
    case Time:
        index = TimeFirst + measure.item;
        // A digital channel counts its time items without rise and fall time, so items from 2 on
        // move up past them. On D3 (source 12) item 1 stays at 16 + 1 = 17, while item 2 becomes
        // 16 + 2 + 2 = 20.
        if (measure.source > LastAnalogSource && measure.item > DigitalLastPlain) index += DigitalSkipped;
        break;
    case TwoSources: index = TwoSourceFirst + measure.item; break;
    default: return std::nullopt;
    }
    // Tested for every family before the cast, so an unset or too large item never becomes an
    // identifier.
    if (measure.item == DlogNoMeasurement || index >= MeasItemCount) return std::nullopt;
    return static_cast<MeasItemId>(index);
}

}  // namespace

DlogMeasDescriptor Dlog_DescriptorOf(const MeasListEntry& entry) {
    return {.item = entry.itemIndex,
            .group = static_cast<std::uint8_t>(entry.group),
            .source = static_cast<std::uint8_t>(entry.source),
            .secondSource = static_cast<std::uint8_t>(entry.secondSource)};
}

std::string_view Dlog_ShortSourceName(int source) {
    return source >= 0 && source < DlogFirstMeasurementSource ? ShortNames[static_cast<std::size_t>(source)] : "";
}

// The empty result is what the callers see for an unset measurement; they still add the source
// around it.
std::string Dlog_MeasurementName(const DlogMeasDescriptor& measure) {
    const std::optional<MeasItemId> item = ItemOf(measure);
    return item ? Translate(Meas_ItemName(*item)) : std::string{};
}

std::string Dlog_MeasDescriptorName(const DlogMeasDescriptor& measure) {
    std::string name = SourceName(measure.source);
    // Only a two-source measurement names its second source; the others keep one there without meaning.
    if (measure.group == TwoSources) {
        // A second source that SecondSourceName does not name, such as a digital channel, is left
        // out together with its backslash.
        if (const std::string second = SecondSourceName(measure.secondSource); !second.empty()) name += "\\" + second;
    }
    return name + " " + Dlog_MeasurementName(measure);
}

std::string Dlog_MeasEntryName(const MeasListEntry& entry) { return Dlog_MeasDescriptorName(Dlog_DescriptorOf(entry)); }

std::string Dlog_MeasListEntryName(const MeasList& list, int n) {
    // The entries past count are not part of the list, so they are never read.
    if (n < 0 || n >= list.count) return {};
    return Dlog_MeasEntryName(list.entries[static_cast<std::size_t>(n)]);
}

// Reads the stored descriptor whether or not a record is in memory, unlike
// Dlog_MeasurementItemName. The item number is not checked and must be below DlogItemCount.
std::string Dlog_ItemMeasurementName(int item, DlogSet set) {
    return Dlog_MeasDescriptorName(SetOf(set).measure[static_cast<std::size_t>(item)]);
}

std::optional<DlogMeasDescriptor> Dlog_MeasurementItemDescriptor(int item, DlogSet set) {
    // A record in memory names what was recorded, even when its measurement has left the list since.
    if (DlogRecordOrigin != DlogOrigin::None) return SetOf(set).measure[static_cast<std::size_t>(item)];
    const MeasList list = Meas_SelectedEntries();
    // Source 11 is list entry 0 and source 13 entry 2. A fixed source gives a negative number and
    // so no descriptor.
    const int n = SetOf(set).source[static_cast<std::size_t>(item)] - DlogFirstMeasurementSource;
    if (n < 0 || n >= list.count) return std::nullopt;
    return Dlog_DescriptorOf(list.entries[static_cast<std::size_t>(n)]);
}

std::string Dlog_MeasurementItemName(int item, DlogSet set) {
    const std::optional<DlogMeasDescriptor> measure = Dlog_MeasurementItemDescriptor(item, set);
    return measure ? Dlog_MeasDescriptorName(*measure) : std::string{};
}

std::string Dlog_MeasurementKeyText(const DlogMeasDescriptor& measure) {
    std::string icons = SourcePicture(measure.source);
    // Digital channels have no picture, so a second source among them adds nothing.
    if (measure.group == TwoSources && measure.secondSource <= LastAnalogSource)
        icons += SourcePicture(measure.secondSource);
    return icons + "\n" + Dlog_MeasurementName(measure);
}

std::string Dlog_ItemName(int item) {
    if (item < 0 || item >= DlogItemCount) return {};
    // Decides both where the source code is read and, for a measurement, which set its descriptor
    // comes from, so the two must use the same value.
    const DlogSet set = AppView_IsFullScreen() ? DlogSet::Record : DlogSet::Live;
    const int source = SetOf(set).source[static_cast<std::size_t>(item)];
    if (source < DlogFirstMeasurementSource) return std::string(Dlog_ShortSourceName(source));
    return Dlog_MeasurementItemName(item, set);
}

// Lengths are in bytes. With n = 8, "Expression1" is cut to the 7 characters "Express" and its
// last two are replaced, giving "Expre..". An n of 2 or less leaves the text whole, as there would
// be no room for the dots.
std::size_t Dlog_ShortenText(std::string& text, std::size_t n) {
    const std::size_t length = text.size();
    constexpr std::size_t Dots = 2;
    if (n > Dots && n < length) {
        text.resize(n - 1);
        text.replace(n - 1 - Dots, Dots, "..");
    }
    return length;
}

void Dlog_CopyMeasDescriptor(const MeasList& list, int position) {
    if (position < 0 || position >= list.count) return;
    DlogItemSet& live = DlogSettings.liveSet;
    // The remainder keeps the index inside the array whatever number is stored as the current
    // item.
    live.measure[live.currentItem % DlogItemCount] =
        Dlog_DescriptorOf(list.entries[static_cast<std::size_t>(position)]);
}

std::string Dlog_CsvSourceName(int source) {
    // An unknown source still yields its comma, so the columns after it stay in place.
    if (source < 0 || source >= DlogFirstMeasurementSource) return ",";
    return std::string(CsvNames[static_cast<std::size_t>(source)]) + ",";
}

std::string Dlog_CsvMeasurementName(const DlogMeasDescriptor& measure) {
    const std::string name = Dlog_MeasurementName(measure);
    // A two-source measurement gives a name such as "FRR(CH1/CH2),". The slash stays even when the
    // second source has no name.
    if (measure.group == TwoSources)
        return name + "(" + SourceName(measure.source) + "/" + SecondSourceName(measure.secondSource) + "),";
    return name + "(" + SourceName(measure.source) + "),";
}

// Item sources hold list positions, so removing an entry shifts those behind it. Removing position
// 1 resets items with source 12 to CH1 and turns 13 into 12, while 11 stays. The record set is not
// touched, as it describes what was recorded.
void Dlog_OnMeasurementRemoved(int position) {
    DlogItemSet& live = DlogSettings.liveSet;
    const int removed = position + DlogFirstMeasurementSource;
    for (int item = 0; item < DlogItemCount; ++item) {
        std::uint8_t& source = live.source[static_cast<std::size_t>(item)];
        if (source == removed) {
            source = 0;
            // Marking the item field is enough: ItemOf then finds no measurement, whatever the
            // other fields still hold.
            live.measure[static_cast<std::size_t>(item)].item = DlogNoMeasurement;
        } else if (source > removed) {
            --source;
        }
    }
}

void Dlog_ClearMeasurementItems() {
    DlogItemSet& live = DlogSettings.liveSet;
    for (int item = 0; item < DlogItemCount; ++item) {
        // Items on fixed sources do not depend on the list and keep their setting.
        if (live.source[static_cast<std::size_t>(item)] < DlogFirstMeasurementSource) continue;
        live.source[static_cast<std::size_t>(item)] = 0;
        live.measure[static_cast<std::size_t>(item)].item = DlogNoMeasurement;
    }
}
