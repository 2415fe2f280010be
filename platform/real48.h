#pragma once
// The 6-byte real of the original run time: 40 significant bits, 8-bit exponent.
// Every store rounds to that precision (round to nearest, ties to even); arithmetic on a
// loaded value happens in long double, as the coprocessor did it in 80-bit registers.
#include <cmath>

namespace platform {

class Real48 {
public:
    Real48() = default;
    Real48(long double v) : v_(round40(v)) {}  // NOLINT: stores convert implicitly
    Real48& operator=(long double v) {
        v_ = round40(v);
        return *this;
    }
    operator long double() const { return v_; }  // NOLINT: loads convert implicitly

    static long double round40(long double v) {
        if (v == 0.0L || !std::isfinite(v)) return v;
        int exp = 0;
        long double m = std::frexp(v, &exp);     // |m| in [0.5, 1)
        long double scaled = std::ldexp(m, 40);  // 40 significant bits in the integer part
        scaled = std::nearbyint(scaled);         // default rounding: to nearest, ties to even
        return std::ldexp(scaled, exp - 40);
    }

private:
    long double v_ = 0.0L;
};

}  // namespace platform
