#pragma once
/// The board: the cubes in the pit, the waiting cube, aiming and shooting,
/// merging, the drop timer, the danger warning, the end of a game and the
/// board snapshot. Its calls into screens, adverts, analytics and leaderboards
/// go through `hooks`, which those systems fill in; an empty hook does nothing.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/math.h"
#include "engine/render_components.h"
#include "engine/tween.h"
#include "engine/ui/image.h"
#include "game/board/block_color.h"
#include "game/board/gpool_manager.h"
#include "game/core/scene_singleton.h"

namespace pellix {

class Block;
class LandingGuide;
class MergeFeedback;

/// What the board asks of the screens around it; outside services are reached
/// through `Services`.
struct BoardHooks {
    std::function<void(const std::string& name, bool isAnim)> loadPopup;
    std::function<void()> enableShield;
    std::function<void()> hudStartNewGame;
    std::function<void()> hudUpdateScoreText;
    std::function<void(int lowestIndex)> hudUpdateButtonBooster;
    std::function<void(engine::Vec3 worldPos)> hudCoinToPiggyBank;
    /// The HUD's piggy bank video panel currently blocks input.
    std::function<bool()> piggyBankVideoBlocksInput;
    std::function<bool()> canShowRating;
    std::function<void(int index)> setComplimentIndex;
    std::function<void()> resetInterGeneralTimerCounter;
    /// The development key B: the colour-hammer prompt for an index.
    std::function<void(int index)> openColorHammer;
};

class GameManager : public SceneSingleton<GameManager> {
public:
    static const char* TypeName() { return "GameManager"; }
    static constexpr float TIME_TO_DROP = 3.0f;

    GameManager();
    ~GameManager() override;

    // ---- Scene references and tuning -------------------------------------
    engine::ui::Image* ImageCoutDown = nullptr;
    const ObjectTemplate* ComboEffect = nullptr;
    const ObjectTemplate* BlockTemplate = nullptr;
    engine::Vec3 InitPos{0, 9.2f, 0};
    engine::Transform* Director = nullptr;
    std::vector<BlockColor> BlockColors;
    const ObjectTemplate* CannonBallExplose = nullptr;
    std::uint32_t BoxOverlap = 0xffffffffu;
    engine::SpriteRenderer* SpriteWarning = nullptr;
    /// The pop, burst, points and combo label of a merge; none: a quiet merge.
    MergeFeedback* Feedback = nullptr;
    std::vector<std::string> soundCombo = {"combo00", "combo01", "combo02", "combo03", "combo04"};
    /// Keyboard test actions (R, S, L, C, P, D, B, 1, T, G).
    bool developmentKeys = true;

    BoardHooks hooks;

    // ---- Lifecycle ---------------------------------------------------------
    void Awake() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

    // ---- Controller --------------------------------------------------------
    void Play();
    void StartNewGame();
    void Restart();
    void StartWithBoost();
    void CreateInitBlock(int i);
    void OnTouchDown(engine::Vec2 screenPx);
    void OnTouchMove(engine::Vec2 screenPx);
    void OnTouchUp();
    void UpdateCurrentBlockPos(engine::Vec2 screenPx);
    void Shoot();
    bool CanShowIntersGame() const;
    /// No cube was ever shot with this progress (the first-run hint shows);
    /// read from the store as a game starts.
    bool FirstShotPending() const { return !shotHintShown_; }
    void ResetInterTimeCounter();

    // ---- Matching ----------------------------------------------------------
    void AddMatchBlock(Block* b);
    /// The pair it merged, both null when none: a pair (not a list) so that
    /// a merge allocates nothing.
    std::pair<Block*, Block*> CheckMatchingBlockAndMatchThem();
    void ResetComboCount() { comboCount = 0; }
    /// Drops a cube that is being removed or re-used from the pairing list and
    /// from the links of cubes still waiting there.
    void ForgetBlock(Block* b);

    // ---- Timers, danger, end of round, board operations ------------------
    void ResetDropTimer();
    void ResetDropTimerWithOutAnim();
    void UpdateImageCountDown();
    void PlaySequenceWarning();
    void OnContinue();
    void TerminateBlockOnContinue();
    void TerminateBlockWithIndex(int index);
    void Terminate();
    void TerminateBlock(Block* block);
    void HighlightBlockWithIndex(int index);
    void DisableHighlightBlockWithIndex(int index);
    int GetLowestIndex() const;
    void UpdateBoosterAvailability();
    void UseGoldHint();

    // ---- Snapshot ----------------------------------------------------------
    void SaveGame(bool force);
    void SaveGameData();
    void ClearGameData();
    void RestoreGame();
    void RestoreBlock(engine::Vec3 pos, engine::Vec3 rot, int index);
    /// Parses a stored board and checks that its fields are what SaveGame
    /// writes; on failure `why` says what is wrong and `out` is untouched.
    static bool ParseSnapshot(const std::string& text, nlohmann::ordered_json& out, std::string& why);

    // ---- State -------------------------------------------------------------
    double Score() const { return score; }
    int HighestIndex() const { return highestIndex; }
    int ReviveTime() const { return reviveTime; }
    bool DisableTouch() const { return _disableTouch; }
    void SetDisableTouch(bool v) { _disableTouch = v; }
    bool IsStarted() const { return isStarted; }
    void SetIsStarted(bool v) { isStarted = v; }
    bool IsHasCoinOnBoard() const { return isHasCoinOnBoard; }
    void SetIsHasCoinOnBoard(bool v) { isHasCoinOnBoard = v; }
    int InitBlockCount() const { return initBlockCount; }
    bool IsFinish() const { return isFinish; }
    bool IsDanger() const { return isDanger; }
    int ComboCount() const { return comboCount; }
    float DropTimer() const { return dropTimer; }
    bool CanDropTimerTick() const { return canDropTimerTick; }
    float IntersTimeCounter() const { return intersTimeCounter; }
    const std::vector<Block*>& Blocks() const { return _blocks; }
    const std::vector<Block*>& MatchingBlocks() const { return _matchingBlock; }
    Block* CurrentInitBlock() const { return _currentInitBlock; }
    const nlohmann::ordered_json& CurrentGameData() const { return currentGameData; }
    /// Cubes merging right now (both halves of every pending merge).
    std::vector<Block*> MergingBlocks() const;
    /// Pending merges, for callers that ask every frame and need only the count.
    int MergesUnderway() const { return static_cast<int>(merges_.size()); }

private:
    struct MergeRecord {
        Block* block01;
        Block* block02;
        engine::Vec3 targetPos;
        engine::Vec3 targetRotate;
        int combo;  // merges of the chain so far, this one included
    };
    void CompleteMerge(const MergeRecord& m);
    void DropTimerTick();
    void DangerTest();
    void EndGame();
    void DevelopmentKeys();
    void RemoveBlocks(const std::function<bool(const Block&)>& which);
    void ReturnBoardToPool();
    void FadeOutWarning();

    std::vector<Block*> _blocks;
    Block* _currentInitBlock = nullptr;
    bool _disableTouch = false;
    bool _mouseState = false;
    engine::Vec2 _startTouchPos{};
    std::vector<Block*> _matchingBlock;
    double score = 0;
    engine::Sequence SequenceSprite;
    bool isDanger = false;
    bool isFinish = false;
    int comboCount = 0;
    // On the heap so that the many files that include this one need not
    // compile the JSON library; the reference keeps its uses plain.
    std::unique_ptr<nlohmann::ordered_json> gameData_;
    nlohmann::ordered_json& currentGameData;
    float gameDuration = 0;
    int highestIndex = 0;
    int reviveTime = 0;
    float intersTimeCounter = 0;
    float dropTimer = 0;
    bool canDropTimerTick = false;
    bool isContinue = false;
    bool isStarted = false;
    bool isHasCoinOnBoard = false;
    int initBlockCount = 0;
    std::vector<MergeRecord> merges_;
    bool shotHintShown_ = false;
};

}  // namespace pellix
