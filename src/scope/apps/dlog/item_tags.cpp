/*
 * Draws the tag of a logged measurement: up to two source marks, then the measurement's name. The
 * entry points differ in where the descriptor comes from, the measurement list or the data log
 * settings, and all end in Dlog_DrawMeasurementTag. Drawing goes through the shared context
 * Gui_GcDraw, so the code here sets the foreground colour again before each of its own fills and
 * texts.
 */
#include "scope/apps/dlog/item_tags.h"

#include <array>
#include <string>

#include "scope/apps/dlog/record_file.h"
#include "scope/display/interface_colours.h"
#include "scope/measure/measure.h"
#include "scope/storage/setup/dlog_settings.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_text.h"
#include "scope/ui/source_tags.h"

namespace {

// Sources are plain numbers: 0 to 3 are channels, 4 to 7 references, 8 MATH and 9 to 24 digital
// lines. The range tests below rely on these blocks following one another without gaps.
constexpr int LastChannel = 3, LastRef = 7, MathSource = 8, FirstDigital = 9, LastDigital = 24;
constexpr int MarkWidth = 14, MarkHeight = 13, MarkPitch = 16;
constexpr int NameBaseline = 13;
constexpr std::uint8_t DelayAndPhase = 3;  // the family that measures between two sources
constexpr std::array<GrColour, 4> ChannelText{Colour::Channel1, Colour::Channel2, Colour::Channel3, Colour::Channel4};
constexpr GrColour RefText = Rgb(20, 80, 150);
constexpr GrColour MathText = Colour::Math;
constexpr GrColour MarkInk = Colour::Black;
constexpr std::array<GrColour, 8> DigitalText{Rgb(85, 85, 85),  Rgb(128, 64, 0), Rgb(255, 0, 0),   Rgb(255, 65, 0),
                                              Rgb(255, 207, 0), Rgb(0, 255, 0),  Rgb(0, 255, 255), Rgb(153, 0, 153)};

// A filled mark in the source's colour with its short name; none for sources without one.
bool DrawAnalogMark(DrawableId d, int source, int x, int y) {
    std::string letter;
    GrColour colour = 0;
    if (source >= 0 && source <= LastChannel) {
        letter = std::to_string(source + 1);
        colour = ChannelText[static_cast<std::size_t>(source)];
    } else if (source > LastChannel && source <= LastRef) {
        letter = "R";
        colour = RefText;
    } else if (source == MathSource) {
        letter = "M";
        colour = MathText;
    } else {
        return false;
    }
    GrSetGCForeground(Gui_GcDraw, colour);
    GrFillRect(d, Gui_GcDraw, x, y, MarkWidth, MarkHeight);
    GrSetGCForeground(Gui_GcDraw, MarkInk);
    Gui_DrawText(d, Gui_GcDraw, x + MarkWidth / 2, y + MarkHeight - 1, letter, TextMode::Centred);
    return true;
}

GrColour TextColourOf(int source) {
    if (source >= 0 && source <= LastChannel) return ChannelText[static_cast<std::size_t>(source)];
    if (source > LastChannel && source <= LastRef) return RefText;
    if (source == MathSource) return MathText;
    if (source >= FirstDigital && source <= LastDigital)
        return DigitalText[static_cast<std::size_t>(source - FirstDigital) % DigitalText.size()];
    return Colour::White;
}

}  // namespace

void Dlog_DrawMeasurementTag(const DlogMeasDescriptor& measure, DrawableId drawable, int x, int y) {
    const int first = measure.source;
    if (first >= FirstDigital && first <= LastDigital) {
        Gui_DrawSourceTag(drawable, first - FirstDigital, x, y);
    } else {
        // A source outside the known numbers draws nothing here, yet the name still follows at its
        // usual place, in white.
        DrawAnalogMark(drawable, first, x, y);
    }
    GrColour colour = TextColourOf(first);
    // Only the channels and MATH get a second mark; the name then turns white.
    const int second = measure.secondSource;
    // DrawAnalogMark stands last because it draws: it must run only once the other tests have
    // passed. A negative second source passes the first test, but DrawAnalogMark returns false for
    // it, so the tag keeps one mark.
    const bool twoMarks = (second <= LastChannel || second == MathSource) && measure.group == DelayAndPhase &&
                          DrawAnalogMark(drawable, second, x + MarkPitch, y);
    if (twoMarks) colour = Colour::White;
    // Set after the marks, since DrawAnalogMark leaves the context on the ink colour.
    GrSetGCForeground(Gui_GcDraw, colour);
    // With x = 100 the name starts at 117 after one mark and at 133 after two.
    const int nameX = x + (twoMarks ? 2 * MarkPitch + 1 : MarkPitch + 1);
    Gui_DrawText(drawable, Gui_GcDraw, nameX, y + NameBaseline, Dlog_MeasurementName(measure) + "  ", TextMode::Left);
}

void Dlog_DrawTagFromMeasList(const MeasList& list, DrawableId drawable, int n, int x, int y) {
    if (n < 0 || n >= list.count) return;
    Dlog_DrawMeasurementTag(Dlog_DescriptorOf(list.entries[static_cast<std::size_t>(n)]), drawable, x, y);
}

void Dlog_DrawTagFromDescriptor(DrawableId drawable, int item, int x, int y, DlogSet set) {
    const DlogItemSet& items = set == DlogSet::Record ? DlogSettings.recordSet : DlogSettings.liveSet;
    Dlog_DrawMeasurementTag(items.measure[static_cast<std::size_t>(item % DlogItemCount)], drawable, x, y);
}

void Dlog_DrawItemSourceTag(DrawableId drawable, int item, int x, int y, DlogSet set) {
    if (DlogRecordOrigin != DlogOrigin::None) return Dlog_DrawTagFromDescriptor(drawable, item, x, y, set);
    const DlogItemSet& items = set == DlogSet::Record ? DlogSettings.recordSet : DlogSettings.liveSet;
    // A stored source below the first measurement source makes n negative, which
    // Dlog_DrawTagFromMeasList rejects, so such an item gets no tag.
    const int n = items.source[static_cast<std::size_t>(item % DlogItemCount)] - DlogFirstMeasurementSource;
    Dlog_DrawTagFromMeasList(Meas_SelectedEntries(), drawable, n, x, y);
}
