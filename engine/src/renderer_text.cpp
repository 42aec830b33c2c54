// Text: the two DejaVu faces loaded once into memory, fonts opened per pixel
// size from that memory, strings rendered once as white glyph images and
// tinted per draw, and the small rich-text layer (<size=N> and line breaks).

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>

#include "engine/log.h"
#include "renderer_internal.h"

namespace engine {

namespace gfx {

namespace {

constexpr const char* kRegularFile = "DejaVuSans.ttf";
constexpr const char* kBoldFile = "DejaVuSans-Bold.ttf";
constexpr size_t kMaxFonts = 64;
constexpr size_t kMaxImages = 512;
// Text images are textures in process memory on software renderers; a
// countdown alone makes a new one every tenth of a second.
constexpr size_t kMaxImageBytes = size_t{12} << 20;
constexpr int kMaxImageSide = 8192;

bool ReadFile(const std::string& path, std::vector<unsigned char>& out) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    std::streamsize size = in.tellg();
    if (size <= 0 || size > (std::streamsize{64} << 20)) return false;
    out.resize(static_cast<size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), size));
}

bool FileExists(const std::string& path) {
    return std::ifstream(path, std::ios::binary).good();
}

/// The folder holding the fonts: PELLIX_FONT_DIR when set (and then only it),
/// else the game's asset folder if it has them, else the system's DejaVu folder.
std::string FontDir() {
    if (const char* env = std::getenv("PELLIX_FONT_DIR"); env && *env) return env;
#ifdef PELLIX_ASSET_DIR
    std::string assets = std::string(PELLIX_ASSET_DIR) + "/fonts";
    if (FileExists(assets + "/" + kRegularFile) || FileExists(assets + "/" + kBoldFile))
        return assets;
#endif
    return "/usr/share/fonts/truetype/dejavu";
}

TTF_Font* OpenFromMemory(const std::vector<unsigned char>& data, int px) {
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    return rw ? TTF_OpenFontRW(rw, 1, px) : nullptr;
}

}  // namespace

int FontBucket(float px) {
    if (!(px >= 1)) return 1;  // also NaN
    int p = static_cast<int>(std::lround(std::min(px, 4096.0f)));
    if (p <= 40) return p;
    if (p <= 96) return (p + 2) / 4 * 4;
    if (p <= 256) return (p + 4) / 8 * 8;
    return std::min(512, (p + 8) / 16 * 16);
}

TextCache::~TextCache() {
    Shutdown();
}

void TextCache::Init(SDL_Renderer* renderer, Batch* batch) {
    renderer_ = renderer;
    batch_ = batch;
    std::string dir = FontDir();
    std::string regular = dir + "/" + kRegularFile, bold = dir + "/" + kBoldFile;
    auto load = [](const std::string& path, std::vector<unsigned char>& data) {
        if (!ReadFile(path, data)) return false;
        TTF_Font* probe = OpenFromMemory(data, 16);
        if (!probe) {
            data.clear();
            return false;
        }
        TTF_CloseFont(probe);
        return true;
    };
    haveRegular_ = load(regular, regularData_);
    haveBold_ = load(bold, boldData_);
    if (haveRegular_ && haveBold_) return;
    std::string missing;
    if (!haveRegular_) missing = regular;
    if (!haveBold_) missing += (missing.empty() ? "" : ", ") + bold;
    Log::Error("renderer: font file missing or unreadable: " + missing +
               (AnyFont()
                    ? "; using the other face for all text"
                    : "; text will not be drawn (set PELLIX_FONT_DIR to a folder with them)"));
}

void TextCache::Shutdown() {
    if (batch_) batch_->Flush();
    batch_ = nullptr;
    for (auto& [key, e] : images_) SDL_DestroyTexture(e.image.texture);
    images_.clear();
    imageBytes_ = 0;
    for (auto& [key, e] : fonts_) TTF_CloseFont(e.font);
    fonts_.clear();
}

TTF_Font* TextCache::Font(int px, bool bold, int outline) {
    if (!AnyFont()) return nullptr;
    bool useBold = bold ? haveBold_ : !haveRegular_;
    px = std::clamp(px, 1, 1024);
    outline = std::clamp(outline, 0, 64);
    uint64_t key = (uint64_t(px) << 32) | (uint64_t(useBold) << 16) | uint64_t(outline);
    ++clock_;
    if (auto it = fonts_.find(key); it != fonts_.end()) {
        it->second.lastUse = clock_;
        return it->second.font;
    }
    if (fonts_.size() >= kMaxFonts) {
        auto oldest = std::min_element(
            fonts_.begin(), fonts_.end(),
            [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
        TTF_CloseFont(oldest->second.font);
        fonts_.erase(oldest);
    }
    TTF_Font* font = OpenFromMemory(useBold ? boldData_ : regularData_, px);
    if (!font) return nullptr;
    if (outline > 0) TTF_SetFontOutline(font, outline);
    fonts_[key] = {font, clock_};
    return font;
}

void TextCache::EvictImages() {
    while (images_.size() > kMaxImages || imageBytes_ > kMaxImageBytes) {
        auto oldest = std::min_element(
            images_.begin(), images_.end(),
            [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
        // Queued geometry may still point at the texture.
        if (batch_) batch_->Flush();
        SDL_DestroyTexture(oldest->second.image.texture);
        imageBytes_ -= oldest->second.bytes;
        images_.erase(oldest);
    }
}

const TextImage* TextCache::Get(std::string_view text, int px, bool bold, int outline) {
    if (text.empty() || !AnyFont()) return nullptr;
    std::string key = std::to_string(px) + (bold ? 'b' : 'r') + std::to_string(outline) + '|';
    key.append(text);
    ++clock_;
    if (auto it = images_.find(key); it != images_.end()) {
        it->second.lastUse = clock_;
        return &it->second.image;
    }
    TTF_Font* font = Font(px, bold, outline);
    if (!font) return nullptr;
    std::string str(text);
    SDL_Surface* rendered =
        TTF_RenderUTF8_Blended(font, str.c_str(), SDL_Color{255, 255, 255, 255});
    if (!rendered) return nullptr;
    SDL_Surface* surf = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    if (!surf) return nullptr;
    if (surf->w > kMaxImageSide || surf->h > kMaxImageSide) {
        Log::Warning("renderer: text too large to draw at " + std::to_string(px) + " px");
        SDL_FreeSurface(surf);
        return nullptr;
    }
    TextImage img;
    img.w = surf->w;
    img.h = surf->h;
    img.ascent = TTF_FontAscent(font);
    int minX = surf->w, minY = surf->h, maxX = -1, maxY = -1;
    SDL_LockSurface(surf);
    for (int y = 0; y < surf->h; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(surf->pixels) + y * surf->pitch);
        for (int x = 0; x < surf->w; ++x) {
            if ((row[x] >> 24) > 24) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    SDL_UnlockSurface(surf);
    if (maxX >= 0) img.ink = {minX, minY, maxX - minX + 1, maxY - minY + 1};
    img.texture = SDL_CreateTextureFromSurface(renderer_, surf);
    SDL_FreeSurface(surf);
    if (!img.texture) return nullptr;
    SDL_SetTextureBlendMode(img.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(img.texture, SDL_ScaleModeLinear);
    size_t bytes = size_t(img.w) * size_t(img.h) * 4;
    auto& entry = images_[key];
    entry = {img, clock_, bytes};
    imageBytes_ += bytes;
    EvictImages();
    auto it = images_.find(key);
    return it == images_.end() ? nullptr : &it->second.image;
}

std::vector<TextLine> ParseRichText(std::string_view text, float basePx, float tagScale) {
    std::vector<TextLine> lines(1);
    std::vector<float> sizes{basePx};
    std::string run;
    auto flush = [&] {
        if (!run.empty()) lines.back().runs.push_back({run, sizes.back()});
        run.clear();
    };
    constexpr std::string_view kOpen = "<size=", kClose = "</size>";
    size_t i = 0;
    while (i < text.size()) {
        char ch = text[i];
        if (ch == '\n') {
            flush();
            lines.emplace_back();
            ++i;
            continue;
        }
        if (ch == '<' && text.substr(i, kOpen.size()) == kOpen) {
            size_t end = text.find('>', i);
            std::string_view num = end == std::string_view::npos
                                       ? std::string_view{}
                                       : text.substr(i + kOpen.size(), end - i - kOpen.size());
            if (num.size() > 2 && num.substr(num.size() - 2) == "px") num.remove_suffix(2);
            float v = 0;
            auto [ptr, ec] = std::from_chars(num.data(), num.data() + num.size(), v);
            if (!num.empty() && ec == std::errc() && ptr == num.data() + num.size() && v > 0 &&
                v < 2000) {
                flush();
                sizes.push_back(v * (tagScale > 0 ? tagScale : 1.0f));
                i = end + 1;
                continue;
            }
        }
        if (ch == '<' && sizes.size() > 1 && text.substr(i, kClose.size()) == kClose) {
            flush();
            sizes.pop_back();
            i += kClose.size();
            continue;
        }
        run += ch;
        ++i;
    }
    flush();
    return lines;
}

}  // namespace gfx

namespace {

struct PlacedRun {
    const gfx::TextRun* run;
    int bucket;
    float scale;
    float x, width, ascent;
};
struct PlacedLine {
    std::vector<PlacedRun> runs;
    float width = 0, ascent = 0, height = 0;
};

/// Lays out lines with real font metrics; false when no font is usable.
bool Layout(gfx::TextCache& cache, const std::vector<gfx::TextLine>& lines, float basePx, bool bold,
            std::vector<PlacedLine>& out) {
    out.clear();
    for (const gfx::TextLine& line : lines) {
        PlacedLine pl;
        auto metrics = [&](float px, float& ascent, float& skip) {
            int bucket = gfx::FontBucket(px);
            TTF_Font* f = cache.Font(bucket, bold, 0);
            if (!f) return false;
            float scale = px / bucket;
            ascent = TTF_FontAscent(f) * scale;
            skip = TTF_FontLineSkip(f) * scale;
            return true;
        };
        if (line.runs.empty()) {
            float a = 0, s = 0;
            if (!metrics(basePx, a, s)) return false;
            pl.ascent = a;
            pl.height = s;
        }
        for (const gfx::TextRun& run : line.runs) {
            int bucket = gfx::FontBucket(run.px);
            TTF_Font* f = cache.Font(bucket, bold, 0);
            if (!f) return false;
            float scale = run.px / bucket;
            int w = 0, h = 0;
            TTF_SizeUTF8(f, run.text.c_str(), &w, &h);
            PlacedRun pr{&run, bucket, scale, pl.width, w * scale, TTF_FontAscent(f) * scale};
            pl.width += pr.width;
            pl.ascent = std::max(pl.ascent, pr.ascent);
            pl.height = std::max(pl.height, TTF_FontLineSkip(f) * scale);
            pl.runs.push_back(pr);
        }
        out.push_back(std::move(pl));
    }
    return true;
}

/// A text as parsed and laid out; `placed` points into `lines`, so an entry
/// stays where it was made.
struct LaidOut {
    std::vector<gfx::TextLine> lines;
    std::vector<PlacedLine> placed;
};

}  // namespace

struct TextLayouts {
    struct Key {
        std::string text;
        float px, tagScale;
        bool bold;
    };
    struct View {
        std::string_view text;
        float px, tagScale;
        bool bold;
    };
    struct Less {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            const std::string_view at = a.text, bt = b.text;
            if (a.px != b.px) return a.px < b.px;
            if (a.tagScale != b.tagScale) return a.tagScale < b.tagScale;
            if (a.bold != b.bold) return a.bold < b.bold;
            return at < bt;
        }
    };
    // Counters and timers make new texts all the time: past this many the
    // whole cache starts over rather than growing without end.
    static constexpr std::size_t kMaxEntries = 512;
    std::map<Key, LaidOut, Less> entries;
    LaidOut once;  // the last one not kept

    /// The layout of `text`, made now if it is new; null when no font is usable.
    const LaidOut* Get(gfx::TextCache& cache, std::string_view text, float px, float tagScale, bool bold) {
        // Sizes that do not order (NaN) are laid out each time, never kept.
        const bool keep = std::isfinite(px) && std::isfinite(tagScale);
        if (keep)
            if (auto it = entries.find(View{text, px, tagScale, bold}); it != entries.end()) return &it->second;
        LaidOut made;
        made.lines = gfx::ParseRichText(text, px, tagScale);
        if (!Layout(cache, made.lines, px, bold, made.placed)) return nullptr;
        // Moving the vectors keeps their elements where they are, and with
        // them what `placed` points at.
        if (!keep) {
            once = std::move(made);
            return &once;
        }
        if (entries.size() >= kMaxEntries) entries.clear();
        return &entries.emplace(Key{std::string(text), px, tagScale, bold}, std::move(made)).first->second;
    }
};

namespace {

TextLayouts& LayoutsOf(std::shared_ptr<TextLayouts>& slot) {
    if (!slot) slot = std::make_shared<TextLayouts>();
    return *slot;
}

size_t CodePoints(std::string_view s) {
    return static_cast<size_t>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

Vec2 Renderer::Impl::MeasureText(std::string_view str, float fontPx, bool bold,
                                 float tagScale) const {
    if (const LaidOut* laid = LayoutsOf(layouts).Get(text, str, fontPx, tagScale, bold)) {
        Vec2 size;
        for (const PlacedLine& l : laid->placed) {
            size.x = std::max(size.x, l.width);
            size.y += l.height;
        }
        return size;
    }
    // No font: a rough guess keeps layouts from collapsing.
    const auto lines = gfx::ParseRichText(str, fontPx, tagScale);
    Vec2 size;
    for (const gfx::TextLine& l : lines) {
        float w = 0, h = fontPx * 1.17f;
        for (const gfx::TextRun& r : l.runs) {
            w += 0.6f * r.px * static_cast<float>(CodePoints(r.text));
            h = std::max(h, r.px * 1.17f);
        }
        size.x = std::max(size.x, w);
        size.y += h;
    }
    return size;
}

void Renderer::Impl::DrawUiText(const UiTextDraw& t) {
    if (t.text.empty() || !text.AnyFont()) return;
    if (!(t.fontPx > 0 && t.fontPx < 4096)) return;
    bool outlined = t.outlinePx > 0 && t.outlineColor.a > 0;
    bool shadowed = t.shadowPx > 0 && t.shadowColor.a > 0;
    if (t.color.a <= 0 && !outlined && !shadowed) return;
    const LaidOut* laid = LayoutsOf(layouts).Get(text, t.text, t.fontPx, t.tagScale, t.bold);
    if (!laid) return;
    const std::vector<PlacedLine>& placed = laid->placed;
    EnsureCleared();
    float blockH = 0;
    for (const PlacedLine& l : placed) blockH += l.height;

    // Shadow under everything, then every outline, then the fills, so no
    // outline of one run can cover the fill of its neighbour.
    enum Pass { kShadow, kOutline, kFill };
    for (Pass pass : {kShadow, kOutline, kFill}) {
        if (pass == kShadow && !shadowed) continue;
        if (pass == kOutline && !outlined) continue;
        if (pass == kFill && t.color.a <= 0) continue;
        Color tint = pass == kShadow ? t.shadowColor : pass == kOutline ? t.outlineColor : t.color;
        Vec2 offset = pass == kShadow ? Vec2{t.shadowPx * 0.25f, t.shadowPx} : Vec2{};
        bool useOutline = pass == kOutline || (pass == kShadow && outlined);
        float y = t.rect.y + (t.rect.h - blockH) * 0.5f;
        for (const PlacedLine& line : placed) {
            float x0 = t.rect.x;
            if (t.align == TextAlign::Center) x0 += (t.rect.w - line.width) * 0.5f;
            if (t.align == TextAlign::Right) x0 += t.rect.w - line.width;
            float baseline = y + line.ascent;
            for (const PlacedRun& run : line.runs) {
                int outline =
                    useOutline ? std::max(1, static_cast<int>(std::lround(t.outlinePx / run.scale)))
                               : 0;
                const gfx::TextImage* img = text.Get(run.run->text, run.bucket, t.bold, outline);
                if (!img) continue;
                float s = run.scale;
                float x = x0 + run.x - outline * s + offset.x;
                float top = baseline - run.ascent - outline * s + offset.y;
                if (std::fabs(s - 1) < 1e-3f) {
                    // Pixel-aligned at natural size: glyphs stay exactly as hinted.
                    x = std::round(x);
                    top = std::round(top);
                }
                float w = img->w * s, h = img->h * s;
                mesh.Clear();
                int a = mesh.Add({x, top}, tint, {0, 0}), b = mesh.Add({x + w, top}, tint, {1, 0});
                int c = mesh.Add({x + w, top + h}, tint, {1, 1}),
                    d = mesh.Add({x, top + h}, tint, {0, 1});
                mesh.Triangle(a, b, c);
                mesh.Triangle(a, c, d);
                batch.Add(mesh, img->texture);
            }
            y += line.height;
        }
    }
    mesh.Clear();
}

}  // namespace engine
