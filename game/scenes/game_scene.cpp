/*
 * Builds the play field in code: a walled pit, the sprites that guide and warn the player, the
 * board controller, and the recipes for cubes and particle bursts. Each recipe is a function that
 * assembles one inactive object, paired with a name in a constant template whose address the board
 * or the feedback component receives. `Build` creates everything between `BeginBuild` and
 * `EndBuild`, deriving positions from the pit layout. It makes the parts the board refers to
 * first, then the board, then the screens, which take the board as an argument.
 */
#include "game/scenes/game_scene.h"

#include <utility>

#include "engine/physics.h"
#include "engine/render_components.h"
#include "engine/screen.h"
#include "game/board/backdrop.h"
#include "game/board/block.h"
#include "game/board/block_index_controller.h"
#include "game/board/game_manager.h"
#include "game/board/landing_guide.h"
#include "game/board/merge_feedback.h"
#include "game/board/particle_despawner.h"
#include "game/board/shot_hint.h"
#include "game/layout/ads_scene.h"
#include "game/layout/screens_scene.h"
#include "game/screens/state_game.h"

namespace pellix {

using engine::Color;
using engine::GameObject;
using engine::Vec3;

namespace {

constexpr Color kGold = Color::Hex(0xf5c542);

// Puts one cube together: a body, a gold shell and a coin as child objects that start hidden, and
// the `Block` component last, when all the parts it points to exist.
GameObject* BuildBlock(engine::World& world) {
    GameObject* o = world.CreateObject("Block");
    // Switched off before any component is added, so the cube is not active while half wired; it
    // is also handed back inactive.
    o->SetActive(false);
    o->SetTag("Block");
    o->SetLayer(GameScene::kBlockLayer);

    auto* rb = o->AddComponent<engine::Rigidbody>();
    rb->mass = 1.0f;
    rb->drag = 0.1f;
    rb->angularDrag = 0.6f;
    auto* solid = o->AddComponent<engine::BoxCollider>();
    solid->size = {1, 1, 1};
    solid->friction = 0.5f;
    solid->bounciness = 0.05f;
    // Touching neighbours overlap by this margin, so resting pairs are seen.
    auto* trigger = o->AddComponent<engine::BoxCollider>();
    // Reaches 0.03 past each face of the solid box. Two cubes resting face to face have centres 1
    // apart, so their triggers overlap by 0.06, and they still meet across a gap a little under
    // that.
    trigger->isTrigger = true;
    trigger->size = {1.06f, 1.06f, 1.06f};
    auto* body = o->AddComponent<engine::CubeRenderer>();
    // Drawn slightly smaller than the solid box, which leaves a visible seam of 0.03 between
    // touching cubes.
    body->size = {0.97f, 0.97f, 0.97f};
    body->outlineColor = Color::Hex(0xfff27a);

    GameObject* gold = world.CreateObject("GoldPart", &o->transform());
    auto* shell = gold->AddComponent<engine::CubeRenderer>();
    shell->size = {0.97f, 0.97f, 0.97f};
    shell->color = kGold;
    shell->metallic = true;
    shell->label = "\u2605";
    shell->labelColor = Color::Hex(0xfffbe6);
    gold->SetActive(false);

    GameObject* coin = world.CreateObject("Coin", &o->transform());
    // The upper right corner of the front face; the front is towards negative z. The disc spans z
    // -0.55 to -0.49, just clear of the body's face at -0.485, so the two do not cut into each
    // other.
    coin->transform().SetLocalPosition({0.27f, 0.27f, -0.52f});
    auto* disc = coin->AddComponent<engine::CubeRenderer>();
    disc->size = {0.34f, 0.34f, 0.06f};
    disc->color = kGold;
    disc->metallic = true;
    disc->label = "$";
    disc->labelColor = Color::Hex(0x8a5a00);
    disc->layer = 1;
    coin->SetActive(false);

    auto* block = o->AddComponent<Block>();
    block->Rig = rb;
    block->BodySize = body->size;
    // These fields and the entry in `texts` all name the same cube renderer, so a change made
    // through one of them shows through the others.
    block->renderer = body;
    block->Renderer = body;
    block->Outline = body;
    block->BlockCollition = solid;
    block->BlockTrigger = trigger;
    // Both colliders name the same `Block` as owner, so the solid and the trigger lead back to one
    // cube.
    solid->SetOwner(block);
    trigger->SetOwner(block);
    block->GoldPart = &gold->transform();
    block->Coin = coin;
    block->texts = {body};
    return o;
}

GameObject* BuildExplosion(engine::World& world) {
    GameObject* o = world.CreateObject("CannonBallExplose");
    o->SetActive(false);
    auto* ps = o->AddComponent<engine::ParticleSystem>();
    ps->burstCount = 28;
    ps->speedMin = 2.5f;
    ps->speedMax = 7.0f;
    ps->lifetimeMin = 0.35f;
    ps->lifetimeMax = 0.75f;
    ps->sizeMin = 0.1f;
    ps->sizeMax = 0.32f;
    // Runs on the real clock, unlike the other two bursts, so its timing does not depend on game
    // time.
    ps->clock = engine::Clock::Real;
    ps->playOnEnable = true;
    auto* despawner = o->AddComponent<ParticleDespawner>();
    despawner->ps = ps;
    return o;
}

// Starts its burst when the object is enabled. It carries no `ParticleDespawner`, unlike the other
// two bursts, so nothing attached here puts it away afterwards.
GameObject* BuildCelebration(engine::World& world) {
    GameObject* o = world.CreateObject("ComboEffect");
    o->SetActive(false);
    auto* ps = o->AddComponent<engine::ParticleSystem>();
    ps->burstCount = 70;
    ps->speedMin = 3;
    ps->speedMax = 9;
    ps->lifetimeMin = 0.6f;
    ps->lifetimeMax = 1.0f;
    ps->sizeMin = 0.12f;
    ps->sizeMax = 0.26f;
    ps->gravity = -6;
    ps->palette = {Color::Hex(0xffd54f), Color::Hex(0xff6f91), Color::Hex(0x4fc3f7), Color::Hex(0x9ccc65),
                   Color::Hex(0xffffff)};
    ps->clock = engine::Clock::Game;
    ps->playOnEnable = true;
    return o;
}

// The burst of a merge, in the new cube's colour (set when it plays).
GameObject* BuildMergeBurst(engine::World& world) {
    GameObject* o = world.CreateObject("MergeBurst");
    o->SetActive(false);
    auto* ps = o->AddComponent<engine::ParticleSystem>();
    ps->burstCount = 22;
    ps->speedMin = 3.5f;
    ps->speedMax = 8.0f;
    ps->lifetimeMin = 0.3f;
    ps->lifetimeMax = 0.55f;
    ps->sizeMin = 0.08f;
    ps->sizeMax = 0.2f;
    ps->gravity = -7;
    ps->clock = engine::Clock::Game;
    ps->layer = 0;
    auto* despawner = o->AddComponent<ParticleDespawner>();
    despawner->ps = ps;
    return o;
}

// The templates live as long as the process, so pointers to them can be kept without owning them.
// Each name matches the one its builder gives the object.
const ObjectTemplate kBlockTemplate{"Block", BuildBlock};
const ObjectTemplate kMergeBurstTemplate{"MergeBurst", BuildMergeBurst};
const ObjectTemplate kExplosionTemplate{"CannonBallExplose", BuildExplosion};
const ObjectTemplate kCelebrationTemplate{"ComboEffect", BuildCelebration};

// One solid box, drawn at exactly the size it collides at and placed by its centre. The floor and
// both sides share a tag and a layer, so the object's name is what tells them apart.
GameObject* Wall(engine::World& world, const char* name, Vec3 center, Vec3 size, Color color) {
    // Under the cubes: the shadows cast on the floor and walls go between.
    GameObject* o = world.CreateObject(name);
    o->SetTag("ForwardWall");
    o->SetLayer(GameScene::kWallLayer);
    o->transform().SetPosition(center);
    auto* c = o->AddComponent<engine::BoxCollider>();
    c->size = size;
    c->friction = 0.4f;
    c->bounciness = 0.0f;
    auto* r = o->AddComponent<engine::CubeRenderer>();
    r->size = size;
    r->color = color;
    r->layer = -1;
    return o;
}

// Faint rounded squares far behind the pit, drifting slowly.
void BuildBackdrop(engine::World& world) {
    auto* b = world.CreateObject("Backdrop")->AddComponent<Backdrop>();
    const Backdrop::Shape shapes[] = {
        {{-6.0f, 12.5f, 14}, 4.2f, Color(0.45f, 0.6f, 1, 0.035f), 0.6f, 0.4f, 23, 0.0f, 4},
        {{6.5f, 9.5f, 14}, 3.4f, Color(0.7f, 0.5f, 1, 0.03f), 0.5f, 0.6f, 29, 0.3f, -5},
        {{-7.0f, 3.0f, 14}, 2.6f, Color(0.4f, 0.8f, 1, 0.03f), 0.4f, 0.5f, 19, 0.6f, 6},
        {{6.5f, 0.5f, 14}, 3.8f, Color(0.5f, 0.55f, 1, 0.03f), 0.7f, 0.4f, 31, 0.8f, -3},
        {{0.5f, 16.0f, 14}, 2.2f, Color(1, 0.6f, 0.85f, 0.025f), 0.5f, 0.3f, 17, 0.45f, 7},
        {{-3.0f, -4.0f, 14}, 3.0f, Color(0.45f, 0.7f, 1, 0.03f), 0.6f, 0.4f, 27, 0.15f, -4},
    };
    // `count` is both the next slot and the running total. Indexing relies on the slot being
    // there, so a shape added above needs room in `b->shapes`.
    for (const Backdrop::Shape& shape : shapes) b->shapes[static_cast<size_t>(b->count++)] = shape;
}

}  // namespace

const ObjectTemplate* GameScene::BlockTemplate() { return &kBlockTemplate; }
const ObjectTemplate* GameScene::ExplosionTemplate() { return &kExplosionTemplate; }
const ObjectTemplate* GameScene::CelebrationTemplate() { return &kCelebrationTemplate; }

GameManager* GameScene::Build(engine::World& world, const PitLayout& pit) {
    // Nothing wakes until the whole scene is in place and wired: the board's
    // start-up then reaches the screens and the services it calls.
    world.BeginBuild();
    // The board's start-up initialises the ads facade, which this builds.
    AdsScene::Build(world);
    world.CreateObject("GPoolManager")->AddComponent<GPoolManager>();
    world.CreateObject("BlockIndexController")->AddComponent<BlockIndexController>();
    // Drawn on the board, under every screen: made before the interface.
    auto* feedback = world.CreateObject("MergeFeedback")->AddComponent<MergeFeedback>();
    feedback->Burst = &kMergeBurstTemplate;
    world.CreateObject("ShotHint")->AddComponent<ShotHint>();
    BuildBackdrop(world);

    const float w = pit.innerHalfWidth;
    const Color glass = Color::Hex(0x45558f);
    // Centred half its height below `floorTop`, so its upper face is exactly there. With a half
    // width of 2.6 it is 6.4 wide, from -3.2 to 3.2, and ends flush with the outer faces of the
    // walls.
    Wall(world, "Floor", {0, pit.floorTop - 0.5f, 0}, {2 * w + 1.2f, 1, 1.6f}, Color::Hex(0x5d6ca6));
    // The offset is half the wall's thickness, which puts the inner face exactly at the half
    // width: 2.6 gives a centre at -2.9 and faces at -3.2 and -2.6.
    Wall(world, "WallLeft", {-w - 0.3f, pit.floorTop + pit.wallHeight / 2, 0}, {0.6f, pit.wallHeight, 1.6f}, glass);
    Wall(world, "WallRight", {w + 0.3f, pit.floorTop + pit.wallHeight / 2, 0}, {0.6f, pit.wallHeight, 1.6f}, glass);

    // The pit's back: darker low down where the pile shades it, with the
    // cubes' shadows cast on it.
    GameObject* back = world.CreateObject("PitBack");
    back->transform().SetPosition({0, pit.floorTop + pit.wallHeight / 2, kPitBackZ});
    auto* backQuad = back->AddComponent<engine::SpriteRenderer>();
    backQuad->size = {2 * w, pit.wallHeight};
    backQuad->color = Color::Hex(0x18203f);
    backQuad->gradientTop = Color::Hex(0x34467e);
    backQuad->layer = -1;

    const Vec3 initPos{0, pit.spawnY, 0};

    GameObject* warning = world.CreateObject("SpriteWarning");
    // With the default spawn height of 9.2 the band is centred at 8.8 and covers 7.3 to 10.3. Its
    // depth lies between the cubes' rear faces at 0.5 and the pit's back at 0.75.
    warning->transform().SetPosition({0, initPos.y - 0.4f, 0.7f});
    auto* warnSprite = warning->AddComponent<engine::SpriteRenderer>();
    warnSprite->size = {2 * w, 3.0f};
    // Both ends of the gradient start at zero alpha, so the band stays invisible until they are
    // raised.
    warnSprite->color = Color::Hex(0xff3b3b, 0.0f);
    warnSprite->gradientTop = Color::Hex(0xff3b3b, 0.0f);
    warnSprite->cornerRadius = 0.2f;

    GameObject* director = world.CreateObject("Director");
    // Centre and height are chosen together so that the strip runs from the floor to 0.6 below the
    // spawn point. By default that is a centre of 4.3 and a height of 8.6, ending 0.1 under the
    // waiting cube's solid box.
    director->transform().SetPosition({0, (initPos.y + pit.floorTop) / 2 - 0.3f, 0.6f});
    auto* guide = director->AddComponent<engine::SpriteRenderer>();
    guide->size = {1.0f, initPos.y - pit.floorTop - 0.6f};
    guide->color = Color(1, 1, 1, 0.04f);
    guide->gradientTop = Color(1, 1, 1, 0.22f);
    director->SetActive(false);

    GameObject* landing = world.CreateObject("LandingGuide");
    // Half a cube above the floor, the centre of a cube lying in the bottom row. The mark has the
    // size of a cube's drawn face and starts transparent.
    landing->transform().SetPosition({0, pit.floorTop + 0.5f, -0.2f});
    auto* mark = landing->AddComponent<engine::SpriteRenderer>();
    mark->size = {0.97f, 0.97f};
    mark->cornerRadius = 0.14f;
    mark->color = Color(1, 1, 1, 0);
    auto* guideMark = landing->AddComponent<LandingGuide>();
    guideMark->Mark = mark;
    guideMark->floorTop = pit.floorTop;

    GameObject* gmObj = world.CreateObject("GameManager");
    auto* gm = gmObj->AddComponent<GameManager>();
    gm->ComboEffect = &kCelebrationTemplate;
    gm->BlockTemplate = &kBlockTemplate;
    gm->InitPos = initPos;
    gm->Director = &director->transform();
    gm->BlockColors = DefaultColors();
    gm->CannonBallExplose = &kExplosionTemplate;
    // A mask with one bit per layer; only the cubes' bit is set.
    gm->BoxOverlap = 1u << kBlockLayer;
    gm->SpriteWarning = warnSprite;
    gm->Feedback = feedback;
    // The screens come last: their canvases draw over everything above, and
    // the HUD hands the board its drop-timer gauge.
    ScreensScene::Build(world, gm);
    // Ends the build begun above, and start-up may now run. Whatever the board needs at that point
    // must be assigned before this line.
    world.EndBuild();
    return gm;
}

}  // namespace pellix
