#pragma once
/// What a merge shows besides the rules: the new cube pops (a short scale
/// punch of its drawing, never of its collider), a burst of particles in its
/// colour, the points it scored rising from the merge point, and from the
/// second merge of a chain a combo label that grows with the combo sounds.
///
/// Everything lives in fixed slots and the bursts come from the pool, so a
/// merge allocates nothing; all of it runs on game time and stands still
/// under a pop-up. The look (sizes, times, colours) is scene data.

#include <array>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/render_components.h"
#include "game/board/gpool_manager.h"

namespace pellix {

class Block;

class MergeFeedback : public engine::Component {
public:
    // ---- Scene data ---------------------------------------------------------
    /// The burst, spawned through the pool at the merge point.
    const ObjectTemplate* Burst = nullptr;
    /// How much of the burst is lighter than the cube, toward white.
    float burstLighten = 0.5f;
    /// How far behind the merge point the burst starts, world units.
    float burstBehind = 0.25f;
    float popSeconds = 0.24f;
    /// The punch's peak, as a share of the cube's size.
    float popAmount = 0.22f;
    float riseSeconds = 0.95f;
    /// How far the points rise, reference px of the 1080×1920 layout.
    float risePx = 150;
    float pointsPx = 62;
    /// The combo label's size at the second merge of a chain, and what each
    /// step of the combo sounds adds to it.
    float comboPx = 64, comboStepPx = 12;
    /// The combo sounds' steps: the label stops growing where they do.
    int comboSteps = 5;
    engine::Color pointsColor{1, 1, 1, 1};
    /// The combo label's colours, one per step (the last one repeats).
    std::array<engine::Color, 4> comboColors{engine::Color::Hex(0xffe066), engine::Color::Hex(0xffb347),
                                             engine::Color::Hex(0xff7a59), engine::Color::Hex(0xff4f8b)};
    engine::Color outline = engine::Color(0.05f, 0.06f, 0.2f, 0.85f);

    /// A merge made `made` at `at`, scoring `points`; `combo` counts the
    /// merges of this chain, this one included.
    void OnMerge(Block& made, engine::Vec3 at, double points, int combo);
    /// Drops everything on screen (a new game, a restored board).
    void Clear();

    void Update() override;
    void RenderUi(engine::Renderer& renderer) override;

    // ---- What shows now (tests, the state dump) ---------------------------------
    struct Shown {
        const char* text;
        engine::Vec3 at;
        float alpha;
        float px;
    };
    /// The texts on screen, points first then the combo label; `max` at most.
    int ShownTexts(Shown* out, int max) const;
    /// The drawing scale a popping cube has now, 1 when it is not popping.
    float PopScale(const Block& b) const;

    /// The punch at `t` seconds into a pop of `seconds`: up fast, a small dip
    /// below 1 on the way back, exactly 1 at the end.
    static float PunchCurve(float t, float seconds, float amount);

private:
    struct Pop {
        Block* block = nullptr;
        engine::CubeRenderer* body = nullptr;
        int life = 0;  // the cube's life it belongs to: a pooled cube comes back as another
        engine::Vec3 size;
        float age = 0;
    };
    struct Floating {
        bool used = false;
        engine::Vec3 at;
        float age = 0;
        float px = 0;
        engine::Color color;
        std::array<char, 24> text{};
    };
    void EndPop(Pop& p);
    std::array<Pop, 8> pops_{};
    std::array<Floating, 8> points_{};
    Floating combo_{};
    int nextPoints_ = 0;
};

}  // namespace pellix
