// Renderer set-up, the camera and the frame cycle. Frames are drawn into one of
// two target textures so the previous finished frame stays readable for
// screenshots while the next one is being drawn, in a window or headless.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/log.h"
#include "renderer_internal.h"
#include "sdl_window_impl.h"

namespace engine {

namespace gfx {

SDL_Color ToSdl(Color c) {
    auto byte = [](float v) {
        return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

void Batch::Add(const Mesh& mesh, SDL_Texture* texture) {
    if (mesh.Empty()) return;
    // Bad numbers from the game must not reach the rasteriser: drop
    // non-finite shapes.
    bool inside = true;
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (const Vertex& v : mesh.vertices) {
        if (!std::isfinite(v.p.x) || !std::isfinite(v.p.y)) return;
        inside = inside && v.p.x >= -kMargin && v.p.y >= -kMargin && v.p.x <= width_ + kMargin &&
                 v.p.y <= height_ + kMargin;
        minX = std::min(minX, v.p.x);
        minY = std::min(minY, v.p.y);
        maxX = std::max(maxX, v.p.x);
        maxY = std::max(maxY, v.p.y);
    }
    // A pixel's centre must lie inside a triangle to be drawn; one pixel of
    // slack keeps every shape that could reach the clip.
    if (clipOn_ && (maxX < clip_.x - 1 || maxY < clip_.y - 1 || minX > clip_.x + clip_.w + 1 ||
                    minY > clip_.y + clip_.h + 1))
        return;
    const Mesh* src = &mesh;
    if (!inside) {
        // The software rasteriser sizes scratch memory by a textured
        // triangle's bounds, and huge shapes appear legitimately when
        // something passes close to the camera: cut them to the screen.
        const HalfPlane screen[4] = {{{-1, 0}, kMargin},
                                     {{0, -1}, kMargin},
                                     {{1, 0}, width_ + kMargin},
                                     {{0, 1}, height_ + kMargin}};
        clipped_.Clear();
        ClipMesh(mesh, screen, 4, clipped_);
        if (clipped_.Empty()) return;
        src = &clipped_;
    }
    if (texture != texture_ && !indices_.empty()) Flush();
    texture_ = texture;
    int base = static_cast<int>(vertices_.size());
    // Untextured triangles may be drawn with the white texel: their
    // coordinates all point at it (SDL 2 refuses any outside 0..1).
    for (const Vertex& v : src->vertices)
        vertices_.push_back({{v.p.x, v.p.y}, ToSdl(v.c), texture ? SDL_FPoint{v.uv.x, v.uv.y} : SDL_FPoint{0, 0}});
    // Untextured triangles opaque at every corner replace what lies under
    // them: drawn without blending they come out the same, and a software
    // rasteriser then skips the scratch image it blends each triangle
    // through. Ones transparent at every corner change nothing.
    const std::vector<int>& idx = src->indices;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        bool opaque = !texture, clear = !texture;
        for (size_t k = 0; k < 3; ++k) {
            const Uint8 a = vertices_[static_cast<size_t>(base + idx[t + k])].color.a;
            opaque = opaque && a == 255;
            clear = clear && a == 0;
        }
        if (clear) continue;
        if (opaque != opaque_ && !indices_.empty()) DrawRun();
        opaque_ = opaque;
        for (size_t k = 0; k < 3; ++k) indices_.push_back(base + idx[t + k]);
    }
}

namespace {

/// The end of the first piece of an untextured triangle list that SDL's
/// software renderer (SDL 2.26) draws with one blend mode: it fills two
/// triangles that make a level, evenly coloured rectangle as a rectangle,
/// blending, and leaves the renderer blending for the rest of the call, so
/// that triangles meant to replace are then blended through a scratch image
/// it allocates for each. Mirrors how it pairs triangles; `count` indices
/// from `first`, returns the index after the piece.
size_t UntilFilledRect(const std::vector<SDL_Vertex>& v, const std::vector<int>& idx, size_t first,
                       size_t count) {
    const int* prev = nullptr;
    for (size_t t = first; t + 2 < first + count; t += 3) {
        const int* k = &idx[t];
        if (!prev) {
            prev = k;
            continue;
        }
        int shared = 0;
        for (int j = 0; j < 3; ++j) shared += prev[j] == k[0] || prev[j] == k[1] || prev[j] == k[2];
        bool quad = shared == 2;
        if (quad) {
            auto at = [&](int i) { return v[static_cast<size_t>(i)].position; };
            const SDL_FPoint p0 = at(k[0]), p1 = at(k[1]), p2 = at(k[2]);
            const int a = (p0.x <= p1.x && p0.y <= p1.y) ? ((p0.x <= p2.x && p0.y <= p2.y) ? k[0] : k[2])
                                                         : ((p1.x <= p2.x && p1.y <= p2.y) ? k[1] : k[2]);
            const int b = (p0.x >= p1.x && p0.y >= p1.y) ? ((p0.x >= p2.x && p0.y >= p2.y) ? k[0] : k[2])
                                                         : ((p1.x >= p2.x && p1.y >= p2.y) ? k[1] : k[2]);
            const int c = (k[0] != a && k[0] != b) ? k[0] : (k[1] != a && k[1] != b) ? k[1] : k[2];
            const int c2 = (prev[0] != a && prev[0] != b) ? prev[0] : (prev[1] != a && prev[1] != b) ? prev[1] : prev[2];
            const SDL_FPoint pa = at(a), pb = at(b);
            auto corner = [&](SDL_FPoint q) { return (pa.x == q.x && pb.y == q.y) || (pa.y == q.y && pb.x == q.x); };
            auto colour = [&](int i) {
                const SDL_Color col = v[static_cast<size_t>(i)].color;
                return uint32_t(col.r) | uint32_t(col.g) << 8 | uint32_t(col.b) << 16 | uint32_t(col.a) << 24;
            };
            quad = corner(at(c)) && corner(at(c2)) && colour(a) == colour(b) && colour(a) == colour(c) &&
                   colour(a) == colour(c2);
        }
        if (quad) return t + 3;
        prev = k;
    }
    return first + count;
}

}  // namespace

void Batch::DrawRun() {
    if (!indices_.empty() && renderer_) {
        SDL_Texture* texture = texture_ ? texture_ : opaque_ ? nullptr : solid_;
        if (!texture) SDL_SetRenderDrawBlendMode(renderer_, opaque_ ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        // Opaque runs on a software renderer end each call at a filled
        // rectangle, so SDL sets replacing again before the next one.
        const bool split = !texture && opaque_ && solid_;
        for (size_t first = 0; first < indices_.size();) {
            const size_t end = split ? UntilFilledRect(vertices_, indices_, first, indices_.size() - first)
                                     : indices_.size();
            SDL_RenderGeometry(renderer_, texture, vertices_.data(), static_cast<int>(vertices_.size()),
                               indices_.data() + first, static_cast<int>(end - first));
            first = end;
        }
        if (!texture && opaque_) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
    indices_.clear();
}

void Batch::Flush() {
    DrawRun();
    vertices_.clear();
    texture_ = nullptr;
}

}  // namespace gfx

namespace {

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

constexpr int kMaxSide = 16384;

/// The GL driver's own name behind SDL's GL renderers; empty for others.
std::string GlRendererName(const SDL_RendererInfo& info) {
    if (!info.name || std::string_view(info.name).rfind("opengl", 0) != 0) return {};
    using GetString = const unsigned char* (*)(unsigned);
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned kGlRenderer = 0x1F01;
    const unsigned char* name = get ? get(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : std::string();
}

/// GLX's partial present, when the window's GL context is a GLX one that
/// offers it (X11 with Mesa's software drivers).
void FindCopySubBuffer(Renderer::Impl& d) {
    // Only an X11 window's GL is GLX; other loaders may hand out anything
    // for a name they do not know.
    const char* video = SDL_GetCurrentVideoDriver();
    if (!video || std::string_view(video) != "x11") return;
    using QueryExtensions = const char* (*)(void*, int);
    auto display = reinterpret_cast<void* (*)()>(SDL_GL_GetProcAddress("glXGetCurrentDisplay"));
    auto drawable =
        reinterpret_cast<unsigned long (*)()>(SDL_GL_GetProcAddress("glXGetCurrentDrawable"));
    auto query = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    auto copy = reinterpret_cast<void (*)(void*, unsigned long, int, int, int, int)>(
        SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
    if (!display || !drawable || !query || !copy || !display() || !drawable()) return;
    const char* extensions = query(display(), 0);
    if (!extensions || !std::strstr(extensions, "GLX_MESA_copy_sub_buffer")) return;
    d.copySubBuffer = copy;
    d.currentDisplay = display;
    d.currentDrawable = drawable;
}

/// SDL's software renderer for `window`, drawing each command as it comes,
/// as the headless one does: queued, its commands are kept in a pool that
/// grows to the most one frame ever queued (one for every triangle that is
/// not half of a rectangle), allocating as play fills the screen, and a
/// renderer that draws on the processor gains nothing from queueing.
SDL_Renderer* CreateSoftwareWindowRenderer(SDL_Window* window) {
    const char* was = SDL_GetHint(SDL_HINT_RENDER_BATCHING);
    const std::string kept = was ? was : "";
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "0");
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (was)
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, kept.c_str());
    else
        SDL_ResetHint(SDL_HINT_RENDER_BATCHING);
    return r;
}

SDL_Renderer* CreateAcceleratedWindowRenderer(SDL_Window* window) {
    return SDL_CreateRenderer(window, -1,
                              SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
}

bool IsSoftwareGl(const std::string& name) {
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR", "lavapipe"})
        if (name.find(soft) != std::string::npos) return true;
    return false;
}

}  // namespace

Renderer::Impl::~Impl() {
    text.Shutdown();
    if (solid) SDL_DestroyTexture(solid);
    for (SDL_Texture* layer : textLayers)
        if (layer) SDL_DestroyTexture(layer);
    for (SDL_Texture*& t : targets) {
        if (t) SDL_DestroyTexture(t);
        t = nullptr;
    }
    if (sdl) SDL_DestroyRenderer(sdl);
    if (surface) SDL_FreeSurface(surface);
    TTF_Quit();
}

bool Renderer::Impl::MakeTargets(std::string* error) {
    for (SDL_Texture*& t : targets) {
        if (t) SDL_DestroyTexture(t);
        t = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                              width * samples, height * samples);
        if (!t) {
            SetError(error,
                     std::string("the frame texture could not be created: ") + SDL_GetError());
            return false;
        }
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
        // The window shrinks a supersampled frame onto its pixels: a linear
        // filter at exactly half size averages each 2x2 block.
        SDL_SetTextureScaleMode(t, samples > 1 ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    }
    finishedTarget = -1;
    return true;
}

void Renderer::Impl::MakeSolidTexture() {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(sdl, &info) != 0 || !info.name || std::string_view(info.name) != "software") return;
    text.SetReadable(true);
    solid = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
    const Uint32 white = 0xffffffffu;
    // Nearest: SDL's software renderer stretches a filtered texture over
    // a rectangle through scratch images it allocates each time.
    if (solid && (SDL_UpdateTexture(solid, nullptr, &white, 4) != 0 ||
                  SDL_SetTextureBlendMode(solid, SDL_BLENDMODE_BLEND) != 0 ||
                  SDL_SetTextureScaleMode(solid, SDL_ScaleModeNearest) != 0)) {
        SDL_DestroyTexture(solid);
        solid = nullptr;
    }
    // Without it triangles are filled as before, only at more cost.
    if (!solid) Log::Warning(std::string("renderer: no white texel (") + SDL_GetError() + ")");
    batch.SetSolidTexture(solid);
}

void Renderer::Impl::PaintGradient(Color top, Color bottom) {
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    if (partial && frameOpen) {
        // Clearing ignores the clip; a fill that replaces keeps to it.
        SDL_BlendMode mode;
        SDL_GetRenderDrawBlendMode(sdl, &mode);
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(sdl, &partialRect);
        SDL_SetRenderDrawBlendMode(sdl, mode);
    } else {
        SDL_RenderClear(sdl);
    }
    gfx::Mesh& m = gradient;
    m.Clear();
    float w = static_cast<float>(width), h = static_cast<float>(height);
    int a = m.Add({0, 0}, top), b = m.Add({w, 0}, top);
    int c = m.Add({w, h}, bottom), d = m.Add({0, h}, bottom);
    m.Triangle(a, b, c);
    m.Triangle(a, c, d);
    batch.Add(m, nullptr);
}

void Renderer::Impl::EnsureCleared() {
    if (!frameOpen) {
        // Drawing outside BeginFrame/EndFrame still lands in a frame.
        frameOpen = true;
        cleared = false;
        clearTop = clearBottom = Color(0, 0, 0, 1);
        drawTarget = finishedTarget == 0 ? 1 : 0;
    }
    if (cleared) return;
    batch.Flush();
    UseTarget(drawTarget);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    PaintGradient(clearTop, clearBottom);
    cleared = true;
}

void Renderer::Impl::FinishFrame() {
    // A headless frame with nothing drawn stays a pair of colours until some
    // pixel is asked for: the game ends frames headless far more often than it
    // looks at them.
    if (!headless || partial) EnsureCleared();
    batch.Flush();
    finishedTarget = drawTarget;
    finishedNeedsPaint = !cleared;
    finishedTop = clearTop;
    finishedBottom = clearBottom;
    if (!headless) {
        SDL_SetRenderTarget(sdl, nullptr);
        if (partial && (copySubBuffer || windowSurface) && samples == 1) {
            // A whole present of a software window costs as much as drawing
            // a small region many times over: show the region alone.
            SDL_RenderCopy(sdl, targets[drawTarget], &partialRect, &partialRect);
            SDL_RenderFlush(sdl);
            if (copySubBuffer) {
                copySubBuffer(currentDisplay(), currentDrawable(), partialRect.x,
                              height - partialRect.y - partialRect.h, partialRect.w, partialRect.h);
            } else {
                if (regionsShownLater == kRegionsShownLater) ShowRegionsNow();
                shownLater[regionsShownLater++] = partialRect;
                if (!partialMore) ShowRegionsNow();
            }
        } else {
            regionsShownLater = 0;  // the whole picture shows them too
            SDL_RenderCopy(sdl, targets[drawTarget], nullptr, nullptr);
            SDL_RenderPresent(sdl);
        }
    }
    frameOpen = false;
    cleared = false;
    partial = false;
    batch.SetClip(nullptr);
}

void Renderer::Impl::ShowRegionsNow() {
    if (regionsShownLater > 0) SDL_UpdateWindowSurfaceRects(window, shownLater, regionsShownLater);
    regionsShownLater = 0;
}

bool Renderer::Impl::SelectFinishedFrame() {
    if (finishedTarget < 0) return false;
    batch.Flush();
    UseTarget(finishedTarget);
    if (finishedNeedsPaint) {
        PaintGradient(finishedTop, finishedBottom);
        batch.Flush();
        finishedNeedsPaint = false;
    }
    return true;
}

void Renderer::Impl::RestoreTarget() {
    if (frameOpen && cleared)
        UseTarget(drawTarget);
    else
        SDL_SetRenderTarget(sdl, nullptr);
}

void Renderer::Impl::UseTarget(int index) {
    SDL_SetRenderTarget(sdl, targets[index]);
    // Everything is drawn in output pixels; a target of `samples` times the
    // size takes them scaled up. SDL resets the scale and the clip with
    // every target.
    SDL_RenderSetScale(sdl, static_cast<float>(samples), static_cast<float>(samples));
    const bool clipped = partial && frameOpen && index == drawTarget;
    if (clipped) SDL_RenderSetClipRect(sdl, &partialRect);
    batch.SetClip(clipped ? &partialRect : nullptr);
}

int Renderer::Impl::SamplesFor(int w, int h, bool accelerated) {
    // A software window pays four times the fill for every frame it shows;
    // it keeps the feathered rims alone. Very large images keep one sample
    // so the frame textures stay within memory.
    if (!accelerated) return 1;
    return static_cast<long long>(w) * h <= 4096LL * 4096LL ? 2 : 1;
}

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::CreateHeadless(int width, int height, std::string* error) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        SetError(error, "headless renderer size must be 1.." + std::to_string(kMaxSide) +
                            " pixels a side, got " + std::to_string(width) + "x" +
                            std::to_string(height));
        return nullptr;
    }
    if (TTF_Init() != 0) {
        SetError(error, std::string("the font library could not start: ") + TTF_GetError());
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->headless = true;
    impl->width = width;
    impl->height = height;
    impl->samples = Impl::SamplesFor(width, height, true);
    // Frames live in target textures, so the base surface only has to exist.
    impl->surface = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    if (impl->surface) impl->sdl = SDL_CreateSoftwareRenderer(impl->surface);
    if (!impl->sdl) {
        SetError(error,
                 std::string("the software renderer could not be created: ") + SDL_GetError());
        return nullptr;
    }
    if (!impl->MakeTargets(error)) return nullptr;
    impl->batch.Bind(impl->sdl, impl->width, impl->height);
    impl->MakeSolidTexture();
    impl->text.Init(impl->sdl, &impl->batch);
    impl->projector.Set(impl->camera, width, height);
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

std::unique_ptr<Renderer> Renderer::CreateForWindow(Window& window, std::string* error) {
    SDL_Window* win = window.impl_ ? window.impl_->window : nullptr;
    if (!win) {
        SetError(error, "the window is not open");
        return nullptr;
    }
    if (TTF_Init() != 0) {
        SetError(error, std::string("the font library could not start: ") + TTF_GetError());
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->headless = false;
    impl->window = win;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    impl->sdl = CreateAcceleratedWindowRenderer(win);
    if (!impl->sdl) {
        Log::Warning(std::string("renderer: no accelerated renderer (") + SDL_GetError() +
                     "); drawing in software");
        impl->sdl = CreateSoftwareWindowRenderer(win);
    }
    if (!impl->sdl) {
        SetError(error,
                 std::string("no renderer could be created for the window: ") + SDL_GetError());
        return nullptr;
    }
    SDL_RendererInfo info{};
    bool accelerated =
        SDL_GetRendererInfo(impl->sdl, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED);
    const std::string gl = GlRendererName(info);
    if (accelerated && IsSoftwareGl(gl)) {
        // A GL driver that rasterises on the processor is a software window
        // under another name, and pays as much for every frame. SDL's own
        // software renderer draws the same frames (those of `shot`) without
        // the driver's fixed cost for each one shown and the allocations it
        // makes for every draw call; the GL one stays when it cannot start.
        accelerated = false;
        Log::Info("renderer: " + gl + " draws in software");
        SDL_DestroyRenderer(impl->sdl);
        // The window's own surface (X11: shared memory), not one SDL would
        // otherwise lay over the same GL driver.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        impl->sdl = CreateSoftwareWindowRenderer(win);
        if (!impl->sdl) {
            Log::Warning(std::string("renderer: SDL's software renderer did not start (") + SDL_GetError() +
                         "); drawing with " + gl);
            impl->sdl = CreateAcceleratedWindowRenderer(win);
            if (impl->sdl) FindCopySubBuffer(*impl);
        }
        if (!impl->sdl || SDL_GetRendererInfo(impl->sdl, &info) != 0) {
            SetError(error,
                     std::string("no renderer could be created for the window: ") + SDL_GetError());
            return nullptr;
        }
    }
    impl->windowSurface = info.name && std::string_view(info.name) == "software";
    SDL_GetRendererOutputSize(impl->sdl, &impl->width, &impl->height);
    impl->width = std::max(1, impl->width);
    impl->height = std::max(1, impl->height);
    impl->samples = Impl::SamplesFor(impl->width, impl->height, accelerated);
    impl->samplesAuto = true;
    impl->accelerated = accelerated;
    Log::Info(std::string("renderer: ") + (info.name ? info.name : "?") +
              (accelerated ? ", accelerated" : ", software") + ", " + std::to_string(impl->samples) +
              (impl->samples == 1 ? " sample" : " samples") + " per axis");
    if (!impl->MakeTargets(error)) return nullptr;
    impl->batch.Bind(impl->sdl, impl->width, impl->height);
    impl->MakeSolidTexture();
    impl->text.Init(impl->sdl, &impl->batch);
    impl->projector.Set(impl->camera, impl->width, impl->height);
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

int Renderer::Samples() const {
    return impl_->samples;
}

bool Renderer::SetSamples(int perAxis, std::string* error) {
    Impl& d = *impl_;
    if (perAxis < 1 || perAxis > 4) {
        SetError(error, "samples per axis must be 1..4, got " + std::to_string(perAxis));
        return false;
    }
    if (perAxis == d.samples) return true;
    d.batch.Flush();
    SDL_SetRenderTarget(d.sdl, nullptr);
    int before = d.samples;
    d.samples = perAxis;
    d.samplesAuto = false;
    d.frameOpen = false;
    d.cleared = false;
    if (!d.MakeTargets(error)) {
        d.samples = before;
        d.MakeTargets(nullptr);
        return false;
    }
    return true;
}

int Renderer::Width() const {
    return impl_->width;
}
int Renderer::Height() const {
    return impl_->height;
}

void Renderer::SetCubeShadows(float groundY, float opacity) {
    impl_->shadowGroundY = groundY;
    impl_->shadowOpacity = std::clamp(opacity, 0.0f, 1.0f);
}

void Renderer::SetWallShadows(float wallZ, float opacity) {
    impl_->wallShadowZ = wallZ;
    impl_->wallShadowOpacity = std::clamp(opacity, 0.0f, 1.0f);
}

void Renderer::SetCamera(const Camera& camera) {
    impl_->camera = camera;
    impl_->projector.Set(camera, impl_->width, impl_->height);
}

const Camera& Renderer::GetCamera() const {
    return impl_->camera;
}

Vec2 Renderer::WorldToScreen(Vec3 world) const {
    return impl_->projector.WorldToScreen(world);
}

Ray Renderer::ScreenPointToRay(Vec2 px) const {
    return impl_->projector.ScreenPointToRay(px);
}

Vec2 Renderer::WorldToScreen(const Camera& camera, int width, int height, Vec3 world) {
    gfx::Projector p;
    p.Set(camera, width, height);
    return p.WorldToScreen(world);
}

Ray Renderer::ScreenPointToRay(const Camera& camera, int width, int height, Vec2 px) {
    gfx::Projector p;
    p.Set(camera, width, height);
    return p.ScreenPointToRay(px);
}

void Renderer::BeginFrame(Color top, Color bottom) {
    Impl& d = *impl_;
    if (!d.headless) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(d.sdl, &w, &h);
        if (w > 0 && h > 0 && (w != d.width || h != d.height)) {
            d.batch.Flush();
            SDL_SetRenderTarget(d.sdl, nullptr);
            d.width = w;
            d.height = h;
            if (d.samplesAuto) d.samples = Impl::SamplesFor(w, h, d.accelerated);
            std::string error;
            if (!d.MakeTargets(&error)) Log::Error("renderer: " + error);
            d.projector.Set(d.camera, w, h);
            d.batch.Bind(d.sdl, w, h);
        }
    }
    d.batch.Flush();
    d.cubes.clear();
    d.quads.clear();
    d.particles.clear();
    if (d.probing) {
        d.probeBase = {};
        d.probeAmbient = {};
        d.probeBase.Add(d.width);
        d.probeBase.Add(d.height);
        d.probeBase.Add(d.samples);
        d.probeBase.Add(top);
        d.probeBase.Add(bottom);
        d.probeFrame.ui.clear();
        return;
    }
    d.frameOpen = true;
    d.cleared = false;
    d.clearTop = top;
    d.clearBottom = bottom;
    d.drawTarget = d.finishedTarget == 0 ? 1 : 0;
    d.partial = false;
    if (d.partialNext && d.finishedTarget >= 0 && !d.finishedNeedsPaint) {
        // Over the finished frame, in place; the region in whole pixels.
        const Rect& r = d.partialRegion;
        int x0 = std::max(0, static_cast<int>(std::floor(r.x)));
        int y0 = std::max(0, static_cast<int>(std::floor(r.y)));
        int x1 = std::min(d.width, static_cast<int>(std::ceil(r.x + r.w)));
        int y1 = std::min(d.height, static_cast<int>(std::ceil(r.y + r.h)));
        d.partial = true;
        d.partialRect = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
        d.drawTarget = d.finishedTarget;
    }
    d.partialMore = d.partial && d.partialMoreNext;
    d.partialNext = false;
    d.partialMoreNext = false;
}

void Renderer::RedrawOnly(Rect region, bool more) {
    impl_->partialNext = true;
    impl_->partialRegion = region;
    impl_->partialMoreNext = more;
}

void Renderer::DrawCube(const CubeDraw& cube) {
    impl_->cubes.push_back(cube);
}
void Renderer::DrawQuad(const QuadDraw& quad) {
    impl_->quads.push_back(quad);
}
void Renderer::DrawParticle(const ParticleDraw& particle) {
    impl_->particles.push_back(particle);
}
void Renderer::Flush3D() {
    if (impl_->probing)
        impl_->Probe3D();
    else
        impl_->Flush3D();
}
void Renderer::DrawUiRect(const UiRectDraw& rect) {
    if (impl_->probing) {
        gfx::Signature s;
        s.Add(rect);
        impl_->ProbeUi(s.value, &rect, nullptr);
    } else if (!impl_->OutsideRegion(&rect, nullptr)) {
        impl_->DrawUiRect(rect);
    }
}
void Renderer::DrawUiText(const UiTextDraw& text) {
    if (impl_->probing) {
        gfx::Signature s;
        s.Add(text);
        impl_->ProbeUi(s.value, nullptr, &text);
    } else if (!impl_->OutsideRegion(nullptr, &text)) {
        impl_->DrawUiText(text);
    }
}

Vec2 Renderer::MeasureText(std::string_view text, float fontPx, bool bold, float tagScale) const {
    return impl_->MeasureText(text, fontPx, bold, tagScale);
}

void Renderer::EndFrame() {
    Impl& d = *impl_;
    if (d.probing) {
        d.Probe3D();
        gfx::Signature scene = d.probeBase;
        for (const FrameSignature::Item& i : d.probeFrame.ui) scene.Bytes(&i.hash, sizeof i.hash);
        d.probeFrame.scene = scene.value;
        d.probeFrame.base = d.probeBase.value;
        d.probeFrame.ambient = d.probeAmbient.value;
        d.probeFrame.width = d.width;
        d.probeFrame.height = d.height;
        // Swapped, not copied: both keep their capacity from frame to frame.
        std::swap(d.probeFrame, d.lastSignature);
        return;
    }
    if (!impl_->frameOpen) return;
    impl_->Flush3D();
    impl_->FinishFrame();
}

void Renderer::SetProbing(bool on) {
    Impl& d = *impl_;
    // Regions promised more company that never came are shown before the
    // next frame is thought about.
    d.ShowRegionsNow();
    if (on == d.probing) return;
    // Nothing queued crosses between a probed frame and a drawn one.
    d.cubes.clear();
    d.quads.clear();
    d.particles.clear();
    d.probing = on;
}

bool Renderer::Probing() const {
    return impl_->probing;
}

const FrameSignature& Renderer::LastSignature() const {
    return impl_->lastSignature;
}

std::uint64_t Renderer::TextsMade() const {
    return impl_->text.made;
}

bool Renderer::FontsAvailable() const {
    return impl_->text.FontsAvailable();
}

}  // namespace engine
