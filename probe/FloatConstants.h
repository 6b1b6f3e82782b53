#pragma once

namespace echo {

// π and 2π as the 32-bit values the probe geometry and the window formulas use.
inline constexpr float kPiFloat = 3.1415927f;
inline constexpr float kTwoPiFloat = 6.2831855f;

} // namespace echo
