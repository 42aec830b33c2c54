#pragma once
#include "game/core/a.h"
#include "game/board/c.h"
#include "platform/tasks.h"
#include "nlohmann/json.hpp"
