// The digital record as comma-separated text: the Detail form of one channel, a time and a level a line, and the Fast
// form of all channels, the word of each sample a line.
#include <algorithm>
#include <array>

#include "base/number_format.h"
#include "base/text.h"
#include "scope/acq/engine_state.h"
#include "scope/display/label_names.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/hw/presence.h"
#include "scope/la/la_hooks.h"
#include "scope/la/la_layout.h"
#include "scope/la/la_record.h"
#include "scope/la/la_snapshot.h"
#include "scope/storage/system_info.h"

namespace {

enum class DigitalCsvForm : std::uint8_t { Detail, Fast };

constexpr int ShortRecord = 1000;
constexpr int SmallBlock = 100, LargeBlock = 1000;
constexpr int Permille = 1000;
constexpr const char* LineEnd = "\r\n";

class Header {
public:
    void field(std::string_view key, std::string_view value) {
        text_.append(key).append(value).append(",").append(LineEnd);
    }
    void empty() { text_ += LineEnd; }
    void bare(std::string_view key) { text_ += std::string(key) + LineEnd; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

void HorizontalFields(Header& header) {
    const double secondsPerDiv = static_cast<double>(NanosecondsPerDivision(MainTimebase.index)) * 1e-9;
    header.field("Horizontal Units,", "S");
    header.field("Horizontal Scale,", Format("%.3E", secondsPerDiv));
    header.field("Horizontal Position,",
                 Fmt_SiValue(MainTimebase.position * secondsPerDiv / PointsPerDivision, "s", 4));
    header.field("Horizontal Mode,", MainTimebase.roll ? "Roll Mode" : IsZoomed() ? "Window Zoom" : "Main");
}

// A channel's own name, or one blank for none.
std::string LabelOf(int channel) {
    const LabelRecord& label = DigitalLabelTable[static_cast<std::size_t>(channel)];
    return label.empty() ? std::string(" ") : std::string(label.text());
}

std::string DetailHeader(const DigitalSaveSnapshot& saved, int length, int channel) {
    Header header;
    header.field("Format,", "5.0K");
    header.field("Memory Length,", std::to_string(length));
    header.field("Threshold Used,", Fmt_SiTextToExponent(Format("%.2fV", La_ThresholdVolts(channel))));
    header.field("Source,", Format("D%d", channel));
    header.field("Label,", LabelOf(channel));
    header.empty();
    header.field("Vertical Units,", "V");
    header.empty();
    header.empty();
    HorizontalFields(header);
    header.field("Sampling Period,", Format("%.3E", saved.samplePeriod));
    header.field("Firmware,", FirmwareVersion);
    header.field("Time,", La_HeaderClockText());
    header.bare("Mode,Detail,");
    header.bare("Waveform Data,");
    return header.text();
}

std::string FastHeader(const DigitalSaveSnapshot& saved, int length) {
    const int channels = LaChannelCount;
    Header header;
    header.field("Format,", "5.0K");
    std::string shown;
    for (int n = channels - 1; n >= 0; --n) shown += La_IsChannelShown(n) ? '1' : '0';
    header.field("Display,", shown);
    header.field("Memory Length,", std::to_string(length));
    header.field("IntpDistance,", "0");
    header.field("Trigger Address,", std::to_string(saved.triggerSample));
    for (int pod = channels / 4 - 1; pod >= 0; --pod)
        header.field(Format("Threshold%d_%d,", 4 * pod, 4 * pod + 3), Format("%.2fV", La_ThresholdVolts(4 * pod)));
    header.field("Vertical Units,", "V");
    for (int n = channels - 1; n >= 0; --n) header.field(Format("Label%d,", n), LabelOf(n));
    header.field("Firmware,", FirmwareVersion);
    HorizontalFields(header);
    header.field("SincET Mode,", "Real Time");
    header.field("Sampling Period,", Format("%.3E", saved.samplePeriod));
    header.field("Time,", La_HeaderClockText());
    header.bare("Mode,Fast,");
    header.bare("Waveform Data,");
    return header.text();
}

// The record's length: in roll mode the whole record, of which the points acquired so far fill the end.
int RecordLengthOf(const DigitalSaveSnapshot& saved) {
    const int acquired = static_cast<int>(saved.samples.size());
    return MainTimebase.roll ? std::max(acquired, RecordPoints(Acquire.recordLength)) : acquired;
}

// Every point is written: a record that is no whole number of blocks ends with a shorter one. A point of a roll
// record that was not acquired yet reads "Null".
bool WriteDigitalCsv(int channel, DigitalCsvForm form, const DigitalCsvSink& sink) {
    DigitalSaveSnapshot saved;
    La_GetSaveSnapshot(saved);
    const bool fast = form == DigitalCsvForm::Fast;
    const int length = RecordLengthOf(saved);
    const int missing = length - static_cast<int>(saved.samples.size());
    if (!sink(fast ? FastHeader(saved, length) : DetailHeader(saved, length, channel), 0)) return false;
    const int block = length > ShortRecord ? LargeBlock : SmallBlock;
    std::array<int, MaxDigitalChannels> bits{};
    // A channel that the bit assignment leaves out reads 0.
    for (int n = 0; n < MaxDigitalChannels; ++n) bits[n] = La_ParallelBitOfChannel(n);
    const auto level = [&bits](std::uint16_t word, int channel) {
        return bits[channel] < 0 ? 0u : static_cast<unsigned>(word >> bits[channel] & 1);
    };
    const double half = static_cast<float>(length / 2) * static_cast<float>(saved.samplePeriod);
    std::string text;
    for (int first = 0; first < length; first += block) {
        const int end = std::min(first + block, length);
        text.clear();
        for (int k = first; k < end; ++k) {
            const std::string time = fast ? std::string{} : Format("%.6e,", k * saved.samplePeriod - half);
            if (k < missing) {
                text += time + "Null," + LineEnd;
                continue;
            }
            const std::uint16_t word = saved.samples[static_cast<std::size_t>(k - missing)];
            if (fast) {
                unsigned ordered = 0;
                for (int n = 0; n < LaChannelCount; ++n) ordered |= level(word, n) << n;
                text += Format("0x%x,%s", ordered, LineEnd);
            } else {
                text += time + Format("%u,%s", level(word, channel), LineEnd);
            }
        }
        if (!sink(text, static_cast<int>(static_cast<std::int64_t>(Permille) * end / length))) return false;
    }
    return true;
}

}  // namespace

bool Save_WriteDigitalCsvDetail(int channel, const DigitalCsvSink& sink) {
    return WriteDigitalCsv(channel, DigitalCsvForm::Detail, sink);
}

bool Save_WriteDigitalCsvFast(const DigitalCsvSink& sink) { return WriteDigitalCsv(0, DigitalCsvForm::Fast, sink); }
