// Waveform files: CSV text and LSF records of 1M points, written to and read from a disk, beside a plain pass that
// prints the same number of integers.
#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/files.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/save_file.h"
#include "scope/storage/waveform_files.h"

namespace {

constexpr int Points = MaxWaveformPoints;

// A root for the instrument's files under the PC's temporary folder.
struct BenchRoot {
    // mkdtemp overwrites the six X characters in this string, so after construction the member
    // holds the folder's real, unique name.
    std::string folder = (std::filesystem::temp_directory_path() / "dso-bench-XXXXXX").string();
    BenchRoot() {
        // The order matters: the folder must exist before it becomes the root, and the
        // instrument's path is then made below it. The first step that fails ends the chain, and
        // the process aborts rather than measure without a root.
        if (!::mkdtemp(folder.data()) || !platform::SetRoot(folder) || !platform::MakeFolders("/home/dso/Disk")) {
            std::abort();
        }
        // Files saved to SaveFolder land at the top of the internal disk, which is where RecallLsf
        // looks for its own.
        FmCurrentFolder = FileLocation{Drive::Disk, {}};
    }
    ~BenchRoot() { std::filesystem::remove_all(folder); }
};

std::unique_ptr<WaveformRecord> SineRecord() {
    auto record = std::make_unique<WaveformRecord>();
    record->memoryLength = Points;
    record->verticalScale = "100mV";
    record->probeRatio = "1";
    record->verticalUnit = "V";
    record->horizontalScale = record->horizontalOldScale = "1ms";
    record->horizontalPositionText = record->horizontalOldPositionText = "0.000s";
    record->displayStep = 1000;
    record->sincMode = 1;
    record->displayLastDot = record->waveformLastDot = Points;
    record->displayFull = true;
    record->firmware = "V2.06";
    record->dateAndTime = "28-Dec-26 17:00:00";
    for (int point = 0; point < Points; ++point) {
        // The cast drops the fraction, so codes run from 28 to 227 around the zero of 128: point 0
        // gives 128, point 1571 gives 227.99 and so 227. One period is about 6283 points.
        record->samples[point] = static_cast<std::uint16_t>(128 + 100 * std::sin(point * 1e-3));
    }
    return record;
}

void BaselinePrintIntegers(benchmark::State& state) {
    const auto record = SineRecord();
    std::string text;
    for (auto _ : state) {
        // Clearing keeps the string's capacity, so in practice only the first pass pays for
        // growing it.
        text.clear();
        for (int point = 0; point < Points; ++point) {
            std::array<char, 8> digits{};
            // The values lie between -100 and 99, at most four characters, so the eight always
            // suffice and the error code in the result needs no check.
            const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), record->samples[point] - 128);
            text.append(digits.data(), end.ptr);
            text += ",\r\n";
        }
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * Points);
}
BENCHMARK(BaselinePrintIntegers)->Unit(benchmark::kMillisecond)->UseRealTime();

// The text alone.
void FormatCsv(benchmark::State& state, CsvForm form) {
    const auto record = SineRecord();
    std::size_t bytes = 0;
    for (auto _ : state) {
        // The sink only adds up lengths, so no disk time enters the figure; SaveCsv passes the
        // same text on to a file, and the difference between the two is the cost of saving.
        Save_FormatCsv(*record, {}, form, [&bytes](std::string_view text, int) {
            bytes += text.size();
            return true;
        });
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * Points);
}
BENCHMARK_CAPTURE(FormatCsv, Fast, CsvForm::Fast)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(FormatCsv, Detail, CsvForm::Detail)->Unit(benchmark::kMillisecond)->UseRealTime();

// Into a file of the internal disk, flushed and in place.
void SaveCsv(benchmark::State& state, CsvForm form) {
    // Declared first and so destroyed last: the folder outlives whatever the loop opens in it.
    const BenchRoot root;
    const auto record = SineRecord();
    for (auto _ : state) {
        SaveFile save = Save_Create(SaveDestination::SaveFolder, "bench.CSV", 0);
        const bool written =
            Save_FormatCsv(*record, {}, form, [&save](std::string_view text, int) { return Save_Append(save, text); });
        // A failed append skips the commit. The commit is inside the timed loop, so its cost
        // counts too.
        if (!written || !Save_Commit(save)) state.SkipWithError("the file was not written");
    }
    state.SetItemsProcessed(state.iterations() * Points);
}
BENCHMARK_CAPTURE(SaveCsv, Fast, CsvForm::Fast)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(SaveCsv, Detail, CsvForm::Detail)->Unit(benchmark::kMillisecond)->UseRealTime();

void SaveLsf(benchmark::State& state) {
    const BenchRoot root;
    const auto record = SineRecord();
    for (auto _ : state) {
        // Encoding and writing are timed together.
        if (!Save_WriteFile(Save_EncodeLsf(*record, {}), "bench.LSF", SaveDestination::SaveFolder)) {
            state.SkipWithError("the file was not written");
        }
    }
    state.SetItemsProcessed(state.iterations() * Points);
}
BENCHMARK(SaveLsf)->Unit(benchmark::kMillisecond)->UseRealTime();

void RecallLsf(benchmark::State& state) {
    const BenchRoot root;
    const auto record = SineRecord();
    // This one write is setup, outside the timing; without the file there is nothing to read,
    // hence the abort.
    if (!Save_WriteFile(Save_EncodeLsf(*record, {}), "bench.LSF", SaveDestination::SaveFolder)) std::abort();
    // One record takes every decode, so its allocation is not timed.
    auto back = std::make_unique<WaveformRecord>();
    for (auto _ : state) {
        const auto bytes = platform::ReadFile("/home/dso/Disk/bench.LSF");
        // The missing-file test comes first, since the bytes may only be dereferenced when the
        // read succeeded.
        if (!bytes || Recall_DecodeLsf(*bytes, *back).fault != HeaderFault::None) state.SkipWithError("not read");
    }
    state.SetItemsProcessed(state.iterations() * Points);
}
BENCHMARK(RecallLsf)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
