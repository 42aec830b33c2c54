#include "game/scenes/game_app.h"

#include <algorithm>
#include <thread>

#include "engine/app_paths.h"
#include "engine/application.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/process_state.h"
#include "engine/random.h"
#include "engine/render_components.h"
#include "engine/screen.h"
#include "engine/scene_manager.h"
#include "engine/wall_clock.h"
#include "game/ads/game_time_hold.h"
#include "game/ads/layer_state.h"
#include "game/ads/main_thread_dispatcher.h"
#include "game/ads/splash_ad_callback.h"
#include "game/audio_ui/audio_system.h"
#include "game/audio_ui/layer_state.h"
#include "game/audio_ui/vibrate_manager.h"
#include "game/board/game_manager.h"
#include "game/core/layer_state.h"
#include "game/persistence/layer_state.h"
#include "game/persistence/save_game_manager.h"
#include "game/persistence/utility.h"
#include "game/replay/game_recorder.h"
#include "game/scenes/game_scene.h"
#include "game/scenes/launch_settings.h"
#include "game/core/services.h"
#include "game/scenes/loading_scene.h"
#include "game/screens/layer_state.h"
#include "game/screens/sign_in_notice.h"
#include "game/screens/state_manager.h"
#include "game/services/firebase_instance.h"
#include "game/services/layer_state.h"
#include "game/services/firebase_messaging.h"
#include "game/services/firebase_remote_config_mgr.h"
#include "game/core/game_event_log.h"
#include "game/services/game_services.h"
#include "game/services/google_player_service_mgr.h"
#include "game/services/rating_cotroller.h"
#include "game/services/scene_loader.h"
#include "game/services/tracking_manager.h"
#include "platform/publisher_kit.h"

namespace pellix {

namespace {

/// Each layer's process-wide state back to its start, lowest first, so that
/// one game in a process starts as a fresh process would. A layer that keeps
/// such state gives one reset call for all of it, named here.
void ResetProcessState() {
    engine::ResetProcessState();
    ResetCoreState();
    ResetPersistenceState();
    ResetAudioUiState();
    ResetAdsState();
    ResetServicesState();
    ResetScreensState();
}

}  // namespace

GameApp::GameApp(const GameOptions& options) : options_(options) {
    ResetProcessState();
    engine::Random::InitState(options.seed);
    engine::Application::SetHeadless(options.headless);
    // The ads and the services sit below the screens: these are the screens'
    // answers to them.
    GameTimeHold::SetKeeper({
        [](const char* holder, bool held) {
            if (StateManager::IsInstanceValid()) StateManager::instance()->HoldTime(holder, held);
        },
        [](const char* holder) {
            if (!StateManager::IsInstanceValid()) return false;
            std::vector<std::string> holders = StateManager::instance()->TimeHolders();
            return std::find(holders.begin(), holders.end(), holder) != holders.end();
        }});
    GooglePlayerServiceMgr::SetScreens({&SignInNotice::Show, [] {
        if (StateManager* screens = StateManager::instance())
            screens->LoadPopup(GooglePlayerServiceMgr::kLeaderboardPopup, true);
    }});
    // Installed before the scene is built, so that the board's start-up reaches them.
    if (options.makeServices) Services::Install(options.makeServices());
    else Services::Install(options.gameServices ? std::make_unique<GameServices>(nullptr) : nullptr);
    if (!options.dataDir.empty()) engine::AppPaths::SetPersistentDataPath(options.dataDir);
    engine::Preferences::Open(engine::AppPaths::PersistentDataPath());
    // What the game is about to read is what the recording keeps.
    if (options.replayWallClockMs) {
        GameRecorder::PinWallClock(*options.replayWallClockMs);
        wallClockFollowsFrames_ = true;
    }
    if (!options.recordPath.empty()) {
        recorder_ = GameRecorder::Start(options.recordPath, engine::AppPaths::PersistentDataPath(),
                                        options.seed, options.LaunchSettings(), !options.headless,
                                        recordError_);
        if (recorder_)
            wallClockFollowsFrames_ = true;
        else
            engine::Log::Error(recordError_);
    }
    engine::Screen::SetTopCutout(options.safeAreaTop);
    engine::Screen::SetBottomInset(options.safeAreaBottom);
    engine::Audio::Close();
    if (options.soundDevice) {
        std::string error;
        if (!engine::Audio::OpenDevice(options.soundSettings, &error))
            engine::Log::Warning(error + "; sounds are made but not heard");
        else
            engine::Log::Info("Sound plays through SDL's " + engine::Audio::DriverName() + " driver");
    }
    platform::StartPlatform(options.platform);

    engine_ = std::make_unique<engine::Engine>();
    engine::SceneManager::RegisterScene(LoadingScene::kBuildIndex, "Loading",
                                        [](engine::World& w) { LoadingScene::Build(w); });
    engine::SceneManager::RegisterScene(SceneLoader::kGameSceneIndex, "Game",
                                        [this](engine::World& w) { BuildGameScene(w); });
    engine::SceneManager::LoadScene(engine_->world(), options.startAtLoading ? LoadingScene::kBuildIndex
                                                                            : SceneLoader::kGameSceneIndex);
}

void GameApp::BuildGameScene(engine::World& world) {
    if (options_.gameServices) {
        // What the loading screen would have started.
        if (!options_.startAtLoading) platform::PublisherKit::Init();
        world.CreateObject("TrackingManager")->AddComponent<TrackingManager>();
        engine::GameObject* messaging = world.CreateObject("FirebaseMessaging");
        messaging->AddComponent<FirebaseMessaging>();
        messaging->AddComponent<CrashlyticsInit>();
        world.CreateObject("GooglePlayerServiceMgr")->AddComponent<GooglePlayerServiceMgr>();
        world.CreateObject("RatingCotroller")->AddComponent<RatingCotroller>();
    }
    board_ = GameScene::Build(world, options_.pit);
    board_->developmentKeys = options_.developmentKeys;
    // Last, so that the fetch's worker starts once the scene has been built.
    if (options_.gameServices && !options_.startAtLoading)
        world.CreateObject("FirebaseRemoteConfigMgr")->AddComponent<FirebaseRemoteConfigMgr>();
}

nlohmann::json GameOptions::LaunchSettings() const {
    nlohmann::json launch = nlohmann::json::object();
    for (const LaunchSetting& setting : LaunchSettingsTable())
        if (setting.recorded()) setting.keep(*this, launch);
    return launch;
}

bool GameOptions::ApplyLaunchSettings(const nlohmann::json& launch, std::string& error) {
    using platform::firebase::FetchRecord;
    // A replay never reaches the source; without a recorded answer the fetch
    // answers nothing.
    platform.remoteConfigSource.clear();
    platform.recordedFetch = FetchRecord{};
    if (launch.is_null()) return true;
    try {
        if (!launch.is_object()) throw std::runtime_error("not an object");
        for (const LaunchSetting& setting : LaunchSettingsTable())
            if (setting.recorded()) setting.take(setting, *this, launch);
        if (launch.contains("remoteFetch")) {
            const nlohmann::json& fetch = launch["remoteFetch"];
            const std::string outcome = fetch.at("outcome").get<std::string>();
            FetchRecord& r = *platform.recordedFetch;
            if (outcome == "fetched") {
                r.outcome = FetchRecord::Outcome::Fetched;
                r.values = fetch.at("values").get<std::string>();
            } else if (outcome == "failed") {
                r.outcome = FetchRecord::Outcome::Failed;
                r.error = fetch.at("error").get<std::string>();
            } else if (outcome != "none") {
                throw std::runtime_error("an unknown remote configuration outcome '" + outcome + "'");
            }
        }
    } catch (const std::exception& e) {
        error = std::string("its launch settings are damaged (") + e.what() + ")";
        return false;
    }
    return true;
}

GameApp::~GameApp() {
    // Workers finish before the objects their callbacks may reach go away.
    platform::StopPlatform();
    if (!FinishRecording())
        engine::Log::Error("the recording " + recorder_->path() + " could not be written whole");
    recorder_.reset();
    if (wallClockFollowsFrames_) engine::WallClock::Reset();
    offscreen_.reset();
    engine_.reset();
    Services::Reset();
    engine::CloseProcessState();
}

void GameApp::Frame(float realDelta) {
    // A recording starts with the game scene: a replay boots straight into it,
    // and the loading screen's length depends on the network.
    const bool inGame = InGameScene();
    // No frame is longer than a recording holds (a day: the device slept),
    // so that the game and its recording agree.
    if (!(realDelta >= 0)) realDelta = 0;
    realDelta = std::min(realDelta, ReplayFormat::kMaxDelta);
    if (recorder_ && inGame) recorder_->BeforeFrame(realDelta);
    engine_->Frame(realDelta);
    if (wallClockFollowsFrames_ && inGame) GameRecorder::AdvanceWallClock(realDelta);
    // Changes the disk refused wait in memory; a full disk may have room again.
    storeRetryClock_ += realDelta;
    if (storeRetryClock_ >= kStoreRetrySeconds) {
        storeRetryClock_ = 0;
        engine::Preferences::RetryPending();
    }
    PaceToRealTime(realDelta);
}

void GameApp::PaceToRealTime(float realDelta) {
    if (!options_.realTime) return;
    auto now = std::chrono::steady_clock::now();
    if (pacedSeconds_ < 0) {
        paceStart_ = now;
        pacedSeconds_ = 0;
    }
    pacedSeconds_ += realDelta;
    std::this_thread::sleep_until(paceStart_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                   std::chrono::duration<double>(pacedSeconds_)));
}

void GameApp::RecordCommand(const std::string& line) {
    if (recorder_) recorder_->Command(line);
}

void GameApp::WindowClosed() {
    if (recorder_) recorder_->WindowClosed();
}

bool GameApp::FinishRecording() { return !recorder_ || recorder_->Finish(); }

void GameApp::Render(engine::Renderer& renderer) {
    // Contact shadows on the pit's floor and drop shadows on its back.
    renderer.SetCubeShadows(options_.pit.floorTop, GameScene::kFloorShadow);
    renderer.SetWallShadows(GameScene::kPitBackZ, GameScene::kBackShadow);
    engine_->Render(renderer, &GameScene::MainCamera);
}

void GameApp::Pause(bool paused) {
    if (recorder_ && InGameScene()) recorder_->Background(paused);
    engine_->ApplicationPause(paused);
    // A game sent to the background may be killed without another word.
    if (paused) {
        engine::Preferences::RetryPending();
        return;
    }
    if (auto* splash = engine_->world().FindObjectOfType<SplashAdCallback>()) splash->DidEnterForeground();
}

bool GameApp::Screenshot(const std::string& path, std::string* error) {
    const int w = engine::Screen::outputWidth(), h = engine::Screen::outputHeight();
    if (!offscreen_ || offscreen_->Width() != w || offscreen_->Height() != h) {
        offscreen_ = engine::Renderer::CreateHeadless(w, h, error);
        if (!offscreen_) return false;
    }
    Render(*offscreen_);
    return offscreen_->SaveScreenshot(path, error);
}

}  // namespace pellix
