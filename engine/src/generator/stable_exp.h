#pragma once

namespace kelvora::engine::generator {

// e^x computed with additions, multiplications and exact scaling only, so the
// native and the WebAssembly builds agree to the last bit (the C library's
// exp() may differ between them). Accurate to a few units in the last place.
double stable_exp(double x);

}  // namespace kelvora::engine::generator
