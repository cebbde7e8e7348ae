#include "scope/storage/spectrum_csv.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>

#include "base/casts.h"
#include "base/number_format.h"
#include "base/text.h"
#include "scope/acq/requests.h"
#include "scope/hw/rtc.h"
#include "scope/math/fft_levels.h"
#include "scope/math/math_stage.h"
#include "scope/math/spectrum_process.h"
#include "scope/math/spectrum_traces.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_errors.h"
#include "scope/storage/files/file_names.h"
#include "scope/storage/save_file.h"
#include "scope/storage/save_messages.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/system_info.h"
#include "scope/storage/waveform_keys.h"
#include "scope/ui/menu.h"
#include "scope/ui/message_box.h"

namespace {

constexpr std::string_view LineEnd = "\r\n";
constexpr int CentreCodeOfTrace = 128;
constexpr std::array<std::string_view, SpectrumTraceCount> ColumnNames{"NORM,", "MAX,", "MIN,", "AVERAGE,"};
// Chunks of this many points, or of the small size for a short trace.
constexpr std::uint32_t LongChunk = 1000, ShortChunk = 100;

// "1.000E+03": a number as the header's mode of exponents writes it.
std::string Exponent(double value) { return Fmt_SiTextToExponent(Format("%f", value)); }

std::string UnitName(SpectrumUnit unit) {
    if (unit == SpectrumUnit::DbV) return "dBV";
    return unit == SpectrumUnit::DbM ? "dBm" : "V";
}

std::string ScaleText(const SpectrumCsvFile& file) {
    if (file.unit == SpectrumUnit::VoltsRms) return Exponent(ClampedAt(FftVoltsPerDivision, file.scaleIndex));
    return Exponent(ClampedAt(FftDbPerDivision, file.scaleIndex));
}

std::string Header(const SpectrumCsvFile& file, const std::string& scale) {
    const std::uint32_t total = file.leading + file.valid;
    const int position = file.columns.empty() ? 0 : file.columns.back().position;
    std::string text;
    Save_AppendCsvField(text, "Format,", WaveformFormatTag);
    Save_AppendCsvField(text, "Firmware,", file.firmware);
    Save_AppendCsvField(text, "Time,", file.time);
    Save_AppendCsvField(text, "Memory Length,", Fmt_SiTextToExponent(Format("%ld", static_cast<long>(total))));
    Save_AppendCsvField(text, "Source,", Format("CH%d", file.source + 1));
    Save_AppendCsvField(text, "Probe Ratio,", Fmt_SiTextToExponent("1"));
    Save_AppendCsvField(text, "Vertical Unit,", UnitName(file.unit));
    Save_AppendCsvField(text, "Vertical Position,", Exponent(position * 0.04));
    Save_AppendCsvField(text, "Vertical Scale,", scale);
    Save_AppendCsvField(text, "Horizontal Unit,", "Hz");
    Save_AppendCsvField(text, "Horizontal Scale,", Exponent(file.span / 10.0));
    Save_AppendCsvField(text, "Sampling Period,", Exponent(file.spacing));
    Save_AppendCsvField(text, "Center Frequency,", Exponent(file.centre));
    Save_AppendCsvField(text, "Span,", Exponent(file.span));
    text += "FREQUENCY,";
    for (const SpectrumCsvColumn& column : file.columns) text += ClampedAt(ColumnNames, Index(column.trace));
    text += LineEnd;
    return text;
}

}  // namespace

bool Save_WriteSpectrumCsv(const SpectrumCsvFile& file, const CsvSink& sink) {
    const std::string scale = ScaleText(file);
    if (!sink(Header(file, scale), 0)) return false;
    const double perDivision = std::atof(scale.c_str());
    const std::uint32_t total =
        std::min<std::uint32_t>(file.leading + file.valid, static_cast<std::uint32_t>(file.freq.size()));
    const std::uint32_t chunk = total > LongChunk ? LongChunk : ShortChunk;
    const auto chunks = static_cast<int>((total + chunk - 1) / chunk);
    std::string text;
    for (int i = 0; i < chunks; ++i) {
        text.clear();
        const std::uint32_t start = static_cast<std::uint32_t>(i) * chunk;
        const std::uint32_t end = std::min(total, start + chunk);
        for (std::uint32_t k = start; k < end; ++k) {
            text += Format("%.6e,", static_cast<double>(file.freq[k]));
            for (const SpectrumCsvColumn& column : file.columns) {
                if (k < file.leading || k >= column.codes.size()) {
                    text += "nan,";
                    continue;
                }
                const double divisions =
                    (column.codes[k] - column.position - CentreCodeOfTrace) / static_cast<double>(CodesPerDivision);
                text += Format("%.2e,", divisions * perDivision);
            }
            text += LineEnd;
        }
        if (!sink(text, Save_CsvChunkProgress(i, chunks))) return false;
    }
    return true;
}

namespace {

int ScaleIndexOf(const SpectrumSettingsRecord& s) {
    if (s.unit == SpectrumUnit::VoltsRms) return s.scaleIndexVrms;
    return s.unit == SpectrumUnit::DbM ? s.scaleIndexDbm : s.scaleIndexDbv;
}

// The shown traces of the view, or the one chosen; the frequencies and counts of the last of them.
SpectrumCsvFile Collect(bool all, SpectrumTraceKind chosen) {
    const SpectrumSettingsRecord& s = SpectrumSettings;
    SpectrumCsvFile file{.firmware = std::string(FirmwareVersionText),
                         .time = Hw_HeaderClockText(),
                         .source = s.source,
                         .unit = s.unit,
                         .scaleIndex = ScaleIndexOf(s)};
    SpectrumState* state = SpecLiveState.get();
    if (!state) return file;
    file.centre = state->centre;
    file.span = state->span;
    file.spacing = state->decimation * state->rbw;
    for (int t = 0; t < SpectrumTraceCount; ++t) {
        // The traces that the state shows, which are those it holds data for.
        const bool wanted = all ? (state->shownMask >> t & 1u) != 0 : t == Index(chosen);
        if (!wanted) continue;
        // Each trace at the position of its displayed record.
        const SpectrumTrace* shown = state->traces[static_cast<std::size_t>(t)];
        SpectrumCsvColumn column{.trace = static_cast<SpectrumTraceKind>(t),
                                 .position = shown ? shown->position : s.position};
        std::vector<float> freq(state->points);
        column.codes.resize(state->points);
        std::uint32_t first = 0;
        int valid = 0;
        {
            std::scoped_lock lock(MathDataMutex);
            valid = Spec_CopyTrace(state, static_cast<std::uint32_t>(t), freq, column.codes, &first);
        }
        // An empty trace counts neither points nor leading points: the file then holds its header alone.
        file.valid = valid > 0 ? static_cast<std::uint32_t>(valid) : 0;
        file.leading = valid > 0 ? first : 0;
        file.freq = std::move(freq);
        file.columns.push_back(std::move(column));
    }
    return file;
}

bool WriteFile(const SpectrumCsvFile& file, const std::string& name, bool progress) {
    // Made aside, checked for room first, and put in place only when complete: a failure leaves any older file.
    SaveFile save = Save_Create(SaveDestination::SaveFolder, name, 0);
    if (!save.ok()) return false;
    const bool complete = Save_WriteSpectrumCsv(file, [&save, progress](std::string_view text, int permille) {
        if (progress && permille != NoProgress) Msg_ShowProgress(permille);
        return Save_Append(save, text);
    });
    return complete && Save_Commit(save);
}

}  // namespace

bool Save_WriteSpectrumTraceCsv() {
    const int trace = std::min<int>(Index(SaveRecallSettings.spectrumSaveTrace), SpectrumTraceCount - 1);
    return WriteFile(Collect(false, static_cast<SpectrumTraceKind>(trace)), FmCurrentFileName, !DlogRunning);
}

bool Save_WriteSpectrumAllTracesCsv() { return WriteFile(Collect(true, {}), FmCurrentFileName, true); }

namespace {

// One trace into the single-file name, or all the shown ones into the all-channel name.
bool SaveSpectrum(bool all) {
    const SaveName kind = all ? SaveName::AllCsv : SaveName::Csv;
    std::string name;
    bool written = false;
    {
        SaveBusyScope busy;
        name = FmCurrentFileName = Fm_SuggestedName(kind);
        if (!Save_ProbeFile(name)) return false;
        // One trace saved while timed saving runs shows no progress box.
        const bool progress = all || !DlogRunning;
        if (progress) {
            Msg_SetParam(1, FmCurrentFolder.shownPathOf(name));
            Msg_SetBoxText(all ? Message::AllWaveformsSavedToFile : Message::WaveformSavedToFile, BoxMode::Progress);
            Msg_DrawBox();
        }
        if (all) {
            // All the traces come from one pass of the view, and the acquisition goes on afresh afterwards.
            Acq_RequestTimebasePassWait();
            written = Save_WriteSpectrumAllTracesCsv();
            Msg_CloseBox();
            Acq_RestartAndWait();
        } else {
            written = Save_WriteSpectrumTraceCsv();
            if (progress) Msg_CloseBox();
        }
    }
    if (!written) {
        if (!Fm_ShowFileErrorMessage()) Msg_Show(Message::WriteFileError);
        return false;
    }
    Msg_Show(all ? Message::AllWaveformsSaved : Message::WaveformSaved, FmCurrentFolder.shownPathOf(name));
    if (all)
        Fm_UpdateDefaultFolderNames();
    else
        Fm_UpdateDefaultFileName(SaveName::Csv);
    Menu_RequestSideItemRedraw(3);
    return true;
}

}  // namespace

bool Save_SpectrumTraceAction() { return SaveSpectrum(false); }
bool Save_SpectrumAllTracesAction() { return SaveSpectrum(true); }

bool Save_SpectrumTraceCsv() {
    return SaveRecallSettings.spectrumSaveTrace == SpectrumSaveTrace::AllDisplayed ? Save_SpectrumAllTracesAction()
                                                                                   : Save_SpectrumTraceAction();
}
