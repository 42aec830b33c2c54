#pragma once
// The renderer's private state, shared by the renderer*.cpp files: the SDL
// renderer with its two frame targets, the 3-D queue, the geometry batch and
// the text caches.

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/renderer.h"
#include "renderer_geometry.h"
#include "rich_text.h"

namespace engine {

namespace gfx {

/// Collects triangles sharing a texture into one SDL_RenderGeometry call.
class Batch {
public:
    /// Output size in pixels: geometry reaching far outside it is cut to it.
    void Bind(SDL_Renderer* renderer, int width, int height) {
        renderer_ = renderer;
        width_ = static_cast<float>(width);
        height_ = static_cast<float>(height);
    }
    void Add(const Mesh& mesh, SDL_Texture* texture);
    void Flush();
    /// A white texel blending as SDL_BLENDMODE_BLEND (or null): untextured
    /// triangles that blend are drawn with it. SDL's software renderer fills
    /// such a triangle through a scratch image it allocates, clears and
    /// blits for each one, sized by the triangle's bounds; a textured one it
    /// blends in place.
    void SetSolidTexture(SDL_Texture* white) { solid_ = white; }
    /// While set, shapes wholly outside `clip` (output pixels) are dropped:
    /// the target's clip would discard all of their pixels anyway.
    void SetClip(const SDL_Rect* clip) {
        clipOn_ = clip != nullptr;
        if (clip) clip_ = *clip;
    }

private:
    static constexpr float kMargin = 64;
    /// Draws the triangles gathered since the last run, keeping the vertices.
    void DrawRun();
    SDL_Renderer* renderer_ = nullptr;
    float width_ = 0, height_ = 0;
    Mesh clipped_;
    SDL_Texture* texture_ = nullptr;
    SDL_Texture* solid_ = nullptr;
    bool opaque_ = false;  // the run in indices_ is drawn without blending
    bool clipOn_ = false;
    SDL_Rect clip_{0, 0, 0, 0};
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
};

SDL_Color ToSdl(Color c);

/// A rendered string: white glyphs (tinted by vertex colours when drawn).
struct TextImage {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    /// Font metrics at the rendered size, px.
    int ascent = 0;
    /// Bounding box of the visible glyph pixels inside the image.
    SDL_Rect ink{0, 0, 0, 0};
    /// The texture's pixels can be read back (SDL_LockTexture).
    bool readable = false;
};

/// Fonts by (face, pixel size, outline) and rendered strings by
/// (text, face, size, outline), both bounded and least-recently-used first out.
class TextCache {
public:
    ~TextCache();
    /// Finds the font files; logs one error naming any that are missing.
    /// `batch` is flushed before any texture it may still use is destroyed.
    void Init(SDL_Renderer* renderer, Batch* batch);
    /// Texts made from now on keep their pixels readable (software renderers).
    void SetReadable(bool on) { readable_ = on; }
    void Shutdown();
    bool FontsAvailable() const { return haveRegular_ && haveBold_; }
    bool AnyFont() const { return haveRegular_ || haveBold_; }

    /// nullptr when no font is usable.
    TTF_Font* Font(int px, bool bold, int outline);
    /// nullptr when no font is usable or the text is empty.
    const TextImage* Get(std::string_view text, int px, bool bold, int outline);
    /// Images rendered here and runs measured by the layout (Renderer::TextsMade).
    uint64_t made = 0;

private:
    struct FontEntry {
        TTF_Font* font = nullptr;
        uint64_t lastUse = 0;
    };
    struct ImageEntry {
        TextImage image;
        uint64_t lastUse = 0;
        size_t bytes = 0;
    };
    struct ImageKey {
        std::string text;
        int px;
        bool bold;
        int outline;
    };
    /// An ImageKey to look up without making one.
    struct ImageKeyView {
        std::string_view text;
        int px;
        bool bold;
        int outline;
    };
    struct ImageLess {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            if (a.px != b.px) return a.px < b.px;
            if (a.outline != b.outline) return a.outline < b.outline;
            if (a.bold != b.bold) return a.bold < b.bold;
            return std::string_view(a.text) < std::string_view(b.text);
        }
    };
    void EvictImages();

    SDL_Renderer* renderer_ = nullptr;
    Batch* batch_ = nullptr;
    std::vector<unsigned char> regularData_, boldData_;
    bool haveRegular_ = false, haveBold_ = false;
    std::unordered_map<uint64_t, FontEntry> fonts_;
    std::map<ImageKey, ImageEntry, ImageLess> images_;
    bool readable_ = false;
    size_t imageBytes_ = 0;
    uint64_t clock_ = 0;
};

/// A running 64-bit hash of a frame's drawing inputs.
struct Signature {
    uint64_t value = 0xcbf29ce484222325ULL;
    void Bytes(const void* data, size_t size);
    void Add(float v);
    void Add(int v);
    void Add(std::string_view text);
    void Add(Vec2 v);
    void Add(Vec3 v);
    void Add(Quat q);
    void Add(Color c);
    void Add(Rect r);
    void Add(const Camera& c);
    void Add(const CubeDraw& c);
    void Add(const QuadDraw& q);
    void Add(const ParticleDraw& p);
    void Add(const UiRectDraw& r);
    void Add(const UiTextDraw& t);
};

/// Rounds a requested font size to one of a bounded set, px.
int FontBucket(float px);

}  // namespace gfx

struct Renderer::Impl {
    ~Impl();

    // Created in CreateHeadless / CreateForWindow.
    SDL_Window* window = nullptr;    // not owned
    SDL_Surface* surface = nullptr;  // headless: the software renderer's base surface
    SDL_Renderer* sdl = nullptr;
    bool headless = true;
    int width = 0, height = 0;  // output pixels
    /// Samples per axis: the frame targets are this many times the output
    /// size, and finished frames are averaged down to it.
    int samples = 1;
    bool samplesAuto = false;  // follows window resizes
    bool accelerated = false;

    // Frames are drawn into one target while the other keeps the last finished frame.
    SDL_Texture* targets[2] = {nullptr, nullptr};
    int drawTarget = 0;
    int finishedTarget = -1;  // -1: no frame finished yet
    bool frameOpen = false;
    bool cleared = false;  // the gradient is painted lazily, at the first draw
    Color clearTop, clearBottom;
    bool finishedNeedsPaint = false;  // headless frame finished with nothing drawn
    Color finishedTop, finishedBottom;

    Camera camera;
    gfx::Projector projector;
    float shadowGroundY = 0, shadowOpacity = 0;
    float wallShadowZ = 0, wallShadowOpacity = 0;

    struct Item {
        int layer;
        float distance2;
        int kind;  // 0 cube, 1 quad, 2 particle
        int index;
    };
    std::vector<CubeDraw> cubes;
    std::vector<QuadDraw> quads;
    std::vector<ParticleDraw> particles;

    // Probing: frames are summed up here instead of drawn.
    bool probing = false;
    gfx::Signature probeBase, probeAmbient;
    FrameSignature probeFrame, lastSignature;
    /// Output pixels a UI item may touch, by the item's hash.
    struct BoundsSlot {
        uint64_t hash = 0;
        Rect bounds;
        bool used = false;
    };
    static constexpr size_t kBoundsSlots = 4096;
    std::vector<BoundsSlot> boundsCache;
    /// Shows a region of the window's back buffer without a whole present
    /// (GLX_MESA_copy_sub_buffer, which software GL drivers offer); null
    /// when the driver has none.
    void (*copySubBuffer)(void* display, unsigned long drawable, int x, int y, int w, int h) = nullptr;
    /// The window is drawn by SDL's software renderer, into the window's
    /// surface, whose parts can be shown alone.
    bool windowSurface = false;
    void* (*currentDisplay)() = nullptr;
    unsigned long (*currentDrawable)() = nullptr;
    // A frame drawn over the finished one, inside a region only.
    bool partialNext = false, partial = false;
    Rect partialRegion;
    SDL_Rect partialRect{0, 0, 0, 0};

    // Scratch of the 3-D pass, kept for its capacity.
    std::vector<Item> order;
    std::vector<Vec2> hull, ring;
    std::vector<Color> ringColors;
    std::vector<Vec3> worldLoop;
    gfx::Mesh gradient;

    gfx::Batch batch;
    /// The batch's white texel (software renderers only), owned.
    SDL_Texture* solid = nullptr;
    gfx::Mesh mesh, scratch;
    mutable gfx::TextCache text;
    // Texts laid out before, by text, size and weight: every label draws each
    // frame, and shaping it again each time allocated hundreds of times a frame.
    mutable std::shared_ptr<struct TextLayouts> layouts;
    /// Software renderers: texts are composed here, at the size they are
    /// drawn at and tinted, and copied onto the frame 1:1, one layer for each
    /// frame target. SDL stretches a filtered, tinted texture through scratch
    /// images it allocates each time, and its blitter re-registers a texture
    /// with every new target it is copied onto.
    SDL_Texture* textLayers[2] = {nullptr, nullptr};
    int textLayerW = 0, textLayerH = 0;
    struct ComposeSample {
        int first = 0, second = 0;
        Uint32 weight = 0;
    };
    std::vector<ComposeSample> composeColumns;

    bool MakeTargets(std::string* error);
    /// Hands the batch its white texel when the SDL renderer is SDL's own
    /// software one.
    void MakeSolidTexture();
    /// Makes the frame target current and paints the clear gradient once.
    void EnsureCleared();
    void PaintGradient(Color top, Color bottom);
    void FinishFrame();
    /// Makes the last finished frame the render target, painting it if it was
    /// left as a bare gradient. False before the first finished frame.
    bool SelectFinishedFrame();
    /// Back to the target of the frame being drawn, if any.
    void RestoreTarget();
    /// Draws into frame target `index`, in output pixels.
    void UseTarget(int index);
    static int SamplesFor(int w, int h, bool accelerated);
    /// The last finished frame at output size, ARGB8888 rows; false before
    /// the first finished frame or when it cannot be read back.
    bool ReadFinished(std::vector<uint32_t>& argb);

    // renderer_signature.cpp
    /// Folds the queued 3-D items into the probe signatures and drops them.
    void Probe3D();
    /// True when a UI item cannot reach the region being redrawn.
    bool OutsideRegion(const UiRectDraw* rect, const UiTextDraw* text);
    const Rect& CachedBounds(uint64_t hash, const UiRectDraw* rect, const UiTextDraw* text);
    void ProbeUi(uint64_t hash, const UiRectDraw* rect, const UiTextDraw* text);
    /// Output pixels a UI item may change, with a margin for rims and rounding.
    Rect UiBounds(const UiRectDraw& r) const;
    Rect UiBounds(const UiTextDraw& t) const;

    // renderer_3d.cpp
    void Flush3D();
    void DrawCubeNow(const CubeDraw& c);
    void DrawCubeShadow(const CubeDraw& c);
    void DrawCubeWallShadow(const CubeDraw& c);
    /// `face`: the face's corners in the cube's frame, lower edge first.
    void AddGloss(const CubeDraw& c, const Vec3* face, Vec3 localUp, float alpha);
    void DrawQuadNow(const QuadDraw& q);
    void DrawParticleNow(const ParticleDraw& p);
    void DrawCubeLabel(const CubeDraw& c, Vec3 center, Vec3 right, Vec3 up, float halfRight,
                       float halfUp, float fade);
    /// Clips a world-space convex polygon at the near plane, projects it and
    /// adds it to `mesh` with a feathered rim. False when nothing is left.
    bool AddWorldPolygon(const Vec3* points, const Color* colors, int count, float feather);

    // renderer_ui.cpp
    void DrawUiRect(const UiRectDraw& r);

    // renderer_text.cpp
    void DrawUiText(const UiTextDraw& t);
    /// Draws `img` over (x, top, w, h) output pixels tinted, composed into
    /// this target's text layer; false when that cannot be done (draw it
    /// as a textured quad then).
    bool ComposeText(const gfx::TextImage& img, float x, float top, float w, float h, Color tint);
    Vec2 MeasureText(std::string_view text, float fontPx, bool bold, float tagScale) const;
};

}  // namespace engine
