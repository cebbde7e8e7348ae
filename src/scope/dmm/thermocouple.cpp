/*
 * Works out thermocouple EMFs from reference polynomials and turns a measured EMF back into
 * degrees Celsius. The first call of Dmm_ThermocoupleTableOf evaluates the polynomials at the
 * whole degrees of each type's range and keeps the rounded results; the spans that it gives out
 * are what Dmm_EmfToCelsius searches. That conversion clamps the EMF to the table's end, walks to
 * the segment around it, starting from the one the caller kept from last time where it fits, and
 * interpolates.
 */
#include "scope/dmm/thermocouple.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

namespace {

// One polynomial of a type's reference function, valid up to `upTo` degrees Celsius.
struct Piece {
    double upTo;
    // An initializer_list refers to its numbers without owning them, so pieces are written in
    // place in the static table; one returned from a function would point at numbers that are
    // gone.
    std::initializer_list<double> coefficients;
};

// Picked by the value of Thermocouple, so the rows must keep that order. The pieces go up in
// temperature, because Dmm_ThermocoupleEmf takes the first that reaches far enough.
struct TypeFunction {
    // The upper end can lie inside the last piece: one table ends at 1370 while its polynomial
    // goes to 1372.
    int lowest, highest;  // degrees Celsius of the table's ends
    std::initializer_list<Piece> pieces;
};

// The type K function above 0 degrees has an added exponential term.
constexpr double KExpA0 = 0.118597600000e+00, KExpA1 = -0.118343200000e-03, KExpA2 = 0.126968600000e+03;

// clang-format off
const std::array<TypeFunction, ThermocoupleCount> Functions{{
    {0, 1820, {
        {630.615, {0.0, -2.465081834600e-04, 5.904042117100e-06, -1.325793163600e-09, 1.566829190100e-12,
                   -1.694452924000e-15, 6.299034709400e-19}},
        {1820, {-3.893816862100e+00, 2.857174747000e-02, -8.488510478500e-05, 1.578528016400e-07, -1.683534486400e-10,
                1.110979401300e-13, -4.451543103300e-17, 9.897564082100e-21, -9.379133028900e-25}}}},
    {-270, 1000, {
        {0, {0.0, 5.866550870800e-02, 4.541097712400e-05, -7.799804868600e-07, -2.580016084300e-08,
             -5.945258305700e-10, -9.321405866700e-12, -1.028760553400e-13, -8.037012362100e-16, -4.397949739100e-18,
             -1.641477635500e-20, -3.967361951600e-23, -5.582732872100e-26, -3.465784201300e-29}},
        {1000, {0.0, 5.866550871000e-02, 4.503227558200e-05, 2.890840721200e-08, -3.305689665200e-10,
                6.502440327000e-13, -1.919749550400e-16, -1.253660049700e-18, 2.148921756900e-21, -1.438804178200e-24,
                3.596089948100e-28}}}},
    {-210, 1200, {
        {760, {0.0, 5.038118781500e-02, 3.047583693000e-05, -8.568106572000e-08, 1.322819529500e-10,
               -1.705295833700e-13, 2.094809069700e-16, -1.253839533600e-19, 1.563172569700e-23}},
        {1200, {2.964562568100e+02, -1.497612778600e+00, 3.178710392400e-03, -3.184768670100e-06, 1.572081900400e-09,
                -3.069136905600e-13}}}},
    {-270, 1370, {
        {0, {0.0, 3.945012802500e-02, 2.362237359800e-05, -3.285890678400e-07, -4.990482877700e-09,
             -6.750905917300e-11, -5.741032742800e-13, -3.108887289400e-15, -1.045160936500e-17, -1.988926687800e-20,
             -1.632269748600e-23}},
        {1372, {-1.760041368600e-02, 3.892120497500e-02, 1.855877003200e-05, -9.945759287400e-08, 3.184094571900e-10,
                -5.607284488900e-13, 5.607505905900e-16, -3.202072000300e-19, 9.715114715200e-23,
                -1.210472127500e-26}}}},
    {-270, 1300, {
        {0, {0.0, 2.615910596200e-02, 1.095748422800e-05, -9.384111155400e-08, -4.641203975900e-11,
             -2.630335771600e-12, -2.265343800300e-14, -7.608930079100e-17, -9.341966783500e-20}},
        {1300, {0.0, 2.592939460100e-02, 1.571014188000e-05, 4.382562723700e-08, -2.526116979400e-10,
                6.431181933900e-13, -1.006347151900e-15, 9.974533899200e-19, -6.086324560700e-22, 2.084922933900e-25,
                -3.068219615100e-29}}}},
    {-50, 1768, {
        {1064.18, {0.0, 5.289617297650e-03, 1.391665897820e-05, -2.388556930170e-08, 3.569160010630e-11,
                   -4.623476662980e-14, 5.007774410340e-17, -3.731058861910e-20, 1.577164823670e-23,
                   -2.810386252510e-27}},
        {1664.5, {2.951579253160e+00, -2.520612513320e-03, 1.595645018650e-05, -7.640859475760e-09,
                  2.053052910240e-12, -2.933596681730e-16}},
        {1768.1, {1.522321182090e+02, -2.688198885450e-01, 1.712802804710e-04, -3.458957064530e-08,
                  -9.346339710460e-15}}}},
    {-50, 1768, {
        {1064.18, {0.0, 5.403133086310e-03, 1.259342897400e-05, -2.324779686890e-08, 3.220288230360e-11,
                   -3.314651963890e-14, 2.557442517860e-17, -1.250688713930e-20, 2.714431761450e-24}},
        {1664.5, {1.329004440850e+00, 3.345093113440e-03, 6.548051928180e-06, -1.648562592090e-09,
                  1.299896051740e-14}},
        {1768.1, {1.466282326360e+02, -2.584305167520e-01, 1.636935746410e-04, -3.304390469870e-08,
                  -9.432236906120e-15}}}},
    {-270, 400, {
        {0, {0.0, 3.874810636400e-02, 4.419443434700e-05, 1.184432310500e-07, 2.003297355400e-08,
             9.013801955900e-10, 2.265115659300e-11, 3.607115420500e-13, 3.849393988300e-15, 2.821352192500e-17,
             1.425159477900e-19, 4.876866228600e-22, 1.079553927000e-24, 1.394502706200e-27, 7.979515392700e-31}},
        {400, {0.0, 3.874810636400e-02, 3.329222788000e-05, 2.061824340400e-07, -2.188225684600e-09,
               1.099688092800e-11, -3.081575877200e-14, 4.547913529000e-17, -2.751290167300e-20}}}},
}};
// clang-format on

constexpr double MillivoltStep = 1e-3;  // the tables' resolution

// The coefficients start with the constant term, so a leading 0.0 makes the sum exactly 0 at 0
// degrees.
double Polynomial(std::initializer_list<double> coefficients, double t) {
    double sum = 0, power = 1;
    for (const double c : coefficients) {
        sum += c * power;
        power *= t;
    }
    return sum;
}

struct Tables {
    std::vector<float> positive, negative;
};

Tables Build(Thermocouple type) {
    const TypeFunction& function = Functions[static_cast<int>(type)];
    const auto entry = [&](int celsius) {
        const double emf = Dmm_ThermocoupleEmf(type, celsius);
        // 1.2773 mV becomes 1.277. Rounding can make neighbours equal where the curve is flat, and
        // the search has to step over them.
        return static_cast<float>(std::round(emf / MillivoltStep) * MillivoltStep);
    };
    Tables tables;
    for (int t = 0; t <= function.highest; ++t) tables.positive.push_back(entry(t));
    // Magnitudes let one search, which expects rising entries, serve both halves: entry 5 is for
    // -5 degrees.
    for (int t = 0; t >= function.lowest; --t) tables.negative.push_back(std::abs(entry(t)));
    // The loop above has still stored the entry for 0 degrees; with it cleared the half is empty,
    // and Dmm_EmfToCelsius answers 0 for a negative EMF.
    if (function.lowest == 0) tables.negative.clear();
    return tables;
}

// Index i with t[i] <= x < t[i + 1], walked from `start`; runs of equal entries are stepped over.
int Dmm_ThermoFindSegment(std::span<const float> t, float x, int start) {
    int i = start;
    // The last index that still has a right-hand neighbour, so t[i + 1] stays inside the table;
    // this needs at least two entries.
    const int last = static_cast<int>(t.size()) - 2;
    // The count bounds the walk whatever the entries hold. With 0, 0.050, 0.101, 0.151 and x =
    // 0.12 it goes from 0 to 1 to 2 and stops, as 0.12 is below 0.151.
    for (std::size_t steps = 0; steps <= 2 * t.size(); ++steps) {
        if (x < t[i] && i > 0)
            --i;
        else if (x >= t[i + 1] && i < last)
            ++i;
        else
            break;
    }
    return i;
}

}  // namespace

double Dmm_ThermocoupleEmf(Thermocouple type, double celsius) {
    const TypeFunction& function = Functions[static_cast<int>(type)];
    const Piece* piece = &*function.pieces.begin();
    // A boundary belongs to the lower piece, and a temperature beyond the last limit keeps the
    // last piece, which then extrapolates.
    for (const Piece& candidate : function.pieces) {
        piece = &candidate;
        if (celsius <= candidate.upTo) break;
    }
    double emf = Polynomial(piece->coefficients, celsius);
    // Just above 0 the term is about 0.0176 mV and cancels the piece's constant of -0.0176, so the
    // curve joins the lower piece, which gives 0 at 0 degrees.
    if (type == Thermocouple::K && celsius > 0) emf += KExpA0 * std::exp(KExpA1 * std::pow(celsius - KExpA2, 2));
    return emf;
}

ThermocoupleTable Dmm_ThermocoupleTableOf(Thermocouple type) {
    // Static, so the spans returned stay valid until the program ends; the language runs the
    // initialiser once even when threads arrive together.
    static const std::array<Tables, ThermocoupleCount> all = [] {
        std::array<Tables, ThermocoupleCount> built;
        for (int n = 0; n < ThermocoupleCount; ++n) built[n] = Build(static_cast<Thermocouple>(n));
        return built;
    }();
    const Tables& tables = all[static_cast<int>(type)];
    return {tables.positive, tables.negative};
}

ClampedEmf Dmm_ThermoClamp(std::span<const float> half, float magnitude) {
    // The end itself counts as limited, so a magnitude that passes is below the last entry and the
    // search has a segment for it. The half must not be empty.
    if (magnitude >= half.back()) return {half.back(), true};
    return {magnitude, false};
}

float Dmm_EmfToCelsius(ThermocoupleTable table, float emf, int& segment) {
    // Infinities read 0 here as well, not the table's end, and `segment` stays as it was.
    if (!std::isfinite(emf) || emf == 0) return 0;
    const bool below = emf < 0;
    if (below && table.negative.size() < 2) return 0;
    const std::span<const float> t = below ? table.negative : table.positive;
    const int top = static_cast<int>(t.size()) - 1;
    const auto [x, limited] = Dmm_ThermoClamp(t, std::abs(emf));
    if (limited) return below ? -float(top) : float(top);

    int start = std::min(static_cast<int>(t.size()) / 2, top - 1);
    // An index from the other half or another type may not fit this table, and then the search
    // begins in the middle: 900 does not fit a half of 270 degrees, so it starts at 271 / 2 = 135.
    if (segment > 0 && segment < top) start = segment;
    const int i = Dmm_ThermoFindSegment(t, x, start);
    segment = i;
    const float span = t[i + 1] - t[i];
    // An EMF of 1.303 between 1.277 at 25 degrees and 1.329 at 26 gives 0.026 / 0.052 = 0.5, so
    // 25.5. A span of 0 would divide by zero and adds nothing instead.
    const float fraction = span > 0 ? (x - t[i]) / span : 0;
    const float celsius = static_cast<float>(i) + fraction;
    return below ? -celsius : celsius;
}
