/*
 * Checks two helpers that share no state: a scanner that hands out bracketed fields one at a time,
 * and the conversion of a supply setting to a regulator code through the global PsuCalibration.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scope/psu/psu_calibration.h"
#include "scope/psu/psu_outputs.h"
#include "scope/storage/files/bracketed_fields.h"

namespace {

TEST(BracketedFields, TakesTheFieldsAndSkipsWhatLiesBetween) {
    const std::string_view text = "ids: [2]\n[1A2B] and [3C4D] [unclosed";
    std::size_t position = 0;
    std::vector<std::string> fields;
    while (const auto field = Fm_NextBracketedField(text, position)) fields.emplace_back(*field);
    EXPECT_EQ(fields, (std::vector<std::string>{"2", "1A2B", "3C4D"}));
    // The unclosed bracket gives no field, and the position still moves to the end.
    EXPECT_EQ(position, text.size());
}

struct CodeCase {
    int setting;
    float factor;
    int code;
};

TEST(SupplyCodes, TakeTheFactorAndStayWithinTheRegulatorsRange) {
    // The code is setting * 10 * factor, cut to a whole number and held within 50 to 600: 33 at
    // 1.02 is 336.6, so 336, and 50 at 1.25 is 625, so 600.
    const CodeCase cases[] = {
        {33, 1.0f, 330},
        {33, 1.02f, 336},
        {50, 1.25f, 600},
        {10, 0.4f, 50},
        // A factor that is no number, or not positive, counts as 1.
        {33, NAN, 330},
        {33, -1.0f, 330},
        {33, INFINITY, 330},
        {9, 1.0f, 100},
        {51, 1.0f, 500},
    };
    for (const CodeCase& c : cases) {
        PsuCalibration = Psu_DefaultCalibration();
        const int index = std::clamp(c.setting, LowestSetting, HighestSetting) - LowestSetting;
        PsuCalibration.channel[1].factors[static_cast<std::size_t>(index)] = c.factor;
        EXPECT_EQ(Psu_CodeFor(1, c.setting), c.code) << c.setting << " x " << c.factor;
        // Channel 0 keeps its default factor, so channel 1's must not reach it.
        EXPECT_EQ(Psu_CodeFor(0, std::clamp(c.setting, LowestSetting, HighestSetting)),
                  std::clamp(std::clamp(c.setting, LowestSetting, HighestSetting) * 10, 50, 600));
    }
    PsuCalibration = Psu_DefaultCalibration();
    EXPECT_STREQ(PsuCalibration.channel[0].status.data(), "[Uncalibrated]");
}

}  // namespace
