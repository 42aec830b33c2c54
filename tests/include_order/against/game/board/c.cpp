#include "game/core/a.h"
#include "tests/support/temp_dir.h"
#include "app/launch.h"
