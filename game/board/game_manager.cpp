/*
 * Runs a round from its start to the shots that fill the pit. Play restores the stored board or
 * begins a new game, and CreateInitBlock sets up the waiting cube. Touches aim that cube, then
 * Shoot moves it into _blocks and schedules its successor. Update drives the drop timer and the
 * danger test while the round is open and touch is enabled.
 */
#include "game/board/game_manager.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/input.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/time.h"
#include "engine/tween_shortcuts.h"
#include "game/audio_ui/audio_system.h"
#include "game/board/block.h"
#include "game/board/block_index_controller.h"
#include "game/board/merge_feedback.h"
#include "game/persistence/game_data.h"
#include "game/persistence/save_game_manager.h"
#include "game/core/services.h"

namespace pellix {

using engine::Clock;
using engine::Ease;
using engine::Tweens;
using engine::Vec3;

// The reference binds to the heap object, so gameData_ has to stay declared before
// currentGameData: members are initialised in the order of their declaration.
GameManager::GameManager()
    : gameData_(std::make_unique<nlohmann::ordered_json>(nlohmann::ordered_json::object())),
      currentGameData(*gameData_) {}

// Defined here because deleting the JSON object needs its full type, which the header only
// declares forward.
GameManager::~GameManager() = default;

void GameManager::Awake() {
    Services::Get().AdsInit();
    SaveGameManager::instance().Load(true, true);
    engine::Input::SetMultiTouchEnabled(false);
    engine::Time::SetTargetFrameRate(60);
    AudioSystem::Init();
    BlockIndexController::instance()->Init();
}

void GameManager::Play() {
    std::string text = GameData::GetGameData();
    if (text.empty()) {
        currentGameData = nlohmann::ordered_json::object();
        StartNewGame();
    } else if (std::string why; !ParseSnapshot(text, currentGameData, why)) {
        engine::Log::Warning("stored board could not be read (" + why + "); starting a new game");
        // A failed parse leaves currentGameData as it was, so whatever it still held is dropped
        // here.
        currentGameData = nlohmann::ordered_json::object();
        ClearGameData();
        StartNewGame();
    } else {
        RestoreGame();
        ResetDropTimerWithOutAnim();
    }
    // Read once a game: a store query every frame would cost more than the hint.
    shotHintShown_ = GameData::ShotHintShown();
    isStarted = true;
}

void GameManager::ReturnBoardToPool() {
    GPoolManager* pool = GPoolManager::instance();
    // The waiting cube is not in _blocks until it is shot, so it needs its own return to the pool.
    if (_currentInitBlock) {
        pool->Despawn(&_currentInitBlock->gameObject());
        _currentInitBlock = nullptr;
    }
    for (Block* b : _blocks) pool->Despawn(&b->gameObject());
    _blocks.clear();
    // Cubes that reported a partner but were not paired yet lie in the pool
    // now: left waiting, the next report would pair them and return them again.
    for (Block* b : _matchingBlock) b->ClearMatchBlock();
    _matchingBlock.clear();
    if (Feedback) Feedback->Clear();
}

void GameManager::StartNewGame() {
    isHasCoinOnBoard = false;
    initBlockCount = 0;
    gameDuration = 0;
    // CompleteMerge compares with this value, so in a new game the first merge that counts as a
    // new highest is one that makes index 7.
    highestIndex = 6;
    BlockIndexController::instance()->Init();
    reviveTime = 0;
    isDanger = false;
    isFinish = false;
    comboCount = 0;
    isContinue = false;

    // Whatever was still pending belongs to the old game: let it finish now,
    // so nothing reaches the new one later.
    Tweens().Complete("CreateInitBlock");
    Tweens().Complete("Match");

    // Has to follow the two completions above: they can put a new waiting cube or a merged cube on
    // the board and add points. Those cubes are collected here and the points are cleared by the
    // reset of the score below.
    ReturnBoardToPool();
    score = 0;
    if (hooks.hudStartNewGame) hooks.hudStartNewGame();
    CreateInitBlock(-1);
    ResetDropTimerWithOutAnim();
    UpdateBoosterAvailability();

    if (GameData::GetHighestScore() > 0) {
        engine::Log::Warning("start from");
        if (hooks.loadPopup) hooks.loadPopup("StartFrom", true);
    }
}

void GameManager::Restart() {
    if (score > GameData::GetHighestScore()) GameData::SetHighestScore(score);
    isDanger = false;
    SequenceSprite.Kill();
    FadeOutWarning();
    Tweens().Complete("Match");
    ClearGameData();
    StartNewGame();
}

void GameManager::StartWithBoost() {
    if (_currentInitBlock) _currentInitBlock->SetIndex(9);
}

// An index below the spawn range asks for a random one. Shoot passes -1 for this; RestoreGame
// passes the stored index, which is kept unless the range has moved above it.
void GameManager::CreateInitBlock(int i) {
    bool videoBlocks = hooks.piggyBankVideoBlocksInput && hooks.piggyBankVideoBlocksInput();
    if (!videoBlocks && !isHasCoinOnBoard) initBlockCount += 1;
    bool coin = false;
    // From the eleventh counted cube on, each has about a 30 % chance of a coin. The count then
    // restarts at 0 and stands still while isHasCoinOnBoard is set, so a second coin cannot come
    // up meanwhile.
    if (initBlockCount > 10 && engine::Random::value() > 0.7f) {
        initBlockCount = 0;
        isHasCoinOnBoard = true;
        coin = true;
    }
    engine::GameObject* o = GPoolManager::instance()->Spawn(BlockTemplate);
    if (!o) return;
    o->SetActive(true);
    Block* b = o->GetComponent<Block>();
    _currentInitBlock = b;
    o->transform().SetPosition(InitPos);
    BlockIndexController* range = BlockIndexController::instance();
    if (i < range->BotLimit()) i = range->ValidIndex();
    b->OnInit(i, coin);
    if (Director) {
        Director->gameObject().SetActive(true);
        // A grow tween still running from the previous cube would otherwise go on writing the
        // scale that is set to zero here.
        Tweens().KillTarget(Director);
        Vec3 s = Director->localScale();
        Director->SetLocalScale({0, s.y, s.z});
        engine::DOScaleX(*Director, 0.9f, 0.3f, Clock::Game).SetEase(Ease::OutBack);
    }
    o->transform().SetLocalScale({0, 0, 0});
    engine::DOScale(o->transform(), {1, 1, 1}, 0.3f, Clock::Game).SetEase(Ease::OutBack);
    b->SetCanShoot(true);
}

void GameManager::OnTouchDown(engine::Vec2 screenPx) {
    _mouseState = true;
    _startTouchPos = screenPx;
}

void GameManager::OnTouchMove(engine::Vec2 screenPx) { UpdateCurrentBlockPos(screenPx); }

void GameManager::OnTouchUp() {
    // Shoot clears _mouseState. If a cube is shot while the finger is still down, lifting that
    // finger does not fire the next one; a new touch has to begin first.
    if (_currentInitBlock && _currentInitBlock->CanShoot() && !isFinish && !_disableTouch && _mouseState)
        Shoot();
    _mouseState = false;
}

void GameManager::UpdateCurrentBlockPos(engine::Vec2 screenPx) {
    if (!_currentInitBlock || !_currentInitBlock->CanShoot() || !_mouseState || isFinish) return;
    // The drag is measured from InitPos, not from where the cube stands. With InitPos.x at 0, 100
    // pixels to the right give 1.2 units, and the limit of 2 is reached after about 167 pixels.
    float x = InitPos.x + 0.012f * (screenPx.x - _startTouchPos.x);
    x = std::clamp(x, -2.0f, 2.0f);
    _currentInitBlock->transform().SetPosition({x, InitPos.y, InitPos.z});
}

void GameManager::Shoot() {
    if (!_currentInitBlock) return;
    if (Director) Director->gameObject().SetActive(false);
    _mouseState = false;
    AudioSystem::playEffect("se_blockdown", 1);
    Block* b = _currentInitBlock;
    // The first-run hint has done its job.
    if (!shotHintShown_) GameData::SetShotHintShown();
    shotHintShown_ = true;
    b->OnShoot();
    _blocks.push_back(b);
    // Until the delayed call below brings the next cube, there is nothing to aim or shoot. A save
    // in that gap writes -1 as the waiting index, which a restore turns into a random one.
    _currentInitBlock = nullptr;
    // The id lets StartNewGame complete this call early, so that it does not add a cube to the new
    // game later.
    Tweens().DelayedCall(0.3f, [this] { CreateInitBlock(-1); }, Clock::Game).SetId("CreateInitBlock");
    ResetDropTimer();
}

void GameManager::Update() {
    if (developmentKeys) DevelopmentKeys();
    // Holds back the drop timer, the advert counter and the danger test together. The development
    // keys above still work.
    if (isFinish || _disableTouch) return;
    DropTimerTick();
    intersTimeCounter += engine::Time::deltaTime();
    if (_currentInitBlock && Director) {
        Vec3 d = Director->position();
        // The guide follows the cube sideways and keeps its own height and depth.
        Director->SetPosition({_currentInitBlock->transform().position().x, d.y, d.z});
    }
    DangerTest();
}

bool GameManager::CanShowIntersGame() const {
    return intersTimeCounter > Services::Get().TimeBetween2IntersGameplay();
}

void GameManager::ResetInterTimeCounter() {
    intersTimeCounter = 0;
    if (hooks.resetInterGeneralTimerCounter) hooks.resetInterGeneralTimerCounter();
}

void GameManager::OnApplicationPause(bool paused) {
    // Acts on going into the background, not on coming back.
    if (!paused || !isStarted || isFinish) return;
    Services::Get().PostBestScore(score);
    // Without force, a board whose score is still 0 is not written.
    SaveGame(false);
    Services::Get().ShowInterstitial([](bool) { engine::Log::Info("HI"); }, "splashAd", false);
}

void GameManager::DevelopmentKeys() {
    using engine::Input;
    if (Input::GetKeyDown("r") && hooks.loadPopup) hooks.loadPopup("Rating", true);
    if (Input::GetKeyDown("s")) SaveGame(false);
    if (Input::GetKeyDown("l")) {
        std::string why;
        // If the stored board does not parse, the running game stays as it is.
        if (ParseSnapshot(GameData::GetGameData(), currentGameData, why)) RestoreGame();
    }
    if (Input::GetKeyDown("c")) OnContinue();
    if (Input::GetKeyDown("p")) PlaySequenceWarning();
    if (Input::GetKeyDown("d") && _currentInitBlock) _currentInitBlock->CheatDoule();
    if (Input::GetKeyDown("b") && hooks.openColorHammer) hooks.openColorHammer(1);
    if (Input::GetKeyDown("1")) {
        int bot = BlockIndexController::instance()->BotLimit();
        for (int i = bot; i < bot + 3; ++i) TerminateBlockWithIndex(i);
    }
    if (Input::GetKeyDown("t")) Terminate();
    if (Input::GetKeyDown("g")) UseGoldHint();
}

// These cubes are no longer in Blocks(): they leave that list when their merge starts. Partners
// stand next to each other in the result, so two pending merges give four entries.
std::vector<Block*> GameManager::MergingBlocks() const {
    std::vector<Block*> out;
    for (const auto& m : merges_) {
        out.push_back(m.block01);
        out.push_back(m.block02);
    }
    return out;
}

}  // namespace pellix
