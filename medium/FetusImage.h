#pragma once

namespace echo {

inline constexpr int kFetusImageRows = 195; // row 0 at the first depth, the last row at the last
inline constexpr int kFetusImageColumns =
    256; // column 0 at -x half width, the last at +x half width

// Grey-level picture of a fetus in the womb used by the "Fetus" phantom: whole
// levels 0...255, 107 for the surrounding tissue, 0 for the echo-free amniotic
// fluid and 255 for bone.
extern const float kFetusImage[kFetusImageRows][kFetusImageColumns];

} // namespace echo
