/*
 * Gives the game's source files one shared set of rotation constants.
 */
#pragma once

#include "rules/common/rotation.h"

namespace rules {

inline constexpr RotationRules kNineBall = {9, false, false, 8};

}  // namespace rules
