/*
 * Turns a waveform header into keyed text and turns such text back into a header, for both the LSF
 * and the CSV form. Writing goes through Save_FormatHeader, which hands fields one by one to
 * AppendField with the end mark of the chosen form. Reading goes through Recall_ParseHeader, whose
 * HeaderReader finds values by key and keeps the first fault, so that later reads do nothing. The
 * readers fill one shared header and lean on what is already in it: length and source kind come
 * before the vertical fields, and the shown scale before the sampling. Scales are stored as text,
 * and Recall_TextToIndex finds their table steps again.
 */
#include "scope/storage/waveform_keys.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "base/casts.h"
#include "base/number_format.h"
#include "base/text.h"
#include "base/time_format.h"
#include "scope/acq/code.h"
#include "scope/hw/volts_per_div.h"
#include "scope/storage/reference/ref_scale.h"
#include "scope/storage/waveform_capture.h"
#include "scope/vertical/scale_tables.h"

namespace {

// The position of a name is the number of its WaveformTimeMode, for writing and for reading alike,
// so the order must follow that enum.
constexpr std::array<std::string_view, 6> HorizontalModeNames{"Main",      "Scan Mode", "Window Zoom",
                                                              "Roll Mode", "XY Mode",   "Split Mode"};
// Indexed by WaveformKind when writing and cast back to it by KindOfSource, so the order is tied
// to the enum. Kinds past the end count as formulas.
constexpr std::array<std::string_view, 8> FixedSourceNames{"CH1",  "CH2", "CH3",     "CH4",
                                                           "Math", "FFT", "FFT rms", "Go-NoGo"};
constexpr int TimebaseCount = 37;
constexpr double PointsPerDivision = 100;

// strtod needs a terminated string, which a view does not promise, hence the copy. Text without a
// leading number gives 0, and what follows the number is ignored.
double NumberOf(std::string_view text) { return std::strtod(std::string(text).c_str(), nullptr); }

bool IsTimeDomain(const WaveformHeader& header) { return !IsSpectrum(header.kind); }

// A formula as it stands: an empty one leaves the field to its number, as every empty field.
std::string SourceName(const WaveformHeader& header, const HeaderExtras& extras) {
    if (header.kind == WaveformKind::AdvancedMath) return extras.formula;
    return Save_SourceName(header, extras.formula);
}

}  // namespace

// Unlike SourceName, this gives "Formula" for an empty formula, so its result is not empty for
// advanced math.
std::string Save_SourceName(const WaveformHeader& header, std::string_view formula) {
    const auto kind = static_cast<std::size_t>(header.kind);
    if (header.kind == WaveformKind::AdvancedMath) return formula.empty() ? "Formula" : std::string(formula);
    return kind < FixedSourceNames.size() ? std::string(FixedSourceNames[kind]) : std::string("Formula");
}

// With a fine number the scale lies between the table steps, so it is worked out from step and
// fine number and multiplied by the probe factor. Otherwise the stored text already is the scale
// and only changes its notation.
std::string Save_ScaleField(const WaveformHeader& header) {
    if (HasOwnScale(header.kind) && header.verticalFineNumber != 0) {
        const float volts = Hw_VoltsPerDivFine(header.verticalScaleIndex, header.verticalFineNumber);
        return Format("%.2E", static_cast<double>(Hw_ApplyProbeFactor(volts, header.probeRatioIndex)));
    }
    return Fmt_SiTextToExponent(header.verticalScale.view());
}

// ReadSincMode takes these texts back and skips exactly the four letters of "Sinc", so the prefix
// must keep its length.
std::string Save_SincModeText(int sincMode) {
    if (sincMode == 0) return "ET";
    if (sincMode == 1) return "Real Time";
    return Format("Sinc%d", sincMode);
}

namespace {

// The position goes out in units of the signal, not in codes. With a scale of 0.5 and codes worth
// two divisions, the field is "1.000E+00". The scale is a double and stands first, so the division
// by CodesPerDivision drops no fraction.
std::string PositionField(const WaveformHeader& header, const HeaderExtras& extras, HeaderForm form) {
    const int codes = header.verticalPosition + (extras.withAdjustment ? header.verticalAdjustment : 0);
    if (!IsTimeDomain(header)) {
        return Format(form == HeaderForm::Lsf ? "%.2f" : "%.2E", codes * SpectrumPositionStep);
    }
    return Format("%.3E", Save_ScaleValue(header) * codes / CodesPerDivision);
}

// An empty value is replaced by the number, 0 unless the caller gives one. This matters for
// reading: FindValue takes an empty value for a missing key, so a header with a bare key could not
// be recalled.
void AppendField(std::string& text, std::string_view key, std::string_view value, long long number,
                 std::string_view end) {
    text += key;
    // Both branches meet as a string_view. The digits live in a temporary that lasts until the end
    // of this statement, long enough for the append.
    text += value.empty() ? std::to_string(number) : value;
    text += end;
}

// Gathers the header text, with the form choosing the end mark. The numeric overload passes an
// empty value, which makes AppendField write the number.
struct HeaderWriter {
    HeaderForm form;
    std::string text;

    void add(std::string_view key, std::string_view value, long long number = 0) {
        if (form == HeaderForm::Lsf) {
            Save_AppendLsfField(text, key, value, number);
        } else {
            Save_AppendCsvField(text, key, value, number);
        }
    }
    void add(std::string_view key, long long number) { add(key, {}, number); }
};

}  // namespace

void Save_AppendLsfField(std::string& text, std::string_view key, std::string_view value, long long number) {
    AppendField(text, key, value, number, ";");
}

void Save_AppendHeaderField(std::string& text, std::string_view key, std::string_view value, long long number) {
    AppendField(text, key, value, number, ";");
}

void Save_AppendCsvField(std::string& text, std::string_view key, std::string_view value, long long number) {
    AppendField(text, key, value, number, ",\r\n");
}

// Leaves the line open, so that further columns can follow the value.
void Save_AppendCsvFieldNoEol(std::string& text, std::string_view key, std::string_view value, long long number) {
    AppendField(text, key, value, number, ",");
}

// The prefix has to become an exponent first: strtod stops at a letter, and "500m" would read as
// 500 instead of 0.5.
double Save_ScaleNumber(std::string_view text) { return NumberOf(Fmt_SiTextToExponent(text)); }

double Save_ScaleValue(const WaveformHeader& header) { return Save_ScaleNumber(header.verticalScale.view()); }

// Time records derive the period from the shown scale: 1 ms a division with a display step of 1
// gives 1e-3 / 1 / 100 = 1e-5 s. A display step of 0 counts as 1, which avoids a division by zero.
// Spectra, and templates in LSF, use the sample rate instead. Without a rate the result is 0, a
// period that ReadSampling refuses.
double Save_SamplingPeriod(const WaveformHeader& header, HeaderForm form) {
    const bool lsfTemplate = form == HeaderForm::Lsf && header.kind == WaveformKind::Template;
    if (!IsTimeDomain(header) || lsfTemplate) {
        return header.sampleRate > 0 ? 1 / header.sampleRate : 0;
    }
    const double step = header.displayStep != 0 ? header.displayStep : 1;
    return NumberOf(Fmt_SiTextToExponent(header.horizontalScale.view())) / step / PointsPerDivision;
}

// A mode outside the table is written as "Main", so the field still holds a name that the reader
// knows.
std::string_view Save_HorizontalModeName(WaveformTimeMode mode) {
    const auto index = static_cast<std::size_t>(mode);
    return index < HorizontalModeNames.size() ? HorizontalModeNames[index] : HorizontalModeNames[0];
}

// The reader looks fields up by key, so their order here does not matter to Recall_ParseHeader,
// but a field that it asks for must be written. The label is written only; Recall_ParseHeader does
// not read it.
std::string Save_FormatHeader(const WaveformHeader& header, const HeaderExtras& extras, HeaderForm form) {
    const bool spectrum = !IsTimeDomain(header);
    // A spectrum's scales and positions keep their stored text, prefix and unit included, and
    // ReadSampling counts on that prefix. Time records get the exponent form, which strtod reads
    // whole.
    const auto asStoredForSpectrum = [&](std::string_view text) {
        return spectrum ? std::string(text) : Fmt_SiTextToExponent(text);
    };
    HeaderWriter out{form, {}};
    out.add(Save_KeyText(HeaderKey::Format), WaveformFormatTag);
    out.add(Save_KeyText(HeaderKey::MemoryLength), header.memoryLength);
    out.add(Save_KeyText(HeaderKey::IntpDistance), header.interpolationDistance);
    out.add(Save_KeyText(HeaderKey::TriggerAddress), header.triggerAddress);
    out.add(Save_KeyText(HeaderKey::TriggerLevel), Fmt_SiTextToExponent(header.triggerLevel.view()));
    out.add(Save_KeyText(HeaderKey::Source), SourceName(header, extras));
    out.add(Save_KeyText(HeaderKey::VerticalUnits), header.verticalUnit.view());
    out.add(Save_KeyText(HeaderKey::VerticalUnitsDiv), header.mathOperation);
    out.add(Save_KeyText(HeaderKey::VerticalUnitsExtendDiv), header.verticalUnitCode);
    // A blank stands in for an empty label, because AppendField would write an empty value as "0".
    out.add(Save_KeyText(HeaderKey::Label), extras.label.empty() ? std::string(" ") : extras.label);
    out.add(Save_KeyText(HeaderKey::ProbeType), static_cast<int>(header.probeType));
    out.add(Save_KeyText(HeaderKey::ProbeRatio), Fmt_SiTextToExponent(header.probeRatio.view()));
    out.add(Save_KeyText(HeaderKey::VerticalScale), Save_ScaleField(header));
    out.add(Save_KeyText(HeaderKey::VerticalPosition), PositionField(header, extras, form));
    out.add(Save_KeyText(HeaderKey::HorizontalUnits), header.horizontalUnit.view());
    out.add(Save_KeyText(HeaderKey::HorizontalScale), asStoredForSpectrum(header.horizontalScale.view()));
    if (form == HeaderForm::CsvDetail && spectrum) {
        out.add(Save_KeyText(HeaderKey::HorizontalPosition), Fmt_SiTextToExponent("0"));
    } else {
        out.add(Save_KeyText(HeaderKey::HorizontalPosition), asStoredForSpectrum(header.horizontalPositionText.view()));
    }
    out.add(Save_KeyText(HeaderKey::HorizontalMode), Save_HorizontalModeName(header.horizontalMode));
    // ReadTimeMode asks for these two keys in roll mode only. The two conditions must stay alike,
    // or a rolled record is refused for a missing key.
    if (header.horizontalMode == WaveformTimeMode::Roll) {
        out.add(Save_KeyText(HeaderKey::DisplayLastDotAddress), header.displayLastDot);
        out.add(Save_KeyText(HeaderKey::WaveformLastDotAddress), header.waveformLastDot);
    }
    out.add(Save_KeyText(HeaderKey::SincEtMode), Save_SincModeText(header.sincMode));
    out.add(Save_KeyText(HeaderKey::SamplingPeriod), Format("%.3E", Save_SamplingPeriod(header, form)));
    out.add(Save_KeyText(HeaderKey::HorizontalOldScale), asStoredForSpectrum(header.horizontalOldScale.view()));
    out.add(Save_KeyText(HeaderKey::HorizontalOldPosition),
            asStoredForSpectrum(header.horizontalOldPositionText.view()));
    out.add(Save_KeyText(HeaderKey::Firmware), header.firmware.view());
    out.add(Save_KeyText(HeaderKey::Time), header.dateAndTime.view());
    return out.text;
}

namespace {

// A key counts only at the start of the text or right after the end of a field. A search for "AB:"
// therefore passes over the one inside "XAB:" and goes on one character further.
std::optional<std::string> FindValue(std::string_view text, std::string_view key, KeyStyle style) {
    const char fieldStart = style == KeyStyle::Lsf ? ';' : '\n';
    // The CSV end is three characters long, so a comma inside a value does not cut it short. In
    // LSF the first semicolon ends the value.
    const std::string_view end = style == KeyStyle::Lsf ? ";" : ",\r\n";
    for (std::size_t at = text.find(key); at != std::string_view::npos; at = text.find(key, at + 1)) {
        if (at != 0 && text[at - 1] != fieldStart) continue;
        const std::size_t first = at + key.size();
        const std::size_t last = text.find(end, first);
        const std::size_t longest = style == KeyStyle::Lsf ? LongestLsfValue : LongestCsvValue;
        // The first key in a valid place decides. If its value is empty, has no end or is too
        // long, the key counts as missing, and no later one is tried.
        if (last == std::string_view::npos || last == first || last - first > longest) return std::nullopt;
        return std::string(text.substr(first, last - first));
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> Recall_FindHeaderValue(std::string_view text, std::string_view key) {
    return FindValue(text, key, KeyStyle::Lsf);
}

std::optional<std::string> Recall_FindCsvValue(std::string_view text, std::string_view key) {
    return FindValue(text, key, KeyStyle::Csv);
}

namespace {

// Rounds to four significant digits before the prefix is chosen. Table entries and values from a
// file both pass through here, so small differences between doubles vanish before the texts are
// compared.
std::string SiText(double value) {
    std::string text = Format("%.3E", value);
    Fmt_TextToSiText(SiTextStyle::Shortest, text);
    return text;
}

// The SI texts write kilo as "K", the tables as "k": a text that holds a "K" is taken in lower case.
std::string LowerKilo(std::string text) {
    // Only texts with a "K" are lowered. Lowering the others as well would turn a mega "M" into a
    // milli "m" and make two different scales equal.
    if (text.find('K') == std::string::npos) return text;
    std::ranges::transform(text, text.begin(),
                           [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return text;
}

// "500.00m" as "500m": a channel's scale text loses its decimals and keeps its prefix.
std::string WithoutDecimals(std::string text) {
    const std::size_t point = text.find('.');
    if (point == std::string::npos) return text;
    const char last = text.back();
    text.erase(point);
    // A last character that is a digit was one of the decimals and goes with them: "2.00" becomes
    // "2".
    if (std::isdigit(static_cast<unsigned char>(last)) == 0) text += last;
    return text;
}

// The texts of a table, and the text as that table writes it.
struct IndexTexts {
    std::vector<std::string> texts;
    std::string text;
};

// Brings the table and the searched text into the same notation, units included, so that
// Recall_TextToIndex can compare them for plain equality. A change to one side needs the same
// change to the other.
IndexTexts TextsOf(IndexTable table, std::string text, const WaveformHeader& record) {
    IndexTexts out;
    const auto fill = [&](int count, auto textOf) {
        for (int index = 0; index < count; ++index) out.texts.push_back(LowerKilo(textOf(index)));
    };
    switch (table) {
    case IndexTable::ProbeRatio: fill(ProbeIndexCount, [](int index) { return SiText(ProbeFactor[index]); }); break;
    case IndexTable::Timebase:
        fill(TimebaseCount, [](int index) { return SiText(Hor_IndexToSecPerDiv(index)) + "s"; });
        break;
    case IndexTable::VerticalUnit:
        // The unit texts are the first entries of WaveformHeaderKeys, so moving entries there
        // changes the indices found here.
        for (const std::string_view unit : std::span(WaveformHeaderKeys).first(VerticalUnitTextCount))
            out.texts.emplace_back(unit);
        break;
    case IndexTable::VerticalScale:
        // The list of steps depends on the record, so its kind must be set before the lookup. For
        // this kind the caller passes the bare number text, and "dB" is added on both sides.
        if (record.kind == WaveformKind::Fft) {
            fill(Ref_ScaleStepCount(record), [&](int index) { return Ref_GetScaleText(record, index) + "dB"; });
            text += "dB";
        } else if (IsMathKind(record.kind) || IsSpectrum(record.kind)) {
            fill(Ref_ScaleStepCount(record), [&](int index) { return Ref_GetScaleText(record, index); });
        } else {
            fill(ScaleIndexCount, [](int index) { return SiText(NominalVoltsPerDiv[index]) + "V"; });
            text = WithoutDecimals(std::move(text)) + "V";
        }
        break;
    }
    out.text = std::move(text);
    return out;
}

}  // namespace

// Returns 0 when nothing matches, which looks the same as a match with the first entry. A caller
// that has to tell them apart must compare the value itself, as ReadSampling does.
int Recall_TextToIndex(IndexTable table, std::string text, const WaveformHeader& record) {
    const IndexTexts lookup = TextsOf(table, LowerKilo(std::move(text)), record);
    const auto found = std::ranges::find(lookup.texts, lookup.text);
    return found == lookup.texts.end() ? 0 : static_cast<int>(found - lookup.texts.begin());
}

namespace {

// Reads values and remembers the first fault. After it, reads give an empty text or 0 without
// searching, so callers can read several fields in a row and test failed() once, before they use
// the numbers. `missingKey` then names the first key that went wrong.
struct HeaderReader {
    std::string_view text;
    KeyStyle style;
    ParsedHeader parsed{};

    bool failed() const { return parsed.fault != HeaderFault::None; }

    std::string value(std::string_view key) {
        if (failed()) return {};
        auto found = style == KeyStyle::Lsf ? Recall_FindHeaderValue(text, key) : Recall_FindCsvValue(text, key);
        if (!found) {
            parsed.fault = HeaderFault::MissingKey;
            parsed.missingKey = key;
            return {};
        }
        return std::move(*found);
    }

    // Keeps an earlier fault, so the key reported is the one that failed first.
    void refuse(std::string_view key) {
        if (failed()) return;
        parsed.fault = HeaderFault::BadValue;
        parsed.missingKey = key;
    }

    // A whole number within [lowest, highest].
    long long integer(std::string_view key, long long lowest, long long highest) {
        const std::string found = value(key);
        if (failed()) return 0;
        long long number = 0;
        const auto [end, error] = std::from_chars(found.data(), found.data() + found.size(), number);
        // The number must fill the whole value: "12x" stops early and is refused, as is a leading
        // blank or plus sign. The bounds let the callers narrow the result without losing digits.
        if (error != std::errc{} || end != found.data() + found.size() || number < lowest || number > highest) {
            refuse(key);
            return 0;
        }
        return number;
    }

    // A finite number; `positive` refuses zero and less.
    double real(std::string_view key, bool positive = false) {
        const std::string found = value(key);
        if (failed()) return 0;
        char* end = nullptr;
        const double number = std::strtod(found.c_str(), &end);
        // Text after the number is allowed, which spectra need: "2.5kHz" reads as 2.5 here. A
        // refused number is still returned, so failed() must be tested before dividing by it.
        if (end == found.c_str() || !std::isfinite(number) || (positive && number <= 0)) refuse(key);
        return number;
    }
};

// The name must match in full. The "Formula" and "0" that stand for an empty formula match no
// entry and so come back as advanced math.
WaveformKind KindOfSource(std::string_view name) {
    for (std::size_t kind = 0; kind < FixedSourceNames.size(); ++kind) {
        if (name == FixedSourceNames[kind]) return static_cast<WaveformKind>(kind);
    }
    // A formula, even one that starts with a channel's name.
    return WaveformKind::AdvancedMath;
}

template <std::size_t N>
void Assign(FixedText<N>& field, std::string_view text) {
    field = FixedText<N>(text);
}

// Needs the kind in the header and a ratio above zero. The position is read twice, as a number to
// convert and as the text that a spectrum keeps.
void ReadVertical(HeaderReader& in, WaveformHeader& header, double ratio) {
    const double scale = in.real(Save_KeyText(HeaderKey::VerticalScale), true);
    const std::string positionText = in.value(Save_KeyText(HeaderKey::VerticalPosition));
    const double position = in.real(Save_KeyText(HeaderKey::VerticalPosition));
    if (in.failed()) return;
    if (HasOwnScale(header.kind)) {
        // The file holds the scale at the probe tip, the table the scale at the input: 5 V a
        // division with a ratio of 10 is the 0.5 V step.
        const double volts = scale / ratio;
        int index = -1;
        for (int step = 1; step < ScaleIndexCount; ++step) {
            // The quotient is cut to float before the comparison, so digits beyond float precision
            // do not hide a match. Entry 0 is left out here and in the search below.
            if (static_cast<float>(volts) == NominalVoltsPerDiv[step]) index = step;
        }
        header.verticalFineNumber = 0;
        // No step fits exactly, so the scale was a fine one: a step is searched and the fine
        // number makes up the rest. With a fine number other than 0, Save_ScaleField works the
        // scale out again from both.
        if (index < 0) {
            index = Hw_FindScaleIndex(volts, 1, ScaleIndexCount - 1);
            header.verticalFineNumber = static_cast<std::int16_t>(Hw_FindScaleFine(index, volts));
        }
        header.verticalScaleIndex = static_cast<std::int16_t>(index);
        // The text is formatted from the header, so step and fine number have to be stored first.
        Assign(header.verticalScale, Ref_FormatScale(header));
    } else {
        // Math and spectra find their step in the scale list of their own kind.
        if (IsMathKind(header.kind) || IsSpectrum(header.kind)) {
            header.verticalScaleIndex =
                static_cast<std::int16_t>(Recall_TextToIndex(IndexTable::VerticalScale, SiText(scale / ratio), header));
            header.verticalFineNumber = 0;
        }
        // The text keeps the scale as the file gives it, with the probe ratio in it; only the
        // lookup above divides by the ratio.
        Assign(header.verticalScale, SiText(scale));
    }
    if (!IsTimeDomain(header)) {
        header.verticalPosition = SaturateCast<std::int16_t>(position / SpectrumPositionStep);
        Assign(header.verticalPositionText, positionText);
    } else {
        // At the scale the position was written with: the slot's scale found again from the file's digits may differ
        // from it (read at that scale, one division of a fine channel came back a code low, and lower at each save
        // and recall), and of math it is no channel step.
        header.verticalPosition = SaturateCast<std::int16_t>(position / scale * CodesPerDivision);
        Assign(header.verticalPositionText, SiText(position) + "V");
    }
    // PositionField may already have added the adjustment to the written position, so keeping one
    // here could shift the trace twice.
    header.verticalAdjustment = 0;
}

// The scale and position. False when a value is missing or unreadable.
bool ReadScaleAndPosition(HeaderReader& in, WaveformHeader& header) {
    const bool spectrum = !IsTimeDomain(header);
    Assign(header.horizontalUnit, in.value(Save_KeyText(HeaderKey::HorizontalUnits)));
    const std::string scaleText = in.value(Save_KeyText(HeaderKey::HorizontalScale));
    // A time scale must be above zero because the position is divided by it below. A spectrum's is
    // not divided by, so its sign is left open.
    const double scale = in.real(Save_KeyText(HeaderKey::HorizontalScale), !spectrum);
    const std::string positionText = in.value(Save_KeyText(HeaderKey::HorizontalPosition));
    const double position = in.real(Save_KeyText(HeaderKey::HorizontalPosition));
    if (in.failed()) return false;
    if (spectrum) {
        header.timebaseIndex = 0;
        Assign(header.horizontalScale, scaleText);
        header.horizontalBase = SaturateCast<std::int32_t>(position);
        Assign(header.horizontalPositionText, positionText);
        header.horizontalPosition = 0;
    } else {
        // The lookups take a kilo in lower case, and so does the text that they were made with: "1ks".
        Assign(header.horizontalScale, LowerKilo(SiText(scale) + "s"));
        header.timebaseIndex =
            static_cast<std::int16_t>(Recall_TextToIndex(IndexTable::Timebase, header.horizontalScale.str(), header));
        // Seconds become points at 100 a division: 2 ms at 1 ms a division is 2e-3 * 100 / 1e-3 =
        // 200.
        header.horizontalBase = SaturateCast<std::int32_t>(position * PointsPerDivision / scale);
        header.horizontalPosition = header.horizontalBase;
        Assign(header.horizontalPositionText, SiText(position) + "s");
    }
    header.horizontalAdjustment = 0;
    return true;
}

// The time mode, and the last dots of a rolled record. False for a mode that a record cannot have.
bool ReadTimeMode(HeaderReader& in, WaveformHeader& header) {
    const int points = header.memoryLength;
    const std::string modeName = in.value(Save_KeyText(HeaderKey::HorizontalMode));
    if (in.failed()) return false;
    const auto mode = std::ranges::find(HorizontalModeNames, modeName);
    // "Scan Mode" stands in the table so that it can be written and keeps its place, but it is
    // refused when read.
    if (mode == HorizontalModeNames.end() || *mode == "Scan Mode") {
        in.parsed.fault = HeaderFault::UnknownMode;
        return false;
    }
    header.horizontalMode = static_cast<WaveformTimeMode>(mode - HorizontalModeNames.begin());
    // The dots are bounded by the number of points, so the memory length must be in the header by
    // now. If one of them is bad, the function still returns true, and ReadSampling stops at the
    // fault.
    if (header.horizontalMode == WaveformTimeMode::Roll) {
        header.displayLastDot =
            static_cast<std::uint32_t>(in.integer(Save_KeyText(HeaderKey::DisplayLastDotAddress), 0, points));
        header.waveformLastDot =
            static_cast<std::uint32_t>(in.integer(Save_KeyText(HeaderKey::WaveformLastDotAddress), 0, points));
        // A rolled time record is full once its last dot reaches the end: of 1000 points, dot 400
        // leaves it partly filled and dot 1000 makes it full. Spectra count as full at once.
        header.displayFull = !IsTimeDomain(header) || header.displayLastDot >= static_cast<std::uint32_t>(points);
    } else {
        header.displayLastDot = header.waveformLastDot = static_cast<std::uint32_t>(points);
        header.displayFull = true;
    }
    return true;
}

void ReadSincMode(HeaderReader& in, WaveformHeader& header) {
    const std::string sinc = in.value(Save_KeyText(HeaderKey::SincEtMode));
    if (sinc == "ET") {
        header.sincMode = 0;
    } else if (sinc == "Real Time") {
        header.sincMode = 1;
    } else if (sinc.size() > 4) {
        header.sincMode = static_cast<std::int16_t>(std::clamp(std::atoi(sinc.c_str() + 4), 0, 1000));
    }
}

// The sampling period, and the scale and position at which the record was taken.
void ReadSampling(HeaderReader& in, WaveformHeader& header) {
    const bool spectrum = !IsTimeDomain(header);
    const int points = header.memoryLength;
    const std::string periodText = in.value(Save_KeyText(HeaderKey::SamplingPeriod));
    const double period = in.real(Save_KeyText(HeaderKey::SamplingPeriod), true);
    const std::string oldScaleText = in.value(Save_KeyText(HeaderKey::HorizontalOldScale));
    const double oldScale = in.real(Save_KeyText(HeaderKey::HorizontalOldScale), !spectrum);
    const std::string oldPositionText = in.value(Save_KeyText(HeaderKey::HorizontalOldPosition));
    const double oldPosition = in.real(Save_KeyText(HeaderKey::HorizontalOldPosition));
    if (in.failed()) return;
    header.sampleRate = 1 / period;
    if (spectrum) {
        Assign(header.sampleRateText, periodText);
        // A spectrum's scale text carries its prefix ("2.5kHz"), so its number is that of the exponent form.
        const double hertzPerPoint = Save_ScaleNumber(oldScaleText) / PointsPerDivision;
        // Beyond 1000 points, 10000 points at "2.5kHz" a division, which is 25 Hz a point, with a
        // period of 1e-5 s give 2 * 10000 * 25 * 1e-5 = 5.
        header.displayStep = points <= 1000 ? 0.0f : static_cast<float>(2.0 * points * hertzPerPoint * period);
        Assign(header.horizontalOldScale, oldScaleText);
        header.captureTimebaseIndex = 0;
        header.horizontalOldPosition = SaturateCast<std::int32_t>(oldPosition);
        header.positionDifference = 0;
        Assign(header.horizontalOldPositionText, oldPositionText);
    } else {
        Assign(header.horizontalOldScale, LowerKilo(SiText(oldScale) + "s"));
        // The samples lie at the old scale's timebase; a scale that no timebase has leaves them at the shown one.
        const int captured = Recall_TextToIndex(IndexTable::Timebase, header.horizontalOldScale.str(), header);
        // The lookup answers 0 for an unknown scale too, so the time of the entry found is checked
        // against the scale, to within a thousandth. A mismatch is stored as -1.
        const bool named = std::abs(Hor_IndexToSecPerDiv(captured) - oldScale) <= oldScale * 1e-3;
        header.captureTimebaseIndex = static_cast<std::int16_t>(named ? captured : -1);
        // The number of samples to a shown point: 1 ms a division with a period of 1 us gives 1e-3
        // / 1e-6 / 100 = 10. A template is fixed at 1, because its LSF period comes from the
        // sample rate and not from the scale.
        header.displayStep =
            header.kind == WaveformKind::Template ? 1.0f : static_cast<float>(oldScale / period / PointsPerDivision);
        Assign(header.sampleRateText, SiText(header.sampleRate) + Save_RateUnitText());
        header.horizontalOldPosition = SaturateCast<std::int32_t>(oldPosition * PointsPerDivision / oldScale);
        // Widened to 64 bits before subtracting, because the difference of two 32-bit positions
        // can overflow 32 bits.
        header.positionDifference =
            SaturateCast<std::int32_t>(std::int64_t{header.horizontalBase} - header.horizontalOldPosition);
        Assign(header.horizontalOldPositionText, SiText(oldPosition) + "s");
    }
}

void ReadHorizontal(HeaderReader& in, WaveformHeader& header) {
    // Each step runs only if the one before it succeeded: an unknown mode ends the reading here,
    // and `in` carries the fault on to Recall_ParseHeader.
    if (ReadScaleAndPosition(in, header) && ReadTimeMode(in, header)) {
        ReadSincMode(in, header);
        ReadSampling(in, header);
    }
}

}  // namespace

ParsedHeader Recall_ParseHeader(std::string_view text, KeyStyle style) {
    HeaderReader in{text, style};
    WaveformHeader& header = in.parsed.header;
    const std::string format = in.value(Save_KeyText(HeaderKey::Format));
    // The tag may stand anywhere in the value; the value need not equal it.
    if (!in.failed() && format.find(WaveformFormatTag) == std::string::npos)
        in.parsed.fault = HeaderFault::NotWaveformFile;
    if (in.failed()) {
        // A missing format key is reported as a foreign file too, not as a missing key: without
        // the format there is no reason to expect the other fields.
        in.parsed.fault = HeaderFault::NotWaveformFile;
        return in.parsed;
    }
    header.memoryLength =
        static_cast<std::int32_t>(in.integer(Save_KeyText(HeaderKey::MemoryLength), 1, MaxWaveformPoints));
    header.interpolationDistance =
        static_cast<std::int16_t>(in.integer(Save_KeyText(HeaderKey::IntpDistance), -32768, 32767));
    header.triggerAddress =
        static_cast<std::int32_t>(in.integer(Save_KeyText(HeaderKey::TriggerAddress), INT32_MIN, INT32_MAX));
    Assign(header.triggerLevel, in.value(Save_KeyText(HeaderKey::TriggerLevel)));
    // Set before ReadVertical and ReadHorizontal, which choose between channel, math and spectrum
    // by it.
    header.kind = KindOfSource(in.value(Save_KeyText(HeaderKey::Source)));
    Assign(header.verticalUnit, in.value(Save_KeyText(HeaderKey::VerticalUnits)));
    header.mathOperation = static_cast<std::int8_t>(in.integer(Save_KeyText(HeaderKey::VerticalUnitsDiv), -128, 127));
    header.verticalUnitCode =
        static_cast<std::int32_t>(in.integer(Save_KeyText(HeaderKey::VerticalUnitsExtendDiv), 0, 255));
    header.probeType = static_cast<WaveformProbeType>(in.integer(Save_KeyText(HeaderKey::ProbeType), 0, 2));
    const std::string ratioText = in.value(Save_KeyText(HeaderKey::ProbeRatio));
    const double ratio = in.real(Save_KeyText(HeaderKey::ProbeRatio), true);
    if (!in.failed()) {
        Assign(header.probeRatio, LowerKilo(SiText(ratio)));
        header.probeRatioIndex =
            static_cast<std::int16_t>(Recall_TextToIndex(IndexTable::ProbeRatio, header.probeRatio.str(), header));
    }
    // After a fault the ratio can be 0 or less; 1 keeps the argument valid, and ReadVertical
    // returns before it divides.
    ReadVertical(in, header, ratio > 0 ? ratio : 1);
    ReadHorizontal(in, header);
    Assign(header.firmware, in.value(Save_KeyText(HeaderKey::Firmware)));
    const std::string time = in.value(Save_KeyText(HeaderKey::Time));
    if (in.failed()) return in.parsed;
    Assign(header.dateAndTime, time);
    Assign(header.date, std::string_view(time).substr(0, 9));
    // The first nine characters are the date, the tenth is a separator and the rest is the time.
    // The length test keeps substr from throwing on a shorter text, which leaves the time empty.
    Assign(header.time, time.size() > 10 ? std::string_view(time).substr(10) : std::string_view{});
    // Set last, after the final check for a fault, so a header that was only partly read does not
    // get the mark.
    header.validMark = ValidHeaderMark;
    return in.parsed;
}
