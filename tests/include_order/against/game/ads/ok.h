#pragma once
#include "game/core/a.h"
#include "game/audio_ui/d.h"
