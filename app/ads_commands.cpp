/*
 * Turns the words of a script's ads command into calls on the installed local ad network, and
 * reports the state of the adverts as JSON. Check judges the words alone and needs no network. Run
 * indexes and dereferences them without testing again, so words must pass Check before they reach
 * Run. State gathers its values from the ads manager, its adapter, the loading overlay, the
 * network and the advert screen; where one of the first four is absent, its top-level keys are
 * still written, as false or null.
 */
#include "app/ads_commands.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "game/ads/ads_manager.h"
#include "game/ads/ironsource_adapter.h"
#include "game/ads/loading_overlay.h"
#include "platform/advert_screen.h"
#include "game/core/game_event_log.h"
#include "platform/local_ad_network.h"

namespace pellix {

namespace {
// A word added here also needs its own branch in Run, whose last case treats whatever is left as a
// click.
const char* const kViewerCommands[] = {"finish", "close", "fail", "click"};

bool IsViewerCommand(const std::string& w) {
    for (const char* c : kViewerCommands)
        if (w == c) return true;
    return false;
}
}  // namespace

std::string AdsCommands::Check(const std::vector<std::string>& args) {
    const std::string usage =
        "ads: expected 'fill banner|interstitial|rewarded on|off', 'finish', 'close', 'fail' or 'click'";
    if (args.empty()) return usage;
    if (args[0] == "fill") {
        if (args.size() != 3) return usage;
        // The parsed kind is thrown away; this test is what lets Run dereference the same
        // conversion.
        if (!platform::AdKindFromString(args[1])) return "ads fill: unknown kind '" + args[1] + "'";
        if (args[2] != "on" && args[2] != "off") return "ads fill: expected on or off, got '" + args[2] + "'";
        return {};
    }
    // Viewer words stand alone: "close now" gets the usage text.
    if (IsViewerCommand(args[0]) && args.size() == 1) return {};
    return usage;
}

bool AdsCommands::Run(const std::vector<std::string>& args, std::string& error) {
    platform::LocalAdNetwork* net = platform::InstalledLocalAdNetwork();
    if (!net) {
        error = "ads: this run has no local ad network";
        return false;
    }
    const std::string& verb = args[0];
    if (verb == "fill") {
        net->SetFill(*platform::AdKindFromString(args[1]), args[2] == "on");
        return true;
    }
    // False from the network is only logged, so the command still counts as run.
    bool done = verb == "finish"  ? net->Finish()
                : verb == "close" ? net->Close()
                : verb == "fail"  ? net->FailShowing()
                                  : net->Click();
    if (!done) engine::Log::Warning("ads " + verb + ": no advert is showing");
    return true;
}

nlohmann::ordered_json AdsCommands::State() {
    nlohmann::ordered_json j;
    j["sessionFlag"] = GameEventLog::sessionFlag;
    // A null here short-circuits each later test, so the reward and interstitial keys read false.
    AdsManager* ads = AdsManager::IsInstanceValid() ? AdsManager::instance() : nullptr;
    IronSourceAdapter* adapter = ads ? ads->Adapter() : nullptr;
    j["loading"] = LoadingOverlay::IsInstanceValid() && LoadingOverlay::instance()->IsShowing();
    j["rewardAvailable"] = ads && ads->IsRewardAvailable();
    j["rewardShowing"] = ads && ads->IsRewardShowing();
    j["interstitialReady"] = ads && ads->IsInterstitialAvailabie();
    // Without an adapter (no ads installed) the states are null, not a null text.
    j["interstitialState"] = adapter ? nlohmann::ordered_json(ToString(adapter->mInterstitialLoadState))
                                     : nlohmann::ordered_json(nullptr);
    j["bannerState"] = adapter ? nlohmann::ordered_json(ToString(adapter->mBannerLoadState))
                               : nlohmann::ordered_json(nullptr);
    platform::LocalAdNetwork* net = platform::InstalledLocalAdNetwork();
    // No network and no advert both end as null under "showing". Times are rounded to thousandths:
    // 1.23456 becomes 1235 / 1000, so 1.235.
    if (auto s = net ? net->showing() : std::nullopt) {
        j["showing"] = {{"kind", platform::ToString(s->kind)},
                        {"elapsed", std::round(s->elapsed * 1000) / 1000},
                        {"canClose", s->canClose},
                        {"rewardEarned", s->rewardEarned}};
        // The countdown as the screen draws it: its disc, number and ring.
        engine::World* world = engine::World::Current();
        // The "countdown" key exists only when the screen is found. A missing disc, number or ring
        // reads as false, empty text or 0.
        if (auto* screen = world ? world->FindObjectOfType<platform::AdvertScreen>() : nullptr) {
            const bool shown = screen->CountDownDisc && screen->CountDownDisc->activeInHierarchy();
            j["showing"]["countdown"] = {
                {"shown", shown},
                {"text", screen->CountDown ? screen->CountDown->text : ""},
                {"ring", screen->CountDownRing ? std::round(static_cast<double>(screen->CountDownRing->fillAmount) * 1000) / 1000 : 0.0}};
        }
    } else {
        j["showing"] = nullptr;
    }
    if (net) {
        platform::LocalAdNetwork::Banner b = net->banner();
        // A banner set visible before it has loaded is reported as not visible.
        j["banner"] = {{"loaded", b.loaded},
                       {"visible", b.loaded && b.visible},
                       {"edge", b.edge == platform::BannerEdge::Top ? "top" : "bottom"}};
    } else {
        j["banner"] = nullptr;
    }
    return j;
}

}  // namespace pellix
