#include "scope/storage/waveform_actions.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "base/casts.h"
#include "base/text.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "scope/acq/display_record.h"
#include "scope/acq/overview.h"
#include "scope/acq/requests.h"
#include "scope/acq/status.h"
#include "scope/display/label_names.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/backup.h"
#include "scope/hw/display_images.h"
#include "scope/math/math_settings.h"
#include "scope/seams/la_hooks.h"
#include "scope/storage/all_waveforms.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_errors.h"
#include "scope/storage/files/file_names.h"
#include "scope/storage/long_record_csv.h"
#include "scope/storage/reference/ref_display.h"
#include "scope/storage/reference/reference.h"
#include "scope/storage/save_file.h"
#include "scope/storage/save_messages.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/waveform_capture.h"
#include "scope/storage/waveform_files.h"
#include "scope/ui/menu.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"
#include "scope/vertical/channel_settings.h"

namespace {

constexpr int FirstReferenceSource = static_cast<int>(SaveSource::Ref1);

// The reference that a waveform is saved into or recalled into.
int TargetReference() { return SaveRecallSettings.targetReference % MaxReferences; }

bool IsChannelSource(SaveSource source) { return source <= SaveSource::Ch4; }
bool IsReferenceSource(SaveSource source) { return source >= SaveSource::Ref1 && source <= SaveSource::Ref4; }
int ReferenceOfSource(SaveSource source) { return static_cast<int>(source) - FirstReferenceSource; }

HeaderExtras ExtrasOf(int labelIndex, bool withAdjustment) {
    const LabelRecord& label = AnalogLabelTable[static_cast<std::size_t>(labelIndex)];
    return {.label = std::string(label.empty() ? std::string_view{} : label.text()), .withAdjustment = withAdjustment};
}

HeaderExtras ExtrasOfSource(SaveSource source) {
    // The math waveform's file has no label: the label key holds a blank, as for any source without one.
    if (source == SaveSource::Math) return {.formula = Save_MathFormulaText()};
    return IsReferenceSource(source) ? ExtrasOf(FirstRefLabel + ReferenceOfSource(source), true)
                                     : ExtrasOf(static_cast<int>(source), false);
}

// A template is written at one sample a display point, and its reference is shown so from then on.
void TakeTemplateStep(int reference) {
    const int source = Index(ReferenceSource(reference));
    AcqDisplayRecords[source].samplesPerPoint = AcqZoomDisplayRecords[source].samplesPerPoint = 1.0f;
}

// An LSF file written piece by piece aside, in place once it is whole. The room it needs is that of its samples.
bool WriteLsf(const WaveformRecord& record, const HeaderExtras& extras, std::string_view name,
              SaveDestination destination) {
    SaveFile save = Save_Create(destination, name, 2ULL * static_cast<std::uint64_t>(std::max(record.memoryLength, 0)));
    return save.ok() &&
           Save_FormatLsf(record, extras, [&save](std::string_view bytes) { return Save_Append(save, bytes); }) &&
           Save_Commit(save);
}

// Under the reference's own label unless the record was just captured from a channel, whose label it then carries.
bool WriteReference(int reference, std::string_view name, SaveDestination destination = SaveDestination::WaveFolder,
                    int labelIndex = -1) {
    const WaveformRecord& record = RefRecords[static_cast<std::size_t>(reference)];
    if (record.kind == WaveformKind::Template) TakeTemplateStep(reference);
    return WriteLsf(record, ExtrasOf(labelIndex < 0 ? FirstRefLabel + reference : labelIndex, true), name, destination);
}

int SelectedWaveSlot() { return SaveRecallSettings.waveformSlot % WaveformSlotCount; }

// A reference's own file, from which it comes back after a restart.
bool StoreReference(int reference) { return WriteReference(reference, Save_RefFileName(reference)); }

// Tells the user why nothing was saved or recalled; a remote command that asked adds the same cause to its error.
void ShowRefusal(Message message, std::string_view shown = {}) {
    if (shown.empty()) {
        Msg_Show(message);
    } else {
        Msg_Show(message, shown);
    }
    Fm_NoteFailure(message, shown);
}

void ShowFailure() {
    if (!Fm_ShowFileErrorMessage()) Msg_Show(Message::WriteFileError);
}

// The settings keep the position of a reference's new record, not yet moved by the user.
void KeepRecordPosition(int reference) {
    const auto index = static_cast<std::size_t>(reference);
    SaveRecallSettings.refPosition[index] = RefRecords[index].verticalPosition;
    SaveRecallSettings.refPositionAdjustment[index] = 0;
}

// Puts a record that was put together aside into the slot, at the position of its header. False, with the slot as it
// was, when the reference refuses it.
bool CommitRecord(int reference, const WaveformRecord& record, RefRecordOrigin origin = RefRecordOrigin::Capture) {
    if (!Ref_CommitRecord(reference, record, origin)) return false;
    KeepRecordPosition(reference);
    return true;
}

// A channel switched on a moment ago has no record yet. While the acquisition runs its first one is waited for; without
// one there is nothing to save, rather than a record of settings that no acquisition had.
constexpr platform::Duration FirstRecordWait = 2s;

bool AwaitChannelRecord(int channel) {
    const auto acquired = [channel] { return AcqDisplayRecords[static_cast<std::size_t>(channel)].hasData(); };
    if (!acquired() && Hor_IsRunning()) platform::WaitFor("the channel's first record", FirstRecordWait, acquired);
    return acquired();
}

// A reference copied into another, its moves taken into its positions, then written as the target's own file.
int CopyReference(int from, int target) {
    const auto copy = std::make_unique<WaveformRecord>(RefRecords[static_cast<std::size_t>(from)]);
    copy->verticalPosition = static_cast<std::int16_t>(copy->verticalPosition + copy->verticalAdjustment);
    copy->horizontalBase += copy->horizontalAdjustment;
    copy->verticalAdjustment = 0;
    copy->horizontalAdjustment = 0;
    copy->positionDifference = copy->horizontalBase - copy->horizontalOldPosition;
    if (!CommitRecord(target, *copy)) return LsfCaptureRefused;
    return Save_WriteLsfFile(LsfMode::Reference, target);
}

}  // namespace

int Save_WriteLsfFile(LsfMode mode, int source) {
    switch (mode) {
    case LsfMode::WaveSlot:
    case LsfMode::File: {
        WaveformRecord& record = SaveWorkRecord();
        if (!Save_CaptureWaveform(source, record)) return 1;
        const bool slot = mode == LsfMode::WaveSlot;
        const bool written = WriteLsf(record, ExtrasOfSource(static_cast<SaveSource>(source)),
                                      slot ? Save_WaveSlotFileName(SelectedWaveSlot()) : FmCurrentFileName,
                                      slot ? SaveDestination::WaveFolder : SaveDestination::SaveFolder);
        return written ? 0 : 1;
    }
    case LsfMode::AllChannels: {
        const bool reference = source >= FirstFolderReference;
        const WaveformRecord* record = Save_OriginRecord(reference ? RecordOrigin::Reference : RecordOrigin::Capture,
                                                         reference ? source - FirstFolderReference : source);
        if (!record) return 1;
        return WriteLsf(*record, ExtrasOfSource(static_cast<SaveSource>(source)), Save_FolderFileName(source, ".LSF"),
                        SaveDestination::SaveFolder)
                   ? 0
                   : 1;
    }
    case LsfMode::CaptureToReference: {
        const int target = TargetReference();
        if (!Save_CaptureWaveform(source, SaveWorkRecord(), CapturePurpose::Reference)) return LsfCaptureRefused;
        KeepRecordPosition(target);
        PanelPaintFlags.raise(Panel::ShownPanels);
        // The file names what was captured: the channel's label, or the formula of the math waveform.
        return WriteLsf(RefRecords[static_cast<std::size_t>(target)], ExtrasOfSource(static_cast<SaveSource>(source)),
                        Save_RefFileName(target), SaveDestination::WaveFolder)
                   ? 0
                   : 1;
    }
    case LsfMode::Template: {
        // The template's samples stay, and so does the place where it was moved to; the header is the channel's.
        const int target = TargetReference();
        const auto record = std::make_unique<WaveformRecord>(RefRecords[static_cast<std::size_t>(target)]);
        record->verticalPosition = static_cast<std::int16_t>(record->verticalPosition + record->verticalAdjustment);
        if (!Save_CaptureWaveform(source, *record, CapturePurpose::Template) || !Ref_CommitRecord(target, *record))
            return LsfCaptureRefused;
        SaveRecallSettings.refSaved[static_cast<std::size_t>(target)] = 1;
        PanelPaintFlags.raise(Panel::ShownPanels);
        return WriteReference(target, Save_RefFileName(target), SaveDestination::WaveFolder, source) ? 0 : 1;
    }
    case LsfMode::Reference:
        // The panels that show the reference follow its new record.
        PanelPaintFlags.raise(Panel::ShownPanels);
        return StoreReference(source % MaxReferences) ? 0 : 1;
    case LsfMode::ReferenceToWaveSlot:
        return WriteReference(source % MaxReferences, Save_WaveSlotFileName(SelectedWaveSlot())) ? 0 : 1;
    case LsfMode::ReferenceToFile:
        return WriteReference(source % MaxReferences, FmCurrentFileName, SaveDestination::SaveFolder) ? 0 : 1;
    }
    return 1;
}

bool Save_ToReference(SaveSource source) {
    const int target = TargetReference();
    if (IsReferenceSource(source) && ReferenceOfSource(source) == target) {
        ShowRefusal(Message::SourceIsDestination);
        return false;
    }
    // The slot takes the record before its file is written, and counts as saved only once the file is; whether it is
    // shown stays the user's choice.
    const auto index = static_cast<std::size_t>(target);
    const std::uint16_t wasSaved = SaveRecallSettings.refSaved[index];
    int result = 0;
    {
        SaveBusyScope busy;
        result = IsReferenceSource(source) ? CopyReference(ReferenceOfSource(source), target)
                                           : Save_WriteLsfFile(LsfMode::CaptureToReference, static_cast<int>(source));
    }
    if (result == LsfCaptureRefused) {
        ShowRefusal(Message::NotInThisMode);
        return false;
    }
    // The commit has converted the slot's new record for display and asked for its trace, marker, box and menu key;
    // the math that reads the slot follows, whether or not its file could be written.
    SaveRecallSettings.refSaved[index] = wasSaved;
    if (result != 0) {
        Ref_RefreshDependentMath(target);
        ShowFailure();
        return false;
    }
    SaveRecallSettings.refSaved[index] = 1;
    Save_ShowSaved(Message::WaveformSaved, Format("REF%c", '1' + target));
    Ref_RefreshDependentMath(target);
    return true;
}

bool Save_ToWaveSlot(SaveSource source) {
    const int slot = SelectedWaveSlot();
    bool written = false;
    {
        SaveBusyScope busy;
        written = IsReferenceSource(source)
                      ? Save_WriteLsfFile(LsfMode::ReferenceToWaveSlot, ReferenceOfSource(source)) == 0
                      : Save_WriteLsfFile(LsfMode::WaveSlot, static_cast<int>(source)) == 0;
    }
    if (!written) {
        ShowFailure();
        return false;
    }
    SaveRecallSettings.waveformSlotSaved[static_cast<std::size_t>(slot)] = 1;
    Save_ShowSaved(Message::WaveformSaved, Format("Wave%d", slot + 1));
    return true;
}

namespace {

SaveSource SourceOf(RecordOrigin origin, int index) {
    const int first = origin == RecordOrigin::Reference ? FirstReferenceSource : 0;
    return static_cast<SaveSource>(first + index);
}

void WriteCsvFile(RecordOrigin origin, int index, CsvForm form) {
    if (Save_RefuseLongCsvOnDisk() || Fm_CheckFreeSpace(SaveReserveBytes)) return;
    const WaveformRecord* record = Save_OriginRecord(origin, index);
    if (!record) {
        FileErrorFlags.raise(FileError::Open);  // the source has nothing to write any longer
        return;
    }
    SaveFile save = Save_Create(SaveDestination::SaveFolder, FmCurrentFileName, 0);
    if (!Fm_NoteWriteResult(save.ok(), FileError::Open)) return;  // a name the folder cannot take
    const bool complete = Save_FormatCsv(*record, ExtrasOfSource(SourceOf(origin, index)), form,
                                         [&save](std::string_view text, int permille) {
                                             if (permille != NoProgress) Msg_ShowProgress(permille);
                                             return Save_AppendBlock(save, text);
                                         });
    Fm_NoteWriteResult(complete && Save_Commit(save));
}

}  // namespace

void Save_WriteCsvDetail(RecordOrigin origin, int index) { WriteCsvFile(origin, index, CsvForm::Detail); }

void Save_WriteCsvFast(RecordOrigin origin, int index) { WriteCsvFile(origin, index, CsvForm::Fast); }

void Save_WriteCsvLongMemory(CsvForm form, int channel) {
    // Any long-memory file is refused on the internal disk, whatever the record length.
    if (Fm_OnInternalDisk(FmCurrentFolder)) {
        FileErrorFlags.raise(FileError::NeedsOtherDrive);
        return;
    }
    const SaveSource source = SourceOf(RecordOrigin::Capture, channel);
    Save_WithRecordHeld(channel, false, [&] {
        SaveFile save = Save_Create(SaveDestination::SaveFolder, FmCurrentFileName, 0);
        if (!Fm_NoteWriteResult(save.ok(), FileError::Open)) return false;
        const bool written = Save_FormatLongRecordCsv(channel, form, ExtrasOfSource(source), save,
                                                      [](int permille) { Msg_ShowProgress(permille); }) &&
                             Save_Commit(save);
        Fm_NoteWriteResult(written);
        return written;
    });
}

namespace {

bool IsDigitalSource(SaveSource source) { return source >= SaveSource::D0 && source <= SaveSource::D15; }

bool RefuseLongCsvOnDisk() {
    if (!Save_RefuseLongCsvOnDisk()) return false;
    ShowFailure();
    return true;
}

}  // namespace

// The digital channels have CSV files of their own; the 10M record only on a drive other than the internal disk.
bool Save_DigitalCsv(SaveSource source) {
    const int channel = static_cast<int>(source) - static_cast<int>(SaveSource::D0);
    const WaveformFileType type = SaveRecallSettings.waveformFileType;
    if (SaveRecallSettings.saveWaveformTo != StoragePlace::File || type == WaveformFileType::Lsf) {
        ShowRefusal(Message::NotInThisMode);
        return false;
    }
    if (!La_IsChannelShown(channel)) {
        ShowRefusal(Message::OpenSourceAndSaveAgain, Format("D%d", channel));
        return false;
    }
    // The 10M record is a long-memory save, with its own messages. Its writers refuse the internal disk themselves;
    // asked first, the refusal leaves the acquisition running.
    const bool longRecord = Acquire.recordLength > RecordLength::Points1M;
    if (longRecord && Fm_OnInternalDisk(FmCurrentFolder)) {
        FileErrorFlags.raise(FileError::NeedsOtherDrive);
        ShowFailure();
        return false;
    }
    const std::string name = FmCurrentFileName = Fm_SuggestedName(SaveName::Csv);
    bool written = false;
    {
        SaveBusyScope busy;
        Save_BeginProgress(longRecord ? Message::LongWaveformSaved : Message::WaveformSavedToFile,
                           FmCurrentFolder.shownPathOf(name));
        const auto write = [&] {
            SaveFile save = Save_Create(SaveDestination::SaveFolder, name, 0);
            const auto append = [&save](std::string_view text, int permille) {
                if (!Save_AppendBlock(save, text)) return false;
                if (permille != NoProgress) Msg_ShowProgress(permille);
                return true;
            };
            const bool fast = type == WaveformFileType::FastCsv;
            const bool lines =
                longRecord
                    ? (fast ? Save_WriteDigitalCsvFastLong(append) : Save_WriteDigitalCsvDetailLong(channel, append))
                    : (fast ? Save_WriteDigitalCsvFast(append) : Save_WriteDigitalCsvDetail(channel, append));
            return save.ok() && lines && Save_Commit(save);
        };
        // The 10M record is read from capture memory, which the acquisition must leave alone meanwhile; it runs again
        // afterwards in the auto sweep only, as after an analog long record.
        written = longRecord ? Save_WithRecordHeld(0, false, write) : write();
        Save_EndProgress();
    }
    if (!written) {
        ShowFailure();
        return false;
    }
    Menu_RequestSideItemRedraw(3);
    Save_ShowSaved(longRecord ? Message::LongWaveformSavedDone : Message::WaveformSaved,
                   FmCurrentFolder.shownPathOf(name));
    Fm_UpdateDefaultFileName(SaveName::Csv);
    return true;
}

// A channel's record that is longer than a WaveformRecord holds, as CSV text into a file of the current folder.
bool Save_LongMemoryCsv(SaveSource source) {
    if (RefuseLongCsvOnDisk()) return false;
    const std::string name = FmCurrentFileName = Fm_SuggestedName(SaveName::Csv);
    const CsvForm form =
        SaveRecallSettings.waveformFileType == WaveformFileType::FastCsv ? CsvForm::Fast : CsvForm::Detail;
    // A record of 1M points keeps the messages of a plain save.
    const bool million = Acquire.recordLength == RecordLength::Points1M;
    {
        SaveBusyScope busy;
        Save_BeginProgress(million ? Message::WaveformSavedToFile : Message::LongWaveformSaved,
                           FmCurrentFolder.shownPathOf(name));
        Save_WriteCsvLongMemory(form, static_cast<int>(source));
        Save_EndProgress();
    }
    if (FileErrorFlags.any()) {
        ShowFailure();
        return false;
    }
    Menu_RequestSideItemRedraw(3);
    // The progress box makes way for the message, drawn as a box of its own at once.
    Msg_CloseBox();
    Save_ShowSaved(million ? Message::WaveformSaved : Message::LongWaveformSavedDone,
                   FmCurrentFolder.shownPathOf(name));
    if (!DlogRunning) Msg_DrawBox();
    Fm_UpdateDefaultFileName(SaveName::Csv);
    return true;
}

// One source, captured whole, into a file of the current folder: LSF, or CSV of either form.
bool Save_SourceToFile(SaveSource source) {
    const WaveformFileType type = SaveRecallSettings.waveformFileType;
    const bool csv = type != WaveformFileType::Lsf;
    if (csv && RefuseLongCsvOnDisk()) return false;
    const std::string name = FmCurrentFileName = Fm_SuggestedName(csv ? SaveName::Csv : SaveName::Lsf);
    bool written = false;
    {
        SaveBusyScope busy;
        if (csv) {
            const RecordOrigin origin = IsReferenceSource(source) ? RecordOrigin::Reference : RecordOrigin::Capture;
            const int index = IsReferenceSource(source) ? ReferenceOfSource(source) : static_cast<int>(source);
            // A Fast file shows its box even while timed saving runs.
            const bool fast = type == WaveformFileType::FastCsv;
            const ProgressShown box = fast ? ProgressShown::Always : ProgressShown::UnlessTimedSaving;
            Save_BeginProgress(Message::WaveformSavedToFile, FmCurrentFolder.shownPathOf(name), box);
            (fast ? Save_WriteCsvFast : Save_WriteCsvDetail)(origin, index);
            Save_EndProgress(box);
            written = !FileErrorFlags.any();
        } else {
            written = IsReferenceSource(source)
                          ? Save_WriteLsfFile(LsfMode::ReferenceToFile, ReferenceOfSource(source)) == 0
                          : Save_WriteLsfFile(LsfMode::File, static_cast<int>(source)) == 0;
        }
    }
    if (!written) {
        ShowFailure();
        return false;
    }
    Menu_RequestSideItemRedraw(3);
    Save_ShowSaved(Message::WaveformSaved, FmCurrentFolder.shownPathOf(name));
    Fm_UpdateDefaultFileName(csv ? SaveName::Csv : SaveName::Lsf);
    const FileKind kind = csv ? FileKind::Csv : FileKind::Lsf;
    Fm_SelectNewestFile(kind);
    Fm_RecallName(kind) = name;
    return true;
}

namespace {

// The read area of the LSF reader, at the start of SaveTextBuffer: room for the file of a whole record, its header
// and 1,000,000 samples of two bytes.
constexpr std::size_t LsfReadArea = 2'400'000;

// The whole file into SaveTextBuffer, which the readers share with the writers; none when it cannot be read or is
// longer than `largest`. A file is read whether or not it could be written: one on a write-protected stick recalls.
std::optional<std::string_view> ReadIntoTextBuffer(const std::string& path, std::size_t largest) {
    auto file = platform::InputFile::open(path);
    if (!file || file->size() > largest) return std::nullopt;
    std::string& text = SaveTextBuffer();
    text.assign(static_cast<std::size_t>(file->size()), '\0');
    const auto read = file->read(std::span(reinterpret_cast<std::uint8_t*>(text.data()), text.size()));
    if (!read || *read != text.size()) return std::nullopt;
    return std::string_view(text);
}

// A file read aside, or none with the fault that refused it (a file that cannot be read is not a waveform file).
struct ReadRecord {
    std::unique_ptr<WaveformRecord> record;
    HeaderFault fault = HeaderFault::None;
};

ReadRecord ReadAside(const std::string& path, bool csv) {
    // An LSF file is read and its samples copied out while the backup keeps away.
    std::unique_lock<std::mutex> shared(BackupLock, std::defer_lock);
    if (!csv) shared.lock();
    const std::optional<std::string_view> text = ReadIntoTextBuffer(path, csv ? LargestCsvFile : LsfReadArea);
    if (!text) return {.fault = HeaderFault::NotWaveformFile};
    auto record = std::make_unique<WaveformRecord>();
    const ParsedHeader parsed =
        csv ? Recall_DecodeCsv(*text, *record)
            : Recall_DecodeLsf(std::span(reinterpret_cast<const std::uint8_t*>(text->data()), text->size()), *record);
    if (parsed.fault != HeaderFault::None) return {.fault = parsed.fault};
    return {.record = std::move(record)};
}

// Every read puts the reference's position where the settings keep it; a read that stores the reference also keeps
// it as the reference's own file. A failed write leaves its file-error flags for the caller, which shows them.
bool CommitReference(std::unique_ptr<WaveformRecord> record, int reference, RefStore store) {
    if (!record || !CommitRecord(reference, *record, RefRecordOrigin::File)) return false;
    if (store == RefStore::Store) Save_WriteLsfFile(LsfMode::Reference, reference);
    return true;
}

// What every successful recall into the target reference does after the read. In the XY view what is shown goes by
// pairs: the reference waits there to be chosen, and the plot is drawn again in case it already shows it.
RecallResult CompleteRecall() {
    const int reference = TargetReference();
    SaveRecallSettings.refSaved[static_cast<std::size_t>(reference)] = 1;
    const bool xy = DisplayModeState == DisplayMode::Xy;
    if (!xy) {
        Recall_MarkTargetShown();
        Hw_SetTraceLayerEnable(reference, true);
    }
    Ovl_RequestRefMarker(reference);
    Ref_RefreshDependentMath(reference);
    Ref_FitSplitLayout();  // a third shown window takes the four-window layout
    if (xy) Acq_RestartAndWait();
    if (DisplayModeState == DisplayMode::Zoom) {
        Ref_AdoptAcquisitionTimebase();
        Ref_ConvertForDisplay(RefConvert::One, reference);
    }
    AcqRefRedisplay.raise(RefRedisplay::Requested);
    PanelPaintFlags.raise(Panel::References);
    return RecallResult::Recalled;
}

}  // namespace

void Recall_MarkTargetShown() { SaveRecallSettings.refShown[static_cast<std::size_t>(TargetReference())] = 1; }

std::string Save_WaveSlotFileName(int slot) { return Format("Wave%d.LSF", slot + 1); }
std::string Save_RefFileName(int reference) { return Format("Ref%d.LSF", reference + 1); }

bool Save_StoreReferenceFile(int reference) { return Save_WriteLsfFile(LsfMode::Reference, reference) == 0; }

bool Save_StoreReferenceAs(int reference, std::string_view name) { return WriteReference(reference, name); }

std::string Ref_OwnFilePath(int reference) { return std::string(WaveFolder) + "/" + Save_RefFileName(reference); }

bool Recall_ReadWaveformFile(const std::string& path, int reference, RefStore store) {
    ReadRecord read = ReadAside(path, false);
    const HeaderFault fault = read.fault;
    if (CommitReference(std::move(read.record), reference, store)) return true;
    // A reference read back by itself, at power-on or after a setup recall, names the file that failed; a recall that
    // stores the reference says so itself. A time mode that no record has is refused without a word.
    if (store == RefStore::Keep && fault != HeaderFault::UnknownMode)
        Recall_ShowOpenError(std::string_view(path).substr(path.find_last_of('/') + 1));
    return false;
}

bool Recall_ReadCsvWaveformFile(const std::string& path, int reference, RefStore store) {
    return CommitReference(ReadAside(path, true).record, reference, store);
}

bool Save_WaveformAction() {
    const SaveSource source = SaveRecallSettings.saveSource;
    if (IsReferenceSource(source) && !RefSaved(ReferenceOfSource(source))) {
        ShowRefusal(Message::SaveWaveformFirst);
        return false;
    }
    if (IsChannelSource(source) &&
        (Channels[static_cast<std::size_t>(source)].display == 0 || !AwaitChannelRecord(static_cast<int>(source)))) {
        ShowRefusal(Message::OpenSourceAndSaveAgain, Format("CH%d", static_cast<int>(source) + 1));
        return false;
    }
    if (source == SaveSource::AllDisplayed) return Save_AllWaveforms();
    const bool mathReady = source == SaveSource::Math && Save_CaptureWaveform(MathCaptureSource, SaveWorkRecord());
    if (source == SaveSource::Math && MathSettings.shown == 0) {
        ShowRefusal(Message::OpenSourceAndSaveAgain, "MATH");
        return false;
    }
    if (IsDigitalSource(source)) return Save_DigitalCsv(source);
    if (!IsChannelSource(source) && !IsReferenceSource(source) && !mathReady) {
        ShowRefusal(Message::NotInThisMode);
        return false;
    }
    switch (SaveRecallSettings.saveWaveformTo) {
    case StoragePlace::Reference: return Save_ToReference(source);
    case StoragePlace::Slot: return Save_ToWaveSlot(source);
    case StoragePlace::File: break;
    }
    // Up to 1M points a record is captured whole; a longer one is read from capture memory, and so is a record of 1M
    // while the acquisition's state has only its stage selection following the math type.
    const bool csv = SaveRecallSettings.waveformFileType != WaveformFileType::Lsf;
    const bool fromMemory =
        Acquire.recordLength > RecordLength::Points1M ||
        (Acquire.recordLength == RecordLength::Points1M && AcqStateWord.load() == AcqStateBit::StageFollowsMathType);
    return IsChannelSource(source) && csv && fromMemory ? Save_LongMemoryCsv(source) : Save_SourceToFile(source);
}

void Recall_ShowOpenError(std::string_view shown) { ShowRefusal(Message::CannotOpen, shown); }

RecallResult Recall_FromWaveSlot() {
    const int slot = SaveRecallSettings.waveformSlot % WaveformSlotCount;
    const std::string shown = Format("Wave%d", slot + 1);
    if (SaveRecallSettings.waveformSlotSaved[static_cast<std::size_t>(slot)] == 0) {
        ShowRefusal(Message::SaveNamedWaveformFirst, shown);
        return RecallResult::Failed;
    }
    {
        SaveBusyScope busy;
        if (!Recall_ReadWaveformFile(std::string(WaveFolder) + "/" + Save_WaveSlotFileName(slot), TargetReference(),
                                     RefStore::Store)) {
            Recall_ShowOpenError(shown);
            return RecallResult::Failed;
        }
    }
    // The slot's file was read; a reference file that could not be written comes with the reference's next save.
    FileErrorFlags.clear();
    Msg_Show(Message::WaveformRecalled, shown);
    return CompleteRecall();
}

RecallResult Recall_FromWaveFile() {
    const bool csv = SaveRecallSettings.recallFileType != WaveformFileType::Lsf;
    const std::string name = Fm_RecallName(csv ? FileKind::Csv : FileKind::Lsf);
    if (name.empty()) {
        ShowRefusal(Message::SaveNamedWaveformFirst, FmCurrentFolder.shownPathOf(csv ? "DS0001.CSV" : "DS0001.LSF"));
        return RecallResult::Failed;
    }
    const std::string path = FmCurrentFolder.pathOf(name);
    const std::string shown = FmCurrentFolder.shownPathOf(name);
    {
        SaveBusyScope busy;
        if (csv) {
            // Only the Fast form holds the codes of the points; whatever the reader refuses is "not supported".
            if (!Recall_ReadCsvWaveformFile(path, TargetReference(), RefStore::Store)) {
                ShowRefusal(Message::NotInThisMode, shown);
                return RecallResult::Failed;
            }
        } else if (!Recall_ReadWaveformFile(path, TargetReference(), RefStore::Store)) {
            Recall_ShowOpenError(shown);
            return RecallResult::Failed;
        }
    }
    // The reference holds the file, but its own copy could not be written: it would not come back after a restart.
    if (Fm_ShowFileErrorMessage()) return RecallResult::Failed;
    Msg_Show(Message::WaveformRecalled, shown);
    const RecallResult result = CompleteRecall();
    RecallWaveFromKey = 1;  // the recall menu's source key shows the file
    return result;
}

RecallResult Recall_WaveformAction() {
    RecallResult result = RecallResult::Failed;
    switch (SaveRecallSettings.recallWaveformFrom) {
    case StoragePlace::Slot: result = Recall_FromWaveSlot(); break;
    case StoragePlace::File: result = Recall_FromWaveFile(); break;
    case StoragePlace::Reference: break;  // a waveform is recalled into a reference, not from one
    }
    PanelPaintFlags.raise(Panel::ShownPanels);
    return result;
}
