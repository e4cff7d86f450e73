#pragma once
// A curve of keys (time, value, in and out tangents) evaluated with cubic Hermite segments;
// clamped to the first and last key outside their range.
#include <cstddef>
#include <vector>

namespace hc {

struct CurveKey {
    float time = 0, value = 0, inTangent = 0, outTangent = 0;
    bool operator==(const CurveKey&) const = default;
};

struct AnimationCurve {
    std::vector<CurveKey> keys;
    // An empty curve evaluates to 0.
    float Evaluate(float t) const;
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float v);
    bool operator==(const AnimationCurve&) const = default;
};

}  // namespace hc
