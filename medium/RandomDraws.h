#pragma once

namespace echo {

// Draws of the phantom generators from the standard rand() generator, seeded
// by the Scatterers constructor. A draw is a 15-bit value 0...32767 whatever
// the width of the platform's rand().

// u = draw / 32767 in single precision, in [0, 1].
float uniformDraw();

// Box-Muller normal deviate with the constant 6.2832 standing for 2 pi: the
// cosine, the logarithm and the square root are taken in double and each
// result rounded to float.
float gaussianDraw();

} // namespace echo
