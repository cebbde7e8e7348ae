// The formula compiler on any text: read into keywords, checked and compiled, written back as text, and the program
// that it makes run over short records and single values.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "scope/math/formula/formula_edit.h"
#include "scope/math/formula/formula_eval.h"
#include "scope/math/formula/formula_program.h"

namespace {

// A value for every measurement of every channel but CH3.
template <std::size_t Entry>
std::optional<double> Measured(int channel) {
    if (channel == 2) return std::nullopt;
    return static_cast<double>(static_cast<int>(Entry) + channel) * 0.1;
}
template <std::size_t... Entry>
constexpr ExprMeasurementReaders ReadersOf(std::index_sequence<Entry...> /*entries*/) {
    return {&Measured<Entry>...};
}
const ExprMeasurementReaders Measurements = ReadersOf(std::make_index_sequence<ExprMeasurementCount>());

// Records of a few points, of two lengths so that mismatches arise, and one source that is off.
FormulaInputs SmallRecords() {
    static const std::array<Code, 8> rising{0, 40, 90, 128, 160, 200, 240, 255};
    static const std::array<Code, 5> flat{128, 128, 128, 0, 128};
    FormulaInputs inputs;
    for (std::size_t source = 0; source < inputs.sources.size(); ++source) {
        FormulaSource& s = inputs.sources[source];
        if (source == 3) continue;
        s.codes = source % 2 == 0 ? std::span<const Code>(rising) : std::span<const Code>(flat);
        s.voltsPerCode = 0.01f * static_cast<float>(source + 1);
        s.reference = source >= 4;
        s.sampleRate = 1e6;
    }
    inputs.variables = {1.5, -2e-3};
    inputs.pointCount = 8;
    inputs.zoomPointCount = 8;
    inputs.measurements = &Measurements;
    inputs.measureTwo = [](MeasItemId, int first, int second) -> std::optional<double> {
        return first == second ? std::nullopt : std::optional<double>(first - second);
    };
    return inputs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static FormulaEdit edit;
    edit = FormulaEdit{};
    if (Expr_Tokenize(edit, text) != 0) return 0;
    const CompileResult compiled = Expr_CompileTokens(edit);
    if (!compiled.program) return 0;
    static const FormulaInputs records = SmallRecords();
    static const bool allocated = (Math_AllocWorkBuffers(), true);
    (void)allocated;
    static std::array<std::uint16_t, 16> main, zoom;
    ExprEvalState state;
    for (int passes : {1, 2}) Expr_EvaluateWaveProgram(*compiled.program, records, state, passes, main, zoom);
    ExprLogValues values;
    Expr_EvaluateScalarProgram(*compiled.program, records, state, values);
    return 0;
}
