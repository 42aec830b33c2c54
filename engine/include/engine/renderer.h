#pragma once
/// Drawing: a perspective 3-D pass (cubes, flat quads, particles) sorted back to
/// front, then immediate-mode UI (rounded rectangles and text) in screen
/// pixels. One renderer draws either into a window or, headless, into an
/// off-screen image that tests and scripts save as PNG.
///
/// World space is left-handed like common game engines: +X right, +Y up, +Z
/// into the screen; the camera usually sits at negative Z looking toward +Z.
/// Screen space is output pixels with the origin at the top-left, y down.
/// Colours are straight (not premultiplied) RGBA in 0..1.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace engine {

class Window;

/// Defaults frame a pit 5 units wide whose floor (y = 0) runs from z = -4 to
/// z = 8, seen from behind the shooter and above, on a portrait screen.
struct Camera {
    Vec3 position{0, 9, -11};
    Vec3 target{0, 0.5f, 4.5f};
    Vec3 up{0, 1, 0};
    /// Vertical field of view, degrees: it spans the height of `frame`.
    float fovYDeg = 46;
    /// The part of the output the view is fitted to, output pixels (top-left
    /// origin): its centre is the view's centre and its height spans the
    /// field of view; the view goes on beyond it. Empty (the default): the
    /// whole output. A layout fits its camera to the same frame on every
    /// output shape, so the scene keeps its size in layout pixels.
    Rect frame{};
    /// View depths (world units) outside [nearClip, farClip] are not drawn;
    /// polygons crossing the near plane are clipped.
    float nearClip = 0.1f, farClip = 200;
};

/// A cube with bevelled edges, lit by the scene light. The label is written
/// on every visible face, upright (top faces read from the front).
struct CubeDraw {
    Vec3 position;  ///< centre, world units
    Quat rotation;
    Vec3 size{1, 1, 1};  ///< edge lengths along the cube's local axes
    Color color;
    std::string label;  ///< empty: no text
    Color labelColor{1, 1, 1, 1};
    float labelAlpha = 1;
    float alpha = 1;  ///< multiplies every colour of the cube, label included
    /// Highlight ring drawn around the cube's silhouette, in output pixels; 0: none.
    float outlineWidth = 0;
    Color outlineColor{1, 1, 1, 1};
    /// Shaded as polished metal (stronger sheen and highlights); pass the
    /// metal's colour, e.g. gold, in `color`.
    bool metallic = false;
    /// Lower layers draw first whatever their depth; same layer: back to front.
    int layer = 0;
};

/// A flat, unlit, double-sided rectangle in the world, facing -Z before
/// rotation (floor, walls, aim guide, warning sprite).
struct QuadDraw {
    Vec3 center;
    Vec2 size;  ///< along local X and Y, world units
    Quat rotation;
    Color color;
    float cornerRadius = 0;  ///< world units
    /// Colour at the quad's local +Y edge, blending from `color` at the -Y edge;
    /// alpha 0 means a flat quad.
    Color gradientTop{0, 0, 0, 0};
    int layer = 0;  ///< see CubeDraw::layer
    /// Slow decoration (a drifting backdrop): a window at rest may show its
    /// movement at a low rate instead of every frame (see FrameSignature).
    bool ambient = false;
};

/// A camera-facing dot or square (explosions, confetti).
struct ParticleDraw {
    Vec3 position;
    float size = 0.1f;  ///< diameter or edge, world units
    Color color;
    bool square = false;
    float rotationDeg = 0;  ///< squares only: spin in the screen plane
    int layer = 0;          ///< see CubeDraw::layer
};

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

/// A rounded rectangle in screen pixels. With a fill method only the
/// `fillAmount` (0..1) share is drawn, border included: Horizontal grows from
/// the left (fillOrigin 1: from the right), Vertical from the bottom
/// (fillOrigin 1: from the top), Radial360 clockwise starting at the top
/// (fillOrigin 1, 2, 3: right, bottom, left), turned `fillTurn` degrees
/// further clockwise.
struct UiRectDraw {
    Rect rect;
    Color color;       ///< alpha 0 with a border: just the border
    float radius = 0;  ///< corner radius, px (capped at half the shorter side)
    FillMethod fill = FillMethod::None;
    float fillAmount = 1;
    int fillOrigin = 0;
    float fillTurn = 0;
    Color borderColor{0, 0, 0, 0};
    float borderWidth = 0;             ///< px, drawn inside the rect
    float shadow = 0;                  ///< soft drop shadow spread, px; 0: none
    Color gradientBottom{0, 0, 0, 0};  ///< bottom edge colour; alpha 0: no gradient
    /// Decoration: while nothing else changes, a window may show its changes
    /// at a low rate instead of every frame (see FrameSignature::Item).
    bool ambient = false;
};

enum class TextAlign { Left, Center, Right };

/// Text in screen pixels, vertically centred in `rect` and aligned across it.
/// `text` is UTF-8 and may hold line breaks (\n) and size tags
/// <size=N>...</size>, N in reference px: drawn at N * tagScale px. No word
/// wrapping. The text is viewed, not copied (labels draw every frame): what
/// it views must stay alive until DrawUiText returns.
struct UiTextDraw {
    std::string_view text;
    Rect rect;
    Color color{1, 1, 1, 1};
    float fontPx = 48;
    /// The UI scale already applied to fontPx, applied to size tags too.
    float tagScale = 1;
    TextAlign align = TextAlign::Center;
    bool bold = true;
    Color outlineColor{0, 0, 0, 0};
    float outlinePx = 0;
    Color shadowColor{0, 0, 0, 0};  ///< alpha 0: no shadow
    float shadowPx = 0;             ///< shadow drop, px (down and a little right)
    bool ambient = false;           ///< see UiRectDraw::ambient
};

/// What a frame draws, summed up: equal signatures draw equal pixels on the
/// same renderer. `scene` covers everything but ambient quads, which go into
/// `ambient`, so a window can tell a screen at rest from one that moves;
/// `base` is `scene` without the UI, which is kept item by item in `ui` with
/// the output pixels each item may touch, so a window can tell which part of
/// the picture a change of the UI reaches.
struct FrameSignature {
    struct Item {
        uint64_t hash = 0;
        Rect bounds;
        /// Drawn as decoration (UiRectDraw::ambient). Not part of what is
        /// compared: it changes no pixel.
        bool ambient = false;
        bool operator==(const Item& o) const {
            return hash == o.hash && bounds.x == o.bounds.x && bounds.y == o.bounds.y &&
                   bounds.w == o.bounds.w && bounds.h == o.bounds.h;
        }
    };
    uint64_t scene = 0;
    uint64_t ambient = 0;
    uint64_t base = 0;
    std::vector<Item> ui;
    int width = 0, height = 0;
    bool operator==(const FrameSignature&) const = default;
};

struct Ray {
    Vec3 origin;
    Vec3 direction;  ///< unit length
};

class Renderer {
public:
    /// An off-screen renderer of width x height pixels that needs no display.
    /// Returns nullptr and sets *error (when given) for bad sizes or SDL failures.
    static std::unique_ptr<Renderer> CreateHeadless(int width, int height, std::string* error);
    /// A renderer presenting to `window` (accelerated with vsync, else software).
    /// The window must outlive the renderer.
    static std::unique_ptr<Renderer> CreateForWindow(Window& window, std::string* error);
    virtual ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Edges are smoothed by drawing each frame at `Samples()` times the
    /// output size per axis and averaging it down: 2 headless and in an
    /// accelerated window, 1 (feathered rims only) in a software window.
    int Samples() const;
    /// 1..4; drops the last finished frame. False with *error set otherwise.
    bool SetSamples(int perAxis, std::string* error);

    /// Output size in pixels; follows window resizes at BeginFrame.
    int Width() const;
    int Height() const;

    /// Soft shadows of cubes on the horizontal plane y = groundY (world units),
    /// fading as a cube rises above it; opacity 0 (the default) turns them off.
    /// They are drawn just before the first item of layer 0 or above, so
    /// floors belong in a lower layer than cubes.
    void SetCubeShadows(float groundY, float opacity);
    /// Soft drop shadows of cubes on the vertical plane z = wallZ behind them
    /// (the back of a pit), cast a little down and to the right; opacity 0
    /// (the default) turns them off. Drawn with the floor shadows. Cubes of a
    /// layer below 0 (walls, floors) cast none.
    void SetWallShadows(float wallZ, float opacity);

    void SetCamera(const Camera& camera);
    const Camera& GetCamera() const;
    /// Output pixels, y down. Points at or behind the camera plane come back
    /// far off-screen at (-1e6, -1e6).
    Vec2 WorldToScreen(Vec3 world) const;
    /// The ray through an output pixel, starting on the near plane.
    Ray ScreenPointToRay(Vec2 px) const;
    /// The same two mappings for a camera seen on an output of width × height
    /// pixels, without a renderer: for picking and for tools that place a
    /// finger on something in the world.
    static Vec2 WorldToScreen(const Camera& camera, int width, int height, Vec3 world);
    static Ray ScreenPointToRay(const Camera& camera, int width, int height, Vec2 px);

    /// Starts a frame cleared to a vertical gradient (top row to bottom row).
    void BeginFrame(Color top, Color bottom);
    /// Queued for Flush3D, which sorts them back to front by distance from the
    /// camera (after CubeDraw::layer) and draws them. Strings are copied.
    void DrawCube(const CubeDraw& cube);
    void DrawQuad(const QuadDraw& quad);
    void DrawParticle(const ParticleDraw& particle);
    void Flush3D();
    /// Drawn at once, over everything before, in call order.
    void DrawUiRect(const UiRectDraw& rect);
    void DrawUiText(const UiTextDraw& text);
    /// Width of the widest line and height of all lines, px, as DrawUiText
    /// would lay them out. Without fonts: an estimate from the character count.
    Vec2 MeasureText(std::string_view text, float fontPx, bool bold, float tagScale = 1) const;
    /// Finishes the frame (drawing any 3-D still queued): presents it to the
    /// window, or keeps it as the last finished frame when headless.
    void EndFrame();

    /// While probing, frames are summed up instead of drawn: BeginFrame to
    /// EndFrame touches no pixel and the last finished frame stays as it was;
    /// `LastSignature` then tells what the frame would have drawn. Lets a
    /// window skip drawing a frame equal to the one it shows.
    void SetProbing(bool on);
    bool Probing() const;
    /// Of the last frame ended while probing.
    const FrameSignature& LastSignature() const;
    /// The next frame (BeginFrame to EndFrame) changes only the pixels inside
    /// `region` (output pixels) of the last finished frame, and those as the
    /// whole frame would draw them: for redrawing what changed alone. A whole
    /// frame when there is no finished frame yet or the output was resized.
    void RedrawOnly(Rect region);

    /// Writes the last finished frame as a PNG of Width() x Height(). False
    /// with *error set when nothing was finished yet or the file cannot be written.
    bool SaveScreenshot(const std::string& pngPath, std::string* error);
    /// One pixel of the last finished frame; transparent black when out of
    /// range or before the first EndFrame.
    Color PixelAt(int x, int y) const;

    /// Text images rendered and runs measured with a font since the renderer
    /// was made: a frame that adds none drew only texts drawn before.
    std::uint64_t TextsMade() const;

    /// False when a font file was missing at creation (logged as an error);
    /// texts are then drawn with the other face, or skipped if both are missing.
    bool FontsAvailable() const;

    struct Impl;

private:
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
