#pragma once
#include "engine/log.h"
#include "game/core/a.h"
