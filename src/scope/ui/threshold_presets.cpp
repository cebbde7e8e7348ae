/*
 * Turns a preset's index into the text of a key or a row of the chooser list, both read from one
 * constant table. The list's draw callback fetches the user level and passes it to the row
 * drawing, which puts it in place of the table's text for preset 0. An index outside the table
 * gives an empty label or an undrawn row.
 */
#include "scope/ui/threshold_presets.h"

#include <array>

#include "scope/display/interface_colours.h"
#include "scope/ui/language.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/menu_text.h"

namespace {

struct PresetTexts {
    const char* name;   // of the logic family
    const char* level;  // in the list's second column
    const char* label;  // on the key
};

// The texts stand as the menus have always shown them, also where a unit letter is missing.
constexpr std::array<PresetTexts, ThresholdPresetCount> Presets{{
    {N_("User"), "", N_("User")},
    {"TTL", "1.4V", "1.4V"},
    {"5.0V CMOS", "2.5V", "2.5V"},
    {"3.3V CMOS", "1.65V", "1.65V"},
    {"2.5V CMOS", "1.25", "1.25V"},
    {"ECL", "-1.3V", "-1.3V"},
    {"PECL", "3.7V", "3.7"},
    {"0V", "0V", "0V"},
}};

constexpr int NameInset = 10;  // from the row's left edge
// Leaves 100 for the name, from 10 to 110, and 70 for the level, up to the list width of 180.
constexpr int LevelInset = 110;
constexpr int ListWidth = 180;

// Must pass before an index is cast to size_t, where -1 would become a huge subscript.
bool IsPreset(int preset) { return preset >= 0 && preset < ThresholdPresetCount; }

}  // namespace

std::string Menu_PresetLabelText(int preset) {
    return IsPreset(preset) ? Translate(Presets[static_cast<std::size_t>(preset)].label) : std::string();
}

void Menu_DrawPresetLabel(const MenuCanvas& key, int preset, const MenuValueSpot& at) {
    Menu_DrawValueText(key, at, Menu_PresetLabelText(preset));
}

void Menu_DrawThresholdPreset(const MenuCanvas& row, int preset, std::string_view userLevel) {
    if (!IsPreset(preset)) return;
    const PresetTexts& texts = Presets[static_cast<std::size_t>(preset)];
    const MenuFont font = MenuFonts().front();
    const int middle = row.y + row.height / 2;
    Menu_DrawLine(row.drawable, font, row.x + NameInset, middle, Translate(texts.name), Colour::White);
    // Row 0 has an empty level in the table, so the caller's text stands in.
    const std::string level = preset == 0 ? std::string(userLevel) : std::string(texts.level);
    Menu_DrawLine(row.drawable, font, row.x + LevelInset, middle, level, Colour::White);
}

// The level is asked for again at each row drawn, so a changed one shows at the next drawing. This
// happens for rows other than 0 too, so userLevel must hold a callable: an empty std::function
// throws when called.
MenuList Menu_ThresholdPresetList(Dynamic<int> index, std::function<void(int preset)> choose,
                                  std::function<std::string()> userLevel) {
    return {.count = ThresholdPresetCount,
            .index = std::move(index),
            .choose = std::move(choose),
            .draw = [userLevel = std::move(userLevel)](
                        const MenuCanvas& row, int preset) { Menu_DrawThresholdPreset(row, preset, userLevel()); },
            .width = ListWidth};
}
