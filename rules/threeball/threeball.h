/*
 * Holds the three-ball rule values shared by module and referee.
 */
#pragma once

#include "rules/common/rotation.h"

namespace rules {

inline constexpr RotationRules kThreeBall = {3, true, false, 2};

}  // namespace rules
