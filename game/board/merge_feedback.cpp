#include "game/board/merge_feedback.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/time.h"
#include "engine/ui/ui_scale.h"
#include "game/board/block.h"
#include "game/core/extension_methods.h"

namespace pellix {

using engine::Color;
using engine::Vec3;

float MergeFeedback::PunchCurve(float t, float seconds, float amount) {
    if (seconds <= 0 || t <= 0 || t >= seconds) return 1;
    float u = t / seconds;
    // One and a half half-waves, dying out: the swell, then a dip of about a
    // fifth of it, which reads as the cube settling.
    return 1 + amount * std::sin(u * engine::kPi * 1.5f) * (1 - u) * (u < 2.0f / 3 ? 1.0f : 0.9f);
}

void MergeFeedback::EndPop(Pop& p) {
    // Only a cube still in the life the pop began in gets its size back: a
    // reused one was reset when it was dealt again.
    if (p.block && p.body && p.block->Life() == p.life) p.body->size = p.size;
    p = Pop{};
}

void MergeFeedback::Clear() {
    for (Pop& p : pops_)
        if (p.block) EndPop(p);
    for (Floating& f : points_) f.used = false;
    combo_.used = false;
}

void MergeFeedback::OnMerge(Block& made, Vec3 at, double points, int combo) {
    if (engine::CubeRenderer* body = made.Renderer) {
        Pop* slot = nullptr;
        for (Pop& p : pops_)
            if (p.block == &made && p.life == made.Life()) slot = &p;
        if (!slot) {
            // The oldest pop gives way when every slot is taken.
            slot = &pops_[0];
            for (Pop& p : pops_) {
                if (!p.block) {
                    slot = &p;
                    break;
                }
                if (p.age > slot->age) slot = &p;
            }
            if (slot->block) EndPop(*slot);
            slot->block = &made;
            slot->body = body;
            slot->life = made.Life();
            slot->size = body->size;
        }
        slot->age = 0;
    }

    Color colour = made.Renderer ? made.Renderer->color : Color(1, 1, 1, 1);
    if (Burst) {
        if (engine::GameObject* fx = GPoolManager::instance()->Spawn(Burst)) {
            // From just behind the cube, among the cubes' own layer: the new
            // number stays in front of its burst.
            fx->transform().SetPosition(at + Vec3(0, 0, burstBehind));
            if (auto* ps = fx->GetComponent<engine::ParticleSystem>()) {
                ps->startColor = colour;
                // Half of them lighter, so the burst shows over the cube it leaves.
                // The pooled system keeps the palette's room: no allocation.
                ps->palette.resize(2);
                ps->palette[0] = colour;
                ps->palette[1] = Color::Lerp(colour, Color(1, 1, 1, 1), burstLighten).WithAlpha(colour.a);
                ps->Play();
            }
        }
    }

    Floating& f = points_[static_cast<size_t>(nextPoints_)];
    nextPoints_ = (nextPoints_ + 1) % static_cast<int>(points_.size());
    f.used = true;
    f.at = at;
    f.age = 0;
    f.px = pointsPx;
    f.color = pointsColor;
    // Short texts stay inside the string's own buffer: no allocation.
    std::string value = ExtensionMethods::ConvertToSmallText(points, 4);
    std::snprintf(f.text.data(), f.text.size(), "+%s", value.c_str());

    if (combo >= 2) {
        int step = std::min(combo, comboSteps) - 2;
        combo_.used = true;
        combo_.at = at;
        combo_.age = 0;
        combo_.px = comboPx + comboStepPx * static_cast<float>(step);
        combo_.color = comboColors[static_cast<size_t>(std::min<int>(step, comboColors.size() - 1))];
        std::snprintf(combo_.text.data(), combo_.text.size(), "COMBO \u00d7%d", combo);
    }
}

void MergeFeedback::Update() {
    float dt = engine::Time::deltaTime();
    for (Pop& p : pops_) {
        if (!p.block) continue;
        p.age += dt;
        bool alive = p.block->Life() == p.life && p.block->gameObject().activeInHierarchy();
        if (!alive || p.age >= popSeconds) {
            EndPop(p);
            continue;
        }
        p.body->size = p.size * PunchCurve(p.age, popSeconds, popAmount);
    }
    for (Floating& f : points_) {
        if (!f.used) continue;
        f.age += dt;
        if (f.age >= riseSeconds) f.used = false;
    }
    if (combo_.used) {
        combo_.age += dt;
        if (combo_.age >= riseSeconds * 1.3f) combo_.used = false;
    }
}

float MergeFeedback::PopScale(const Block& b) const {
    for (const Pop& p : pops_)
        if (p.block == &b && p.life == b.Life()) return PunchCurve(p.age, popSeconds, popAmount);
    return 1;
}

namespace {

struct Look {
    float rise;   // share of the rise done
    float alpha;  // fades over the last part
    float scale;  // a quick swell as it appears
};

Look LookAt(float age, float seconds) {
    float u = std::clamp(age / seconds, 0.0f, 1.0f);
    Look l;
    l.rise = 1 - (1 - u) * (1 - u);
    l.alpha = u < 0.6f ? 1.0f : std::max(0.0f, 1 - (u - 0.6f) / 0.4f);
    float grow = std::min(1.0f, age / 0.12f);
    l.scale = 0.6f + 0.4f * grow + 0.15f * std::sin(grow * engine::kPi);
    return l;
}

}  // namespace

int MergeFeedback::ShownTexts(Shown* out, int max) const {
    int n = 0;
    for (const Floating& f : points_) {
        if (!f.used || n >= max) continue;
        Look l = LookAt(f.age, riseSeconds);
        out[n++] = {f.text.data(), f.at, l.alpha, f.px * l.scale};
    }
    if (combo_.used && n < max) {
        Look l = LookAt(combo_.age, riseSeconds * 1.3f);
        out[n++] = {combo_.text.data(), combo_.at, l.alpha, combo_.px * l.scale};
    }
    return n;
}

void MergeFeedback::RenderUi(engine::Renderer& renderer) {
    engine::ui::UiScale s = engine::ui::UiScale::For(renderer.Width(), renderer.Height());
    auto draw = [&](const Floating& f, float seconds, float lift) {
        if (!f.used) return;
        Look l = LookAt(f.age, seconds);
        if (l.alpha <= 0.01f) return;
        engine::Vec2 p = renderer.WorldToScreen(f.at);
        p.y -= (lift + risePx * l.rise) * s.scale;
        float px = f.px * l.scale * s.scale;
        engine::UiTextDraw t;
        t.text = f.text.data();
        t.rect = {p.x - 400 * s.scale, p.y - px, 800 * s.scale, 2 * px};
        t.color = f.color.WithAlpha(f.color.a * l.alpha);
        t.fontPx = px;
        t.tagScale = s.scale;
        t.outlineColor = outline.WithAlpha(outline.a * l.alpha);
        t.outlinePx = std::max(1.0f, 4 * s.scale);
        t.shadowColor = Color(0, 0, 0, 0.35f * l.alpha);
        t.shadowPx = 5 * s.scale;
        renderer.DrawUiText(t);
    };
    for (const Floating& f : points_) draw(f, riseSeconds, 40);
    // The combo label rides above the points of the same merge.
    draw(combo_, riseSeconds * 1.3f, 40 + pointsPx * 1.2f);
}

}  // namespace pellix
