/*
 * Saves the results of the two sweeps as record files and loads them back. A save fills the
 * sweep's global header from its settings, joins header, settings and results into one byte image,
 * and writes that under the next free number in the current folder. A load reads and checks the
 * file in a separate object, and copies it over the global results once it has passed. Templates
 * hold the steps common to both sweeps, and thin functions supply the globals, sizes and tags.
 * Failures travel through FileErrorFlags and the run's saved field, which the reporting functions
 * turn into messages.
 */
#include "scope/apps/sweep/sweep_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

#include "base/record_fields.h"
#include "base/text.h"
#include "platform/files.h"
#include "scope/apps/sweep/bode_scale.h"
#include "scope/apps/sweep/sweep_run.h"
#include "scope/apps/sweep/sweep_view.h"
#include "scope/remote/identification.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_errors.h"
#include "scope/storage/waveform_keys.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"

namespace {

constexpr std::string_view FraApplication = "FRA APP";
constexpr std::string_view ImpApplication = "Imped Anal APP";
// Highest zero-based channel index accepted in a header, so 0 to 3 pass and 4 makes the file
// unsound.
constexpr int LastChannel = 3;
constexpr int LastPointsPerDecadeIndex = 4;

// Clears the whole field first, so nothing of a longer earlier text reaches the file, and copies
// at most N - 1 bytes, so a zero stays at the end. In a field of 5, "ABCDEF" is kept as "ABCD".
template <std::size_t N>
void PutText(std::array<char, N>& field, std::string_view text) {
    field.fill(0);
    std::memcpy(field.data(), text.data(), std::min(text.size(), N - 1));
}

template <std::size_t N>
bool IsTerminated(const std::array<char, N>& field) {
    return std::find(field.begin(), field.end(), '\0') != field.end();
}

// Without a zero byte the view covers all N characters, so it does not run past the field.
template <std::size_t N>
std::string_view TextOf(const std::array<char, N>& field) {
    return {field.data(), static_cast<std::size_t>(std::find(field.begin(), field.end(), '\0') - field.begin())};
}

// Copies the object's memory as it stands, so member order, packing and padding are the file
// format. Changing a stored type changes the files.
template <class T>
void Append(std::vector<std::uint8_t>& bytes, const T& block, std::size_t size = sizeof(T)) {
    const auto* first = reinterpret_cast<const std::uint8_t*>(&block);
    bytes.insert(bytes.end(), first, first + size);
}

// The counterpart of Append: copies from the front and moves the span on. It makes no length
// check, so the caller must have made sure that enough bytes remain.
template <class T>
void Take(std::span<const std::uint8_t>& bytes, T& block, std::size_t size = sizeof(T)) {
    std::memcpy(&block, bytes.data(), size);
    bytes = bytes.subspan(size);
}

// The ranges are those of the C library's tm: months count from 0, second 60 allows for a leap
// second, day 365 of the year is the last of a leap year, and a negative daylight value means
// unknown.
bool IsSoundTime(const AppFileTime& t) {
    return t.second >= 0 && t.second <= 60 && t.minute >= 0 && t.minute <= 59 && t.hour >= 0 && t.hour <= 23 &&
           t.day >= 1 && t.day <= 31 && t.month >= 0 && t.month <= 11 && t.weekday >= 0 && t.weekday <= 6 &&
           t.yearDay >= 0 && t.yearDay <= 365 && t.daylight >= -1 && t.daylight <= 1;
}

// The tag is tested for its zero byte before it is compared, and the other texts for theirs, since
// a file can hold any bytes. The indexes are unsigned, so an upper limit is enough; isfinite turns
// down NaN and infinity.
bool IsSoundHeader(const SweepFileHeader& header, std::string_view application) {
    return IsTerminated(header.application) && TextOf(header.application) == application &&
           IsTerminated(header.format) && IsTerminated(header.model) && IsTerminated(header.serial) &&
           IsTerminated(header.firmware) && IsSoundTime(header.start) && IsSoundTime(header.end) &&
           header.inputChannel <= LastChannel && header.outputChannel <= LastChannel &&
           header.pointsPerDecadeIndex <= LastPointsPerDecadeIndex && std::isfinite(header.startFrequency) &&
           std::isfinite(header.stopFrequency) && std::isfinite(header.amplitude) && std::isfinite(header.offset);
}

// Every frequency of the measured points is a finite positive number.
template <class Store>
bool HasSoundFrequencies(const Store& results) {
    // The count comes from the file and bounds the reads below, so it is checked before the first
    // point is touched. A count of 0 passes, as there is no frequency to refuse.
    const int count = results.block.count;
    if (count < 0 || count > SweepCapacity) return false;
    for (int point = 0; point < count; ++point) {
        const float frequency = results.at(0, point);
        if (!std::isfinite(frequency) || frequency <= 0) return false;
    }
    return true;
}

// The identification is split at its commas and piece 0 is left out: "A,B,C,D" gives model B,
// serial C and firmware D. A missing piece becomes an empty text, so "A,B" leaves serial and
// firmware empty.
void FillIdentity(SweepFileHeader& header, std::string_view application) {
    PutText(header.application, application);
    PutText(header.format, WaveformFormatTag);
    const std::string identity = Scpi_Identification();
    const auto fields = Split(identity, ',');
    const auto field = [&](std::size_t i) { return i < fields.size() ? fields[i] : std::string_view{}; };
    PutText(header.model, field(1));
    PutText(header.serial, field(2));
    PutText(header.firmware, field(3));
}

// The order of these blocks is the file's layout and must stay the same as the order in which
// ParseRecord takes them.
template <class Store>
std::vector<std::uint8_t> RecordImage(const SweepFileHeader& header, const auto& settings, const Store& results) {
    std::vector<std::uint8_t> bytes;
    Append(bytes, header);
    Append(bytes, settings);
    Append(bytes, results.block);
    Append(bytes, results.values);
    Append(bytes, results.invalid);
    return bytes;
}

template <class Contents>
bool ParseRecord(std::span<const std::uint8_t> bytes, Contents& out, std::size_t size, std::size_t settingsSize,
                 std::string_view application) {
    // This one test covers the unchecked reads below, so `size` must be no less than the header,
    // settings, block and two arrays together.
    if (bytes.size() < size) return false;
    Take(bytes, out.header);
    bytes = bytes.subspan(settingsSize);  // read and never applied
    Take(bytes, out.results.block);
    Take(bytes, out.results.values);
    Take(bytes, out.results.invalid);
    // The checks run on data already copied into `out`. After false it may hold unsound values and
    // must be dropped, as LoadRecord does.
    return IsSoundHeader(out.header, application) && HasSoundFrequencies(out.results);
}

bool WriteRecord(std::string_view prefix, std::string_view extension, std::span<const std::uint8_t> image,
                 std::string& name, SweepRunState& run) {
    // True from the space check ends the save before a name is chosen; the record name and
    // run.saved keep their values.
    if (Fm_CheckFreeSpace(SweepSaveReserve)) return false;
    const std::string folder = FmCurrentFolder.path();
    const auto free = Sweep_NextRecordName(folder, prefix, extension);
    if (!free) {
        // All numbers are taken: no file is overwritten.
        FileErrorFlags.raise(FileError::Write);
        run.saved = SweepSaveResult::Failed;
        return false;
    }
    // Set before the file is written, so that the message about a failed save can name the file
    // too.
    name = *free;
    const std::string path = FmCurrentFolder.pathOf(name);
    auto file = platform::OutputFile::create(path);
    // A file cut short is never given its name: the old state stays.
    const bool written = file && file->write(image) && file->commit();
    if (!written) Fm_RaiseFileError(path, FileError::Write);
    run.saved = written ? SweepSaveResult::Saved : SweepSaveResult::Failed;
    return written;
}

// Raises the flag without showing a message; LoadRecord shows it.
std::optional<std::vector<std::uint8_t>> ReadRecord(std::string_view path, std::size_t size) {
    auto bytes = platform::ReadFile(path, size);
    if (!bytes) FileErrorFlags.raise(FileError::Open);
    return bytes;
}

// Keeps what follows the last slash, or the whole path if it has none, cut to LongestRecordName
// characters. "/a/FRA0001.FRD" gives "FRA0001.FRD".
std::string BoundedName(std::string_view path) {
    const auto slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return std::string(name.substr(0, LongestRecordName));
}

// The view state that a loaded record does not bring: cursors, point spans, trace zoom and the zoom box.
void ResetFraViewState() {
    // The fields are listed one by one, so a view field added to the record keeps its old value
    // across a load until it is named here. Channels, frequencies and amplitude are left out and
    // stay as the user set them.
    Fields_RestoreDefaults(
        FraSettings, &FraSettingsRecord::cursors, &FraSettingsRecord::visible, &FraSettingsRecord::markerPosition,
        &FraSettingsRecord::traceScale, &FraSettingsRecord::traceOffset, &FraSettingsRecord::firstDecade,
        &FraSettingsRecord::decadeWidthIndex, &FraSettingsRecord::scaleMode, &FraSettingsRecord::angularFrequency,
        &FraSettingsRecord::traceStepIndex, &FraSettingsRecord::tracePosition, &FraSettingsRecord::complexPlane,
        &FraSettingsRecord::gainOverPhase, &FraSettingsRecord::limits);
}

void ResetImpViewState() {
    Fields_RestoreDefaults(
        ImpSettings, &ImpSettingsRecord::cursors, &ImpSettingsRecord::visible, &ImpSettingsRecord::quantityZoom,
        &ImpSettingsRecord::quantityOffset, &ImpSettingsRecord::firstDecade, &ImpSettingsRecord::decadeWidthIndex,
        &ImpSettingsRecord::scaleMode, &ImpSettingsRecord::angularFrequency, &ImpSettingsRecord::limits);
}

// A record file read whole and parsed, or null with the error shown: a file error for one that cannot be read,
// `parseError` for one that is not a sound record of its kind.
template <class Contents>
std::unique_ptr<Contents> LoadRecord(std::string_view path, std::size_t size,
                                     bool (*parse)(std::span<const std::uint8_t>, Contents&), Message parseError) {
    const auto bytes = ReadRecord(path, size);
    if (!bytes) {
        Fm_ShowFileErrorMessage();
        return nullptr;
    }
    // The contents include the full result arrays, so they are put on the heap and not on the
    // stack.
    auto contents = std::make_unique<Contents>();
    if (!parse(*bytes, *contents)) {
        Msg_Show(parseError);
        return nullptr;
    }
    return contents;
}

// A loaded record in place of the application's own, its plot to be prepared again.
template <class Contents, class Store>
void TakeRecord(const Contents& contents, std::string_view path, std::string& name, SweepFileHeader& header,
                Store& results, SweepRunState& run, SweepTimeTexts& times) {
    name = BoundedName(path);
    header = contents.header;
    // Block and arrays belong together: the block's count says how many points of the arrays are
    // valid.
    results.block = contents.results.block;
    results.values = contents.results.values;
    results.invalid = contents.results.invalid;
    // This state is what ungreys the menu keys that need a result.
    run.record = SweepRecordState::Loaded;
    Sweep_FormatTimeStamps(header, times);
    run.dataPrepared = false;
}

}  // namespace

void Sweep_StampStartTime(SweepFileHeader& header) { header.start = AppFile_Now(); }
void Sweep_StampEndTime(SweepFileHeader& header) { header.end = AppFile_Now(); }

void Sweep_FormatTimeStamps(SweepFileHeader& header, SweepTimeTexts& texts) {
    texts = {AppFile_TimeText(header.start), AppFile_TimeText(header.end)};
}

// The application tag is always written, so a file saved from any menu or by a remote command loads again.
void Fra_FillFileHeader() {
    SweepFileHeader& header = FraFileHeader;
    FillIdentity(header, FraApplication);
    header.inputChannel = FraSettings.inputChannel;
    header.outputChannel = FraSettings.outputChannel;
    header.pointsPerDecadeIndex = FraSettings.pointsPerDecadeIndex;
    header.cycleExponent = FraSettings.cycleExponent;
    header.startFrequency = FraSettings.startFrequency;
    header.stopFrequency = FraSettings.stopFrequency;
    header.amplitude = FraSettings.amplitude;
    header.offset = FraSettings.offset;
    header.profileOn = FraSettings.amplitudeProfileOn;
    // The end stamp is the clock at this call; the start stamp is left as it was. The texts are
    // made after it so that they show the new end.
    Sweep_StampEndTime(header);
    Sweep_FormatTimeStamps(header, FraTimeTexts);
}

// The channel, points, cycle and profile fields are not set here, so they keep what the global
// header last held.
void Imp_FillFileHeader() {
    SweepFileHeader& header = ImpFileHeader;
    FillIdentity(header, ImpApplication);
    header.startFrequency = ImpSettings.startFrequency;
    header.stopFrequency = ImpSettings.stopFrequency;
    header.amplitude = ImpSettings.amplitude;
    header.offset = ImpSettings.offset;
    Sweep_StampEndTime(header);
    Sweep_FormatTimeStamps(header, ImpTimeTexts);
}

std::vector<std::uint8_t> Fra_RecordImage(const SweepFileHeader& header, const FraSettingsRecord& settings,
                                          const FraResultStore& results) {
    return RecordImage(header, settings, results);
}

std::vector<std::uint8_t> Imp_RecordImage(const SweepFileHeader& header, const ImpSettingsRecord& settings,
                                          const ImpResultStore& results) {
    return RecordImage(header, settings, results);
}

bool Fra_ParseRecord(std::span<const std::uint8_t> bytes, FraRecordContents& out) {
    return ParseRecord(bytes, out, FrdFileSize, sizeof(FraSettingsRecord), FraApplication);
}

bool Imp_ParseRecord(std::span<const std::uint8_t> bytes, ImpRecordContents& out) {
    return ParseRecord(bytes, out, AcpFileSize, sizeof(ImpSettingsRecord), ImpApplication);
}

// Gives the lowest free number, so gaps are filled: with 0001 and 0003 taken the answer is 0002.
// Names are compared in upper case, so "fra0001.frd" also takes number 1.
std::optional<std::string> Sweep_NextRecordName(std::string_view folder, std::string_view prefix,
                                                std::string_view extension) {
    std::set<std::string> taken;
    if (const auto files = platform::ListFolder(folder)) {
        for (const platform::FileInfo& file : *files) taken.insert(ToUpper(file.name));
    }
    for (int number = 1; number <= MostRecordFiles; ++number) {
        std::array<char, 32> name{};
        // The precision in "%.4d" pads with zeros, 7 becoming "0007". Prefix and extension are
        // passed with their lengths because a string_view need not end in a zero byte.
        std::snprintf(name.data(), name.size(), "%.*s%.4d%.*s", static_cast<int>(prefix.size()), prefix.data(), number,
                      static_cast<int>(extension.size()), extension.data());
        if (!taken.contains(ToUpper(name.data()))) return std::string(name.data());
    }
    return std::nullopt;
}

bool Fra_WriteRecordFile() {
    // The header has to be filled before the image is made, or the file would carry the identity,
    // settings and end time of an earlier call.
    Fra_FillFileHeader();
    return WriteRecord("FRA", ".FRD", Fra_RecordImage(FraFileHeader, FraSettings, FraResults), FraRecordName, FraRun);
}

bool Imp_WriteRecordFile() {
    Imp_FillFileHeader();
    return WriteRecord("IMPED", ".ACP", Imp_RecordImage(ImpFileHeader, ImpSettings, ImpResults), ImpRecordName, ImpRun);
}

int Fra_SaveRecord() {
    const bool saved = Fra_WriteRecordFile();
    // A file error has its own message, so the general ones below are skipped when one was shown.
    if (Fm_ShowFileErrorMessage()) return 1;
    Msg_CloseBox();
    if (saved) {
        Msg_Show(Message::SavedTo, FmCurrentFolder.shownPathOf(FraRecordName));
    } else {
        Msg_Show(Message::WriteFileError);
    }
    // The outcome has been reported, so it is cleared and will not be taken for that of a later
    // save.
    FraRun.saved = SweepSaveResult::Nothing;
    Fm_UpdateStorageInfo();
    return saved ? 0 : 1;
}

void Imp_ReportRunEndSave(bool saved) {
    if (Fm_ShowFileErrorMessage()) return;
    // Nothing means that there is no outcome to report, so no box is closed or opened.
    if (ImpRun.saved == SweepSaveResult::Nothing) return;
    Msg_CloseBox();
    Msg_Show(saved ? Message::DataLogSaved : Message::DataLogSaveFailed, FmCurrentFolder.shownPathOf(ImpRecordName));
    ImpRun.saved = SweepSaveResult::Nothing;
    Fm_UpdateStorageInfo();
}

// Up to the null test the present result is untouched. Autoscaling follows the view reset because
// the reset puts trace scale and offset back to their defaults.
bool Fra_LoadRecordFile(std::string_view path) {
    const auto contents = LoadRecord<FraRecordContents>(path, FrdFileSize, Fra_ParseRecord, Message::OpenFileError);
    if (!contents) return false;
    TakeRecord(*contents, path, FraRecordName, FraFileHeader, FraResults, FraRun, FraTimeTexts);
    ResetFraViewState();
    Fra_AutoscaleBode();
    Sweep_RequestPlotRedraw();
    Msg_Show(Message::Complete);
    return true;
}

bool Imp_LoadRecordFile(std::string_view path) {
    const auto contents =
        LoadRecord<ImpRecordContents>(path, AcpFileSize, Imp_ParseRecord, Message::DataLogRecallFailed);
    if (!contents) return false;
    TakeRecord(*contents, path, ImpRecordName, ImpFileHeader, ImpResults, ImpRun, ImpTimeTexts);
    // The axis limits return to their defaults here, and no autoscaling follows as it does for the
    // other sweep.
    ResetImpViewState();
    Sweep_RequestPlotRedraw();
    Msg_Show(Message::DataLogRecalled);
    return true;
}
