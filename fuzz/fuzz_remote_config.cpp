// The remote configuration answer: whatever a server sends (the whole HTTP
// answer when the first byte is even, else the body alone, as a file source
// gives it), the fetch ends, the published intervals are whole seconds in
// range, and what was activated reads back the same on the next launch.

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "engine/app_paths.h"
#include "engine/log.h"
#include "fuzz_support.h"
#include "game/services/firebase_remote_config_mgr.h"
#include "platform/firebase.h"
#include "platform/http_get.h"
#include "platform/tasks.h"

using namespace pellix;
using platform::firebase::RemoteConfig;

namespace {

constexpr std::size_t kMaxBody = 1 << 20;

void CheckInterval(float v, const char* what) {
    if (!(v >= 0 && v <= FirebaseRemoteConfigMgr::kMaxIntervalSeconds && std::floor(v) == v))
        fuzz::Fail(std::string(what) + " is " + std::to_string(v));
}

// A launch: the defaults, one fetch from `source`, the game's handling of its end.
void Launch(const std::string& source) {
    RemoteConfig::Reset();
    FirebaseRemoteConfigMgr::Reset();
    RemoteConfig::SetSource(source);
    RemoteConfig::SetFetchTimeout(std::chrono::seconds(5));
    FirebaseRemoteConfigMgr mgr;
    mgr.Awake();
    if (!platform::Tasks::WaitIdle(std::chrono::seconds(10))) fuzz::Fail("the fetch never ended");
    platform::Tasks::JoinAll();
    if (!FirebaseRemoteConfigMgr::isFinish.load()) fuzz::Fail("the fetch ended without the flag");
    CheckInterval(FirebaseRemoteConfigMgr::timeBetween2IntersGameplay.load(), "the gameplay interval");
    CheckInterval(FirebaseRemoteConfigMgr::timeBetween2IntersGeneral.load(), "the general interval");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string answerFile = [] {
        engine::AppPaths::SetPersistentDataPath(fuzz::ScratchDir().string());
        return (fuzz::ScratchDir() / "answer.json").string();
    }();
    engine::Log::Reset();
    if (size == 0) return 0;
    std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        std::string parsed, error;
        if (!platform::http::ParseResponse(body, kMaxBody, parsed, error)) {
            if (error.empty()) fuzz::Fail("an answer refused without a reason");
            return 0;
        }
        if (parsed.size() > kMaxBody || parsed.size() > body.size()) fuzz::Fail("a body larger than its answer");
        body = std::move(parsed);
    }
    std::filesystem::remove(fuzz::ScratchDir() / RemoteConfig::kActiveFile);
    std::ofstream(answerFile, std::ios::binary | std::ios::trunc) << body;

    Launch(answerFile);
    const float gameplay = FirebaseRemoteConfigMgr::timeBetween2IntersGameplay.load();
    const float general = FirebaseRemoteConfigMgr::timeBetween2IntersGeneral.load();
    // The next launch without a source answers with what this one activated.
    Launch("");
    if (FirebaseRemoteConfigMgr::timeBetween2IntersGameplay.load() != gameplay ||
        FirebaseRemoteConfigMgr::timeBetween2IntersGeneral.load() != general)
        fuzz::Fail("the activated values read back different on the next launch");
    return 0;
}
