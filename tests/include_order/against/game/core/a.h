#pragma once
#include <vector>
#include "engine/math.h"
#include "game/core/ads_types.h"
#include "game/screens/b.h"
