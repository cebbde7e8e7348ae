// Measurement replies of the remote interface, read as numbers, and a wait for several of them at once.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "system/instrument.h"

// A reply such as "1.000kHz", "-2.04V", "49.65%" or "400.0ns" in its base unit; empty for "?" and "Ch Off".
inline std::optional<double> ValueOf(const std::string& text) {
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return std::nullopt;
    const std::string unit(end);
    static const std::map<char, double> Prefixes{{'p', 1e-12}, {'n', 1e-9}, {'u', 1e-6}, {'m', 1e-3},
                                                 {'k', 1e3},   {'M', 1e6},  {'G', 1e9}};
    if (unit.size() >= 2 && Prefixes.contains(unit[0])) return number * Prefixes.at(unit[0]);
    return number;
}

struct Expected {
    const char* query;
    double value;
    double tolerance;  // absolute, in the base unit
};

// Every item within its tolerance at once, or the replies of the last try.
inline testing::AssertionResult MeasuresAll(Instrument& scope, const std::vector<Expected>& expected) {
    std::string replies;
    const bool ok = Eventually(
        [&] {
            replies.clear();
            bool all = true;
            for (const Expected& e : expected) {
                const std::string reply = scope.scpi().query(std::string(":MEASure:") + e.query + "?");
                replies += std::string(e.query) + "=" + reply + " ";
                const auto value = ValueOf(reply);
                all = all && value && std::abs(*value - e.value) <= e.tolerance;
            }
            return all;
        },
        20s);
    if (ok) return testing::AssertionSuccess();
    return testing::AssertionFailure() << replies;
}
