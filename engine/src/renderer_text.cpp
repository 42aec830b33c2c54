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

// Opens at the end so that tellg gives the size. An empty file or one above 64 MiB is refused
// before out is touched; after a failed read out may hold partial data, so callers must go by the
// result.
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
    // One face is enough to choose this folder, because Font falls back to whichever face was
    // loaded.
    if (FileExists(assets + "/" + kRegularFile) || FileExists(assets + "/" + kBoldFile))
        return assets;
#endif
    return "/usr/share/fonts/truetype/dejavu";
}

// SDL_RWFromConstMem borrows the bytes and SDL_ttf goes on reading them while the font is open, so
// data must neither be freed nor resized before TTF_CloseFont. The 1 passes rw to SDL_ttf, which
// closes it.
TTF_Font* OpenFromMemory(const std::vector<unsigned char>& data, int px) {
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    return rw ? TTF_OpenFontRW(rw, 1, px) : nullptr;
}

}  // namespace

// Rounds a size to one of a limited set, so that an animated text does not open a font for every
// size it passes through. Steps are 1 px up to 40, 4 up to 96, 8 up to 256 and 16 beyond, with 512
// as the cap: 50 gives 52, 100 gives 104, 300 gives 304. Layout makes up the difference with a
// scale factor.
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
    // A readable file need not be a font, so each face is opened once at 16 px as a test. Data
    // that fails it is dropped, and the flag stays false.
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
    // Queued geometry may still use the textures destroyed below, so it is drawn first. With
    // batch_ null and both maps emptied, the second call that the destructor makes does nothing.
    if (batch_) batch_->Flush();
    batch_ = nullptr;
    for (auto& [key, e] : images_) SDL_DestroyTexture(e.image.texture);
    images_.clear();
    imageBytes_ = 0;
    for (auto& [key, e] : fonts_) TTF_CloseFont(e.font);
    fonts_.clear();
}

// Returns a font owned by the cache, or null. A later call may close it to make room, so callers
// should use it at once rather than keep the pointer.
TTF_Font* TextCache::Font(int px, bool bold, int outline) {
    if (!AnyFont()) return nullptr;
    // Falls back in both directions: bold without a bold face uses regular, and regular without a
    // regular face uses bold. The key below holds the face really used, so both requests then
    // share one font.
    bool useBold = bold ? haveBold_ : !haveRegular_;
    px = std::clamp(px, 1, 1024);
    outline = std::clamp(outline, 0, 64);
    // The clamps keep the three fields from overlapping: 24 px, bold, outline 2 becomes
    // 0x1800010002, with the size from bit 32, the face at bit 16 and the outline below it.
    uint64_t key = (uint64_t(px) << 32) | (uint64_t(useBold) << 16) | uint64_t(outline);
    ++clock_;
    if (auto it = fonts_.find(key); it != fonts_.end()) {
        it->second.lastUse = clock_;
        return it->second.font;
    }
    // Room is made before the new font is added, so the one about to be returned cannot be the one
    // closed.
    if (fonts_.size() >= kMaxFonts) {
        auto oldest = std::min_element(
            fonts_.begin(), fonts_.end(),
            [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
        TTF_CloseFont(oldest->second.font);
        fonts_.erase(oldest);
    }
    TTF_Font* font = OpenFromMemory(useBold ? boldData_ : regularData_, px);
    if (!font) return nullptr;
    // The outline is a setting of the font object itself, which is why each outline width has its
    // own cache entry instead of being switched on a shared font.
    if (outline > 0) TTF_SetFontOutline(font, outline);
    fonts_[key] = {font, clock_};
    return font;
}

// Drops the least recently used images until both the count and the byte limit hold. The newest
// image has the highest clock, so it goes only when it exceeds the byte limit by itself.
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

// Returns the white image of a text, made on first use, or null when there is nothing to draw or a
// step fails. The cache owns the image and a later call may evict it, so the pointer should be
// used before the next Get.
const TextImage* TextCache::Get(std::string_view text, int px, bool bold, int outline) {
    if (text.empty() || !AnyFont()) return nullptr;
    ++clock_;
    // The view key lets a hit, the usual case, be found without building a std::string.
    if (auto it = images_.find(ImageKeyView{text, px, bold, outline}); it != images_.end()) {
        it->second.lastUse = clock_;
        return &it->second.image;
    }
    TTF_Font* font = Font(px, bold, outline);
    if (!font) return nullptr;
    // SDL_ttf wants a terminated string, while text may be a slice from the middle of a longer
    // one.
    std::string str(text);
    SDL_Surface* rendered =
        TTF_RenderUTF8_Blended(font, str.c_str(), SDL_Color{255, 255, 255, 255});
    if (!rendered) return nullptr;
    // SDL_ttf renders blended text as ARGB8888 already: a copy would only
    // cost allocations for each new text.
    SDL_Surface* surf = rendered;
    if (rendered->format->format != SDL_PIXELFORMAT_ARGB8888) {
        surf = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(rendered);
    }
    if (!surf) return nullptr;
    if (surf->w > kMaxImageSide || surf->h > kMaxImageSide) {
        Log::Warning("renderer: text too large to draw at " + std::to_string(px) + " px");
        SDL_FreeSurface(surf);
        return nullptr;
    }
    ++made;
    TextImage img;
    img.w = surf->w;
    img.h = surf->h;
    img.ascent = TTF_FontAscent(font);
    // The bounds start inverted, so the first visible pixel sets all four; maxX still at -1 means
    // that none was found, as with a text of spaces, and ink keeps its default.
    int minX = surf->w, minY = surf->h, maxX = -1, maxY = -1;
    SDL_LockSurface(surf);
    for (int y = 0; y < surf->h; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(surf->pixels) + y * surf->pitch);
        for (int x = 0; x < surf->w; ++x) {
            // Alpha of 24 or less out of 255 does not count, which keeps faint antialiased edges
            // from widening the ink box.
            if ((row[x] >> 24) > 24) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    // Both ends are inclusive, hence the + 1: columns 3 to 10 make a width of 8.
    if (maxX >= 0) img.ink = {minX, minY, maxX - minX + 1, maxY - minY + 1};
    if (readable_) {
        // Its pixels are read back for every draw on the screen (see
        // Renderer::Impl::ComposeText), which a streaming texture allows.
        img.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                        surf->w, surf->h);
        // A texture whose upload failed is destroyed and set to null, so the check below returns
        // null instead of caching an image with undefined pixels.
        if (img.texture && SDL_UpdateTexture(img.texture, nullptr, surf->pixels, surf->pitch) != 0) {
            SDL_DestroyTexture(img.texture);
            img.texture = nullptr;
        }
        img.readable = img.texture != nullptr;
    } else {
        img.texture = SDL_CreateTextureFromSurface(renderer_, surf);
    }
    SDL_UnlockSurface(surf);
    SDL_FreeSurface(surf);
    if (!img.texture) return nullptr;
    SDL_SetTextureBlendMode(img.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(img.texture, SDL_ScaleModeLinear);
    size_t bytes = size_t(img.w) * size_t(img.h) * 4;
    // The lookup at the top missed and nothing since has added an image, so this entry is new and
    // its bytes are counted once.
    auto [it, added] = images_.try_emplace(ImageKey{std::string(text), px, bold, outline});
    it->second = {img, clock_, bytes};
    imageBytes_ += bytes;
    EvictImages();
    // The entry is looked up again because EvictImages may have erased it, leaving the old
    // iterator invalid. An image of 8192 x 400 takes 13107200 bytes, over the limit of 12582912,
    // so it is evicted at once and null comes back.
    it = images_.find(ImageKeyView{text, px, bold, outline});
    return it == images_.end() ? nullptr : &it->second.image;
}

int ParseRichText(std::string_view text, float basePx, float tagScale, std::vector<TextRun>& runs,
                  std::vector<float>& sizes) {
    runs.clear();
    sizes.assign(1, basePx);
    int line = 0;
    // A run is always one unbroken stretch of the text: tags and line breaks
    // only end runs.
    size_t runStart = 0, i = 0;
    // Empty stretches add no run, so an empty line appears only as a gap in the line numbers,
    // which Layout looks for. Call this before changing sizes or line, since the run takes their
    // current values.
    auto flush = [&](size_t end) {
        if (end > runStart) runs.push_back({text.substr(runStart, end - runStart), sizes.back(), line});
    };
    constexpr std::string_view kOpen = "<size=", kClose = "</size>";
    while (i < text.size()) {
        char ch = text[i];
        if (ch == '\n') {
            flush(i);
            // The size stack is left alone here, so an open tag carries on over line breaks.
            ++line;
            runStart = ++i;
            continue;
        }
        if (ch == '<' && text.substr(i, kOpen.size()) == kOpen) {
            size_t end = text.find('>', i);
            // Without a closing '>' num stays empty, the test below fails and the '<' is kept as
            // ordinary text.
            std::string_view num = end == std::string_view::npos
                                       ? std::string_view{}
                                       : text.substr(i + kOpen.size(), end - i - kOpen.size());
            if (num.size() > 2 && num.substr(num.size() - 2) == "px") num.remove_suffix(2);
            float v = 0;
            auto [ptr, ec] = std::from_chars(num.data(), num.data() + num.size(), v);
            // The whole of num must be a number above 0 and below 2000. "20" and "20px" pass;
            // "20em" stops short of the end, so the tag stays visible as text.
            if (!num.empty() && ec == std::errc() && ptr == num.data() + num.size() && v > 0 &&
                v < 2000) {
                flush(i);
                sizes.push_back(v * (tagScale > 0 ? tagScale : 1.0f));
                i = end + 1;
                runStart = i;
                continue;
            }
        }
        // Requiring more than one entry protects the base size: a stray closing tag is shown as
        // text, and sizes.back() always has something to return.
        if (ch == '<' && sizes.size() > 1 && text.substr(i, kClose.size()) == kClose) {
            flush(i);
            sizes.pop_back();
            i += kClose.size();
            runStart = i;
            continue;
        }
        ++i;
    }
    flush(text.size());
    return line + 1;
}

// Groups the runs by line for callers that want lines. An empty line stays in the result as an
// entry without runs, and the runs still view text.
std::vector<TextLine> ParseRichText(std::string_view text, float basePx, float tagScale) {
    std::vector<TextRun> runs;
    std::vector<float> sizes;
    std::vector<TextLine> lines(static_cast<size_t>(ParseRichText(text, basePx, tagScale, runs, sizes)));
    for (const TextRun& r : runs) lines[static_cast<size_t>(r.line)].runs.push_back(r);
    return lines;
}

}  // namespace gfx

namespace {

// A run at its place in the line. The font is opened at size bucket, and scale brings it to the
// size asked for; x, width and ascent are already scaled, with x counted from the start of the
// line.
struct PlacedRun {
    std::string_view text;  // into the text laid out
    int bucket;
    float scale;
    float x, width, ascent;
};
struct PlacedLine {
    size_t first = 0, count = 0;  // of TextLayouts::placed
    float width = 0, ascent = 0, height = 0;
};

}  // namespace

/// Lays texts out with real font metrics into buffers kept for their
/// capacity: every label lays itself out each frame, at whatever size an
/// animation gives it, and shaping a run costs the font library allocations
/// each time, so the widths of runs are kept instead, by what decides them.
struct TextLayouts {
    struct Key {
        std::string text;
        int bucket;
        bool bold;
    };
    struct View {
        std::string_view text;
        int bucket;
        bool bold;
    };
    // Being transparent lets find take a View, so looking up a known width copies no text. Key and
    // View are ordered by the same rule, with the cheap comparisons first.
    struct Less {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            if (a.bucket != b.bucket) return a.bucket < b.bucket;
            if (a.bold != b.bold) return a.bold < b.bold;
            return std::string_view(a.text) < std::string_view(b.text);
        }
    };
    // Counters and timers make new texts all the time: past this many the
    // widths start over rather than growing without end.
    static constexpr std::size_t kMaxWidths = 1024;
    std::map<Key, int, Less> widths;

    std::vector<gfx::TextRun> runs;
    std::vector<float> sizes;
    std::vector<PlacedRun> placed;
    std::vector<PlacedLine> lines;

    /// Width of `run` set in `font` (size `bucket`), px.
    int Width(gfx::TextCache& cache, TTF_Font* font, std::string_view run, int bucket, bool bold) {
        if (auto it = widths.find(View{run, bucket, bold}); it != widths.end()) return it->second;
        if (widths.size() >= kMaxWidths) widths.clear();
        // The key goes in first because its string is also the terminated copy that TTF_SizeUTF8
        // needs.
        auto it = widths.emplace(Key{std::string(run), bucket, bold}, 0).first;
        ++cache.made;
        int w = 0, h = 0;
        TTF_SizeUTF8(font, it->first.text.c_str(), &w, &h);
        it->second = w;
        return w;
    }

    /// Lays `text` out into `placed` and `lines`, whose runs view `text`;
    /// false when no font is usable.
    bool Layout(gfx::TextCache& cache, std::string_view text, float basePx, float tagScale, bool bold) {
        const int count = gfx::ParseRichText(text, basePx, tagScale, runs, sizes);
        placed.clear();
        lines.clear();
        // Runs come in line order, so one index walks them once across all lines. If the next run
        // belongs to a later line, or none is left, the current line is empty.
        size_t r = 0;
        for (int l = 0; l < count; ++l) {
            PlacedLine pl;
            pl.first = placed.size();
            if (r == runs.size() || runs[r].line != l) {
                // An empty line still takes the height of the base size.
                int bucket = gfx::FontBucket(basePx);
                TTF_Font* f = cache.Font(bucket, bold, 0);
                if (!f) return false;
                float scale = basePx / bucket;
                pl.ascent = TTF_FontAscent(f) * scale;
                pl.height = TTF_FontLineSkip(f) * scale;
            }
            for (; r < runs.size() && runs[r].line == l; ++r) {
                const gfx::TextRun& run = runs[r];
                int bucket = gfx::FontBucket(run.px);
                TTF_Font* f = cache.Font(bucket, bold, 0);
                if (!f) return false;
                float scale = run.px / bucket;
                int w = Width(cache, f, run.text, bucket, bold);
                // The line's width so far is the run's x, so it must be read before the run's own
                // width is added. The line then takes the largest ascent, which puts runs of
                // different sizes on one baseline.
                PlacedRun pr{run.text, bucket, scale, pl.width, w * scale, TTF_FontAscent(f) * scale};
                pl.width += pr.width;
                pl.ascent = std::max(pl.ascent, pr.ascent);
                pl.height = std::max(pl.height, TTF_FontLineSkip(f) * scale);
                placed.push_back(pr);
            }
            pl.count = placed.size() - pl.first;
            lines.push_back(pl);
        }
        return true;
    }
};

namespace {

// Made on first use and then shared by measuring and drawing, so a layout is valid only until the
// next one overwrites it.
TextLayouts& LayoutsOf(std::shared_ptr<TextLayouts>& slot) {
    if (!slot) slot = std::make_shared<TextLayouts>();
    return *slot;
}

// Counts the bytes that do not continue a UTF-8 sequence: in C3 A9, one letter, only C3 is
// counted.
size_t CodePoints(std::string_view s) {
    return static_cast<size_t>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

// The size is the widest line by the sum of the line heights, from the same Layout that DrawUiText
// uses, so measured and drawn text agree.
Vec2 Renderer::Impl::MeasureText(std::string_view str, float fontPx, bool bold,
                                 float tagScale) const {
    TextLayouts& laid = LayoutsOf(layouts);
    Vec2 size;
    if (laid.Layout(text, str, fontPx, tagScale, bold)) {
        for (const PlacedLine& l : laid.lines) {
            size.x = std::max(size.x, l.width);
            size.y += l.height;
        }
        return size;
    }
    // No font: a rough guess keeps layouts from collapsing.
    const int count = gfx::ParseRichText(str, fontPx, tagScale, laid.runs, laid.sizes);
    size_t r = 0;
    for (int l = 0; l < count; ++l) {
        float w = 0, h = fontPx * 1.17f;
        // Each code point counts as 0.6 of its run's size: four letters at 20 px come to 48 px
        // wide and 23.4 px high.
        for (; r < laid.runs.size() && laid.runs[r].line == l; ++r) {
            w += 0.6f * laid.runs[r].px * static_cast<float>(CodePoints(laid.runs[r].text));
            h = std::max(h, laid.runs[r].px * 1.17f);
        }
        size.x = std::max(size.x, w);
        size.y += h;
    }
    return size;
}

void Renderer::Impl::DrawUiText(const UiTextDraw& t) {
    if (t.text.empty() || !text.AnyFont()) return;
    // Written as a negated range so that NaN is refused too.
    if (!(t.fontPx > 0 && t.fontPx < 4096)) return;
    bool outlined = t.outlinePx > 0 && t.outlineColor.a > 0;
    bool shadowed = t.shadowPx > 0 && t.shadowColor.a > 0;
    if (t.color.a <= 0 && !outlined && !shadowed) return;
    TextLayouts& laid = LayoutsOf(layouts);
    if (!laid.Layout(text, t.text, t.fontPx, t.tagScale, t.bold)) return;
    // Comes after the early returns, so a text that draws nothing does not cause a clear.
    EnsureCleared();
    float blockH = 0;
    for (const PlacedLine& l : laid.lines) blockH += l.height;

    // Shadow under everything, then every outline, then the fills, so no
    // outline of one run can cover the fill of its neighbour.
    enum Pass { kShadow, kOutline, kFill };
    for (Pass pass : {kShadow, kOutline, kFill}) {
        if (pass == kShadow && !shadowed) continue;
        if (pass == kOutline && !outlined) continue;
        if (pass == kFill && t.color.a <= 0) continue;
        Color tint = pass == kShadow ? t.shadowColor : pass == kOutline ? t.outlineColor : t.color;
        Vec2 offset = pass == kShadow ? Vec2{t.shadowPx * 0.25f, t.shadowPx} : Vec2{};
        // With an outline present the shadow is cast from the outlined glyphs, so that it matches
        // the full shape above it.
        bool useOutline = pass == kOutline || (pass == kShadow && outlined);
        float y = t.rect.y + (t.rect.h - blockH) * 0.5f;
        for (const PlacedLine& line : laid.lines) {
            float x0 = t.rect.x;
            if (t.align == TextAlign::Center) x0 += (t.rect.w - line.width) * 0.5f;
            if (t.align == TextAlign::Right) x0 += t.rect.w - line.width;
            float baseline = y + line.ascent;
            for (size_t k = line.first; k < line.first + line.count; ++k) {
                const PlacedRun& run = laid.placed[k];
                // The outline is made in the font's own pixels and scaled with the glyphs, so it
                // is divided by the scale first: 4 px on text of 1024 px, bucket 512 and scale 2,
                // becomes 2. A thin one is kept at no less than 1.
                int outline =
                    useOutline ? std::max(1, static_cast<int>(std::lround(t.outlinePx / run.scale)))
                               : 0;
                const gfx::TextImage* img = text.Get(run.text, run.bucket, t.bold, outline);
                if (!img) continue;
                float s = run.scale;
                // An outlined image has an extra margin of outline pixels on each side; stepping
                // back by it keeps these glyphs exactly under the fill.
                float x = x0 + run.x - outline * s + offset.x;
                float top = baseline - run.ascent - outline * s + offset.y;
                if (std::fabs(s - 1) < 1e-3f) {
                    // Pixel-aligned at natural size: glyphs stay exactly as hinted.
                    x = std::round(x);
                    top = std::round(top);
                }
                float w = img->w * s, h = img->h * s;
                // ComposeText also returns true when there is nothing visible to draw. Only false,
                // a texture it could not make or lock, leads on to the textured quad below.
                if (img->readable && ComposeText(*img, x, top, w, h, tint)) continue;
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

namespace {

/// `p` with its channels scaled by `c`'s, as SDL's blitters modulate.
inline Uint32 Tinted(Uint32 p, SDL_Color c) {
    const Uint32 a = ((p >> 24) * c.a) / 255, r = (((p >> 16) & 0xFF) * c.r) / 255;
    const Uint32 g = (((p >> 8) & 0xFF) * c.g) / 255, b = ((p & 0xFF) * c.b) / 255;
    return a << 24 | r << 16 | g << 8 | b;
}

/// Between two pixels channel by channel, `f` of 256 toward `b`.
inline Uint32 Mix(Uint32 a, Uint32 b, Uint32 f) {
    const Uint32 rb = (((a & 0xFF00FFu) * (256 - f) + (b & 0xFF00FFu) * f) >> 8) & 0xFF00FFu;
    const Uint32 ag = (((a >> 8) & 0xFF00FFu) * (256 - f) + ((b >> 8) & 0xFF00FFu) * f) & 0xFF00FF00u;
    return rb | ag;
}

/// Where output pixel `i` of `dst` pixels samples a row of `src` pixels:
/// the two neighbours and the weight of the second, in 1/256.
void SampleAxis(int64_t i, int64_t dst, int src, int& first, int& second, Uint32& weight) {
    // Pixel centres onto pixel centres, in 16.16 fixed point.
    const int64_t u = ((2 * i + 1) * src * 65536) / (2 * dst) - 32768;
    const int64_t whole = u >> 16;
    weight = static_cast<Uint32>((u >> 8) & 0xFF);
    if (whole < 0) {
        first = second = 0;
        weight = 0;
    } else if (whole >= src - 1) {
        first = second = src - 1;
        weight = 0;
    } else {
        first = static_cast<int>(whole);
        second = first + 1;
    }
}

}  // namespace

// Blends the scaled, tinted text into a layer on the CPU and copies that to the target in whole
// pixels. True means done, including nothing visible; false means that the caller has to draw it
// another way.
bool Renderer::Impl::ComposeText(const gfx::TextImage& img, float x, float top, float w, float h,
                                 Color tint) {
    if (!std::isfinite(x) || !std::isfinite(top) || !std::isfinite(w) || !std::isfinite(h)) return true;
    const float s = static_cast<float>(samples);
    // Where SDL's software renderer puts a copy of the same quad: its
    // corner and size in target pixels, cut to whole pixels.
    const double fx = x * s, fy = top * s, fw = ((x + w) - x) * s, fh = ((top + h) - top) * s;
    constexpr double kFar = 1e9;
    // Coordinates this far out cannot be seen, and refusing them keeps the conversions to int64_t
    // below in range.
    if (std::fabs(fx) > kFar || std::fabs(fy) > kFar || fw > kFar || fh > kFar) return true;
    const int64_t dx = static_cast<int64_t>(fx), dy = static_cast<int64_t>(fy);
    const int64_t dw = static_cast<int64_t>(fw), dh = static_cast<int64_t>(fh);
    if (dw <= 0 || dh <= 0 || img.w <= 0 || img.h <= 0) return true;
    int64_t cx0 = 0, cy0 = 0, cx1 = int64_t{width} * samples, cy1 = int64_t{height} * samples;
    if (partial && frameOpen) {
        cx0 = std::max<int64_t>(cx0, int64_t{partialRect.x} * samples);
        cy0 = std::max<int64_t>(cy0, int64_t{partialRect.y} * samples);
        cx1 = std::min<int64_t>(cx1, int64_t{partialRect.x + partialRect.w} * samples);
        cy1 = std::min<int64_t>(cy1, int64_t{partialRect.y + partialRect.h} * samples);
    }
    // Only the part inside the clip is composed, so the layer never has to be larger than the
    // target, however big the text is.
    const int64_t vx0 = std::max(dx, cx0), vy0 = std::max(dy, cy0);
    const int64_t vx1 = std::min(dx + dw, cx1), vy1 = std::min(dy + dh, cy1);
    if (vx1 <= vx0 || vy1 <= vy0) return true;
    const int vw = static_cast<int>(vx1 - vx0), vh = static_cast<int>(vy1 - vy0);

    // What is queued goes first; locking below lets SDL run its own queue.
    batch.Flush();
    if (!textLayers[0] || !textLayers[1] || textLayerW < vw || textLayerH < vh) {
        // Both grow together, so a text met on one target fits the other.
        const int nw = std::max({textLayerW, (vw + 255) / 256 * 256, 512});
        const int nh = std::max({textLayerH, (vh + 63) / 64 * 64, 128});
        // Cleared before the old layers go, so that a failure halfway leaves a size of 0 and the
        // next call builds both again.
        textLayerW = textLayerH = 0;
        for (SDL_Texture*& l : textLayers) {
            if (l) SDL_DestroyTexture(l);
            l = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, nw, nh);
            if (!l || SDL_SetTextureBlendMode(l, SDL_BLENDMODE_BLEND) != 0) return false;
        }
        textLayerW = nw;
        textLayerH = nh;
    }
    SDL_Texture* layer = textLayers[drawTarget];
    void* srcPixels = nullptr;
    int srcPitch = 0;
    if (SDL_LockTexture(img.texture, nullptr, &srcPixels, &srcPitch) != 0) return false;
    void* dstPixels = nullptr;
    int dstPitch = 0;
    SDL_Rect area{0, 0, vw, vh};
    if (SDL_LockTexture(layer, &area, &dstPixels, &dstPitch) != 0) {
        SDL_UnlockTexture(img.texture);
        return false;
    }
    const SDL_Color c = gfx::ToSdl(tint);
    auto srcRow = [&](int y) {
        return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(srcPixels) + int64_t{y} * srcPitch);
    };
    auto dstRow = [&](int y) {
        return reinterpret_cast<Uint32*>(static_cast<Uint8*>(dstPixels) + int64_t{y} * dstPitch);
    };
    if (dw == img.w && dh == img.h) {
        for (int y = 0; y < vh; ++y) {
            // Skips the source columns and rows cut off by the clip: with dx at -5 and vx0 at 0,
            // copying starts at source column 5.
            const Uint32* from = srcRow(static_cast<int>(vy0 - dy) + y) + (vx0 - dx);
            Uint32* to = dstRow(y);
            for (int i = 0; i < vw; ++i) to[i] = Tinted(from[i], c);
        }
    } else {
        // Filtered as SDL stretches a texture set to linear scaling: each
        // output pixel from the four source pixels around its centre.
        composeColumns.resize(static_cast<size_t>(vw));
        for (int i = 0; i < vw; ++i) {
            ComposeSample& col = composeColumns[static_cast<size_t>(i)];
            SampleAxis(vx0 - dx + i, dw, img.w, col.first, col.second, col.weight);
        }
        for (int y = 0; y < vh; ++y) {
            int r0 = 0, r1 = 0;
            Uint32 down = 0;
            SampleAxis(vy0 - dy + y, dh, img.h, r0, r1, down);
            const Uint32 *above = srcRow(r0), *below = srcRow(r1);
            Uint32* to = dstRow(y);
            for (int i = 0; i < vw; ++i) {
                const ComposeSample& col = composeColumns[static_cast<size_t>(i)];
                const Uint32 upper = Mix(above[col.first], above[col.second], col.weight);
                const Uint32 lower = Mix(below[col.first], below[col.second], col.weight);
                to[i] = Tinted(Mix(upper, lower, down), c);
            }
        }
    }
    // Both must be unlocked before the copy, since SDL does not allow a locked texture to be
    // drawn.
    SDL_UnlockTexture(layer);
    SDL_UnlockTexture(img.texture);
    // Whole pixels at the target's scale: SDL multiplies by it and cuts.
    const SDL_FRect dst{(static_cast<float>(vx0) + 0.5f) / s, (static_cast<float>(vy0) + 0.5f) / s,
                        (static_cast<float>(vw) + 0.5f) / s, (static_cast<float>(vh) + 0.5f) / s};
    // The half pixel added to dst survives the division and the cut: vx0 = 7 at 2 samples is
    // passed as 3.75, scaled to 7.5 and cut to 7. An exact quotient could round to just below 7
    // and land one pixel off.
    SDL_RenderCopyF(sdl, layer, &area, &dst);
    return true;
}

}  // namespace engine
