/*
 * Checks the thermocouple tables against published values and against the reference function at
 * every degree, then the conversion from millivolts to degrees that reads them. A table has two
 * halves, both indexed by the distance from 0 degrees, and the negative half stores magnitudes, so
 * a reader puts the sign back. The conversion works with a segment variable that the caller passes
 * from call to call, and -1 starts it afresh.
 */
#include "scope/dmm/thermocouple.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Check {
    Thermocouple type;
    int celsius;
    double millivolts;  // the published tables
};

// Published values, to 0.001 mV.
constexpr Check PublishedChecks[] = {
    {Thermocouple::K, 100, 4.096}, {Thermocouple::K, 1000, 41.276}, {Thermocouple::K, -100, -3.554},
    {Thermocouple::J, 100, 5.269}, {Thermocouple::T, 100, 4.279},   {Thermocouple::T, -200, -5.603},
    {Thermocouple::E, 100, 6.319}, {Thermocouple::N, 100, 2.774},   {Thermocouple::R, 100, 0.647},
    {Thermocouple::S, 100, 0.646}, {Thermocouple::S, 1000, 9.587},  {Thermocouple::B, 1000, 4.834},
};

TEST(Thermocouple, TablesHoldThePublishedValues) {
    for (const Check& check : PublishedChecks) {
        const ThermocoupleTable table = Dmm_ThermocoupleTableOf(check.type);
        const float entry = check.celsius >= 0 ? table.positive[check.celsius] : -table.negative[-check.celsius];
        EXPECT_NEAR(entry, check.millivolts, 1e-6) << static_cast<int>(check.type) << " at " << check.celsius;
    }
}

TEST(Thermocouple, EveryEntryIsItsReferenceFunctionRoundedToAMicrovolt) {
    // Indexed by the type's number. Degree 0 has an entry too, so 1371 entries end at 1370.
    constexpr std::size_t Positive[] = {1821, 1001, 1201, 1371, 1301, 1769, 1769, 401};
    constexpr std::size_t Negative[] = {0, 271, 211, 271, 271, 51, 51, 271};
    std::size_t entries = 0;
    for (int n = 0; n < ThermocoupleCount; ++n) {
        const auto type = static_cast<Thermocouple>(n);
        const ThermocoupleTable table = Dmm_ThermocoupleTableOf(type);
        ASSERT_EQ(table.positive.size(), Positive[n]);
        ASSERT_EQ(table.negative.size(), Negative[n]);
        // Rounds the magnitude and then restores the sign, so halves go away from zero on both
        // sides: -3.5536 becomes -3.554.
        const auto rounded = [&](int t) {
            const double emf = Dmm_ThermocoupleEmf(type, t);
            return static_cast<float>((emf < 0 ? -1 : 1) * std::floor(std::abs(emf) * 1000 + 0.5) / 1000);
        };
        for (std::size_t t = 0; t < table.positive.size(); ++t) ASSERT_EQ(table.positive[t], rounded(int(t))) << n;
        for (std::size_t t = 0; t < table.negative.size(); ++t)
            ASSERT_EQ(table.negative[t], std::abs(rounded(-int(t))));
        entries += table.positive.size() + table.negative.size();
    }
    EXPECT_EQ(entries, 12'031u);
}

TEST(Thermocouple, ConvertsByInterpolationAndClampsAtTheTableEnds) {
    int segment = -1;
    const ThermocoupleTable k = Dmm_ThermocoupleTableOf(Thermocouple::K);
    EXPECT_FLOAT_EQ(Dmm_EmfToCelsius(k, 4.096f, segment), 100);
    // Halfway between two neighbouring entries must give half a degree.
    EXPECT_NEAR(Dmm_EmfToCelsius(k, (k.positive[250] + k.positive[251]) / 2, segment), 250.5, 1e-3);
    EXPECT_FLOAT_EQ(Dmm_EmfToCelsius(k, 60, segment), 1370);
    // A change of sign keeps the search inside the negative table.
    EXPECT_FLOAT_EQ(Dmm_EmfToCelsius(k, -3.554f, segment), -100);
    EXPECT_FLOAT_EQ(Dmm_EmfToCelsius(Dmm_ThermocoupleTableOf(Thermocouple::T), -7, segment), -270);
    segment = -1;
    // Type B has no negative entries, so a negative voltage ends at 0.
    EXPECT_FLOAT_EQ(Dmm_EmfToCelsius(Dmm_ThermocoupleTableOf(Thermocouple::B), -1, segment), 0);
    EXPECT_FLOAT_EQ(Dmm_EmfToCelsius(Dmm_ThermocoupleTableOf(Thermocouple::B), NAN, segment), 0);
    // The segment left by the NaN must still lead to the right entry.
    EXPECT_NEAR(Dmm_EmfToCelsius(Dmm_ThermocoupleTableOf(Thermocouple::B), 4.834f, segment), 1000, 1e-3);
    segment = -1;
    const float r = Dmm_EmfToCelsius(Dmm_ThermocoupleTableOf(Thermocouple::R), 10, segment);
    // Reset so that both types are searched from the same start, and a difference comes from their
    // tables alone.
    segment = -1;
    const float s = Dmm_EmfToCelsius(Dmm_ThermocoupleTableOf(Thermocouple::S), 10, segment);
    EXPECT_NE(r, s);
}

}  // namespace
