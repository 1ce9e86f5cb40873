#include "generator/stable_exp.h"

#include <cmath>

namespace kelvora::engine::generator {

double stable_exp(double x) {
    if (std::isnan(x)) return x;
    if (x < -745.0) return 0.0;
    if (x > 709.0) return HUGE_VAL;
    // x = k ln 2 + r with |r| <= ln 2 / 2; ln 2 split in two so that k ln 2 is
    // subtracted without losing bits.
    double const ln2_high = 6.93147180369123816490e-01;
    double const ln2_low = 1.90821492927058770002e-10;
    double const inverse_ln2 = 1.44269504088896338700e+00;
    double const k = std::floor(x * inverse_ln2 + 0.5);
    double const r = (x - k * ln2_high) - k * ln2_low;
    // Taylor series to r^14 / 14!, well below a unit in the last place for
    // |r| <= 0.35; Horner's order fixes the sequence of roundings.
    double sum = 1.0;
    for (int n = 14; n >= 1; --n) sum = 1.0 + sum * r / n;
    return std::ldexp(sum, static_cast<int>(k));
}

}  // namespace kelvora::engine::generator
