/*
 * Translates the script names of keys and knobs into Key codes through one constant table.
 * KeyNames exposes the table and FindKey searches it, so both agree on which names exist. Nothing
 * here changes at run time, so the calls need no order.
 */
#include "platform/board/panel.h"

#include "base/text.h"

namespace platform {
namespace {

// Each Key except None has one row; a new Key without a row can't be found by name. Side codes run
// backwards, so "rmenu1" gives Side1, 79, and "rmenu5" gives Side5, 75.
constexpr KeyName Names[] = {
    {Key::Bottom1, "bmenu1"},
    {Key::Bottom2, "bmenu2"},
    {Key::Bottom3, "bmenu3"},
    {Key::Bottom4, "bmenu4"},
    {Key::Bottom5, "bmenu5"},
    {Key::Bottom6, "bmenu6"},
    {Key::Bottom7, "bmenu7"},
    {Key::Side1, "rmenu1"},
    {Key::Side2, "rmenu2"},
    {Key::Side3, "rmenu3"},
    {Key::Side4, "rmenu4"},
    {Key::Side5, "rmenu5"},
    {Key::Option, "option"},
    {Key::MenuOff, "clearmenu"},
    {Key::Hardcopy, "hardcopy"},
    {Key::Select, "select"},
    {Key::Measure, "measurement"},
    {Key::Cursor, "cursor"},
    {Key::App, "app"},
    {Key::Acquire, "acquire"},
    {Key::Autoset, "autoset"},
    {Key::RunStop, "runstop"},
    {Key::Single, "singleseq"},
    {Key::Default, "default"},
    {Key::Display, "display"},
    {Key::Help, "help"},
    {Key::SaveRecall, "saverecall"},
    {Key::Utility, "utility"},
    {Key::Zoom, "zoom"},
    {Key::Play, "play"},
    {Key::TriggerMenu, "trigger"},
    {Key::Level50, "setto50"},
    {Key::Force, "forcetrig"},
    {Key::SearchPrevious, "previous"},
    {Key::Search, "search"},
    {Key::SetClearMark, "mark"},
    {Key::SearchNext, "next"},
    {Key::Ch1, "ch1"},
    {Key::Ch2, "ch2"},
    {Key::Ch3, "ch3"},
    {Key::Ch4, "ch4"},
    {Key::Math, "math"},
    {Key::Ref, "ref"},
    {Key::Bus1, "b1"},
    {Key::Bus2, "b2"},
    {Key::Ch1PositionPush, "vertpos1push"},
    {Key::Ch2PositionPush, "vertpos2push"},
    {Key::Ch3PositionPush, "vertpos3push"},
    {Key::Ch4PositionPush, "vertpos4push"},
    {Key::HorizontalPositionPush, "horzpospush"},
    {Key::LevelPush, "triglevelpush"},
    {Key::VariableKnob, "variable"},
    {Key::HorizontalPositionKnob, "horzpos"},
    {Key::TimebaseKnob, "horzscale"},
    {Key::LevelKnob, "triglevel"},
    {Key::Ch1PositionKnob, "vertpos1"},
    {Key::Ch2PositionKnob, "vertpos2"},
    {Key::Ch3PositionKnob, "vertpos3"},
    {Key::Ch4PositionKnob, "vertpos4"},
    {Key::Ch1ScaleKnob, "vertscale1"},
    {Key::Ch2ScaleKnob, "vertscale2"},
    {Key::Ch3ScaleKnob, "vertscale3"},
    {Key::Ch4ScaleKnob, "vertscale4"},
};

}  // namespace

// The span views static storage, so it stays valid for the whole run.
std::span<const KeyName> KeyNames() { return Names; }

std::optional<Key> FindKey(std::string_view name) {
    for (const KeyName& entry : Names) {
        // Case is ignored but the whole name must match: "VertPos1" finds the knob, 150, not the
        // push, 115.
        if (EqualsIgnoringCase(entry.name, name)) return entry.key;
    }
    // An unknown or empty name ends here, as an empty optional and not as Key::None.
    return std::nullopt;
}

}  // namespace platform
