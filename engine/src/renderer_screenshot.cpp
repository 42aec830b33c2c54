// Reading back the last finished frame: PNG screenshots and single pixels.

#include <SDL_image.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "renderer_internal.h"

namespace engine {
namespace {

// SDL_image writes through an SDL_RWops and does not report a failed flush
// or close, so a full disk would leave a cut-off PNG behind a success: the
// image is encoded in memory and written here, every step checked.
struct Bytes {
    std::vector<unsigned char> data;
};

// SDL's write callback counts in items, not bytes, so it returns count although size * count bytes
// are appended. Anything less would tell the encoder that the write had failed.
size_t AppendBytes(SDL_RWops* rw, const void* ptr, size_t size, size_t count) {
    auto* out = static_cast<Bytes*>(rw->hidden.unknown.data1);
    const auto* p = static_cast<const unsigned char*>(ptr);
    out->data.insert(out->data.end(), p, p + size * count);
    return count;
}

// Returning -1 is SDL's way of saying that size and seeking are unsupported: the buffer can only
// grow at its end, so the encoder has to write front to back.
Sint64 NoSize(SDL_RWops*) { return -1; }
Sint64 NoSeek(SDL_RWops*, Sint64, int) { return -1; }
size_t NoRead(SDL_RWops*, void*, size_t, size_t) { return 0; }
// Frees the SDL_RWops alone. The Bytes behind data1 belongs to the caller, who reads it after the
// stream is closed.
int CloseBytes(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

bool EncodePng(SDL_Surface* shot, Bytes& out, std::string& error) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        error = SDL_GetError();
        return false;
    }
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->size = NoSize;
    rw->seek = NoSeek;
    rw->read = NoRead;
    rw->write = AppendBytes;
    rw->close = CloseBytes;
    rw->hidden.unknown.data1 = &out;
    // The 1 hands rw to SDL_image, which closes it through CloseBytes; freeing it here too would
    // free it twice.
    if (IMG_SavePNG_RW(shot, rw, 1) != 0) {
        error = IMG_GetError();
        return false;
    }
    return true;
}

bool WriteFileChecked(const std::string& path, const Bytes& bytes, std::string& error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    size_t done = 0;
    bool ok = true;
    while (done < bytes.data.size()) {
        // A write may take only part of the buffer, so done moves on by what was accepted. A call
        // interrupted by a signal is retried, and a result of 0 becomes EIO so that the loop ends
        // with a readable reason.
        ssize_t n = ::write(fd, bytes.data.data() + done, bytes.data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (!ok) error = std::strerror(errno);
    // Some file systems report a failed write only at close. An earlier error is kept, as it is
    // the cause; it was turned into text above because close may change errno.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = std::strerror(errno);
    }
    if (!ok) {
        // A cut-off image must not pass for the picture; a device (/dev/full)
        // is left alone.
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
    }
    return ok;
}

}  // namespace

bool Renderer::Impl::ReadFinished(std::vector<uint32_t>& argb) {
    if (!SelectFinishedFrame()) return false;
    const int s = samples, pw = width * s, ph = height * s;
    std::vector<uint32_t> big(static_cast<size_t>(pw) * ph);
    // The target is samples times larger each way: 800 x 600 at 2 samples reads 1600 x 1200 pixels
    // of 4 bytes. The result is checked only after RestoreTarget, so a failed read also puts the
    // target back.
    int read = SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, big.data(), pw * 4);
    RestoreTarget();
    if (read != 0) return false;
    if (s == 1) {
        argb = std::move(big);
        return true;
    }
    // Each output pixel is the plain mean of its samples: a box filter.
    argb.assign(static_cast<size_t>(width) * height, 0);
    const unsigned n = static_cast<unsigned>(s * s);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned sum[4] = {0, 0, 0, 0};
            for (int sy = 0; sy < s; ++sy) {
                const uint32_t* row = big.data() + static_cast<size_t>(y * s + sy) * pw + x * s;
                for (int sx = 0; sx < s; ++sx)
                    for (int c = 0; c < 4; ++c) sum[c] += (row[sx] >> (8 * c)) & 0xffu;
            }
            uint32_t px = 0;
            // Adding n / 2 rounds to nearest: samples 10, 11, 11 and 11 sum to 43, and (43 + 2) /
            // 4 gives 11 where plain division gives 10.
            for (int c = 0; c < 4; ++c) px |= ((sum[c] + n / 2) / n) << (8 * c);
            argb[static_cast<size_t>(y) * width + x] = px;
        }
    }
    return true;
}

bool Renderer::SaveScreenshot(const std::string& pngPath, std::string* error) {
    Impl& d = *impl_;
    auto fail = [&](const std::string& text) {
        if (error) *error = text;
        return false;
    };
    if (pngPath.empty()) return fail("no screenshot path given");
    if (d.finishedTarget < 0) return fail("no frame has been finished yet");
    std::vector<uint32_t> argb;
    if (!d.ReadFinished(argb))
        return fail(std::string("the frame could not be read back: ") + SDL_GetError());
    SDL_Surface* shot =
        SDL_CreateRGBSurfaceWithFormat(0, d.width, d.height, 24, SDL_PIXELFORMAT_RGB24);
    if (!shot) return fail(std::string("no memory for the screenshot: ") + SDL_GetError());
    for (int y = 0; y < d.height; ++y) {
        auto* row = static_cast<unsigned char*>(shot->pixels) + static_cast<size_t>(y) * shot->pitch;
        for (int x = 0; x < d.width; ++x) {
            uint32_t px = argb[static_cast<size_t>(y) * d.width + x];
            row[3 * x] = static_cast<unsigned char>(px >> 16);
            row[3 * x + 1] = static_cast<unsigned char>(px >> 8);
            row[3 * x + 2] = static_cast<unsigned char>(px);
        }
    }
    Bytes png;
    std::string why;
    bool encoded = EncodePng(shot, png, why);
    SDL_FreeSurface(shot);
    if (!encoded) return fail("could not encode the screenshot: " + why);
    if (!WriteFileChecked(pngPath, png, why)) return fail("could not write " + pngPath + ": " + why);
    return true;
}

// Coordinates are in output pixels, and only that pixel's s x s block is read back. Out of range,
// no finished frame and a failed read all return transparent black, which a caller cannot tell
// from a real pixel of that colour.
Color Renderer::PixelAt(int x, int y) const {
    Impl& d = *impl_;
    if (x < 0 || y < 0 || x >= d.width || y >= d.height) return {0, 0, 0, 0};
    if (!d.SelectFinishedFrame()) return {0, 0, 0, 0};
    const int s = d.samples;
    std::vector<uint32_t> block(static_cast<size_t>(s) * s);
    SDL_Rect r{x * s, y * s, s, s};
    int read = SDL_RenderReadPixels(d.sdl, &r, SDL_PIXELFORMAT_ARGB8888, block.data(), s * 4);
    d.RestoreTarget();
    if (read != 0) return {0, 0, 0, 0};
    float sum[4] = {0, 0, 0, 0};
    for (uint32_t px : block)
        for (int c = 0; c < 4; ++c) sum[c] += static_cast<float>((px >> (8 * c)) & 0xffu);
    const float n = 255.0f * static_cast<float>(s * s);
    // ARGB8888 keeps blue in the lowest byte, so sum runs blue, green, red, alpha and is reordered
    // here.
    return {sum[2] / n, sum[1] / n, sum[0] / n, sum[3] / n};
}

}  // namespace engine
