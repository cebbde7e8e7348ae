/*
 * Computes forward and inverse complex transforms in Q15 or Q31 from one set of templates. Making
 * a plan does the floating-point work once, filling the twiddle table; running it uses integers
 * alone and recurses through the plan's factor pairs. The deepest level copies inputs into the
 * output in scattered order, and each level on the way back combines its blocks in place there.
 * Input and output must therefore be separate buffers.
 */
#include "scope/math/fixed_fft.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// The arithmetic of one sample format: products of two samples are rounded back by the fraction bits.
template <class Sample>
struct Fixed {
    using Wide = std::int64_t;
    static constexpr int FractionBits = std::numeric_limits<Sample>::digits;  // 15 or 31
    static constexpr Wide Largest = std::numeric_limits<Sample>::max();

    // Keeps the low bits and does not saturate, so headroom has to come from the division before
    // each butterfly.
    static Sample Narrow(Wide x) { return static_cast<Sample>(x); }
    // Halves go upward, also below zero: in Q15 a product worth 1.5 units gives 2 and one worth
    // -1.5 gives -1.
    static Wide Round(Wide product) { return (product + (Wide{1} << (FractionBits - 1))) >> FractionBits; }
    static Sample Mul(Sample a, Sample b) { return Narrow(Round(Wide{a} * b)); }

    using C = FixedComplex<Sample>;
    static C Add(C a, C b) { return {Narrow(Wide{a.re} + b.re), Narrow(Wide{a.im} + b.im)}; }
    static C Sub(C a, C b) { return {Narrow(Wide{a.re} - b.re), Narrow(Wide{a.im} - b.im)}; }
    // Both products are summed at full width, so each component is rounded once.
    static C Mul(C a, C w) {
        return {Narrow(Round(Wide{a.re} * w.re - Wide{a.im} * w.im)),
                Narrow(Round(Wide{a.re} * w.im + Wide{a.im} * w.re))};
    }
    // The division of a stage by its radix, as a product with the largest sample over the radix.
    static C Divide(C c, int radix) {
        // The quotient is truncated: in Q15 radix 4 gives 8191, a little under a quarter, so 20000
        // becomes 4999.
        const auto scale = static_cast<Sample>(Largest / radix);
        return {Mul(c.re, scale), Mul(c.im, scale)};
    }
};

template <class Sample>
FixedFftPlan<Sample> MakePlan(int nfft, bool inverse, std::span<const int> factors) {
    FixedFftPlan<Sample> plan;
    plan.nfft = nfft;
    plan.inverse = inverse ? 1 : 0;
    // The unused tail stays 0, but the recursion stops at a remaining length of 1, not at a 0, so
    // the list must contain that pair.
    std::ranges::copy(factors.first(std::min(factors.size(), plan.factors.size())), plan.factors.begin());
    // The full scale of the format: 2^15 or 2^31, which the largest sample is one short of.
    const double scale = std::ldexp(1.0, Fixed<Sample>::FractionBits);
    const double sign = inverse ? 1.0 : -1.0;
    // The clamp matters for cos 0: in Q15 it scales to 32768 and is stored as 32767, while -1 fits
    // exactly as -32768.
    const auto rounded = [](double x) {
        constexpr double Lowest = std::numeric_limits<Sample>::min(), Highest = std::numeric_limits<Sample>::max();
        return static_cast<Sample>(std::clamp(std::floor(x + 0.5), Lowest, Highest));
    };
    plan.twiddles.resize(static_cast<std::size_t>(nfft));
    for (int k = 0; k < nfft; ++k) {
        const double phase = sign * 2 * std::numbers::pi * k / nfft;
        plan.twiddles[static_cast<std::size_t>(k)] = {rounded(scale * std::cos(phase)),
                                                      rounded(scale * std::sin(phase))};
    }
    return plan;
}

template <class Sample>
class Transform {
public:
    using F = Fixed<Sample>;
    using C = FixedComplex<Sample>;

    explicit Transform(const FixedFftPlan<Sample>& plan) : plan_(plan) {}

    // Decimation in time: the sub-transforms of every radix-th input first, then this stage's butterflies over them.
    void run(C* out, const C* in, std::size_t stride, const int* factor) const {
        // With pairs (4, 5), (5, 1) and 20 points, the first sub-transform takes inputs 0, 4, 8,
        // 12, 16 into outputs 0..4, the next starts at input 1 and fills 5..9.
        const int radix = factor[0], m = factor[1];
        C* const begin = out;
        C* const end = out + radix * m;
        if (m == 1) {
            for (; out != end; ++out, in += stride) *out = *in;
        } else {
            for (; out != end; out += m, in += stride)
                run(out, in, stride * static_cast<std::size_t>(radix), factor + 2);
        }
        // A radix other than 4 is run as 5.
        if (radix == 4) return butterfly4(begin, stride, m);
        butterfly5(begin, stride, m);
    }

private:
    // A stage steps through the full-length table by its stride. Since stride x radix x m is the
    // plan's length, the highest index, 4(m - 1) x stride, stays inside without wrapping.
    C twiddle(std::size_t index) const { return plan_.twiddles[index]; }

    void butterfly4(C* out, std::size_t stride, int m) const {
        for (int u = 0; u < m; ++u, ++out) {
            const std::size_t k = static_cast<std::size_t>(u) * stride;
            C& a = out[0];
            C& b = out[m];
            C& c = out[2 * m];
            C& d = out[3 * m];
            a = F::Divide(a, 4);
            const C s0 = F::Mul(F::Divide(b, 4), twiddle(k));
            const C s1 = F::Mul(F::Divide(c, 4), twiddle(2 * k));
            const C s2 = F::Mul(F::Divide(d, 4), twiddle(3 * k));
            // a and c are references into the output: this difference must be taken before a is
            // overwritten, and c before a's second update.
            const C s5 = F::Sub(a, s1);
            a = F::Add(a, s1);
            const C s3 = F::Add(s0, s2);
            const C s4 = F::Sub(s0, s2);
            c = F::Sub(a, s3);
            a = F::Add(a, s3);
            // The quarter turn of s4, by the direction of the plan.
            const C turned =
                plan_.inverse ? C{static_cast<Sample>(-s4.im), s4.re} : C{s4.im, static_cast<Sample>(-s4.re)};
            b = F::Add(s5, turned);
            d = F::Sub(s5, turned);
        }
    }

    void butterfly5(C* out, std::size_t stride, int m) const {
        // These are the first and second fifth-roots of unity. Their signs come from the plan's
        // table, so this butterfly needs no test of the direction.
        const C ya = twiddle(stride * static_cast<std::size_t>(m));
        const C yb = twiddle(stride * 2 * static_cast<std::size_t>(m));
        // Widened again so that the sums and negations below happen in 64 bits before narrowing.
        const auto mul = [](Sample a, Sample b) { return typename F::Wide{F::Mul(a, b)}; };
        for (int u = 0; u < m; ++u, ++out) {
            const std::size_t k = static_cast<std::size_t>(u) * stride;
            std::array<C*, 5> f{out, out + m, out + 2 * m, out + 3 * m, out + 4 * m};
            for (C* p : f) *p = F::Divide(*p, 5);
            const C s0 = *f[0];
            const C s1 = F::Mul(*f[1], twiddle(k));
            const C s2 = F::Mul(*f[2], twiddle(2 * k));
            const C s3 = F::Mul(*f[3], twiddle(3 * k));
            const C s4 = F::Mul(*f[4], twiddle(4 * k));
            // Roots 1 and 4, like 2 and 3, are conjugates, so sums need only the real parts of ya
            // and yb and differences only the imaginary ones.
            const C s7 = F::Add(s1, s4), s10 = F::Sub(s1, s4);
            const C s8 = F::Add(s2, s3), s9 = F::Sub(s2, s3);
            *f[0] = {F::Narrow(typename F::Wide{s0.re} + s7.re + s8.re),
                     F::Narrow(typename F::Wide{s0.im} + s7.im + s8.im)};
            const C s5{F::Narrow(s0.re + mul(s7.re, ya.re) + mul(s8.re, yb.re)),
                       F::Narrow(s0.im + mul(s7.im, ya.re) + mul(s8.im, yb.re))};
            const C s6{F::Narrow(mul(s10.im, ya.im) + mul(s9.im, yb.im)),
                       F::Narrow(-mul(s10.re, ya.im) - mul(s9.re, yb.im))};
            *f[1] = F::Sub(s5, s6);
            *f[4] = F::Add(s5, s6);
            // Outputs 2 and 3 double the angles: ya gives way to yb, and yb to the conjugate of
            // ya, hence the changed sign on the ya.im terms.
            const C s11{F::Narrow(s0.re + mul(s7.re, yb.re) + mul(s8.re, ya.re)),
                        F::Narrow(s0.im + mul(s7.im, yb.re) + mul(s8.im, ya.re))};
            const C s12{F::Narrow(-mul(s10.im, yb.im) + mul(s9.im, ya.im)),
                        F::Narrow(mul(s10.re, yb.im) - mul(s9.re, ya.im))};
            *f[2] = F::Add(s11, s12);
            *f[3] = F::Sub(s11, s12);
        }
    }

    // Held by reference, so the plan must outlive the transform.
    const FixedFftPlan<Sample>& plan_;
};

template <class Sample>
void Run(const FixedFftPlan<Sample>& plan, std::span<const FixedComplex<Sample>> in,
         std::span<FixedComplex<Sample>> out) {
    // Short spans leave the output untouched and report nothing; in longer ones only the first
    // nfft elements are used.
    if (plan.nfft <= 0 || in.size() < static_cast<std::size_t>(plan.nfft) ||
        out.size() < static_cast<std::size_t>(plan.nfft))
        return;
    Transform<Sample>(plan).run(out.data(), in.data(), 1, plan.factors.data());
}

}  // namespace

Q15Plan Fft_MakeQ15Plan(int nfft, bool inverse, std::span<const int> factors) {
    return MakePlan<std::int16_t>(nfft, inverse, factors);
}

Q31Plan Fft_MakeQ31Plan(int nfft, bool inverse, std::span<const int> factors) {
    return MakePlan<std::int32_t>(nfft, inverse, factors);
}

// The scaling by the length stays in the result: a constant input of 1000 leaves about 1000 in
// out[0], not 1000 x nfft.
void Fft_RunFixed(const Q15Plan& plan, std::span<const FixedComplex<std::int16_t>> in,
                  std::span<FixedComplex<std::int16_t>> out) {
    Run(plan, in, out);
}

void Fft_RunFixed(const Q31Plan& plan, std::span<const FixedComplex<std::int32_t>> in,
                  std::span<FixedComplex<std::int32_t>> out) {
    Run(plan, in, out);
}
