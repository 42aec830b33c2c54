/*
 * Turns a played game into a line-based text recording and back. `ReplayWriter` writes a version
 * line, the start as one line of JSON, a line per frame or run of equal frames, and an end line
 * with the frame count and a hash; `ReplayFormat::Read` checks all of that in turn and rebuilds
 * the frames. `CaptureStart` gathers the preferences and data-folder files a game begins with, and
 * `Restore` lays them out in a fresh folder before a replay. The small helpers come in write and
 * parse pairs that must change together, and a change to the text they produce calls for a new
 * `kVersion`.
 */
#include "game/scenes/replay.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "engine/file_io.h"
#include "engine/json_read.h"
#include "engine/preferences.h"
#include "game/persistence/base64.h"

namespace pellix {
namespace {

namespace fs = std::filesystem;

/// A recording larger than this is not one of ours (ten minutes is well under 1 MB).
constexpr std::size_t kMaxReplayBytes = 256u << 20;
/// Data-folder files larger than this are not part of a game's start.
constexpr std::size_t kMaxStartFileBytes = 4u << 20;
/// Frames between two flushes: about a second of play.
constexpr std::int64_t kFlushEveryFrames = 60;

// 64-bit FNV-1a that can be continued: passing the previous result as `h` carries on from it, and
// 0 stands for a fresh start. That lets `Put` hash piece by piece what `Read` hashes in one go.
std::uint64_t Fnv1a(std::uint64_t h, std::string_view text) {
    if (h == 0) h = 0xcbf29ce484222325ULL;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    return h;
}

std::string Hex64(std::uint64_t v) {
    // Sixteen digits and the terminator. The width is fixed, with leading zeros, because `Read`
    // compares the hash as text.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

std::string FloatText(float v) {
    char buf[32];
    // `to_chars` without a precision writes the shortest text that reads back as the same float,
    // whatever the locale, so touch positions survive the round trip exactly.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

bool ParseFloat(std::string_view s, float& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be used up, so "1.5x" fails. `from_chars` also accepts "inf" and "nan",
    // hence the finite test.
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

template <class T>
bool ParseInt(std::string_view s, T& v) {
    // Takes no leading space or plus sign, and reports a value too large for `T` as an error
    // instead of wrapping it.
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Whole microseconds when the game was fed exactly that (the desktop feeds
// such deltas), the float's bits otherwise (the headless 1/60 s).
std::string DeltaText(float delta) {
    // The microseconds are used only if dividing them back gives the very same float. 0.016667f
    // becomes "16667"; 1/60 also rounds to 16667, but that does not give 1/60 back, so it is
    // written as "h3c888889".
    double us = std::round(static_cast<double>(delta) * 1e6);
    if (us >= 0 && us < 1e12 && static_cast<float>(us / 1e6) == delta)
        return std::to_string(static_cast<long long>(us));
    char buf[16];
    std::snprintf(buf, sizeof buf, "h%08x", std::bit_cast<std::uint32_t>(delta));
    return buf;
}

bool ParseDelta(std::string_view s, float& delta) {
    if (!s.empty() && s[0] == 'h') {
        std::uint32_t bits = 0;
        auto r = std::from_chars(s.data() + 1, s.data() + s.size(), bits, 16);
        // Exactly eight hex digits after the "h", as `DeltaText` writes them; a shorter number
        // would parse but is refused.
        if (r.ec != std::errc() || r.ptr != s.data() + s.size() || s.size() != 9) return false;
        delta = std::bit_cast<float>(bits);
    } else {
        long long us = 0;
        // The same limits as in `DeltaText`: zero up to, but not including, 1e12 microseconds.
        if (!ParseInt(s, us) || us < 0 || us >= 1000000000000LL) return false;
        delta = static_cast<float>(static_cast<double>(us) / 1e6);
    }
    // Needed for the hex form, whose bits can spell a negative number, an infinity or a NaN.
    return std::isfinite(delta) && delta >= 0;
}

// Spaces separate events: anything outside printable ASCII, and '%' itself,
// goes as %XX.
std::string Escape(std::string_view s) {
    std::string out;
    for (unsigned char c : s) {
        // The bytes are taken as unsigned so that those above 0x7f print as two digits and fit the
        // buffer: 0xC3 becomes "%C3". A space becomes "%20" and a newline "%0A", so text can break
        // neither the word split nor the line split in `Read`.
        if (c > ' ' && c < 0x7f && c != '%') {
            out += static_cast<char>(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

bool Unescape(std::string_view s, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        unsigned v = 0;
        // Two characters must follow the "%": "%4" is refused, while "%41" gives "A".
        if (i + 2 >= s.size()) return false;
        auto r = std::from_chars(s.data() + i + 1, s.data() + i + 3, v, 16);
        // The end position is checked as well, because "%4g" would otherwise parse as the single
        // digit 4.
        if (r.ec != std::errc() || r.ptr != s.data() + i + 3) return false;
        out += static_cast<char>(v);
        i += 2;
    }
    return true;
}

// The enumerators' values are themselves the letters written, so they must match the cases in
// `ParseEvent`. A press at (12.5, 300) becomes "d12.5,300", and a key press becomes "k:" and its
// escaped text.
std::string EventText(const ReplayEvent& e) {
    using K = ReplayEvent::Kind;
    switch (e.kind) {
        case K::Down:
        case K::Move:
            return std::string(1, static_cast<char>(e.kind)) + FloatText(e.position.x) + "," +
                   FloatText(e.position.y);
        case K::Key:
        case K::Command: return std::string(1, static_cast<char>(e.kind)) + ":" + Escape(e.text);
        case K::WallClock: return "w" + std::to_string(e.wallClockMs);
        case K::Up:
        case K::Background:
        case K::Foreground:
        case K::Quit: return std::string(1, static_cast<char>(e.kind));
    }
    return {};
}

bool ParseEvent(std::string_view s, ReplayEvent& e) {
    using K = ReplayEvent::Kind;
    if (s.empty()) return false;
    // Cleared first, so nothing is left over from an earlier use. When the result is false, `e`
    // may be partly filled and must not be used.
    e = ReplayEvent{};
    std::string_view rest = s.substr(1);
    switch (s[0]) {
        case 'd':
        case 'm': {
            e.kind = s[0] == 'd' ? K::Down : K::Move;
            auto comma = rest.find(',');
            return comma != std::string_view::npos && ParseFloat(rest.substr(0, comma), e.position.x) &&
                   ParseFloat(rest.substr(comma + 1), e.position.y);
        }
        case 'k':
        case 'c':
            e.kind = s[0] == 'k' ? K::Key : K::Command;
            // The colon is required, but the text after it may be empty.
            return rest.size() >= 1 && rest[0] == ':' && Unescape(rest.substr(1), e.text);
        case 'w': e.kind = K::WallClock; return ParseInt(rest, e.wallClockMs);
        // Events without data must be the bare letter, so "ux" is refused instead of being read as
        // a release.
        case 'u': e.kind = K::Up; return rest.empty();
        case 'p': e.kind = K::Background; return rest.empty();
        case 'r': e.kind = K::Foreground; return rest.empty();
        case 'q': e.kind = K::Quit; return rest.empty();
        default: return false;
    }
}

// Text that the JSON writer can carry as it is; anything else goes as base64
// so that a recording keeps every byte.
bool IsValidUtf8(const std::string& s) {
    // By default `dump` throws on a string that is not valid UTF-8, and that serves as the test
    // here.
    try {
        (void)nlohmann::json(s).dump();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

std::string ToBase64(const std::string& s) {
    return Base64::Encode(std::vector<std::uint8_t>(s.begin(), s.end()));
}

bool FromBase64(const std::string& s, std::string& out) {
    std::string error;
    auto bytes = Base64::Decode(s, error);
    if (!bytes) return false;
    out.assign(bytes->begin(), bytes->end());
    return true;
}

// The key tells the reader which form was used: with `plainKey` "k", readable text goes under "k"
// and base64 under "k64".
nlohmann::json TextField(const std::string& plainKey, const std::string& value) {
    nlohmann::json j = nlohmann::json::object();
    if (IsValidUtf8(value))
        j[plainKey] = value;
    else
        j[plainKey + "64"] = ToBase64(value);
    return j;
}

bool ReadTextField(const nlohmann::json& j, const std::string& plainKey, std::string& out) {
    // The plain key wins if both are present. False means that neither form was there or that the
    // base64 did not decode.
    if (j.contains(plainKey) && j[plainKey].is_string()) {
        out = j[plainKey].get<std::string>();
        return true;
    }
    const std::string b = plainKey + "64";
    return j.contains(b) && j[b].is_string() && FromBase64(j[b].get<std::string>(), out);
}

// The key of each preference value records its type: "i", "f", or "s" (with "s64" for raw bytes),
// so that `Restore` can pick the matching setter. File contents go as base64 in every case, since
// they may hold arbitrary bytes.
nlohmann::json StartToJson(const ReplayStart& s) {
    nlohmann::json j;
    j["build"] = s.build;
    j["seed"] = s.seed;
    j["wallClockMs"] = s.wallClockMs;
    nlohmann::json prefs = nlohmann::json::array();
    for (const auto& [key, value] : s.prefs) {
        nlohmann::json e = TextField("k", key);
        if (value.is_number_integer())
            e["i"] = value;
        else if (value.is_number_float())
            e["f"] = value;
        else if (value.is_string())
            e.update(TextField("s", value.get<std::string>()));
        else
            continue;
        prefs.push_back(std::move(e));
    }
    j["prefs"] = std::move(prefs);
    nlohmann::json files = nlohmann::json::object();
    for (const auto& [name, bytes] : s.files) files[name] = ToBase64(bytes);
    j["files"] = std::move(files);
    j["launch"] = s.launch;
    return j;
}

// The JSON library's exceptions and the ones thrown here end in the same handler, which turns them
// into `error`. On failure `s` keeps whatever was read up to that point and should be dropped.
bool StartFromJson(const nlohmann::json& j, ReplayStart& s, std::string& error) {
    try {
        s.build = j.at("build").get<std::string>();
        s.seed = j.at("seed").get<std::uint64_t>();
        s.wallClockMs = j.at("wallClockMs").get<std::int64_t>();
        for (const auto& e : j.at("prefs")) {
            std::string key;
            if (!ReadTextField(e, "k", key)) throw std::runtime_error("a preference without a key");
            if (e.contains("i")) {
                s.prefs.emplace_back(key, e["i"].get<int>());
            } else if (e.contains("f")) {
                // JSON numbers are held as doubles; narrowing one that came from a float gives
                // that same float back.
                s.prefs.emplace_back(key, static_cast<float>(e["f"].get<double>()));
            } else {
                std::string text;
                if (!ReadTextField(e, "s", text))
                    throw std::runtime_error("preference '" + key + "' has no value");
                s.prefs.emplace_back(key, text);
            }
        }
        // Optional, unlike the fields read with `at`, which throw when they are missing.
        if (j.contains("launch")) s.launch = j["launch"];
        for (const auto& [name, text] : j.at("files").items()) {
            std::string bytes;
            // Names are plain file names: a recording never writes outside its folder.
            if (name.empty() || name.find('/') != std::string::npos || name == "." || name == ".." ||
                !FromBase64(text.get<std::string>(), bytes))
                throw std::runtime_error("bad data-folder file '" + name + "'");
            s.files.emplace_back(name, std::move(bytes));
        }
    } catch (const std::exception& e) {
        error = std::string("its start is damaged (") + e.what() + ")";
        return false;
    }
    return true;
}

bool IsStartFile(const fs::directory_entry& entry) {
    if (!entry.is_regular_file()) return false;
    const std::string name = entry.path().filename().string();
    // The preferences travel as values; databases, logs and temporaries are
    // not read at start.
    auto ends = [&](std::string_view tail) {
        // The length is compared first because the subtraction is unsigned and would wrap for a
        // name shorter than the ending.
        return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    };
    // `rfind` from position 0 tests for a prefix, so companions such as "prefs.db-wal" are left
    // out along with the database itself.
    if (name.rfind("prefs.db", 0) == 0) return false;
    if (ends(".db") || ends(".db-wal") || ends(".db-shm") || ends(".jsonl")) return false;
    if (name.find(".tmp") != std::string::npos || name.find(".broken") != std::string::npos) return false;
    return true;
}

}  // namespace

// ---- Reading ----------------------------------------------------------------------

std::optional<Replay> ReplayFormat::Read(std::istream& in, const std::string& build,
                                         std::string& error) {
    std::string all;
    {
        std::ostringstream buf;
        buf << in.rdbuf();
        all = buf.str();
    }
    if (all.empty()) {
        error = "the recording is empty";
        return std::nullopt;
    }
    if (all.size() > kMaxReplayBytes) {
        error = "the recording is larger than any game (" + std::to_string(all.size()) + " bytes)";
        return std::nullopt;
    }
    // These are views into `all`, which must stay unchanged while they are used; the length of the
    // hashed part is worked out from them further down.
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < all.size();) {
        std::size_t nl = all.find('\n', at);
        // `ReplayWriter` ends each line with a newline, so a last line without one means that
        // writing was interrupted.
        if (nl == std::string::npos) {
            error = "the recording is cut short (its last line is unfinished)";
            return std::nullopt;
        }
        lines.emplace_back(all.data() + at, nl - at);
        at = nl + 1;
    }
    const std::string magic = std::string(kMagic) + " ";
    if (lines[0].substr(0, magic.size()) != magic) {
        error = "not a Pellix recording";
        return std::nullopt;
    }
    int version = 0;
    if (!ParseInt(lines[0].substr(magic.size()), version)) {
        error = "not a Pellix recording (no format version)";
        return std::nullopt;
    }
    // Tested before the end line and the hash, so that a recording in another format is reported
    // as such and not as damaged.
    if (version != kVersion) {
        error = "recorded in format version " + std::to_string(version) + "; this build reads version " +
                std::to_string(kVersion);
        return std::nullopt;
    }
    // The least a finished recording can have is the version line, the start and the end line; a
    // game without frames has just these.
    if (lines.size() < 3) {
        error = "the recording stops before its end line (cut short, or the game stopped while recording)";
        return std::nullopt;
    }
    std::string_view last = lines.back();
    if (last.substr(0, 4) != "end ") {
        error = "the recording stops before its end line (cut short, or the game stopped while recording)";
        return std::nullopt;
    }
    // Everything before the end line, including the newline in front of it: the same bytes that
    // went through `Put`.
    std::size_t bodyBytes = static_cast<std::size_t>(last.data() - all.data());
    std::uint64_t hash = Fnv1a(0, std::string_view(all.data(), bodyBytes));
    std::int64_t endCount = 0;
    {
        std::string_view rest = last.substr(4);
        auto space = rest.find(' ');
        if (space == std::string_view::npos || !ParseInt(rest.substr(0, space), endCount) ||
            rest.substr(space + 1) != Hex64(hash)) {
            error = "the recording is damaged (its check does not match)";
            return std::nullopt;
        }
    }

    Replay r;
    std::string why;
    std::optional<nlohmann::json> parsed = engine::json::Parse(lines[1], why);
    if (!parsed || !parsed->is_object()) {
        error = "the recording is damaged (its start is not readable" + (parsed ? "" : ": " + why) + ")";
        return std::nullopt;
    }
    const nlohmann::json& header = *parsed;
    if (!StartFromJson(header, r.start, error)) {
        error = "the recording is damaged: " + error;
        return std::nullopt;
    }
    // The strings must be equal; there is no notion of a compatible build.
    if (r.start.build != build) {
        error = "recorded with version " + r.start.build + " of the game; this is version " + build;
        return std::nullopt;
    }
    // Begins after the version and start lines and stops short of the end line. Messages add 1 to
    // `n` so that lines count from one.
    for (std::size_t n = 2; n + 1 < lines.size(); ++n) {
        std::string_view line = lines[n];
        auto bad = [&](const std::string& reason) {
            error = "the recording is damaged at line " + std::to_string(n + 1) + ": " + reason;
            return std::nullopt;
        };
        std::vector<std::string_view> words;
        // The loop runs while `at` equals the length too, so even an empty line yields one empty
        // word and `words[0]` exists. A doubled or trailing space also yields an empty word, which
        // `ParseEvent` refuses.
        for (std::size_t at = 0; at <= line.size();) {
            std::size_t sp = line.find(' ', at);
            if (sp == std::string_view::npos) sp = line.size();
            words.push_back(line.substr(at, sp - at));
            at = sp + 1;
        }
        // Events that arrived after the last frame and so belong to none.
        if (words[0] == "t") {
            for (std::size_t w = 1; w < words.size(); ++w) {
                ReplayEvent e;
                if (!ParseEvent(words[w], e)) return bad("unknown event '" + std::string(words[w]) + "'");
                r.trailing.push_back(std::move(e));
            }
            continue;
        }
        if (words[0] != "f" || words.size() < 2) return bad("not a frame");
        std::string_view delta = words[1];
        std::int64_t repeat = 1;
        // "f 16667*3" stands for three equal frames. Runs never carry events, so a count followed
        // by more words is refused. The cap keeps one short line from asking for an enormous
        // number of frames.
        if (auto star = delta.find('*'); star != std::string_view::npos) {
            if (!ParseInt(delta.substr(star + 1), repeat) || repeat < 1 || repeat > 100000000 ||
                words.size() > 2)
                return bad("bad repeat count");
            delta = delta.substr(0, star);
        }
        ReplayFrame f;
        if (!ParseDelta(delta, f.delta)) return bad("bad frame time '" + std::string(delta) + "'");
        for (std::size_t w = 2; w < words.size(); ++w) {
            ReplayEvent e;
            if (!ParseEvent(words[w], e)) return bad("unknown event '" + std::string(words[w]) + "'");
            f.events.push_back(std::move(e));
        }
        // Bounds the total over all lines as well, since many runs could each stay within their
        // own cap.
        if (r.frames.size() + static_cast<std::size_t>(repeat) > 100000000u) return bad("too many frames");
        for (std::int64_t k = 0; k < repeat; ++k) r.frames.push_back(f);
    }
    // The end line is not part of the hash, so its count is compared separately.
    if (endCount != static_cast<std::int64_t>(r.frames.size())) {
        error = "the recording is damaged (it counts " + std::to_string(endCount) + " frames and holds " +
                std::to_string(r.frames.size()) + ")";
        return std::nullopt;
    }
    return r;
}

// ---- The start of a game ------------------------------------------------------------

ReplayStart ReplayFormat::CaptureStart(const std::string& dataDir, std::uint64_t seed,
                                       std::int64_t wallClockMs, const std::string& build) {
    ReplayStart s;
    s.build = build;
    s.seed = seed;
    s.wallClockMs = wallClockMs;
    s.prefs = engine::Preferences::Snapshot();
    std::error_code ec;
    std::vector<fs::directory_entry> entries;
    // With an error code the iterator does not throw when the folder cannot be opened; the capture
    // then simply has no files.
    for (const auto& entry : fs::directory_iterator(dataDir, ec))
        if (IsStartFile(entry)) entries.push_back(entry);
    // A directory lists its entries in no fixed order; sorting gives the same folder the same
    // recording each time.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    for (const auto& entry : entries) {
        std::string error;
        // A file for which `ReadFile` returns nothing is left out and the capture goes on; the
        // message in `error` is dropped.
        if (auto bytes = engine::FileIO::ReadFile(entry.path().string(), error, nullptr, kMaxStartFileBytes))
            s.files.emplace_back(entry.path().filename().string(), std::move(*bytes));
    }
    return s;
}

bool ReplayFormat::Restore(const ReplayStart& start, const std::string& dataDir, std::string& error) {
    std::error_code ec;
    // Tested before anything is written, so an existing game's data is not mixed with the
    // recording's. A missing folder is fine. One that cannot be listed counts as not empty,
    // because `is_empty` answers false on an error.
    if (fs::exists(dataDir, ec) && !fs::is_empty(dataDir, ec)) {
        error = "the data folder " + dataDir + " is not empty: a replay starts from a fresh one";
        return false;
    }
    fs::create_directories(dataDir, ec);
    if (ec) {
        error = "cannot make the data folder " + dataDir + ": " + ec.message();
        return false;
    }
    for (const auto& [name, bytes] : start.files) {
        // The name is joined as it stands: `StartFromJson` has already refused slashes, "." and
        // ".." in names read from a recording.
        if (engine::FileIO::WriteFileAtomically(dataDir + "/" + name, bytes, {}, error) !=
            engine::FileIO::WriteResult::Written)
            return false;
    }
    if (!engine::Preferences::Open(dataDir)) {
        error = "cannot open the preferences in " + dataDir;
        engine::Preferences::Close();
        return false;
    }
    // The order of the type tests does not matter here, as JSON integers and floats exclude each
    // other, but the setter must match the type the value was recorded with.
    for (const auto& [key, value] : start.prefs) {
        if (value.is_number_integer())
            engine::Preferences::SetInt(key, value.get<int>());
        else if (value.is_number_float())
            engine::Preferences::SetFloat(key, value.get<float>());
        else if (value.is_string())
            engine::Preferences::SetString(key, value.get<std::string>());
    }
    // The preferences are closed again on success as after a failed open; the game that plays the
    // replay has to open them itself.
    engine::Preferences::Close();
    return true;
}

// ---- Writing ------------------------------------------------------------------------

std::unique_ptr<ReplayWriter> ReplayWriter::Create(const std::string& path, const ReplayStart& start,
                                                   std::string& error) {
    std::unique_ptr<ReplayWriter> w(new ReplayWriter());
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    // A failure here is not looked at, because opening the file below then fails and reports it.
    if (!parent.empty()) fs::create_directories(parent, ec);
    w->out_.open(path, std::ios::binary | std::ios::trunc);
    if (!w->out_) {
        error = "cannot write the recording " + path;
        return nullptr;
    }
    w->path_ = path;
    w->Put(std::string(ReplayFormat::kMagic) + " " + std::to_string(ReplayFormat::kVersion) + "\n");
    w->Put(StartToJson(start).dump() + "\n");
    // Lines may still sit in the stream's buffer; flushing now brings a write error to light here
    // instead of in the middle of a game.
    w->out_.flush();
    if (!w->out_) {
        // A full disk takes the name but not the lines: no recording at all
        // beats an empty file that looks like one.
        error = "cannot write the recording " + path + ": " + std::strerror(errno ? errno : EIO);
        w->out_.close();
        // Keeps the destructor's `Finish` from trying to write an end line.
        w->finished_ = true;
        struct stat st {};
        // `lstat` does not follow links, so only a regular file at this very path is removed; a
        // link or a device given as the path stays in place.
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) fs::remove(path, ec);
        return nullptr;
    }
    return w;
}

// A writer dropped without `Finish` still gets its end line. After an explicit call this one
// returns at once.
ReplayWriter::~ReplayWriter() { Finish(); }

// Whatever comes before the end line has to be written through here, in order, or the hash will
// not match what `Read` computes.
void ReplayWriter::Put(std::string_view text) {
    hash_ = Fnv1a(hash_, text);
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void ReplayWriter::Event(const ReplayEvent& e) {
    if (finished_) return;
    // Held until the next `Frame`, on whose line it is written. The leading space is the separator
    // that `Read` splits on.
    pendingEvents_ += " " + EventText(e);
}

void ReplayWriter::FlushRun() {
    if (runCount_ == 0) return;
    // A single frame is written without a count: "f 16667", but "f 16667*3" for three.
    Put("f " + runDelta_ + (runCount_ > 1 ? "*" + std::to_string(runCount_) : "") + "\n");
    runCount_ = 0;
}

void ReplayWriter::Frame(float delta) {
    if (finished_) return;
    // Runs are compared by this text and not by the float, so frames join a run exactly when they
    // would be written alike.
    std::string d = DeltaText(delta);
    ++frames_;
    if (pendingEvents_.empty()) {
        // Quiet frames only lengthen the current run. With 16667 three times and then 16668, the
        // fourth call writes "f 16667*3" and starts a new run of one.
        if (runCount_ > 0 && d != runDelta_) FlushRun();
        runDelta_ = d;
        ++runCount_;
    } else {
        // The open run goes out first to keep the frames in order. Its count is then 0, so the
        // next quiet frame starts afresh.
        FlushRun();
        Put("f " + d + pendingEvents_ + "\n");
        pendingEvents_.clear();
    }
    // Hands the finished lines to the system, so that little is lost if the game stops. A run
    // still open is not among them: it stays in memory until a different delta, an event or
    // `Finish` ends it.
    if (++sinceFlush_ >= kFlushEveryFrames) {
        sinceFlush_ = 0;
        out_.flush();
    }
}

bool ReplayWriter::Finish() {
    // A repeated call writes nothing and only reports the state of the stream.
    if (finished_) return static_cast<bool>(out_);
    finished_ = true;
    // The last run must be written before the leftover events, and both before the end line, whose
    // hash covers them.
    FlushRun();
    if (!pendingEvents_.empty()) Put("t" + pendingEvents_ + "\n");
    pendingEvents_.clear();
    std::string end = "end " + std::to_string(frames_) + " " + Hex64(hash_) + "\n";
    // Written past `Put` on purpose: the hash is already in this text and must not include the
    // line that carries it.
    out_.write(end.data(), static_cast<std::streamsize>(end.size()));
    out_.flush();
    // Taken before closing, and the stream is asked again afterwards, because `close` can fail by
    // itself when it writes out what is left.
    bool ok = static_cast<bool>(out_);
    out_.close();
    return ok && !out_.fail();
}

}  // namespace pellix
