// The generator's info panel: while a generator menu is open and the state display is on, the settings of both
// outputs side by side over the waveform area, drawn piece by piece as AwgPanelRequest asks.
#include <algorithm>
#include <array>
#include <string>

#include "base/text.h"
#include "scope/awg/awg_backend.h"
#include "scope/awg/awg_mode_menus.h"
#include "scope/awg/awg_model.h"
#include "scope/awg/awg_numpad.h"
#include "scope/awg/awg_panel_requests.h"
#include "scope/awg/awg_texts.h"
#include "scope/display/interface_colours.h"
#include "scope/display/panel_drawing.h"
#include "scope/display/redraw.h"
#include "scope/seams/awg_hooks.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/language.h"
#include "scope/ui/menu_state.h"

namespace {

using P = AwgPanel;
using Item = AwgPanelItem;

constexpr GrColour Fill = Colour::DarkGrey;
constexpr GrColour TitleColour = Colour::Selection;
constexpr GrColour RuleLight = Colour::Grey, RuleDark = Rgb(0x20, 0x20, 0x20);
constexpr GrColour PictureColour = Rgb(0xff, 0xcf, 0x00);  // 0xff00cfff
constexpr GrColour CouplingColour = Colour::Text;
constexpr GrColour LightText = Colour::Text, DarkText = Rgb(0x64, 0x64, 0x64);

// The wide box holds two columns, the narrow one a single column of half that width.
constexpr int WideX = 95, NarrowX = 245, WideWidth = 550, NarrowWidth = 275, PanelY = 50, PanelTall = 300;
// The columns lie 275 pixels apart, the width of the narrow panel, so column 0 looks the same in
// both sizes.
constexpr std::array<int, 2> ColumnX{20, 295};
// A line of 250 ends at 270 in the first column, short of the divider at 274. A coupling line of
// 400 runs from 20 to 420 and crosses it, which is why the divider is shortened for those lines.
constexpr int LineWidth = 250, CouplingWidth = 400, LineHeight = 20;
constexpr int TitleY = 9, FirstParamY = 40, ParamPitch = 20, ShapeY = 125;
constexpr int UpperRuleY = 35, LowerRuleY = 122, RuleLeft = 10, RuleRight = 264, SecondRuleLeft = 283,
              SecondRuleRight = 537;
constexpr int DividerX = 274, DividerTop = 8, DividerShortEnd = 123, DividerEnd = 291;
// Starts below the lower rule and stays 4 pixels inside the panel's edge: 4 + 542 is 546 of 550,
// and 125 + 171 is 296 of 300.
constexpr GrBox LowerArea{4, 125, 542, 171};
// Keeps the same margin of 4 pixels on both sides in the narrow panel of 275.
constexpr int NarrowLowerWidth = 267;
constexpr int PictureY = 150, PictureWidth = 232, PictureHeight = 130;
constexpr int ModeY = 140, SweepY = 130, CouplingY = 140;
constexpr std::size_t TitleWidth = 25;

DrawableId PanelWindow;
// The width that the window was created with. The pieces draw by this, so it has to change
// together with the window, as Awg_CreatePanel does.
bool Wide = true;

// The flag of output 1 decides for the whole panel; output 2's own flag is not looked at.
bool Shown() { return Awg_Output(0).stateDisplayOn == 1; }
bool TwoOutputs() { return Awg_OutputCount() == 2; }

bool InGeneratorMenu() {
    const BottomMenu menu = MenuState.bottom;
    return menu == BottomMenu::Generator || menu == BottomMenu::GeneratorCh1 || menu == BottomMenu::GeneratorCh2;
}

P OfOutput(int output, P first, P second) { return output == 0 ? first : second; }

// Tells whether the output is on. The frame of the wave picture uses the same two colours for
// another purpose, to mark the current output.
GrColour Awg_OutputTextColour(int output) { return Awg_Output(output).on ? LightText : DarkText; }

// Draws on a canvas as wide as the whole line and shows it in one go, so a short text also covers
// the rest of a longer one before it. An empty text is drawn as a blank and thus erases the line.
void Line(int x, int y, std::string_view text, GrColour colour, int width = LineWidth, bool degrees = false) {
    const PanelCanvas canvas(width, LineHeight, Fill);
    canvas.text(0, PanelBaseline, text.empty() ? " " : text, colour, TextMode::Left);
    // The sign is placed by the measured width of the text, directly after the last digit.
    if (degrees) canvas.text(Awg_TextPixelWidth(text), PanelBaseline, "\xC2\xB0", colour, TextMode::Left);
    canvas.showIn(PanelWindow, x, y);
}

// Three pixels high: two light rows at y - 1 and y, and a dark one below them. Both ends are
// included, so 10 to 264 gives a width of 255.
void Rule(int y, int left, int right) {
    Gui_FillBox(PanelWindow, RuleLight, {left, y - 1, right - left + 1, 2});
    Gui_FillBox(PanelWindow, RuleDark, {left, y + 1, right - left + 1, 1});
}

void Divider(int top, int bottom) {
    Gui_FillBox(PanelWindow, RuleDark, {DividerX, top, 1, bottom - top + 1});
    Gui_FillBox(PanelWindow, RuleLight, {DividerX + 1, top, 2, bottom - top + 1});
}

// Any of the three takes the fourth basic line away, since phase and rate are shown for a plain
// waveform only.
bool Modulated(const AwgChannelSettings& s) { return s.modulation.on || s.sweep.on || s.burst.on; }

void Awg_DrawPanelTitle(int output) {
    const AwgChannelSettings& s = Awg_Output(output);
    const bool builtIn = AwgBackend == AwgBackendKind::BuiltIn;
    std::string title =
        Format("%s %s %s", builtIn ? (output == 0 ? "GEN1" : "GEN2") : (output == 0 ? "Signal1" : "Signal2"),
               s.on ? "ON" : "OFF", s.highImpedance ? "High Z" : "50ohm");
    Awg_PadText(title, TitleWidth);
    Line(ColumnX[output], TitleY, title, TitleColour);
}

// Draws all four lines each time, blank where a setting does not apply, so that a change from sine
// to DC leaves no old frequency or phase behind. The rules and the upper divider belong to this
// piece too, because creating the panel draws no more than its frame.
void Awg_DrawBasicLines(int output) {
    const AwgChannelSettings& s = Awg_Output(output);
    const auto w = AwgWaveform{s.waveform};
    // DC and noise have no frequency and no phase to show.
    const bool still = w == AwgWaveform::Dc || w == AwgWaveform::Noise;
    const int x = ColumnX[output];
    const GrColour colour = Awg_OutputTextColour(output);
    // In rate mode the output plays the arbitrary frequency, so the carrier frequency would be the
    // wrong number here.
    const double frequency = s.rateMode ? s.arbFrequency : s.frequency;
    Line(x, FirstParamY,
         still || s.sweep.on ? "" : Format("%s: %s", Translate("Freq").c_str(), Awg_FormatFrequency(frequency).c_str()),
         colour);
    Line(x, FirstParamY + ParamPitch,
         w == AwgWaveform::Dc ? ""
                              : Format("%s: %sVpp", Translate("Ampl").c_str(),
                                       Awg_FormatEngValue(s.amplitude, 3, AwgWholeRange::Milli).c_str()),
         colour);
    Line(
        x, FirstParamY + 2 * ParamPitch,
        Format("%s: %sVdc", Translate("Offset").c_str(), Awg_FormatEngValue(s.offset, 3, AwgWholeRange::Milli).c_str()),
        colour);
    const int fourthY = FirstParamY + 3 * ParamPitch;
    // The order of the cases matters: modulation, sweep or burst blanks the line even in rate
    // mode, and rate mode comes before the blank for DC and noise.
    if (Modulated(s)) {
        Line(x, fourthY, "", colour);
    } else if (s.rateMode) {
        Line(x, fourthY, Format("%s: %.1fHz", Translate("Rate").c_str(), s.sampleRate), colour);
    } else if (still) {
        Line(x, fourthY, "", colour);
    } else {
        Line(x, fourthY, Format("%s: %.1f", Translate("Phase").c_str(), double{s.phase}), colour, LineWidth, true);
    }
    Rule(UpperRuleY, RuleLeft, RuleRight);
    Rule(LowerRuleY, RuleLeft, RuleRight);
    // Either output's request draws the rules of both columns, as long as the window has the
    // second column.
    if (Wide) {
        Rule(UpperRuleY, SecondRuleLeft, SecondRuleRight);
        Rule(LowerRuleY, SecondRuleLeft, SecondRuleRight);
    }
    if (TwoOutputs()) {
        // The coupling lines are served after this piece, so their request is still pending here
        // and tells that the area below is about to be filled with text across both columns.
        const bool shortDivider =
            AwgPanelRequest.test(P::CouplingLines) || MenuState.side == SideMenu::GeneratorUtility;
        Divider(DividerTop, shortDivider ? DividerShortEnd : DividerEnd);
    }
}

// Shows the one extra setting of a pulse or ramp below the lower rule.
void Awg_DrawShapeLine(int output) {
    if (MenuState.bottom == BottomMenu::Generator) return;
    const AwgChannelSettings& s = Awg_Output(output);
    const GrColour colour = Awg_OutputTextColour(output);
    switch (AwgWaveform{s.waveform}) {
    case AwgWaveform::Sine:
    case AwgWaveform::Square:
    case AwgWaveform::Dc:
    // A blank line, to erase the duty or symmetry that a pulse or ramp left here.
    case AwgWaveform::Noise: return Line(ColumnX[output], ShapeY, "", colour);
    case AwgWaveform::Pulse:
        return Line(ColumnX[output], ShapeY, Format("%s: %.1f%%", Translate("Duty").c_str(), double{s.duty}), colour);
    case AwgWaveform::Ramp:
        return Line(ColumnX[output], ShapeY, Format("%s: %.1f%%", Translate("Symmetry").c_str(), double{s.symmetry}),
                    colour);
    default: return;
    }
}

// Clears the area of both columns at once, so whoever asks for it also has to ask for the lower
// content of each output.
void Awg_PrepareLowerArea() {
    GrBox area = LowerArea;
    if (!Wide) area.width = NarrowLowerWidth;
    Gui_FillBox(PanelWindow, Fill, area);
    // The fill has erased the divider below y 125. This puts the lower part back, so that it joins
    // the upper part drawn with the basic lines.
    if (Wide) Divider(LowerArea.y, DividerEnd);
}

// Leaves the divider out because the coupling lines run across its place. It is requested with two
// outputs only, so the full width fits the window.
void Awg_ClearLowerArea() { Gui_FillBox(PanelWindow, Fill, LowerArea); }

// The outline of the waveform in the picture's frame: the lines of a square, pulse, ramp or DC level, or the name of
// the shape.
void Awg_DrawWavePicture(int output) {
    const AwgChannelSettings& s = Awg_Output(output);
    const PanelCanvas canvas(PictureWidth, PictureHeight, Fill);
    const DrawableId d = canvas.drawable();
    // Light marks the current output, whether or not it is switched on.
    const GrColour frame = output == Awg_CurrentChannel() ? LightText : DarkText;
    // The frame: a time axis through the middle and a level axis at the left, with ticks at the top and bottom levels.
    constexpr int AxisX = 38, MiddleY = 59, TopY = 4, BottomY = 113, Tick = 4;
    Gui_FillBox(d, frame, {AxisX, 0, 1, BottomY + Tick + 1});
    Gui_FillBox(d, frame, {AxisX, MiddleY, PictureWidth - AxisX, 1});
    Gui_FillBox(d, frame, {AxisX - Tick, TopY, Tick, 1});
    Gui_FillBox(d, frame, {AxisX - Tick, BottomY, Tick, 1});
    GrSetGCForeground(Gui_GcDraw, PictureColour);
    const auto line = [&](int x1, int y1, int x2, int y2) { GrLine(d, Gui_GcDraw, x1, y1, x2, y2); };
    // Indexed by the waveform code. The blanks stand for the waveforms that have a case of their
    // own below and are drawn as lines.
    constexpr std::array<const char*, AwgWaveformCount> Names{
        "ARB Waveform", "Sine",     "",        "",         "",         "",          "Noise",
        "Sinc",         "Gaussian", "Lorentz", "Exp Rise", "Exp Fall", "Haversine", "Cardiac"};
    const auto w = AwgWaveform{s.waveform};
    switch (w) {
    case AwgWaveform::Square:
    case AwgWaveform::Pulse: {
        // A square has a fixed half period, whatever duty is stored for the pulse.
        const double d50 = w == AwgWaveform::Square ? 50 : double{s.duty};
        // One percent is 1.9 pixels from the left end at 42: a duty of 50 puts the falling edge at
        // 137, a duty of 20 at 80.
        const int xd = static_cast<int>(42 + d50 * 1.9);
        line(42, 4, 42, 59);
        line(231, 59, 231, 113);
        line(xd, 4, xd, 113);
        line(42, 4, xd, 4);
        line(xd, 113, 231, 113);
        break;
    }
    case AwgWaveform::Ramp: {
        // Half the symmetry's share of the period, cut to whole pixels. At 50 percent it is 47,
        // which puts the peak at 89 and the trough at 184; at 0 the rise is vertical and one
        // falling line spans the picture.
        const int a = static_cast<int>(s.symmetry * 0.95f);
        line(42, 59, 42 + a, 4);
        line(231, 59, 231 - a, 113);
        line(42 + a, 4, 231 - a, 113);
        break;
    }
    case AwgWaveform::Dc: {
        // Into 50 ohms the offset counts double, so 1.25 V there is drawn as high as 2.5 V into
        // high impedance.
        const double v = s.highImpedance ? s.offset : 2.0 * s.offset;
        // The axis at 59 lies 55 pixels below the top level and 54 above the bottom one, hence the
        // two factors. An offset of 1 V into 50 ohms gives v = 2 and dy = -44, a line at y 15.
        // Zero lies on the axis.
        const int dy = v > 0 ? static_cast<int>(-(v / 2.5 * 55)) : v < 0 ? static_cast<int>(-(v / 2.5 * 54)) : 0;
        line(42, 59 + dy, 231, 59 + dy);
        break;
    }
    default:
        // A code beyond the table takes the last name instead of reading past the end.
        canvas.text(90, 40, Names[std::min<int>(s.waveform, AwgWaveformCount - 1)], PictureColour, TextMode::Left);
        break;
    }
    canvas.showIn(PanelWindow, ColumnX[output], PictureY);
}

// The names stand in the order of AwgModShape. A larger code shows as the last one, Noise.
std::string ShapeName(std::uint8_t shape) {
    constexpr std::array<const char*, 5> Names{"Sine", "Square", "Pulse", "Ramp", "Noise"};
    return Translate(Names[std::min<int>(shape, Names.size() - 1)]);
}

// The shape parameter of an AM or FM shape: its phase, duty, symmetry or noise rate.
std::string ShapeParameter(std::uint8_t shape, float phase, float duty, float symmetry, std::uint8_t rate) {
    constexpr std::array<const char*, 5> Labels{"Phase", "Duty", "Duty", "Symmetry", "Rate"};
    // In hertz, indexed by the stored rate code in the order of the RATE command's choices: code 4
    // is 100 kHz.
    constexpr std::array<double, 9> NoiseRates{10e6, 5e6, 1e6, 500e3, 100e3, 50e3, 10e3, 5e3, 1e3};
    const std::string label = Translate(Labels[std::min<int>(shape, Labels.size() - 1)]) + ": ";
    switch (AwgModShape{shape}) {
    case AwgModShape::Sine: return label + Format("%.1f", double{phase}) + "\xC2\xB0";
    // The square has no duty field of its own, so the fixed value is written out.
    case AwgModShape::Square: return label + "50.0%";
    case AwgModShape::Pulse: return label + Format("%.1f%%", double{duty});
    case AwgModShape::Ramp: return label + Format("%.1f%%", double{symmetry});
    // Noise, and also any code beyond the table, which agrees with the label chosen above for such
    // a code.
    default:
        return label +
               Awg_FormatEngValue(NoiseRates[std::min<int>(rate, NoiseRates.size() - 1)], 1, AwgWholeRange::Units) +
               "Hz";
    }
}

// Each string is one slot of the panel. Slots that a type does not use stay empty and are drawn as
// blanks, so changing from AM to FSK erases the two extra lines. Slot 1 must stay empty because
// Awg_DrawModePanel skips it here.
std::array<std::string, 7> ModulationLines(const AwgModulationSettings& m) {
    constexpr std::array<const char*, AwgModTypeCount> Types{"AM", "FM", "FSK", "PM", "SUM"};
    std::array<std::string, 7> lines;
    lines[0] = Format("%s: %s", Translate("Type").c_str(), Types[std::min<int>(m.type, AwgModTypeCount - 1)]);
    const auto hertz = [](const char* label, const std::string& value) {
        return Format("%s: %sHz", Translate(label).c_str(), value.c_str());
    };
    const std::string shape = Translate("Shape") + ": ";
    switch (AwgModType{m.type}) {
    case AwgModType::Am:
        lines[2] = shape + ShapeName(m.amShape);
        lines[3] = ShapeParameter(m.amShape, m.amPhase, m.amDuty, m.amSymmetry, m.amNoiseRate);
        lines[4] = Format("%s: %.1f%%", Translate("AM Depth").c_str(), double{m.amDepth});
        lines[5] = hertz("AM Freq", Awg_FormatFreqDigits(m.amFrequency, 4));
        break;
    case AwgModType::Fm:
        lines[2] = shape + ShapeName(m.fmShape);
        lines[3] = ShapeParameter(m.fmShape, m.fmPhase, m.fmDuty, m.fmSymmetry, m.fmNoiseRate);
        lines[4] = hertz("FM Freq", Awg_FormatFreqDigits(m.fmFrequency, 4));
        lines[5] = hertz("FM Dev", Awg_FormatFreqValue(m.fmDeviation));
        break;
    case AwgModType::Fsk:
        lines[2] = hertz("Hop Freq", Awg_FormatFreqValue(m.fskHopFrequency));
        lines[3] = hertz("FSK Rate", Awg_FormatFreqDigits(m.fskRate, 4));
        break;
    case AwgModType::Pm:
        lines[2] = shape + ShapeName(m.pmShape);
        lines[3] = Format("%s: %.1f", Translate("Phase Dev").c_str(), double{m.pmDeviation}) + "\xC2\xB0";
        lines[4] = hertz("PM Freq", Awg_FormatFreqDigits(m.pmFrequency, 4));
        break;
    case AwgModType::Sum:
        lines[2] = shape + ShapeName(m.sumShape);
        lines[3] = Format("%s: %.1f%%", Translate("SUM Ampl").c_str(), double{m.sumAmplitude});
        lines[4] = hertz("SUM Freq", Awg_FormatFreqDigits(m.sumFrequency, 4));
        break;
    }
    return lines;
}

// The empty second string keeps slot 1 free, as in the modulation lines, so that the time lands in
// slot 2.
std::array<std::string, 7> SweepLines(const AwgSweepSettings& w) {
    const auto hertz = [](const char* label, double value) {
        return Format("%s: %sHz", Translate(label).c_str(), Awg_FormatFreqValue(value).c_str());
    };
    return {
        Format("%s: %s", Translate("Type").c_str(), Translate(w.logarithmic ? "Sweep Log" : "Sweep Linear").c_str()),
        "",
        Format("%s: %sSec", Translate("Time").c_str(), Awg_FormatFreqDigits(w.time, 4).c_str()),
        hertz("Start", w.start),
        hertz("Stop", w.stop),
        hertz("Span", w.span),
        hertz("Center", w.centre)};
}

std::array<std::string, 7> BurstLines(const AwgBurstSettings& b) {
    constexpr std::array<const char*, 3> Sources{"Manual", "INT", "EXT"};
    const std::string phase = Format("%s: %.1f", Translate("Phase").c_str(), double{b.phase}) + "\xC2\xB0";
    // A gated burst has neither cycles, period nor delay. The empty strings erase what an N-cycle
    // burst showed in those slots.
    if (b.gated) {
        return {Format("%s: %s", Translate("Type").c_str(), Translate("Burst Gate").c_str()),
                Format("%s: %s", Translate("Polarity").c_str(), Translate(b.gatePositive ? "Pos" : "Neg").c_str()),
                phase,
                "",
                "",
                "",
                ""};
    }
    // 0 is manual, 1 internal, and 2 or anything above it external.
    const int source = std::min<int>(b.trigger, 2);
    // The period applies to the internal source only, and the delay to every source but the
    // external one; dashes stand for a value that does not apply. With the manual source the
    // period is dashes and the delay is a number.
    return {Format("%s: %s", Translate("Type").c_str(), Translate("Burst N Cycle").c_str()),
            Format("%s: %s", Translate("Source").c_str(), Translate(Sources[source]).c_str()),
            "",
            phase,
            b.infinite ? Format("%s: %s", Translate("Cycles").c_str(), Translate("Infinite").c_str())
                       : Format("%s: %.0fCyc", Translate("Cycles").c_str(), b.cycles),
            source == 1 ? Format("%s: %.3fSec", Translate("Period").c_str(), b.period)
                        : Format("%s: -----", Translate("Period").c_str()),
            source == 2 ? Format("%s: -----", Translate("Delay").c_str())
                        : Format("%s: %.6fSec", Translate("Delay").c_str(), b.delay)};
}

// The mode lines of an output: light while it is on, dark while it is off.
GrColour Awg_SideItemColour(int output) { return Awg_OutputTextColour(output); }

// Draws by the item set for the output, not by which function is switched on. An output whose item
// is a waveform or the setup gets no lines.
void Awg_DrawModePanel(int output) {
    const AwgChannelSettings& s = Awg_Output(output);
    const Item item = AwgPanelItems.outputs[output];
    std::array<std::string, 7> lines;
    int top = ModeY;
    if (item == Item::Modulation)
        lines = ModulationLines(s.modulation);
    else if (item == Item::Sweep) {
        lines = SweepLines(s.sweep);
        top = SweepY;
    } else if (item == Item::Burst)
        lines = BurstLines(s.burst);
    else
        return;
    const GrColour colour = Awg_SideItemColour(output);
    for (std::size_t slot = 0; slot < lines.size(); ++slot) {
        // Only the burst uses slot 1. For the others nothing is drawn there, so an old burst line
        // disappears by the clearing of the lower area, not by this loop.
        if (slot == 1 && item != Item::Burst) continue;
        Line(ColumnX[output], top + static_cast<int>(slot) * LineHeight, lines[slot], colour);
    }
}

// Describes both outputs together, so it starts in the first column and uses the wider lines. The
// amplitude flag is stored as uncoupled, hence 0 shows as ON.
void Awg_DrawCouplingPanel() {
    const AwgCouplingSettings& c = AwgSettingsBlock.coupling;
    constexpr std::array<const char*, 3> Modes{"OFF", "Offset", "Ratio"};
    constexpr std::array<const char*, 3> Tracking{"OFF", "ON", "Inverted"};
    const std::array<std::string, 5> lines{
        Format("%s: %s", Translate("Frequency Couple Type").c_str(),
               Translate(Modes[std::min<int>(c.frequencyCoupling, 2)]).c_str()),
        Format("%s: %sHz", Translate("Frequency Couple Offset").c_str(),
               Awg_FormatFreqValue(c.frequencyOffset).c_str()),
        Format("%s: %s", Translate("Frequency Couple Ratio").c_str(),
               Awg_FormatFreqDigits(c.frequencyRatio, 4).c_str()),
        Format("%s: %s", Translate("Amplitude Couple").c_str(), c.amplitudeUncoupled == 0 ? "ON" : "OFF"),
        Format("%s: %s", Translate("Tracking").c_str(), Translate(Tracking[std::min<int>(c.tracking, 2)]).c_str())};
    for (std::size_t k = 0; k < lines.size(); ++k) {
        Line(ColumnX[0], CouplingY + static_cast<int>(k) * LineHeight, lines[k], CouplingColour, CouplingWidth);
    }
}

// Extends the pending requests to the other output where the two depend on each other. It has to
// run before the pieces are served, because serving takes the bits that are tested here.
void CouplePanelRequests() {
    const AwgCouplingSettings& c = AwgSettingsBlock.coupling;
    const bool params = AwgPanelRequest.test(P::ParamsOutput1) || AwgPanelRequest.test(P::ParamsOutput2);
    // With frequency or amplitude coupling, new settings of one output may change the other's, so
    // the basic lines of both are drawn. Tracking is then not looked at.
    if (c.frequencyCoupling != 0 || c.amplitudeUncoupled == 0) {
        if (params) AwgPanelRequest.raise(P::ParamsOutput1 | P::ParamsOutput2);
        return;
    }
    if (c.tracking == 0) return;
    const int current = Awg_CurrentChannel();
    // A tracking output shows the same kind of content as the current one. The index 1 - current
    // relies on the current output being 0 or 1.
    AwgPanelItems.outputs[1 - current] = AwgPanelItems.outputs[current];
    if (AwgPanelRequest.test(P::TitleOutput1) || AwgPanelRequest.test(P::TitleOutput2)) {
        AwgPanelRequest.raise(P::TitleOutput1 | P::TitleOutput2);
    }
    if (params) AwgPanelRequest.raise(P::ParamsOutput1 | P::ParamsOutput2 | P::ShapeOutput1 | P::ShapeOutput2);
    // Picture and mode lines share the lower area, so asking for one for both outputs withdraws
    // the other. If both are pending for the current output, the picture wins, because its branch
    // clears the mode bits before they are tested.
    if (AwgPanelRequest.test(OfOutput(current, P::WavePictureOutput1, P::WavePictureOutput2))) {
        AwgPanelRequest.raise(P::WavePictureOutput1 | P::WavePictureOutput2);
        AwgPanelRequest.clear(P::ModeOutput1 | P::ModeOutput2);
    }
    if (AwgPanelRequest.test(OfOutput(current, P::ModeOutput1, P::ModeOutput2))) {
        AwgPanelRequest.raise(P::ModeOutput1 | P::ModeOutput2);
        AwgPanelRequest.clear(P::WavePictureOutput1 | P::WavePictureOutput2);
    }
}

// Takes the bit; runs the piece only while the panel is shown and the output is there.
void Serve(P bit, int output, void (*piece)(int)) {
    // The bit is taken before the conditions are checked, so a request made while the panel is
    // hidden is dropped, not kept. Nothing is lost by that, as opening the panel requests its
    // contents anew.
    if (!AwgPanelRequest.take(bit).any()) return;
    if (Shown() && Gui_WindowExists(PanelWindow) && (output == 0 || TwoOutputs())) piece(output);
}
void Serve(P bit, void (*piece)()) {
    if (!AwgPanelRequest.take(bit).any()) return;
    if (Shown() && Gui_WindowExists(PanelWindow)) piece();
}

// What the panel shows of the side menu that a generator menu brings back with it: the first row that holds the menu
// gives it; any other side menu shows the waveform.
struct PanelView {
    SideMenu first, last;
    Item item;
};
// The menus of the modulation types follow each other from GeneratorAm, so that row ends at the
// last of the five types.
constexpr std::array PanelViews{
    PanelView{SideMenu::GeneratorUtility, SideMenu::GeneratorFrequencyCoupling, Item::Coupling},
    PanelView{SideMenu::GeneratorModulation, SideMenu::GeneratorAm + (AwgModTypeCount - 1), Item::Modulation},
    PanelView{SideMenu::GeneratorSweep, SideMenu::GeneratorMarker, Item::Sweep},
    PanelView{SideMenu::GeneratorBurst, SideMenu::GeneratorBurstGate, Item::Burst},
};

Item PanelViewOf(SideMenu side) {
    const auto view = std::ranges::find_if(
        PanelViews, [side](const PanelView& view) { return IsBetween(side, view.first, view.last); });
    return view == PanelViews.end() ? Item::Waveform : view->item;
}

}  // namespace

void Awg_EnterGeneratorMenu(BottomMenu menu) {
    const SideMenu side = MenuKeyState[menu].side;
    // A parameter's page that comes back with the menu brings its number pop-up with it, panel or not.
    if (Awg_IsParamMenu(side)) AwgNumPadRequest.raise(PopupOpening);
    // Compares with the menu still shown, so this has to be called before MenuState.bottom
    // changes; with an equal value the panel keeps its content.
    if (menu == MenuState.bottom || !Shown()) return;
    // Coupling concerns both outputs and is noted as the edited item. Any other view belongs to
    // the current output, and setting it also ends a coupling view.
    const Item item = PanelViewOf(side);
    if (item == Item::Coupling)
        Awg_SetEditedItem(item);
    else
        Awg_SetChannelPanelItem(Awg_CurrentChannel(), item);
    Awg_RequestPanelRedraw();
}

void Awg_SetEditedItem(AwgPanelItem item) { AwgPanelItems.edited = item; }

// Dropping the edited item brings the panel back from the coupling lines to the contents of each
// output. An output other than 0 or 1 has that effect alone.
void Awg_SetChannelPanelItem(int output, AwgPanelItem item) {
    AwgPanelItems.edited = Item::None;
    if (output == 0 || output == 1) AwgPanelItems.outputs[output] = item;
}

// Translates the items into drawing requests, which Awg_PanelService carries out later. Titles are
// not among them.
void Awg_RequestPanelRedraw() {
    AwgPanelRequest.raise(P::ParamsOutput1 | P::ParamsOutput2);
    // Goes through both outputs even if there is only one; the requests of an absent output 2 are
    // dropped when they are served.
    for (int output = 0; output < AwgOutputCount; ++output) {
        const Item item = AwgPanelItems.outputs[output];
        const bool picture = item == Item::OutputSetup || item == Item::Waveform;
        const bool mode = item == Item::Modulation || item == Item::Sweep || item == Item::Burst;
        if (picture)
            AwgPanelRequest.raise(P::PrepareLowerArea | OfOutput(output, P::WavePictureOutput1, P::WavePictureOutput2));
        if (mode) AwgPanelRequest.raise(P::PrepareLowerArea | OfOutput(output, P::ModeOutput1, P::ModeOutput2));
    }
    // The coupling view takes the place of what the loop has just requested. With a single output
    // there is no coupling to show, so the picture of output 1 is drawn instead.
    if (AwgPanelItems.edited != Item::Coupling) return;
    AwgPanelRequest.clear(P::PrepareLowerArea | P::WavePictureOutput1 | P::WavePictureOutput2 | P::ModeOutput1 |
                          P::ModeOutput2);
    AwgPanelRequest.raise(TwoOutputs() ? P::ClearLowerArea | P::CouplingLines : P::WavePictureOutput1);
}

void Awg_RefitPanel(bool narrow) {
    if (TwoOutputs() || !Gui_WindowExists(PanelWindow) || narrow != Wide) return;
    // Without this bit Awg_ClosePanel would leave a panel alone that is still wanted. The new
    // window is only requested here and appears when the panel is next served.
    AwgPanelRequest.raise(P::Close);
    Awg_ClosePanel();
    AwgPanelRequest.raise(P::Create);
}

// Notes the width first, as the box and all later pieces depend on it. The window gets only its
// frame here; the contents come through the requests that the service raises.
void Awg_CreatePanel() {
    Wide = TwoOutputs();
    const GrBox box{Wide ? WideX : NarrowX, PanelY, Wide ? WideWidth : NarrowWidth, PanelTall};
    ShowPanelWindow(PanelWindow, box, Fill);
    Gui_DrawBevelBox(PanelWindow, Fill, 0, 0, box.width, box.height);
}

void Awg_ClosePanel() {
    // Taking the bit comes first, so a close request is used up even when the panel would have to
    // close anyway.
    if (!AwgPanelRequest.take(P::Close).any() && !Awg_PanelMustClose()) return;
    if (Gui_WindowExists(PanelWindow)) {
        Gui_DestroyWindow(PanelWindow);
        // What the window covered has to be painted again, which is needed only if there was a
        // window.
        Disp_RequestPanelsRepaint();
    }
}

bool Awg_PanelMustClose() { return Gui_WindowExists(PanelWindow) && (!InGeneratorMenu() || !Shown()); }

// One turn of the panel: close it if it must go, open it if it is wanted, extend the requests to a
// coupled output, then serve them in a fixed order. The order counts because some pieces clear or
// overlap the area of others.
void Awg_PanelService() {
    Awg_ClosePanel();
    // Also brings the panel back after something else has taken its window down while a generator
    // menu is still open.
    if (!Gui_WindowExists(PanelWindow) && InGeneratorMenu() && Shown()) {
        AwgPanelRequest.raise(P::Create);
        Awg_RequestPanelRedraw();
    }
    if (AwgPanelRequest.take(P::Create).any()) {
        if (Shown() && InGeneratorMenu()) Awg_CreatePanel();
        // A new window is empty above the lower area, so titles and basic lines are requested
        // here; the basic lines bring the rules, the divider and the shape lines with them.
        AwgPanelRequest.raise(P::TitleOutput1 | P::TitleOutput2 | P::ParamsOutput1 | P::ParamsOutput2);
    }
    CouplePanelRequests();
    Serve(P::TitleOutput1, 0, Awg_DrawPanelTitle);
    Serve(P::TitleOutput2, 1, Awg_DrawPanelTitle);
    // Tested before the next line takes the bit. The shape line depends on the same settings, so
    // it is redrawn along with the basic lines.
    if (AwgPanelRequest.test(P::ParamsOutput1)) AwgPanelRequest.raise(P::ShapeOutput1);
    Serve(P::ParamsOutput1, 0, Awg_DrawBasicLines);
    if (AwgPanelRequest.test(P::ParamsOutput2)) AwgPanelRequest.raise(P::ShapeOutput2);
    Serve(P::ParamsOutput2, 1, Awg_DrawBasicLines);
    // Has to come before the pictures and mode lines, or it would erase them.
    Serve(P::PrepareLowerArea, Awg_PrepareLowerArea);
    Serve(P::WavePictureOutput1, 0, Awg_DrawWavePicture);
    Serve(P::WavePictureOutput2, 1, Awg_DrawWavePicture);
    // The shape lines would reach from y 125 to 144 and run into the first coupling line at 140,
    // so they are withdrawn while the coupling view is pending.
    if (AwgPanelRequest.test(P::CouplingLines)) AwgPanelRequest.clear(P::ShapeOutput1 | P::ShapeOutput2);
    Serve(P::ShapeOutput1, 0, Awg_DrawShapeLine);
    Serve(P::ShapeOutput2, 1, Awg_DrawShapeLine);
    // Follows the shape lines because the two overlap: the mode lines begin at y 140, or 130 for a
    // sweep, and have to end up on top.
    Serve(P::ModeOutput1, 0, Awg_DrawModePanel);
    Serve(P::ModeOutput2, 1, Awg_DrawModePanel);
    // Clears the pictures and mode lines away before the coupling lines are written in their
    // place.
    Serve(P::ClearLowerArea, Awg_ClearLowerArea);
    Serve(P::CouplingLines, Awg_DrawCouplingPanel);
}
