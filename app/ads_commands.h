#pragma once
/// The runner's `ads …` commands and `state`'s "ads" value: the local ad
/// network driven from a script, as a viewer and a network would.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace pellix {

class AdsCommands {
public:
    /// Empty when `args` (the words after "ads") make a valid command, else why not.
    static std::string Check(const std::vector<std::string>& args);
    /// Runs a checked command. False with `error` set when there is no local
    /// ad network; a viewer command with no advert showing only logs a warning.
    static bool Run(const std::vector<std::string>& args, std::string& error);
    /// What is loaded, what is showing, the session flag and the banner.
    static nlohmann::ordered_json State();
};

}  // namespace pellix
