// Angle helpers shared by the stems' geometry, the camera and the falling
// branches.
#pragma once

#include <cmath>

// Takes single precision on purpose: callers hand over float angles, and the
// product is carried in double precision.
inline double degToRad(float degrees) {
    return degrees * 0.017453292519943295;
}

// The sine and the cosine of one angle in radians, within a few units in the
// last place of double precision of std::sin and std::cos, so that rounded to
// single precision, as every stem keeps them, they are the same values.
//
// It exists for speed alone. Every stem takes a sine for its sway and a sine
// and a cosine for its tip in every frame. In a browser the C library's are
// WebAssembly of their own, about 38 ns each where this pair takes 22
// (docs/PERFORMANCE.md); on the desktop the pair takes half the time of
// the library's two.
//
// The angle less the nearest multiple k of pi/2, with pi/2 in three parts
// (the first two of 33 bits, so that k times them is exact for |k| < 2^20),
// lies within pi/4 of 0, where the Taylor series to the 15th and 16th powers
// are good to 1e-16; k mod 4 picks the quadrant. Beyond 1e6 radians (a stem
// swaying for three days of play), and for what is not finite, the library's.
inline void sinCos(double radians, double& sine, double& cosine) {
    if (!(std::fabs(radians) <= 1.0e6)) {
        sine = std::sin(radians);
        cosine = std::cos(radians);
        return;
    }
    constexpr double kTwoOverPi = 0.6366197723675814;
    constexpr double kHalfPi1 = 0x1.921fb544p+0;        // pi/2 to 33 bits
    constexpr double kHalfPi2 = 0x1.0b4611a6p-34;       // the next 33 bits
    constexpr double kHalfPi3 = 0x1.3198a2e037073p-69;  // the rest
    // Rounded to the nearest whole number by the addition: 1.5 * 2^52 leaves
    // no bits for a fraction.
    constexpr double kRound = 0x1.8p52;
    const double k = (radians * kTwoOverPi + kRound) - kRound;
    const double r = ((radians - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
    const double z = r * r;
    // The series' terms after the first: -1/3!, 1/5!, ... and -1/2!, 1/4!, ...
    constexpr double kSine[] = {
        -1.0 / 6,        1.0 / 120,        -1.0 / 5040,           1.0 / 362880,
        -1.0 / 39916800, 1.0 / 6227020800, -1.0 / 1307674368000.0};
    constexpr double kCosine[] = {
        -1.0 / 2,       1.0 / 24,        -1.0 / 720,           1.0 / 40320,
        -1.0 / 3628800, 1.0 / 479001600, -1.0 / 87178291200.0, 1.0 / 20922789888000.0};
    double s = 0;
    for (int i = 6; i >= 0; --i) {
        s = kSine[i] + z * s;
    }
    s = r + r * z * s;
    double c = 0;
    for (int i = 7; i >= 0; --i) {
        c = kCosine[i] + z * c;
    }
    c = 1 + z * c;
    switch (static_cast<long>(k) & 3) {
        case 0:
            sine = s;
            cosine = c;
            break;
        case 1:
            sine = c;
            cosine = -s;
            break;
        case 2:
            sine = -s;
            cosine = -c;
            break;
        default:
            sine = -c;
            cosine = s;
            break;
    }
}
