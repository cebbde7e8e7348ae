// The label tables and their files.
#include "scope/display/label_names.h"

#include <algorithm>
#include <span>

#include "base/casts.h"
#include "platform/files.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/setup/la_settings.h"

namespace {

constexpr std::string_view LabelFolder = "/home/dso/wave";  // a new instrument has none yet
constexpr std::string_view AnalogLabelFile = "/home/dso/wave/LabelName.txt";
constexpr std::string_view DigitalLabelFile = "/home/dso/wave/D15D0_LabelName.txt";
constexpr std::string_view AnalogViewLabelFile = "/home/dso/wave/D15D0_Wave_LabelName.txt";

// A file may hold a text without its terminator: the text ends inside its field. The length is the file's, which
// only tells whether there is a label.
void Sanitise(LabelRecord& label) { label.characters.back() = '\0'; }

int ReadTable(std::string_view path, auto& table) {
    auto file = platform::InputFile::open(path);
    if (!file) return 0;
    file->read(BytesOf(table));
    for (LabelRecord& label : table) Sanitise(label);
    return file->close();
}

bool WriteLabel(std::string_view path, auto& table, int index, std::string_view text) {
    if (index < 0 || index >= std::ssize(table)) return false;
    table[static_cast<std::size_t>(index)].assign(text);
    return platform::MakeFolders(LabelFolder) && platform::WriteFile(path, BytesOf(table));
}

}  // namespace

std::string_view LabelRecord::text() const {
    if (empty()) return {};
    return {characters.begin(), std::ranges::find(characters, '\0')};
}

void LabelRecord::assign(std::string_view text) {
    text = text.substr(0, std::min(text.find('\0'), characters.size() - 1));
    *std::ranges::copy(text, characters.begin()).out = '\0';
    length = static_cast<std::int32_t>(text.size());
}

std::uint8_t& LabelShownFlags(int label) {
    using namespace ShownLabel;
    const auto at = [](auto& flags, int index) -> std::uint8_t& { return flags[static_cast<std::size_t>(index)]; };
    if (label >= FirstAnalogView) return at(LaSettingsBlock.viewLabelShown, std::min(label - FirstAnalogView, 1));
    if (label == Bus) return LaSettingsBlock.busLabelShown;
    if (label >= FirstDigital) return at(LaSettingsBlock.labelShown, label - FirstDigital);
    if (label == Math) return SaveRecallSettings.mathLabelShown;
    return at(SaveRecallSettings.labelShown, std::max(label, 0));
}

// The table in memory is the labels' one owner after start-up: read again, a file that a failed write left old
// would take back a label that is to stay in effect until power-off.
int Label_ReadLabelNames() { return ReadTable(AnalogLabelFile, AnalogLabelTable); }
int Label_ReadDigitalLabels() { return ReadTable(DigitalLabelFile, DigitalLabelTable); }
int Label_ReadDigitalWaveLabels() { return ReadTable(AnalogViewLabelFile, AnalogViewLabelTable); }

bool Label_WriteAnalog(int index, std::string_view text) {
    return WriteLabel(AnalogLabelFile, AnalogLabelTable, index, text);
}
bool Label_WriteDigital(int index, std::string_view text) {
    return WriteLabel(DigitalLabelFile, DigitalLabelTable, index, text);
}

bool Label_WriteAnalogView(int index, std::string_view text) {
    return WriteLabel(AnalogViewLabelFile, AnalogViewLabelTable, index, text);
}
