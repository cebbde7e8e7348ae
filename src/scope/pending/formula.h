// The formula engine: idle answers until they are built.
#pragma once

inline void Math_EvaluateAdvanced() {}
