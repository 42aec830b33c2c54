#include "game/scenes/game_scene.h"

#include "engine/physics.h"
#include "engine/render_components.h"
#include "engine/screen.h"
#include "game/board/block.h"
#include "game/board/block_index_controller.h"
#include "game/board/game_manager.h"
#include "game/board/particle_despawner.h"
#include "game/scenes/ads_scene.h"
#include "game/scenes/advert_screen.h"
#include "game/scenes/screens_scene.h"
#include "game/screens/state_game.h"

namespace pellix {

using engine::Color;
using engine::GameObject;
using engine::Vec3;

namespace {

constexpr Color kGold = Color::Hex(0xf5c542);

GameObject* BuildBlock(engine::World& world) {
    GameObject* o = world.CreateObject("Block");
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
    trigger->isTrigger = true;
    trigger->size = {1.06f, 1.06f, 1.06f};
    auto* body = o->AddComponent<engine::CubeRenderer>();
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
    block->renderer = body;
    block->Renderer = body;
    block->Outline = body;
    block->BlockCollition = solid;
    block->BlockTrigger = trigger;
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
    ps->clock = engine::Clock::Real;
    ps->playOnEnable = true;
    auto* despawner = o->AddComponent<ParticleDespawner>();
    despawner->ps = ps;
    return o;
}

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

const ObjectTemplate kBlockTemplate{"Block", BuildBlock};
const ObjectTemplate kExplosionTemplate{"CannonBallExplose", BuildExplosion};
const ObjectTemplate kCelebrationTemplate{"ComboEffect", BuildCelebration};

GameObject* Wall(engine::World& world, const char* name, Vec3 center, Vec3 size, Color color) {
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
    return o;
}

}  // namespace

const ObjectTemplate* GameScene::BlockTemplate() { return &kBlockTemplate; }
const ObjectTemplate* GameScene::ExplosionTemplate() { return &kExplosionTemplate; }
const ObjectTemplate* GameScene::CelebrationTemplate() { return &kCelebrationTemplate; }

std::vector<BlockColor> GameScene::DefaultColors() {
    const unsigned hex[] = {0x4fb8f0, 0x7cc576, 0xffa94d, 0xef6461, 0xb07cd8, 0x3fbfae, 0xf7c948, 0xf06292,
                            0x6c7fd8, 0xa1785c, 0x2f9be0, 0x9bcf53, 0xff7e5f, 0x8a63d2, 0x34c6d8, 0xd4a017};
    std::vector<BlockColor> out;
    for (unsigned h : hex) out.push_back({Color::Hex(h), Color::Hex(0xffffff)});
    return out;
}

engine::Camera GameScene::MainCamera() {
    engine::Camera c;
    c.position = {0, 11.0f, -21.5f};
    c.target = {0, 4.6f, 0};
    c.fovYDeg = 40;
    // Fitted to the layout's reference frame: the pit keeps its size and place
    // in layout pixels on every screen shape, so the HUD around it (anchored
    // to the screen's edges) stays clear of it and a drag of so many layout
    // pixels moves the cube as far on every screen.
    return engine::Screen::Framed(c);
}

GameManager* GameScene::Build(engine::World& world, const PitLayout& pit) {
    // Nothing wakes until the whole scene is in place and wired: the board's
    // start-up then reaches the screens and the services it calls.
    world.BeginBuild();
    // The board's start-up initialises the ads facade, which this builds.
    AdsScene::Build(world);
    world.CreateObject("GPoolManager")->AddComponent<GPoolManager>();
    world.CreateObject("BlockIndexController")->AddComponent<BlockIndexController>();

    const float w = pit.innerHalfWidth;
    const Color glass = Color::Hex(0x3b4a7a);
    Wall(world, "Floor", {0, pit.floorTop - 0.5f, 0}, {2 * w + 1.2f, 1, 1.6f}, Color::Hex(0x4a5a8c));
    Wall(world, "WallLeft", {-w - 0.3f, pit.floorTop + pit.wallHeight / 2, 0}, {0.6f, pit.wallHeight, 1.6f}, glass);
    Wall(world, "WallRight", {w + 0.3f, pit.floorTop + pit.wallHeight / 2, 0}, {0.6f, pit.wallHeight, 1.6f}, glass);

    GameObject* back = world.CreateObject("PitBack");
    back->transform().SetPosition({0, pit.floorTop + pit.wallHeight / 2, 0.75f});
    auto* backQuad = back->AddComponent<engine::SpriteRenderer>();
    backQuad->size = {2 * w, pit.wallHeight};
    backQuad->color = Color::Hex(0x1d2547);
    backQuad->gradientTop = Color::Hex(0x2c3a6b);
    backQuad->layer = -1;

    const Vec3 initPos{0, pit.spawnY, 0};

    GameObject* warning = world.CreateObject("SpriteWarning");
    warning->transform().SetPosition({0, initPos.y - 0.4f, 0.7f});
    auto* warnSprite = warning->AddComponent<engine::SpriteRenderer>();
    warnSprite->size = {2 * w, 3.0f};
    warnSprite->color = Color::Hex(0xff3b3b, 0.0f);
    warnSprite->gradientTop = Color::Hex(0xff3b3b, 0.0f);
    warnSprite->cornerRadius = 0.2f;

    GameObject* director = world.CreateObject("Director");
    director->transform().SetPosition({0, (initPos.y + pit.floorTop) / 2 - 0.3f, 0.6f});
    auto* guide = director->AddComponent<engine::SpriteRenderer>();
    guide->size = {1.0f, initPos.y - pit.floorTop - 0.6f};
    guide->color = Color(1, 1, 1, 0.04f);
    guide->gradientTop = Color(1, 1, 1, 0.22f);
    director->SetActive(false);

    GameObject* gmObj = world.CreateObject("GameManager");
    auto* gm = gmObj->AddComponent<GameManager>();
    gm->ComboEffect = &kCelebrationTemplate;
    gm->BlockTemplate = &kBlockTemplate;
    gm->InitPos = initPos;
    gm->Director = &director->transform();
    gm->BlockColors = DefaultColors();
    gm->CannonBallExplose = &kExplosionTemplate;
    gm->BoxOverlap = 1u << kBlockLayer;
    gm->SpriteWarning = warnSprite;
    // The screens come last: their canvases draw over everything above, and
    // the HUD hands the board its drop-timer gauge.
    ScreensScene::Build(world, gm);
    world.EndBuild();
    return gm;
}

}  // namespace pellix
