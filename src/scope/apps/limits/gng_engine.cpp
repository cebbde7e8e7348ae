/*
 * Judges channel traces against an upper and a lower limit table and keeps the counts, outputs and
 * result line of the test. The tables are filled either from a stored waveform, read into a
 * reference and reduced, or from the live trace widened by a tolerance. A test checks its
 * references, compares the trace, counts, and posts a text that the UI turn draws later. Work from
 * the script's thread reaches the UI thread through a single slot, filled by Gng_CallOnUiThread()
 * and emptied by Gng_ServiceCalls(). The two template sets have their own settings and references
 * but share one running state and one pair of counts.
 */
#include "scope/apps/limits/gng_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "base/text.h"
#include "platform/clock.h"
#include "platform/kit/kit.h"
#include "scope/acq/display_record.h"
#include "scope/acq/engine.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/placement.h"
#include "scope/apps/limits/mask_test.h"
#include "scope/core/model.h"
#include "scope/core/system_settings.h"
#include "scope/display/badge_row.h"
#include "scope/display/interface_colours.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/display_images.h"
#include "scope/script/lua_thread.h"
#include "scope/seams/limit_hooks.h"
#include "scope/storage/reference/reference.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/setup_apply.h"
#include "scope/storage/waveform_actions.h"
#include "scope/storage/waveform_capture.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_text.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"
#include "scope/vertical/channel.h"
#include "scope/vertical/channel_settings.h"

namespace {

constexpr std::string_view WaveFolder = "/home/dso/wave";
// A source is 0 for the reference's own file, or 1 to 20 for a waveform slot, whose index in the
// settings is one less.
constexpr int MostWaveSource = 20;
constexpr int TemplatePoints = TemplateRecordPoints;
constexpr float CodesPerDivisionF = CodesPerDivision;
// The units of an advanced-math square root and logarithm, which cannot be templates.
constexpr std::int32_t SquareRootUnit = 10, LogarithmUnit = 7;

constexpr int ResultColumn = 30;
// The baseline of the result line. It sits higher while a panel of the generator, the math or the supply takes the
// bottom of the grid, and always clear of those panels, which stack higher while an application holds the screen.
constexpr int ResultRow = 350, RaisedResultRow = 330;
constexpr int ResultDescent = 3;  // rows of the line under its baseline, and one to spare
constexpr GrColour ResultInk = Colour::Maroon;
// Where the line was last drawn, so that it can be erased there after the row has changed.
int ResultRowShown = ResultRow;

// Takes the highest position that the visible panels demand. A panel whose top is at 340 leaves
// the line at 330, as 340 - 3 is lower on the screen; one at 300 lifts it to 297.
int ResultRowNow() {
    int row = ResultRow;
    for (const Badge panel : {Badge::Generator, Badge::Math, Badge::PowerSupply}) {
        const auto place = Panel_BadgePlace(panel);
        if (!place) continue;
        row = std::min(row, RaisedResultRow);
        // A split screen has no stack over the grid (its place is at the top).
        if (place->y > 0) row = std::min(row, place->y - ResultDescent);
    }
    return row;
}

void DrawResultText(int row, const std::string& text) {
    Gui_DrawText(MainWindow, Gui_GcAux, ResultColumn, row, text, TextMode::Left);
}

struct SetReferences {
    int maximum;  // the reference that the maximum template is loaded into
    int minimum;
};
// The first set loads into REF1 and REF2, the second into REF3 and REF4, counted from 0 here.
constexpr std::array<SetReferences, 2> References{{{0, 1}, {2, 3}}};

int ReferenceOf(GngSet set, GngBound bound) {
    const SetReferences& refs = References[static_cast<std::size_t>(set)];
    return bound == GngBound::Maximum ? refs.maximum : refs.minimum;
}

GngTemplateSet& TemplatesOf(GngSet set) { return GngTemplates[static_cast<std::size_t>(set)]; }

// A view of the set's own table and not a copy, so writing through it changes the limits that the
// test uses.
std::span<std::int16_t, LimitColumns> TableOf(GngSet set, GngBound bound) {
    ColumnLimits& limits = TemplatesOf(set).limits;
    return bound == GngBound::Maximum ? std::span<std::int16_t, LimitColumns>(limits.upper)
                                      : std::span<std::int16_t, LimitColumns>(limits.lower);
}

std::string RefName(int reference) { return "REF" + std::to_string(reference + 1); }

bool IsUnusable(int reference) {
    const std::int32_t unit = RefRecords[reference].verticalUnitCode;
    return unit == SquareRootUnit || unit == LogarithmUnit;
}

// The source must be 1 or more, as slot 1 is element 0; IsSourceStored() keeps 0 away from here.
bool IsWaveStored(int source) { return SaveRecallSettings.waveformSlotSaved[source - 1] != 0; }

std::string SourcePath(int source, int reference) {
    return std::string(WaveFolder) + "/" +
           (source == 0 ? Save_RefFileName(reference) : Save_WaveSlotFileName(source - 1));
}

std::string SourceName(int source, int reference) {
    return source == 0 ? RefName(reference) : "Wave" + std::to_string(source);
}

bool IsSourceStored(int source, int reference) { return source == 0 ? RefSaved(reference) : IsWaveStored(source); }

// Caps a stored source at the last slot, so that an odd setting cannot index past the slot flags.
int SourceOf(const GngSettingsRecord& settings, GngBound bound) {
    return std::min<int>(bound == GngBound::Maximum ? settings.maximumSource : settings.minimumSource, MostWaveSource);
}

// The reference's samples reduced into its template table.
void Compress(GngSet set, GngBound bound) {
    const int reference = ReferenceOf(set, bound);
    const WaveformRecord& record = RefRecords[reference];
    // A negative length counts as 0 and a long one is cut to the sample buffer, so the span stays
    // inside the record.
    const auto length =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(record.memoryLength, 0)), record.samples.size());
    // Samples for one template point: a record twice as long as TemplatePoints gives 2. An empty
    // record uses 1 in place of a ratio of 0.
    const float ratio = record.memoryLength > 0 ? static_cast<float>(record.memoryLength) / TemplatePoints : 1;
    const auto samples = std::span(record.samples).first(length);
    if (set == GngSet::First) {
        Gng_CompressReference(ratio, samples, TableOf(set, bound));
    } else {
        Gng_CompressReferenceAdv(ratio, samples, TableOf(set, bound));
    }
}

}  // namespace

// Recognises the upper table by its address: the destination has to be the set's own upper table
// to be reduced as an upper limit. Another buffer, even one meant for upper limits, is reduced as
// a lower one.
void Gng_CompressReference(float ratio, std::span<const std::uint16_t> samples,
                           std::span<std::int16_t, LimitColumns> destination, GngSet set) {
    const bool upper = destination.data() == TemplatesOf(set).limits.upper.data();
    Limits_ReduceToColumns(ratio, samples, upper, destination);
}

namespace {

void ShowReference(int reference) {
    SaveRecallSettings.refShown[reference] = 1;
    Hw_SetTraceLayerEnable(reference, true);
    Disp_RequestFullRepaint();
}

// Reads the template's file into its reference, keeping the reference's remembered move, and reduces it.
void LoadTemplate(GngSet set, GngBound bound) {
    const GngSettingsRecord& settings = Gng_Settings(set);
    const int reference = ReferenceOf(set, bound);
    const int source = SourceOf(settings, bound);
    if (!IsSourceStored(source, reference)) {
        return Msg_Show(Message::SaveNamedWaveformFirst, SourceName(source, reference));
    }
    std::int16_t& shift = TemplatesOf(set).rememberedShift[static_cast<std::size_t>(bound)];
    // When the file cannot be read, the limit table and the remembered move stay as they were.
    if (!Recall_ReadWaveformFile(SourcePath(source, reference), reference, RefStore::Store)) return;
    // The reference counts as stored whichever file filled it, so a template from a waveform slot
    // passes the later reference checks too.
    SaveRecallSettings.refSaved[static_cast<std::size_t>(reference)] = 1;
    // The move comes before the reduction, so the table is made from the record as it stands after
    // the move.
    Ref_MovePosition(reference, shift);
    Compress(set, bound);
    ShowReference(reference);
}

// The template that the reference holds, as a template of the channel in the reference's own file. The reference
// becomes the save target for it, and the user's save target comes back after.
bool StoreTemplate(int reference, int channel) {
    const std::uint8_t target = std::exchange(SaveRecallSettings.targetReference, static_cast<std::uint8_t>(reference));
    // Zero means written. The target is put back before the result is returned, so a failed write
    // does not leave the user's choice changed.
    const bool written = Save_WriteLsfFile(LsfMode::Template, channel) == 0;
    SaveRecallSettings.targetReference = target;
    return written;
}

// Writes the reference's file when it had none before the template: it counts as stored only when that worked.
void MirrorIntoReference(int reference, std::span<const std::int16_t, LimitColumns> table, int channel) {
    // Read first, because Limits_ShowInReference() marks the reference as stored when it succeeds.
    // Asked afterwards, it would look stored in every case and its file would not be written.
    const bool wasStored = RefSaved(reference);
    if (!Limits_ShowInReference(reference, table, channel) || wasStored) return;
    SaveRecallSettings.refSaved[reference] = StoreTemplate(reference, channel) ? 1 : 0;
}

// The count of failed tests over all tests, "Ratio: 3/10"; the word follows the language.
std::string ResultText(const std::string& fails, const std::string& total) {
    return Translate(N_("Ratio:")) + " " + fails + "/" + total;
}

// The result line that the UI turn draws.
std::mutex ResultLock;
// ResultLock guards this text and ResultPending. A newer text replaces one that has not been drawn
// yet, so a fast test cannot pile up drawing work.
std::string PendingResult;
bool ResultPending = false;
// Length of the text now on the screen, 0 when there is none. It sets how many blanks are needed
// to erase it.
std::size_t ResultLengthShown = 0;

// Reads the first set's settings for both kinds of test. Stopping clears the running state; the
// two actions that continue leave it set. The beep also needs the user's buzzer setting.
void ActOnViolation() {
    GngSettingsRecord& settings = GngSettings;
    const GngAction action = settings.violationAction;
    if (action == GngAction::Stop || action == GngAction::StopAndBeep) settings.running = 0;
    if ((action == GngAction::StopAndBeep || action == GngAction::ContinueAndBeep) && SystemSettings.buzzerEnabled) {
        Gng_RequestBeep();
    }
}

// Tells by a negative code why the set cannot be tested: -1 and -2 for a missing maximum or
// minimum, -3 and -4 for an unusable unit. The second set subtracts 4 more, so its missing minimum
// is -2 - 4 = -6. Both references are needed even when the mode names one of them. Auto mode needs
// neither, as its tables come from the live trace.
GngRun CheckReferences(GngSet set) {
    const GngSettingsRecord& settings = Gng_Settings(set);
    if (settings.templateMode == GngTemplateMode::Auto) return GngRun::Done;
    const SetReferences refs = References[static_cast<std::size_t>(set)];
    const int offset = set == GngSet::First ? 0 : 4;
    if (!RefSaved(refs.maximum)) return static_cast<GngRun>(-1 - offset);
    if (!RefSaved(refs.minimum)) return static_cast<GngRun>(-2 - offset);
    if (IsUnusable(refs.maximum)) return static_cast<GngRun>(-3 - offset);
    if (IsUnusable(refs.minimum)) return static_cast<GngRun>(-4 - offset);
    return GngRun::Done;
}

bool Violates(int channel, GngSet set) { return Mask_LeavesBand(Limits_ScreenOf(channel), TemplatesOf(set).limits); }

// The calls of the script's thread, one at a time. The slot's lock is held while the UI thread runs a call, so a
// caller that gives up waiting never leaves it a call that has gone.
std::mutex CallLock;
std::mutex SlotLock;
// Points at the caller's own function object and does not own it. It stays valid because the
// caller waits until the call is done or has been withdrawn.
const std::function<void()>* PendingCall = nullptr;
bool CallDone = false;
// Holds the id of no thread until the first Gng_ServiceCalls(), so before that a caller is not
// taken for the UI thread.
std::atomic<std::thread::id> UiThread{};

}  // namespace

// Turns a limit table into a reference record so that it can be drawn. Returns false when the
// channel has no trace, or when the capture or the commit fails.
bool Limits_ShowInReference(int reference, std::span<const std::int16_t, LimitColumns> table, int channel) {
    // A template is drawn over the channel's trace: without one there is nothing to lay it on.
    if (channel < 0 || channel >= Sys_AnalogChannelCount || !Channels[channel].display ||
        !AcqDisplayRecords[channel].hasData())
        return false;
    // Built in a record of its own, so a failed capture leaves the reference's samples as they
    // were.
    auto aside = std::make_unique<WaveformRecord>();
    for (int i = 0; i < TemplatePoints; ++i) aside->samples[i] = static_cast<std::uint16_t>(table[i]);
    // The first point sets the vertical position, measured from the centre: a table starting at
    // CentreCode + 25 is placed at 25.
    aside->verticalPosition = static_cast<std::int16_t>(table[0] - CentreCode);
    if (!Save_CaptureWaveform(channel, *aside, CapturePurpose::Template)) return false;
    SaveRecallSettings.refShown[reference] = 1;
    if (!Ref_CommitRecord(reference, *aside)) return false;
    SaveRecallSettings.refSaved[static_cast<std::size_t>(reference)] = 1;
    Disp_RequestFullRepaint();
    return true;
}

GngSettingsRecord& Gng_Settings(GngSet set) { return set == GngSet::First ? GngSettings : GngSecondSet; }

// Chooses the judged channel: 0 takes the one after autoSource, 1 keeps the present one, other
// values take the next. The number wraps, so on a two-channel model the step after channel 1 gives
// 0. It also stops the test and switches on the chosen channel's display, since the test needs its
// trace.
void Gng_SelectSource(int how) {
    const int highest = Sys_IsFourChannelModel() ? MaxChannels - 1 : 1;
    int source = how == 0 ? GngSettings.autoSource + 1 : how == 1 ? GngSettings.source : GngSettings.source + 1;
    if (source > highest) source = 0;
    if (source < 0) source = highest;
    GngSettings.source = static_cast<std::uint8_t>(source);
    GngSettings.running = 0;
    if (!Channels[source].display) Chan_SetDisplay(source, true);
}

// Builds both limits around the source's present trace, with the tolerance rounded to whole codes.
// The limits are in force even when they cannot be mirrored into the references, which happens
// while the channel has no trace.
void Gng_BuildAutoTemplate(float percent, GngSet set) {
    GngSettingsRecord& settings = Gng_Settings(set);
    const int codes = Gng_ToleranceCodes(percent);
    settings.tolerance = static_cast<std::uint8_t>(codes);
    TemplatesOf(set).limits = Gng_AutoTemplate(Limits_ScreenOf(settings.source), codes);
    // The remembered moves belonged to the previous templates and would shift the next one loaded.
    TemplatesOf(set).rememberedShift = {};
    MirrorIntoReference(ReferenceOf(set, GngBound::Maximum), TemplatesOf(set).limits.upper, settings.source);
    MirrorIntoReference(ReferenceOf(set, GngBound::Minimum), TemplatesOf(set).limits.lower, settings.source);
}

// Puts the stored mode into effect by loading its template or building the auto one. The running
// state is cleared in the first set's settings for either set, because the two share it.
void Gng_SelectTemplateMode(GngSet set) {
    GngSettingsRecord& settings = Gng_Settings(set);
    GngSettings.running = 0;
    if (set == GngSet::First) Gng_SelectSource(1);
    // An auto template needs a complete trace, so while rolling the mode falls back to maximum,
    // and that change stays in the settings.
    if (settings.templateMode == GngTemplateMode::Auto && Hor_IsRolling())
        settings.templateMode = GngTemplateMode::Maximum;
    switch (settings.templateMode) {
    case GngTemplateMode::Maximum:
        if (set == GngSet::First) settings.autoBuilt = 0;
        return LoadTemplate(set, GngBound::Maximum);
    case GngTemplateMode::Minimum: return LoadTemplate(set, GngBound::Minimum);
    case GngTemplateMode::Auto:
        settings.autoSource = settings.source;
        settings.autoBuilt = 1;
        // The tolerance is stored in codes but the builder takes percent, so it is converted back
        // first.
        return Gng_BuildAutoTemplate(static_cast<float>(settings.tolerance) / GngCodesPerPercent, set);
    }
}

// Steps round the ring of 0 to 20: one up from 20 gives 0, one down from 0 gives 20. Step 0 loads
// the present source again. It serves the first set alone.
void Gng_SelectTemplateSource(int step, GngBound bound) {
    std::uint8_t& field = bound == GngBound::Maximum ? GngSettings.maximumSource : GngSettings.minimumSource;
    int source = field + step;
    if (source > MostWaveSource) source = 0;
    if (source < 0) source = MostWaveSource;
    field = static_cast<std::uint8_t>(source);
    LoadTemplate(GngSet::First, bound);
}

// The record's own position and the moves made since are kept apart, so the present place is their
// sum, here in divisions.
float Gng_TemplatePosition(GngBound bound, GngSet set) {
    const WaveformRecord& record = RefRecords[ReferenceOf(set, bound)];
    return static_cast<float>(record.verticalPosition + record.verticalAdjustment) / CodesPerDivisionF;
}

// Moves the template to a position in divisions. The move is the difference from where it stands:
// a target of 40 codes with position 10 and adjustment 5 moves it by 25.
void Gng_TemplatePositionStep(float divisions, GngBound bound, GngSet set) {
    const int reference = ReferenceOf(set, bound);
    if (!RefSaved(reference)) return Msg_Show(Message::SaveNamedWaveformFirst, RefName(reference));
    // To two decimals first, as the value is written.
    const double rounded = std::round(static_cast<double>(divisions) * 100) / 100;
    const int target = static_cast<int>(rounded * CodesPerDivision);
    const WaveformRecord& record = RefRecords[reference];
    ShowReference(reference);
    Ref_MovePosition(reference, target - record.verticalAdjustment - record.verticalPosition);
    // Remembered so that LoadTemplate() can repeat the move after reading the file again, which
    // brings back the unmoved waveform.
    TemplatesOf(set).rememberedShift[static_cast<std::size_t>(bound)] = RefRecords[reference].verticalAdjustment;
    Compress(set, bound);
}

// Writes the template of the current mode into its source file, or in auto mode both limits into
// the set's two references.
void Gng_SaveTemplate(GngSet set) {
    const GngSettingsRecord& settings = Gng_Settings(set);
    std::string saved;
    const auto store = [&](GngBound bound) {
        const int reference = ReferenceOf(set, bound);
        const int source = SourceOf(settings, bound);
        const bool written = source == 0 ? Save_StoreReferenceFile(reference)
                                         : Save_StoreReferenceAs(reference, Save_WaveSlotFileName(source - 1));
        if (!written) return false;
        if (source == 0)
            SaveRecallSettings.refSaved[reference] = 1;
        else
            SaveRecallSettings.waveformSlotSaved[source - 1] = 1;
        // The file has just been written from the moved reference. With the old shift kept, the
        // next load would apply that move on top of it.
        TemplatesOf(set).rememberedShift[static_cast<std::size_t>(bound)] = 0;
        saved = SourceName(source, reference);
        // The message has always named REF2 with a blank after it.
        if (source == 0 && reference == ReferenceOf(GngSet::First, GngBound::Minimum)) saved += ' ';
        return true;
    };
    bool written = false;
    switch (settings.templateMode) {
    case GngTemplateMode::Maximum: written = store(GngBound::Maximum); break;
    case GngTemplateMode::Minimum: written = store(GngBound::Minimum); break;
    case GngTemplateMode::Auto: {
        const int upper = ReferenceOf(set, GngBound::Maximum), lower = ReferenceOf(set, GngBound::Minimum);
        // The second file is written only if the first one was, and the two are marked as stored
        // only when both succeeded.
        written = StoreTemplate(upper, settings.source) && StoreTemplate(lower, settings.source);
        if (written) SaveRecallSettings.refSaved[upper] = SaveRecallSettings.refSaved[lower] = 1;
        saved = set == GngSet::First ? "REF 1 and REF 2" : "REF 3 and REF 4";
        break;
    }
    }
    if (!written) return Msg_Show(Message::WriteFileError);
    // The success message is left out while a script application runs; a failed write is reported
    // in both cases.
    if (!AppStateWord.test(AppState::AppRun)) Msg_Show(Message::WaveformSaved, saved);
    // Both references now come from their new files, as a recall would bring them.
    if (settings.templateMode == GngTemplateMode::Auto) Ref_ReloadFiles();
}

// Names the first source whose file is missing, or returns an empty string. Outside auto mode both
// bounds are checked, the maximum first, whichever of the two modes is set.
std::string Gng_MissingTemplate(GngSet set) {
    const GngSettingsRecord& settings = Gng_Settings(set);
    if (settings.templateMode == GngTemplateMode::Auto) return {};
    for (const GngBound bound : {GngBound::Maximum, GngBound::Minimum}) {
        const int reference = ReferenceOf(set, bound);
        const int source = SourceOf(settings, bound);
        if (!IsSourceStored(source, reference)) return SourceName(source, reference);
    }
    return {};
}

// Counts one result and returns both counts as text. The counts are those of the first set, also
// for the two-channel test.
void Gng_CountResult(TestResult result, std::string& failText, std::string& totalText) {
    Limits_Count(result, GngSettings.failCount, GngSettings.totalCount);
    failText = std::to_string(GngSettings.failCount);
    totalText = std::to_string(GngSettings.totalCount);
}

void Gng_ClearCounts() {
    GngSettings.failCount = GngSettings.totalCount = 0;
    std::string fails, total;
    Gng_CountResult(TestResult::None, fails, total);
    Gng_ClearResultLine();
}

// Only stores the text, so the testing thread does no drawing.
void Gng_PostResultText(const std::string& text) {
    const std::scoped_lock lock(ResultLock);
    PendingResult = text;
    ResultPending = true;
}

void Gng_DrawResultLine() {
    std::string text;
    {
        const std::scoped_lock lock(ResultLock);
        if (!ResultPending) return;
        ResultPending = false;
        // Copied under the lock and drawn after it is released, so a test posting its next result
        // does not wait for the drawing.
        text = PendingResult;
    }
    GrSetGCForeground(Gui_GcAux, ResultInk);
    GrSetGCBackground(Gui_GcAux, SeeThroughColour);
    GrSetGCUseBackground(Gui_GcAux, true);
    const int row = ResultRowNow();
    // Text is drawn with its background and covers the old text in place, but not beyond its own
    // end: "Ratio: 0/1" after "Ratio: 10/100" would leave three old characters. A new row needs
    // the old one erased as well.
    if (text.size() < ResultLengthShown || row != ResultRowShown) {
        DrawResultText(ResultRowShown, std::string(ResultLengthShown, ' '));
    }
    DrawResultText(row, text);
    ResultLengthShown = text.size();
    ResultRowShown = row;
}

void Gng_ClearResultLine() {
    {
        const std::scoped_lock lock(ResultLock);
        // Drops a text that was posted but not drawn, else the cleared line would come back at the
        // next UI turn.
        ResultPending = false;
    }
    if (ResultLengthShown == 0) return;
    GrSetGCForeground(Gui_GcAux, SeeThroughColour);
    GrSetGCBackground(Gui_GcAux, SeeThroughColour);
    DrawResultText(ResultRowShown, std::string(ResultLengthShown, ' '));
    ResultLengthShown = 0;
}

// Runs one test of the first set's source channel. A failed reference check returns its code
// before anything is counted or drawn.
GngRun Gng_RunTest() {
    if (const GngRun check = CheckReferences(GngSet::First); check != GngRun::Done) return check;
    bool failed = Violates(GngSettings.source, GngSet::First);
    // Violates() tells whether the trace left the band. With failsOnExit at 0 the meaning turns
    // round, and a trace that stays inside fails.
    if (GngSettings.failsOnExit == 0) failed = !failed;
    std::string fails, total;
    Gng_CountResult(failed ? TestResult::Failed : TestResult::Passed, fails, total);
    if (failed) {
        ActOnViolation();
        // One script keeps the output on after a failure; for the others the output is pulsed.
        if (GngScriptName == GngHoldingScript) {
            Acq_SetPassFailOutput(true);
        } else {
            Limits_PulsePassFailOutput();
        }
    }
    Gng_PostResultText(ResultText(fails, total));
    return GngRun::Done;
}

// First half of the two-channel test: judges channel 0 and keeps the verdict for
// Gng_RunTwoChannelTest(). The verdict is cleared first, so a refused check does not leave the one
// from an earlier run.
GngRun Gng_TestFirstChannel() {
    GngFirstChannelFailed = false;
    if (const GngRun check = CheckReferences(GngSet::First); check != GngRun::Done) return check;
    GngFirstChannelFailed = Violates(0, GngSet::First);
    return GngRun::Done;
}

// Judges channel 1 against the second set and joins it with the verdict from
// Gng_TestFirstChannel(), which therefore has to run before it in each round.
GngRun Gng_RunTwoChannelTest() {
    if (const GngRun check = CheckReferences(GngSet::Second); check != GngRun::Done) return check;
    const bool second = Violates(1, GngSet::Second), first = GngFirstChannelFailed;
    // As the two-channel script counts it: the judgement is what counts as a failure.
    const bool judged = GngSettings.failsOnExit == 1 ? !first && !second : first && second;
    std::string fails, total;
    Gng_CountResult(judged ? TestResult::Failed : TestResult::Passed, fails, total);
    if (judged) {
        Limits_PulsePassFailOutput();
    } else {
        ActOnViolation();
    }
    Gng_PostResultText(ResultText(fails, total));
    return GngRun::Done;
}

void Gng_CallOnUiThread(const std::function<void()>& call) {
    // The UI thread runs the call directly: waiting for itself, it could not reach
    // Gng_ServiceCalls() until the time had run out.
    if (std::this_thread::get_id() == UiThread.load()) return call();
    const std::scoped_lock lock(CallLock);
    {
        const std::scoped_lock slot(SlotLock);
        // Reset together with the new pointer under one lock, so the end of the previous call is
        // not taken for the end of this one.
        CallDone = false;
        PendingCall = &call;
    }
    constexpr platform::Duration LongestCall = 10s;
    const auto done = [] {
        // While the UI thread runs the call it holds this lock, so the poll waits here. A call
        // that has started is thus waited for, even beyond the ten seconds.
        const std::scoped_lock slot(SlotLock);
        return CallDone;
    };
    if (!platform::WaitFor("the UI thread to run a Go/No-Go call", LongestCall, done)) {
        // The UI thread has not come round: the call is withdrawn rather than left to run later.
        const std::scoped_lock slot(SlotLock);
        PendingCall = nullptr;
    }
}

void Gng_ServiceCalls() {
    // Stored before a call is run, so that a call which itself uses Gng_CallOnUiThread() runs
    // directly and does not ask for a lock that this thread already holds. For the same reason a
    // call must not enter Gng_ServiceCalls().
    UiThread = std::this_thread::get_id();
    const std::scoped_lock slot(SlotLock);
    if (!PendingCall) return;
    (*PendingCall)();
    PendingCall = nullptr;
    CallDone = true;
}

bool GoNoGo_IsTemplateShown() { return GngTemplateShown; }

// Looks for the script name anywhere in the path and needs an application run; a debug run of the
// same script does not count.
bool GoNoGo_IsRunning() {
    constexpr std::string_view GoNoGoName = "GO_NOGO.lua";
    return AppStateWord.test(AppState::AppRun) && Lua_ScriptPath().find(GoNoGoName) != std::string::npos;
}

void Gng_PolarityKey(int key) {
    Menu_CycleKeyValue(true, SystemSettings.passFailInverted, std::uint8_t{1}, key);
    // The output is set again right after the change, so that the new polarity takes effect at
    // once and not at the next test.
    Acq_SetPassFailOutput(false);
}

void Gng_RegisterMenus() {
    // The rear output's polarity sits with the user's other instrument-wide choices.
    constexpr int PolarityKey = 4;
    // The order of the choices gives their values, 0 for Normal and 1 for Inverted, which is also
    // why Gng_PolarityKey() cycles up to 1.
    Menu_RegisterKey(SideMenu::UserPage1, PolarityKey,
                     {.label = N_("Pass/Fail Out"),
                      .choices = N_("Normal|Inverted"),
                      .choice = ChoiceOf(SystemSettings.passFailInverted),
                      .press = [] { Gng_PolarityKey(PolarityKey); }});
}

namespace {
// Guards the text that a remote command sets and the script reads, which may happen on different
// threads.
std::mutex RemoteTextLock;
std::string RemoteText;
}  // namespace

void Gng_SetRemoteText(std::string_view text) {
    const std::scoped_lock lock(RemoteTextLock);
    RemoteText = text;
}

// Returns a copy made under the lock, so a text set afterwards does not change what the caller
// holds.
std::string Gng_RemoteText() {
    const std::scoped_lock lock(RemoteTextLock);
    return RemoteText;
}
