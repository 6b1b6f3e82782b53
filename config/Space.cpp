/*
 * Empties the grid's three coordinate axes; counts and lengths stay.
 */
#include "config/Space.h"

namespace echo {

void Space::release() {
  xAxis = {};
  zAxis = {};
  tAxis = {};
}

} // namespace echo
