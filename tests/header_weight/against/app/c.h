#pragma once
#include <string>
  #  include <CLI/CLI.hpp>
