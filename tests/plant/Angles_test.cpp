// The stems' sine and cosine against the C library's.
#include "plant/Angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Angles from across the range a stem sways and turns through, each at the
// edges of its reduction's quarter turns too, where a reduction goes wrong.
TEST(SinCos, AgreesWithTheLibraryAndRoundsToTheSameSinglePrecision) {
    const double halfPi = std::acos(0.0);
    struct Case {
        const char* name;
        double from, to;
    } const cases[] = {
        {"near zero", -1e-3, 1e-3},
        {"a turn either way", -7, 7},
        {"headings in degrees, as radians", -400 * 0.0175, 400 * 0.0175},
        {"an hour's sway", 3000, 14400},
        {"near the end of the fast range", 9.9e5, 1e6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int differing = 0;
        constexpr int kSteps = 200000;
        for (int i = 0; i <= kSteps; ++i) {
            double angles[3];
            angles[0] = c.from + (c.to - c.from) * i / kSteps;
            // The nearest quarter turn, and just either side of it.
            const double quarter = std::round(angles[0] / halfPi) * halfPi;
            angles[1] = std::nextafter(quarter, -1e9);
            angles[2] = std::nextafter(quarter, 1e9);
            for (double angle : angles) {
                double sine;
                double cosine;
                sinCos(angle, sine, cosine);
                ASSERT_NEAR(sine, std::sin(angle), 4e-16) << angle;
                ASSERT_NEAR(cosine, std::cos(angle), 4e-16) << angle;
                differing += static_cast<float>(sine) != static_cast<float>(std::sin(angle));
                differing += static_cast<float>(cosine) != static_cast<float>(std::cos(angle));
            }
        }
        // A double a few units off can round the other way only where the
        // value lies that close to halfway between two floats.
        EXPECT_LE(differing, 2);
    }
}

TEST(SinCos, IsExactWhereAStemNeedsItAndTheLibrarysBeyondItsRange) {
    double sine;
    double cosine;
    sinCos(0, sine, cosine);  // a root does not sway at all
    EXPECT_EQ(sine, 0);
    EXPECT_EQ(cosine, 1);

    for (double angle : {1e6 + 0.5, -3e7, 1e300}) {
        sinCos(angle, sine, cosine);
        EXPECT_EQ(sine, std::sin(angle)) << angle;
        EXPECT_EQ(cosine, std::cos(angle)) << angle;
    }
    for (double angle :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        sinCos(angle, sine, cosine);
        EXPECT_TRUE(std::isnan(sine) && std::isnan(cosine)) << angle;
    }
}

}  // namespace
