// The ads settings file (--ads FILE): whatever bytes it holds, reading it
// either refuses them with a reason or gives settings the network can run on
// (every chance from 0 to 1, every time finite and bounded), never half-read.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/local_ad_network.h"

namespace {

void CheckChance(double p, const char* what) {
    if (!(p >= 0 && p <= 1)) pellix::fuzz::Fail(std::string(what) + " is no chance: " + std::to_string(p));
}

void CheckSeconds(double s, const char* what) {
    if (!(std::isfinite(s) && s >= 0 && s <= 3600))
        pellix::fuzz::Fail(std::string(what) + " is no time: " + std::to_string(s));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto config = platform::LocalAdConfig::FromJson(text, error);
    if (!config) {
        if (error.empty()) pellix::fuzz::Fail("refused without a reason");
        return 0;
    }
    if (!error.empty()) pellix::fuzz::Fail("accepted with an error: " + error);
    for (int i = 0; i < 3; ++i) {
        CheckChance(config->loadFailure[i], "loadFailure");
        CheckChance(config->showFailure[i], "showFailure");
    }
    CheckChance(config->duplicates, "duplicates");
    CheckSeconds(config->latency, "latency");
    CheckSeconds(config->interstitialSeconds, "interstitialSeconds");
    CheckSeconds(config->videoSeconds, "videoSeconds");
    CheckSeconds(config->closeAfter, "closeAfter");
    CheckSeconds(config->lateReward, "lateReward");
    CheckSeconds(config->reloadSeconds, "reloadSeconds");
    if (!config->autoplay.empty() && config->autoplay != "finish" && config->autoplay != "close")
        pellix::fuzz::Fail("autoplay '" + config->autoplay + "'");
    // The same text read twice gives the same settings (replays rely on it).
    std::string again;
    auto twice = platform::LocalAdConfig::FromJson(text, again);
    if (!twice || twice->seed != config->seed || twice->latency != config->latency)
        pellix::fuzz::Fail("a second reading differs");
    return 0;
}
