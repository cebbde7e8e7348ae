// The remote commands that save and recall setups and waveforms, and the file names with a drive in front.
#include <algorithm>
#include <array>
#include <deque>
#include <optional>

#include "platform/files.h"
#include "scope/core/system_settings.h"
#include "scope/display/label_names.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/run_control.h"
#include "scope/remote/commands/families.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_errors.h"
#include "scope/storage/files/file_names.h"
#include "scope/storage/save_dispatch.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/screen_image.h"
#include "scope/storage/setup_files.h"
#include "scope/storage/storage_names.h"
#include "scope/storage/waveform_actions.h"
#include "scope/ui/menu.h"

namespace {

// The slots that the S keywords, the setup labels and the star commands accept. Commands count
// them from 1, the settings from 0.
constexpr int SlotChoiceCount = 20;
// Zero is free for this choice because the slot choices of the same parameter run from 1 to 20.
constexpr int FactorySetup = 0;  // RECAll:SETUp FACTory: the default setup, as by its key

// The choices keep views of their keywords, so these live as long as the command table.
std::string_view KeptKeyword(std::string keyword) {
    // A deque leaves its elements where they are when it grows at the end, so views handed out
    // earlier stay valid. A vector would move the strings, and short ones carry their characters
    // along with them.
    static std::deque<std::string> kept;
    return kept.emplace_back(std::move(keyword));
}

// "S1".."S20" for `value` and on.
ScpiChoices NumberedChoices(std::string_view prefix, int first, int count, int value) {
    // The value rises by one with each number. ("REF", 1, 4, 0) gives REF1 = 0 to REF4 = 3, and
    // ("S", 1, 20, 1) gives S1 = 1 to S20 = 20. A zero-based meaning therefore needs `value` 0,
    // whatever number the keywords begin with.
    ScpiChoices choices;
    for (int n = first; n < first + count; ++n) {
        choices.push_back({KeptKeyword(std::string(prefix) + std::to_string(n)), value + n - first});
    }
    return choices;
}

// A failed action keeps the code of the file commands, with what the action told the user.
void Finish(RemoteInterface& remote, bool done) {
    // The repaint is asked for on failure too, since the handlers have changed settings by then.
    // The text reported is whatever failure was last noted, which is why the handlers call
    // Fm_ForgetFailure before they start.
    Disp_RequestFullRepaint();
    if (done) return ScpiCmd_Finish(remote);
    Scpi_SetError(remote, ScpiError::SettingsConflict, Fm_FailureText());
}

// Whether the last `count` characters are `upper` or the same in small letters.
bool HasExtension(std::string_view name, std::string_view upper) {
    // Without this test the subtraction below would wrap around for a short name, and substr would
    // throw.
    if (name.size() < upper.size()) return false;
    const std::string_view end = name.substr(name.size() - upper.size());
    std::string lower(upper);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char above 127 can be.
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // Only the two pure spellings match: for "SET", "a.SET" and "a.set" pass but "a.Set" does not.
    return end == upper || end == lower;
}

// Puts a name in place for one action and gives the old one back, unless the action succeeded and keeps it.
struct NameSwap {
    // A reference to the live name, so that string must outlive the swap. Nothing is put back on
    // destruction: a caller that wants the old name has to call restore().
    std::string& field;
    std::string previous;

    // In the body `field` is the parameter, but it refers to the same string as the member.
    // `previous` has copied the old name by then, as the initialisers run before the body.
    NameSwap(std::string& field, std::string name) : field(field), previous(field) { field = std::move(name); }
    void restore() { field = previous; }
};

// The web server fetches what these put into its exchange folder, and places there what a "Web:/" recall reads.
enum class WebDirection { Recall, Save };

// The exchange folder is the current folder for one action; the folder and the name of the kind are put back.
template <class Action>
bool WebTransfer(std::string& field, std::string_view name, Action action) {
    // A copy, not a reference, because the global itself is overwritten on the next line.
    const FileLocation previous = FmCurrentFolder;
    FmCurrentFolder = FileLocation{Drive::Web, {}};
    platform::MakeFolders(FmCurrentFolder.path());  // the web server's own, made when first needed
    // The swap always ends in restore() here, even after a success. The exchange names are fixed
    // or come from the web server and should not turn up later as the user's own file name.
    NameSwap swap(field, std::string(name));
    // The action runs while both the folder and the name are in place; it takes no arguments and
    // finds its file through them.
    const bool done = action();
    swap.restore();
    FmCurrentFolder = previous;
    Disp_RequestFullRepaint();
    Menu_CloseAll();
    return done;
}

// Serves both RECAll:SETUp with a "Web:/" name and the query of SAVe:SETUp. The actions return 0
// for success, which is turned into true here.
bool ScpiCmd_WebSetupTransfer(std::string_view name, WebDirection direction) {
    if (direction == WebDirection::Recall) {
        // The recall place stays at File afterwards, as it does after a recall from any other
        // drive. The keys are synced before the transfer so that they agree with it.
        SaveRecallSettings.recallSetupFrom = StoragePlace::File;
        Save_SyncPlaceKeys();
        return WebTransfer(Fm_RecallName(FileKind::Set), name, [] { return Recall_SetupAction() == 0; });
    }
    // An export must not change where the user's next save goes, so the place is remembered, set
    // to File inside the action only, and put back whether or not the save worked.
    const StoragePlace place = SaveRecallSettings.saveSetupTo;
    const bool saved = WebTransfer(Fm_SuggestedName(SaveName::Set), name, [] {
        SaveRecallSettings.saveSetupTo = StoragePlace::File;
        return Save_SetupAction() == 0;
    });
    SaveRecallSettings.saveSetupTo = place;
    // Must follow the line above, so that the keys are synced with the place put back.
    Save_SyncPlaceKeys();
    return saved;
}

// `index` is the reference to recall into, or the source to save. A recall reads the file by the type that its
// name gave, so a CSV file from the web server is read as CSV.
bool ScpiCmd_WebWaveformTransfer(std::string_view name, int index, WebDirection direction) {
    if (direction == WebDirection::Recall) {
        // A zero-based reference: REF2 arrives as 1.
        SaveRecallSettings.targetReference = static_cast<std::uint8_t>(index);
        SaveRecallSettings.recallWaveformFrom = StoragePlace::File;
        Save_SyncPlaceKeys();
        // RecallWaveform has set the type from the ending before it calls this. Both CSV types
        // share one name field, so only LSF has to be told apart.
        const bool lsf = SaveRecallSettings.recallFileType == WaveformFileType::Lsf;
        return WebTransfer(Fm_RecallName(lsf ? FileKind::Lsf : FileKind::Csv), name,
                           [] { return Recall_WaveformAction() == RecallResult::Recalled; });
    }
    // Here `index` is a SaveSource value, as the WaveSources choices carry it. Exports are LSF
    // whatever file type was chosen, so the type is set together with the name kind used below.
    SaveRecallSettings.saveSource = static_cast<SaveSource>(index);
    SaveRecallSettings.waveformFileType = WaveformFileType::Lsf;
    SaveRecallSettings.saveWaveformTo = StoragePlace::File;
    Save_SyncPlaceKeys();
    return WebTransfer(Fm_SuggestedName(SaveName::Lsf), name, [] { return Save_WaveformAction(); });
}

// A recall through the web server that fails is said so, like any other.
void FinishWebRecall(RemoteInterface& remote, bool recalled) {
    // Success needs no further step, since WebTransfer has already asked for the repaint and
    // closed the menus.
    if (!recalled) Scpi_SetError(remote, ScpiError::SettingsConflict, Fm_FailureText());
}

// The parameter is either a slot keyword or a quoted name, and the two paths differ only in the
// place they set and the name they swap. Both end in Save_SetupAction, which takes its target from
// the settings.
void SaveSetup(RemoteInterface& remote) {
    Fm_ForgetFailure();
    if (Scpi_IsChoiceParam(remote)) {
        // The choices run from 1 and the slot from 0: S1 becomes 0 and S20 becomes 19.
        SaveRecallSettings.setupSlot = static_cast<std::uint8_t>(Scpi_GetIntParam(remote) - 1);
        SaveRecallSettings.saveSetupTo = StoragePlace::Slot;
        Save_SyncPlaceKeys();
        return Finish(remote, Save_SetupAction() == 0);
    }
    const std::string_view argument = Scpi_GetStringParam(remote);
    if (!HasExtension(argument, "SET")) return Scpi_SetError(remote, ScpiError::SettingsConflict);
    // False refuses "Web:/" names, as the web server gets its setups through the query instead. On
    // success this call has also made the top of the named drive the current folder.
    const auto target = ScpiCmd_MapDrivePrefix(argument, false);
    // The error tells a refused name (FileName) from a USB or share drive that is not ready
    // (HardwareMissing).
    if (!target.name) return Scpi_SetError(remote, target.error);
    SaveRecallSettings.saveSetupTo = StoragePlace::File;
    Save_SyncPlaceKeys();
    NameSwap name(Fm_SuggestedName(SaveName::Set), *target.name);
    const bool saved = Save_SetupAction() == 0;
    // After a success the new name stays as the suggested one; after a failure the user's earlier
    // suggestion comes back.
    if (!saved) name.restore();
    Finish(remote, saved);
}

// Has four ways: the default setup, a slot, a file from the web server and a file on another
// drive. Each one that recalls first sets the place it reads from and syncs the keys.
void RecallSetup(RemoteInterface& remote) {
    Fm_ForgetFailure();
    SaveRecallSettings.fileManagerPending = 0;  // a save or recall that waited for the file manager is dropped
    // Has to come before the slot branch: FACTory is also a choice, and 0 - 1 would be stored as
    // slot 255.
    if (Scpi_IsChoiceParam(remote) && Scpi_GetIntParam(remote) == FactorySetup) {
        return ScpiCmd_EmulateKey(Key::Default);
    }
    if (Scpi_IsChoiceParam(remote)) {
        SaveRecallSettings.setupSlot = static_cast<std::uint8_t>(Scpi_GetIntParam(remote) - 1);
        SaveRecallSettings.recallSetupFrom = StoragePlace::Slot;
        Save_SyncPlaceKeys();
        if (Recall_SetupAction() != 0) Scpi_SetError(remote, ScpiError::SettingsConflict, Fm_FailureText());
        return;
    }
    const std::string_view argument = Scpi_GetStringParam(remote);
    if (!HasExtension(argument, "SET")) return Scpi_SetError(remote, ScpiError::SettingsConflict);
    const auto target = ScpiCmd_MapDrivePrefix(argument, true);
    if (!target.name) return Scpi_SetError(remote, target.error);
    // Decided before the place and name are set below, because the web transfer sets its own and
    // also switches the folder, which the drive mapping leaves alone for this drive.
    if (target.drive == Drive::Web) {
        return FinishWebRecall(remote, ScpiCmd_WebSetupTransfer(*target.name, WebDirection::Recall));
    }
    SaveRecallSettings.recallSetupFrom = StoragePlace::File;
    Save_SyncPlaceKeys();
    NameSwap name(Fm_RecallName(FileKind::Set), *target.name);
    const bool recalled = Recall_SetupAction() == 0;
    // Unlike a save, a recall gives the old name back even when it succeeds.
    name.restore();
    if (!recalled) Scpi_SetError(remote, ScpiError::SettingsConflict, Fm_FailureText());
}

// The first parameter is the source, the second a reference, a waveform slot or a file name. For a
// file, the ending decides the type, and type and source together decide which suggested name is
// replaced.
void SaveWaveform(RemoteInterface& remote) {
    Fm_ForgetFailure();
    const int source = Scpi_GetIntParam(remote, 0);
    SaveRecallSettings.saveSource = static_cast<SaveSource>(source);
    if (Scpi_IsChoiceParam(remote, 1)) {
        // A reference or slot takes only sources up to Ref4 in the enum's order; those that come
        // after it can go to a file only.
        if (source > static_cast<int>(SaveSource::Ref4)) return Scpi_SetError(remote, ScpiError::SettingsConflict);
        const int place = Scpi_GetIntParam(remote, 1);
        // One number covers both kinds of target: the references come first, then the slots. With
        // four references, REF3 is 2, and W3 is 4 + 2 = 6, which gives slot 2.
        if (place < MaxReferences) {
            SaveRecallSettings.targetReference = static_cast<std::uint8_t>(place);
            SaveRecallSettings.saveWaveformTo = StoragePlace::Reference;
        } else {
            SaveRecallSettings.waveformSlot = static_cast<std::uint8_t>(place - MaxReferences);
            SaveRecallSettings.saveWaveformTo = StoragePlace::Slot;
        }
        Save_SyncPlaceKeys();
        return Finish(remote, Save_WaveformAction());
    }
    const std::string_view argument = Scpi_GetStringParam(remote, 1);
    const bool all = SaveRecallSettings.saveSource == SaveSource::AllDisplayed;
    // A reference into the settings, so the type picked from the ending stays the chosen type for
    // later saves too.
    WaveformFileType& type = SaveRecallSettings.waveformFileType;
    // At most the last four characters. The minimum keeps the start from wrapping for shorter
    // arguments: with two characters it is 2 - 2 = 0, the whole text.
    const std::string_view ending = argument.substr(argument.size() - std::min<std::size_t>(argument.size(), 4));
    if (HasExtension(argument, ".CSV")) {
        // A single source keeps Fast CSV if that was chosen, as the ending alone cannot tell the
        // two CSV types apart. Detail CSV is used when LSF was chosen, and for all displayed
        // sources in any case.
        if (all || type == WaveformFileType::Lsf) type = WaveformFileType::DetailCsv;
    } else if (!all && HasExtension(argument, ".LSF")) {
        type = WaveformFileType::Lsf;
    } else if (all && ending.find('.') == std::string_view::npos) {
        // "USB:/run7" is taken as a folder, while "USB:/run7.TXT" has a dot in its last four
        // characters and is refused. The ending .LSF is refused for all sources as well.
        type = WaveformFileType::Lsf;  // the name of a folder of LSF files
    } else {
        return Scpi_SetError(remote, ScpiError::FileNameNotFound);
    }
    const auto target = ScpiCmd_MapDrivePrefix(argument, false);
    if (!target.name) return Scpi_SetError(remote, target.error);
    SaveRecallSettings.saveWaveformTo = StoragePlace::File;
    Save_SyncPlaceKeys();
    const bool lsf = type == WaveformFileType::Lsf;
    // All sources go into one CSV file or a folder of LSF files, a single one into one file. The
    // name has to be swapped in the field of that same kind.
    const SaveName kind = all ? (lsf ? SaveName::AllFolder : SaveName::AllCsv) : (lsf ? SaveName::Lsf : SaveName::Csv);
    NameSwap name(Fm_SuggestedName(kind), *target.name);
    const bool saved = Save_WaveformAction();
    if (!saved) name.restore();
    Finish(remote, saved);
}

// Works out where to read from, then sets the target reference and runs the recall once for slots
// and files alike. Web files leave early, since their transfer does both itself.
void RecallWaveform(RemoteInterface& remote) {
    Fm_ForgetFailure();
    // Stays empty for a slot, which has no file name to swap and so nothing to restore.
    std::optional<NameSwap> name;
    if (Scpi_IsChoiceParam(remote, 0)) {
        // Nothing is subtracted here, unlike for setups: the W choices of this command start at 0,
        // so W5 is already slot 4.
        SaveRecallSettings.waveformSlot = static_cast<std::uint8_t>(Scpi_GetIntParam(remote, 0));
        SaveRecallSettings.recallWaveformFrom = StoragePlace::Slot;
    } else {
        const std::string_view argument = Scpi_GetStringParam(remote, 0);
        WaveformFileType& type = SaveRecallSettings.recallFileType;
        if (HasExtension(argument, "CSV")) {
            // Both kinds of CSV file have the same ending, so each is tried as Fast CSV.
            type = WaveformFileType::FastCsv;
        } else if (HasExtension(argument, "LSF")) {
            type = WaveformFileType::Lsf;
        } else {
            return Scpi_SetError(remote, ScpiError::FileNameNotFound);
        }
        const auto target = ScpiCmd_MapDrivePrefix(argument, true);
        if (!target.name) return Scpi_SetError(remote, target.error);
        if (target.drive == Drive::Web) {
            // Read here because the early return skips the line further down that sets the target
            // reference.
            const int reference = Scpi_GetIntParam(remote, 1);
            return FinishWebRecall(remote, ScpiCmd_WebWaveformTransfer(*target.name, reference, WebDirection::Recall));
        }
        name.emplace(Fm_RecallName(type == WaveformFileType::Lsf ? FileKind::Lsf : FileKind::Csv), *target.name);
        SaveRecallSettings.recallWaveformFrom = StoragePlace::File;
    }
    SaveRecallSettings.targetReference = static_cast<std::uint8_t>(Scpi_GetIntParam(remote, 1));
    Save_SyncPlaceKeys();
    const bool recalled = Recall_WaveformAction() == RecallResult::Recalled;
    // Done for success and failure alike, and before the reply, so a recall never leaves its name
    // behind.
    if (name) name->restore();
    Finish(remote, recalled);
}

// The ending of the name picks the format, and through the reference that becomes the setting that
// SAVe:IMAGe:FILEFormat reports.
void SaveImage(RemoteInterface& remote) {
    Fm_ForgetFailure();
    const std::string_view argument = Scpi_GetStringParam(remote);
    ImageFormat& format = SaveRecallSettings.imageFormat;
    if (HasExtension(argument, "BMP")) {
        format = ImageFormat::Bmp;
    } else if (HasExtension(argument, "PNG")) {
        format = ImageFormat::Png;
    } else {
        return Scpi_SetError(remote, ScpiError::SettingsConflict);
    }
    const auto target = ScpiCmd_MapDrivePrefix(argument, false);
    if (!target.name) return Scpi_SetError(remote, target.error);
    // Each format has its own suggested name, so the format must be settled before the field is
    // chosen.
    NameSwap name(Fm_SuggestedName(format == ImageFormat::Bmp ? SaveName::Bmp : SaveName::Png), *target.name);
    const bool saved = Save_ImageFile();
    if (!saved) name.restore();
    Finish(remote, saved);
}

constexpr std::size_t LongestSetupLabel = 8;

// SETup<n>:LABel: the name of a setup slot, kept in the label file.
void SetSetupLabel(RemoteInterface& remote) {
    const int slot = Scpi_GetSuffix(remote);
    // The command's path admits the suffix 0, which names no slot, so it is refused here.
    if (slot < 1 || slot > SlotChoiceCount) return Scpi_SetError(remote, ScpiError::SuffixOutOfRange);
    const std::string_view text = Scpi_GetStringParam(remote);
    // Counted in bytes, and checked before anything is written: a text that is too long leaves the
    // old label as it was.
    if (text.size() > LongestSetupLabel) return Scpi_SetError(remote, ScpiError::DataOutOfRange);
    // The label holds in memory either way; a file that cannot be written is said so.
    const bool stored = Label_WriteAnalog(FirstSetupLabel + slot - 1, text);
    Menu_CloseAll();
    ScpiCmd_Finish(remote, stored ? ScpiError::None : ScpiError::MassStorage);
}

void ReplySetupLabel(RemoteInterface& remote) {
    const int slot = Scpi_GetSuffix(remote);
    if (slot < 1 || slot > SlotChoiceCount) return Scpi_SetError(remote, ScpiError::SuffixOutOfRange);
    // The check above keeps the index within the setup labels. A slot without a label is answered
    // with an empty text, not an error.
    const LabelRecord& label = AnalogLabelTable[static_cast<std::size_t>(FirstSetupLabel + slot - 1)];
    Scpi_Reply(remote, label.empty() ? std::string_view{} : label.text());
}

// The files that the web server fetches from its exchange folder after the reply.
constexpr std::string_view WebSetupName = "export.SET";
constexpr std::string_view WebWaveformName = "export.LSF";

// The query form of SAVe:SETUp. The file is written before the reply goes out, because the
// transfer is evaluated as its argument; the client may fetch as soon as it reads "OK".
void ExportSetup(RemoteInterface& remote) {
    Scpi_Reply(remote, ScpiCmd_WebSetupTransfer(WebSetupName, WebDirection::Save) ? "OK" : "ERROR");
}

void ExportWaveform(RemoteInterface& remote) {
    // The source is optional in the query's description, so its absence reaches this handler and
    // is answered like a failed save.
    if (Scpi_GetParamCount(remote) == 0) return Scpi_Reply(remote, "ERROR");
    const int source = Scpi_GetIntParam(remote);
    Scpi_Reply(remote, ScpiCmd_WebWaveformTransfer(WebWaveformName, source, WebDirection::Save) ? "OK" : "ERROR");
}

// *SAV and *RCL: slots 1..20. *SAV without a slot does nothing at all.
bool IsSlotNumber(int slot) { return slot >= 1 && slot <= SlotChoiceCount; }

// Turns the reason for a failed *RCL into an error code: a slot with nothing to read counts as a
// file not found, damaged contents as a storage error.
ScpiError RecallError(SetupRecallFailure failure) {
    switch (failure) {
    case SetupRecallFailure::None: break;
    case SetupRecallFailure::NotSaved:
    case SetupRecallFailure::Missing: return ScpiError::FileNameNotFound;
    case SetupRecallFailure::Damaged: return ScpiError::MassStorage;
    case SetupRecallFailure::DefaultsFollow: return ScpiError::SettingsConflict;
    }
    return ScpiError::None;
}

void SaveToSlot(RemoteInterface& remote) {
    if (Scpi_GetParamCount(remote) == 0) return;
    const int slot = Scpi_GetIntParam(remote);
    if (!IsSlotNumber(slot)) {
        // Slot 0 leaves an open menu alone, while any other number out of range closes it.
        if (slot != 0) Menu_CloseAll();
        return Scpi_SetError(remote, ScpiError::DataOutOfRange);
    }
    Fm_ForgetFailure();
    SaveRecallSettings.fileManagerPending = 0;  // a save or recall that waited for the file manager is dropped
    SaveRecallSettings.setupSlot = static_cast<std::uint8_t>(slot - 1);
    SaveRecallSettings.saveSetupTo = StoragePlace::Slot;
    Save_SyncPlaceKeys();
    // Goes through the dispatcher, marked as a remote call, where SAVe:SETUp calls the action
    // directly. Success is judged by the failure text alone, which is why that text had to be
    // cleared above.
    Save_Execute(SaveItem::Setup, DispatchCaller::Remote);
    if (!Fm_FailureText().empty()) Scpi_SetError(remote, ScpiError::MassStorage, Fm_FailureText());
    Menu_CloseAll();
}

void RecallFromSlot(RemoteInterface& remote) {
    const int slot = Scpi_GetIntParam(remote);
    // Before the range check, so the menus close for a bad slot number too.
    Menu_CloseAll();
    if (!IsSlotNumber(slot)) return Scpi_SetError(remote, ScpiError::DataOutOfRange);
    Fm_ForgetFailure();
    SaveRecallSettings.fileManagerPending = 0;
    SaveRecallSettings.setupSlot = static_cast<std::uint8_t>(slot - 1);
    SaveRecallSettings.recallSetupFrom = StoragePlace::Slot;
    Save_SyncPlaceKeys();
    Recall_Execute(RecallItem::Setup, DispatchCaller::Remote);
    // The recall keeps its reason apart from the text, so the code can be more exact than the one
    // *SAV gives.
    if (const SetupRecallFailure failure = Recall_SetupFailure(); failure != SetupRecallFailure::None)
        Scpi_SetError(remote, RecallError(failure), Fm_FailureText());
    Menu_CloseAll();
}

// The values start at 1 to leave 0 for FACTory, which the recall command adds in front.
ScpiParamDescriptor SlotOrName() {
    return {ScpiType::Choice | ScpiType::Text, NumberedChoices("S", 1, SlotChoiceCount, 1)};
}

ScpiParamDescriptor FactorySlotOrName() {
    ScpiParamDescriptor param = SlotOrName();
    param.choices.insert(param.choices.begin(), {"FACTory", FactorySetup});
    return param;
}

ScpiParamDescriptor WaveSources() {
    ScpiChoices choices{{"CH1", SaveSource::Ch1},         {"CH2", SaveSource::Ch2},   {"CH3", SaveSource::Ch3},
                        {"CH4", SaveSource::Ch4},         {"MATH", SaveSource::Math}, {"REF1", SaveSource::Ref1},
                        {"REF2", SaveSource::Ref2},       {"REF3", SaveSource::Ref3}, {"REF4", SaveSource::Ref4},
                        {"ALL", SaveSource::AllDisplayed}};
    // The digital sources count on from D0, so D0 to D15 must be consecutive in the enum: D5 is D0
    // + 5.
    for (const ScpiChoice& digital : NumberedChoices("D", 0, 16, static_cast<int>(SaveSource::D0))) {
        choices.push_back(digital);
    }
    return ChoiceParam(std::move(choices));
}

// Starts at 0, so the value can be stored as the target reference unchanged.
ScpiParamDescriptor References() { return ChoiceParam(NumberedChoices("REF", 1, MaxReferences, 0)); }

ScpiParamDescriptor WaveTargets() {
    ScpiChoices choices = NumberedChoices("REF", 1, MaxReferences, 0);
    // The slots continue where the references end; SaveWaveform takes them apart again by
    // comparing with MaxReferences.
    for (const ScpiChoice& slot : NumberedChoices("W", 1, WaveformSlotCount, MaxReferences)) choices.push_back(slot);
    return {ScpiType::Choice | ScpiType::Text, std::move(choices)};
}

}  // namespace

// Each entry ties a path to its parameters and handlers. For SAVe:SETUp and SAVe:WAVEform the
// query does not report a setting but exports a file for the web server. Several HARDcopy entries
// set the same fields as SAVe:IMAGe ones, so a change through either path shows in both.
ScpiCommands ScpiCmd_StorageCommands() {
    return {
        {.path = "*SAV",
         .summary = "Saves the setup into slot 1..20",
         .takes = {OptionalParam(IntegerParam)},
         .set = SaveToSlot},
        {.path = "*RCL", .summary = "Recalls the setup of slot 1..20", .takes = {IntegerParam}, .set = RecallFromSlot},
        {.path = "SAVe:SETUp",
         .id = 210,
         .summary = "Saves the setup into S1..S20 or a file: \"Disk:/name.SET\"",
         .takes = {SlotOrName()},
         .set = SaveSetup,
         .query = ExportSetup},
        {.path = "RECAll:SETUp",
         .id = 205,
         .summary = "Recalls the default setup (FACTory), the setup of S1..S20 or a file",
         .takes = {FactorySlotOrName()},
         .set = RecallSetup},
        {.path = "SAVe:WAVEform",
         .id = 211,
         .summary = "Saves a source into REF1..REF4, W1..W20 or a file: \"USB:/name.CSV\"",
         .takes = {WaveSources(), WaveTargets()},
         .queryTakes = {OptionalParam(WaveSources())},
         .set = SaveWaveform,
         .query = ExportWaveform},
        {.path = "RECAll:WAVEform",
         .id = 206,
         .summary = "Recalls W1..W20, an LSF file or a Fast CSV file into REF1..REF4; a Detail CSV is refused",
         .takes = {{ScpiType::Choice | ScpiType::Text, NumberedChoices("W", 1, WaveformSlotCount, 0)}, References()},
         .set = RecallWaveform},
        {.path = "SETup<0-20>:LABel",
         .id = 344,
         .summary = "The label of setup slot 1..20, up to 8 characters",
         .takes = {TextParam},
         .set = SetSetupLabel,
         .query = ReplySetupLabel},
        {.path = "SAVe:IMAGe",
         .id = 207,
         .summary = "Saves the screen as a BMP or PNG file: \"USB:/screen.PNG\"",
         .takes = {TextParam},
         .set = SaveImage},
        ChoiceCommand(
            {.path = "SAVe:IMAGe:FILEFormat", .id = 208, .summary = "The format of saved screen images"},
            {{"PNG", ImageFormat::Png}, {"BMP", ImageFormat::Bmp}}, [] { return SaveRecallSettings.imageFormat; },
            [](ImageFormat format) {
                // The same field is set by HARDcopy:SAVEFORMat and by the ending of a SAVe:IMAGe
                // name.
                SaveRecallSettings.imageFormat = format;
                Disp_RequestFullRepaint();
            }),
        SwitchCommand(
            {.path = "SAVe:IMAGe:INKSaver", .id = 209, .summary = "Saved images with a white background"},
            [] { return SaveRecallSettings.imageInkSaver != 0; },
            [](bool on) {
                // HARDcopy:SAVEINKSaver switches this same field, while printing has a switch of
                // its own.
                SaveRecallSettings.imageInkSaver = on ? 1 : 0;
                Disp_RequestFullRepaint();
            }),
        KeyCommand({.path = "HARDcopy:STARt", .summary = "Prints or saves, as the hardcopy mode says"}, Key::Hardcopy),
        ChoiceCommand(
            {.path = "HARDcopy:MODe", .summary = "What the hardcopy key does"},
            {{"PRINt", HardcopyMode::Print}, {"SAVe", HardcopyMode::Save}}, [] { return HardcopySettings.mode; },
            [](HardcopyMode mode) {
                // Set before the lights are refreshed, so that they can show the new mode.
                HardcopySettings.mode = mode;
                Hor_SetHardcopyLeds();  // the key's two lights say which it does, as after the menu's key
            }),
        SwitchCommand(
            {.path = "HARDcopy:PRINTINKSaver", .summary = "Printed screens with a white background"},
            [] { return HardcopySettings.printInkSaver != 0; },
            [](bool on) { HardcopySettings.printInkSaver = on ? 1 : 0; }),
        SwitchCommand(
            {.path = "HARDcopy:SAVEINKSaver", .summary = "Saved screens with a white background"},
            [] { return SaveRecallSettings.imageInkSaver != 0; },
            [](bool on) { SaveRecallSettings.imageInkSaver = on ? 1 : 0; }),
        ChoiceCommand(
            {.path = "HARDcopy:SAVEFORMat", .summary = "The format of the screens that the key saves"},
            {{"PNG", ImageFormat::Png}, {"BMP", ImageFormat::Bmp}}, [] { return SaveRecallSettings.imageFormat; },
            [](ImageFormat format) { SaveRecallSettings.imageFormat = format; }),
        ChoiceCommand(
            {.path = "HARDcopy:ASSIGN", .summary = "What the hardcopy key saves"},
            {{"IMAGe", HardcopyAssignment::Image},
             {"WAVEform", HardcopyAssignment::Waveform},
             {"SETUp", HardcopyAssignment::Setup},
             {"ALL", HardcopyAssignment::All}},
            [] { return SaveRecallSettings.hardcopyAssignment; },
            [](HardcopyAssignment assignment) { SaveRecallSettings.hardcopyAssignment = assignment; }),
        ChoiceCommand(
            {.path = "SAVe:WAVEform:FILEFormat", .id = 212, .summary = "The file format of waveform saves"},
            {{"LSF", WaveformFileType::Lsf},
             {"DCSV", WaveformFileType::DetailCsv},
             {"FCSV", WaveformFileType::FastCsv}},
            [] { return SaveRecallSettings.waveformFileType; },
            [](WaveformFileType type) { SaveRecallSettings.waveformFileType = type; }),
    };
}
