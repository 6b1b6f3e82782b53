#pragma once

#include <string>

#include "config/ErrorCode.h"

namespace echo {

struct NonlinearParameter;

// Writes a map in the nonlinear-parameter file layout that loadFile reads:
// int32 nbX, int32 nbZ, then nbZ rows of nbX float32 (value (ix, iz) at
// ix + iz nbX). The file is written under a temporary name and renamed when
// complete. Returns 0, or 404 after a message naming the file and the reason.
ErrorCode saveNonlinearParameterFile(const NonlinearParameter& map, const std::string& fileName);

} // namespace echo
