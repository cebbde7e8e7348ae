// The data log's reader of the math source: what it reads, and the scale refresh that each reading asks of a formula.
#include <gtest/gtest.h>

#include <array>

#include "scope/acq/code.h"
#include "scope/acq/sample_record.h"
#include "scope/apps/dlog/dlog_run.h"
#include "scope/math/formula/formula_eval.h"

namespace {

struct DlogMathReader : testing::Test {
    void TearDown() override {
        AcqSampleRecords.back() = {};
        MathAutoRangePasses = 0;
    }
};

// Whether the math trace holds a point or not, a reading leaves the formula's automatic scale one pass, whatever was
// left of it, so that its next conversion brings the scale and its text up to date.
TEST_F(DlogMathReader, EachReadingLeavesTheFormulaOnePassOfItsScale) {
    std::array<Code, 4> samples{CentreCode + 50, 0, 0, 0};
    struct Case {
        bool shown;
        int passesBefore;
        bool valid;
    };
    for (const Case c : {Case{false, 0, false}, Case{true, 0, true}, Case{true, 2, true}}) {
        SCOPED_TRACE(testing::Message() << c.shown << " " << c.passesBefore);
        SampleRecord& math = AcqSampleRecords.back();
        math = {};
        math.shown = c.shown;
        math.sequence = 1;
        math.samples = samples;
        MathAutoRangePasses = c.passesBefore;
        EXPECT_EQ(Dlog_ReadMath().valid, c.valid);
        EXPECT_EQ(MathAutoRangePasses, 1);
    }
}

}  // namespace
