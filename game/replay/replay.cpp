/*
 * Turns a running game into a line-based text recording and turns such text back into frames,
 * events and a prepared data folder. On the writing side, CaptureStart gathers preferences and
 * files, ReplayWriter puts them on one JSON line, and then Event calls collect text that the next
 * Frame call writes out. The writer keeps a running hash of those lines and closes with a count
 * and that hash. Read goes the other way: it checks the version, the hash, the start and the build
 * before it parses frames, and stops at the first fault. Restore then lays the parsed start into
 * an empty folder. The text helpers come in pairs, one writing and one parsing, and a change to
 * one side needs the same change on the other.
 */
#include "game/replay/replay.h"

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
#include "engine/log.h"
#include "engine/app_paths.h"
#include "engine/preferences.h"
#include "game/persistence/base64.h"
#include "game/persistence/save_game_manager.h"

namespace pellix {
namespace {

namespace fs = std::filesystem;

/// Frames between two flushes: about a second of play, which is what a game
/// that crashes loses of its recording.
constexpr std::int64_t kFlushEveryFrames = 60;
constexpr const char* kDeviceIdFile = "device-id";

// The state is passed in and returned, so text can be hashed in pieces: hashing "ab" at once gives
// the same value as hashing "a" and passing the result in with "b". Zero means nothing hashed yet
// and is replaced by the FNV offset basis.
std::uint64_t Fnv1a(std::uint64_t h, std::string_view text) {
    if (h == 0) h = 0xcbf29ce484222325ULL;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    return h;
}

// Padded to 16 lower-case digits, so 0x1f becomes 000000000000001f. Read compares this text, not
// the number, so the width and the letter case are part of the format.
std::string Hex64(std::uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

// std::to_chars without a precision gives the shortest text that reads back as the same float, and
// it ignores the locale, so the decimal sign is never a comma that would clash with the one
// between X and Y. It writes no terminator, hence the explicit end.
std::string FloatText(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The whole text must be used up, so "1.5x" fails. The finite check is needed because from_chars
// also accepts "inf" and "nan".
bool ParseFloat(std::string_view s, float& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

bool ParsePosition(std::string_view s, float& v) {
    return ParseFloat(s, v) && std::fabs(v) <= ReplayFormat::kMaxPosition;
}

// Empty text, trailing characters and numbers too large for T all fail: from_chars reports the
// first and last as errors, and the pointer check catches the rest.
template <class T>
bool ParseInt(std::string_view s, T& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Whole microseconds when the game was fed exactly that (the desktop feeds
// such deltas), the float's bits otherwise (the headless 1/60 s).
std::string DeltaText(float delta) {
    double us = std::round(static_cast<double>(delta) * 1e6);
    // Microseconds are used only if they convert back to the identical float. 0.016702 gives 16702
    // and passes; 1/60 rounds to 16667, which reads back as a different float, so it is written as
    // h3c888889. The upper limit matches the one in ParseDelta.
    if (us >= 0 && us < 1e12 && static_cast<float>(us / 1e6) == delta)
        return std::to_string(static_cast<long long>(us));
    char buf[16];
    std::snprintf(buf, sizeof buf, "h%08x", std::bit_cast<std::uint32_t>(delta));
    return buf;
}

// Reverses DeltaText. Both forms end in the same range check, because raw float bits can spell a
// NaN, an infinity or a negative time.
bool ParseDelta(std::string_view s, float& delta) {
    if (!s.empty() && s[0] == 'h') {
        std::uint32_t bits = 0;
        auto r = std::from_chars(s.data() + 1, s.data() + s.size(), bits, 16);
        // Nine characters are the 'h' and exactly eight hex digits, the only width DeltaText
        // writes.
        if (r.ec != std::errc() || r.ptr != s.data() + s.size() || s.size() != 9) return false;
        delta = std::bit_cast<float>(bits);
    } else {
        long long us = 0;
        if (!ParseInt(s, us) || us < 0 || us >= 1000000000000LL) return false;
        // Goes through double in the same way as the check in DeltaText, so the result is bit for
        // bit the float that was recorded.
        delta = static_cast<float>(static_cast<double>(us) / 1e6);
    }
    return std::isfinite(delta) && delta >= 0 && delta <= ReplayFormat::kMaxDelta;
}

// Spaces separate events: anything outside printable ASCII, and '%' itself,
// goes as %XX.
std::string Escape(std::string_view s) {
    std::string out;
    for (unsigned char c : s) {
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

// Text from a recording in a message: quoted, with control characters
// escaped (a line break or a terminal's control code stays out of the
// one-line reason), and cut short.
std::string Quoted(std::string_view s) {
    // Counts bytes of the input, not of the output: an escaped byte takes three characters, so the
    // message can be longer than this.
    const std::size_t kShown = 80;
    std::string out = "'";
    for (unsigned char c : s.substr(0, kShown)) {
        if (c >= ' ' && c != 0x7f) {
            out += static_cast<char>(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out + (s.size() > kShown ? "...'" : "'");
}

// Reverses Escape and also accepts bytes that Escape would have encoded. False on a broken escape,
// in which case the output holds what was decoded up to there.
bool Unescape(std::string_view s, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        unsigned v = 0;
        // Both digits must exist: in "a%2" the sign is at 1 and the size is 3, so 1 + 2 >= 3
        // fails, while "a%20" has size 4 and passes.
        if (i + 2 >= s.size()) return false;
        auto r = std::from_chars(s.data() + i + 1, s.data() + i + 3, v, 16);
        // The range given to from_chars is two characters long, so a result that stops early, as
        // with "%2g", means the second one is no hex digit.
        if (r.ec != std::errc() || r.ptr != s.data() + i + 3) return false;
        out += static_cast<char>(v);
        i += 2;
    }
    return true;
}

// The enumerator's value is the letter in the file, so changing a value in ReplayEvent::Kind
// changes the format. The result must hold no space, since Read splits a line at spaces; that is
// why key names and commands are escaped.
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

// Reverses EventText for one word of a line. An empty word, which two spaces in a row produce, is
// refused, and so is anything left over after an event that takes no value, such as "u1".
bool ParseEvent(std::string_view s, ReplayEvent& e) {
    using K = ReplayEvent::Kind;
    if (s.empty()) return false;
    // Clears fields of an earlier parse, so that events compare equal when their recorded content
    // is equal.
    e = ReplayEvent{};
    std::string_view rest = s.substr(1);
    switch (s[0]) {
        case 'd':
        case 'm': {
            e.kind = s[0] == 'd' ? K::Down : K::Move;
            auto comma = rest.find(',');
            return comma != std::string_view::npos && ParsePosition(rest.substr(0, comma), e.position.x) &&
                   ParsePosition(rest.substr(comma + 1), e.position.y);
        }
        case 'k':
        case 'c':
            e.kind = s[0] == 'k' ? K::Key : K::Command;
            return rest.size() >= 1 && rest[0] == ':' && Unescape(rest.substr(1), e.text);
        case 'w':
            e.kind = K::WallClock;
            return ParseInt(rest, e.wallClockMs) && e.wallClockMs >= 0 &&
                   e.wallClockMs <= ReplayFormat::kMaxWallClockMs;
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
    // With its default error handler, the library's dump throws on a string that is not valid
    // UTF-8, so a trial dump serves as the test.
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

// The key tells the reader how the value is stored: a text that is valid UTF-8 goes under "k", any
// other as base64 under "k64". ReadTextField looks for the plain key first.
nlohmann::json TextField(const std::string& plainKey, const std::string& value) {
    nlohmann::json j = nlohmann::json::object();
    if (IsValidUtf8(value))
        j[plainKey] = value;
    else
        j[plainKey + "64"] = ToBase64(value);
    return j;
}

bool ReadTextField(const nlohmann::json& j, const std::string& plainKey, std::string& out) {
    if (j.contains(plainKey) && j[plainKey].is_string()) {
        out = j[plainKey].get<std::string>();
        return true;
    }
    const std::string b = plainKey + "64";
    return j.contains(b) && j[b].is_string() && FromBase64(j[b].get<std::string>(), out);
}

nlohmann::json StartToJson(const ReplayStart& s) {
    nlohmann::json j;
    j["build"] = s.build;
    j["seed"] = s.seed;
    j["wallClockMs"] = s.wallClockMs;
    nlohmann::json prefs = nlohmann::json::array();
    // The member name carries the type ("i", "f", or "s" and "s64"), so a float of 2.0 returns as
    // a float and not as an integer. Values of other types are left out.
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
    // File contents may be any bytes, so they are always base64, unlike preference texts, which
    // stay readable where possible.
    for (const auto& [name, bytes] : s.files) files[name] = ToBase64(bytes);
    j["files"] = std::move(files);
    nlohmann::json saves = nlohmann::json::object();
    for (const auto& [name, bytes] : s.saves) saves[name] = ToBase64(bytes);
    j["saves"] = std::move(saves);
    j["launch"] = s.launch;
    return j;
}

// Thrown by the checks below and caught in StartFromJson together with the JSON library's own
// exceptions, so that both end up as one error text.
struct Damaged : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Numbers are checked before they are converted: the JSON library converts
// out-of-range numbers without a word (or, from a float, with undefined behaviour).
std::int64_t WholeNumber(const nlohmann::json& v, std::int64_t lo, std::int64_t hi, const std::string& what) {
    // The parser stores non-negative integers as unsigned. Comparing with hi before the cast keeps
    // 18446744073709551615 from turning into -1 and passing as a small number. The cast of hi
    // itself needs hi to be zero or more, as it is for the callers here.
    if (v.is_number_unsigned()) {
        if (v.get<std::uint64_t>() <= static_cast<std::uint64_t>(hi) && static_cast<std::int64_t>(v.get<std::uint64_t>()) >= lo)
            return static_cast<std::int64_t>(v.get<std::uint64_t>());
    } else if (v.is_number_integer()) {
        // Negative integers arrive here. A number with a fraction or an exponent is stored as a
        // float, matches neither branch and is refused, even 5.0.
        if (v.get<std::int64_t>() >= lo && v.get<std::int64_t>() <= hi) return v.get<std::int64_t>();
    }
    throw Damaged(what + " is not a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
}

bool IsStartFileName(const std::string& name);

// Checks a name and decodes its content in one condition; the decoding comes last, so it runs only
// for an acceptable name. Used for plain files and save files alike, with the same name rule that
// CaptureStart applies.
void CheckFile(const std::string& name, const std::string& text, std::string& bytes) {
    // Names are plain file names: a recording never writes outside its
    // folder, nor a file the recorder leaves out (the preferences' database).
    if (name.empty() || name.find('/') != std::string::npos || name.find('\0') != std::string::npos ||
        name == "." || name == ".." || !IsStartFileName(name) || !FromBase64(text, bytes))
        throw Damaged("bad data-folder file " + Quoted(name));
    if (bytes.size() > ReplayFormat::kMaxStartFileBytes)
        throw Damaged("data-folder file " + Quoted(name) + " is larger than " +
                      std::to_string(ReplayFormat::kMaxStartFileBytes) + " bytes");
}

// Fills the start step by step, so after a failure it may be half filled and must be dropped, as
// Read does. Members are fetched with at(), which throws when one is missing.
bool StartFromJson(const nlohmann::json& j, ReplayStart& s, std::string& error) {
    try {
        s.build = j.at("build").get<std::string>();
        if (!j.at("seed").is_number_unsigned()) throw Damaged("the seed is not a whole number from 0 to 2^64-1");
        s.seed = j["seed"].get<std::uint64_t>();
        s.wallClockMs = WholeNumber(j.at("wallClockMs"), 0, ReplayFormat::kMaxWallClockMs, "the calendar clock");
        const nlohmann::json& prefs = j.at("prefs");
        if (!prefs.is_array() || prefs.size() > ReplayFormat::kMaxPrefs)
            throw Damaged("the preferences are not a list of at most " + std::to_string(ReplayFormat::kMaxPrefs));
        for (const auto& e : prefs) {
            std::string key;
            if (!e.is_object() || !ReadTextField(e, "k", key)) throw Damaged("a preference without a key");
            // The first match decides: an entry with both "i" and "f" is read as an integer.
            if (e.contains("i")) {
                s.prefs.emplace_back(
                    key, static_cast<int>(WholeNumber(e["i"], INT32_MIN, INT32_MAX, "preference " + Quoted(key))));
            } else if (e.contains("f")) {
                const nlohmann::json& f = e["f"];
                // Checked as a double before it is narrowed: 1e39 is beyond the largest float and
                // is refused. The comparison is negated so that a NaN, for which it is false, is
                // refused too.
                if (!f.is_number() || !(std::fabs(f.get<double>()) <= std::numeric_limits<float>::max()))
                    throw Damaged("preference " + Quoted(key) + " is not a float");
                s.prefs.emplace_back(key, static_cast<float>(f.get<double>()));
            } else {
                std::string text;
                if (!ReadTextField(e, "s", text)) throw Damaged("preference " + Quoted(key) + " has no value");
                s.prefs.emplace_back(key, text);
            }
        }
        // Optional: without it the field stays null.
        if (j.contains("launch")) s.launch = j["launch"];
        std::size_t count = 0;
        for (const char* member : {"files", "saves"}) {
            // Only "saves" may be missing; a missing "files" makes at() throw on the next line.
            if (!j.contains(member) && std::string_view(member) == "saves") continue;
            const nlohmann::json& files = j.at(member);
            if (!files.is_object()) throw Damaged(std::string("\"") + member + "\" is not an object");
            // The count runs over both groups, so 40 files and 30 saves are 70 and exceed the
            // bound of 64. CaptureStart applies its limit to the same sum.
            count += files.size();
            if (count > ReplayFormat::kMaxStartFiles)
                throw Damaged("more than " + std::to_string(ReplayFormat::kMaxStartFiles) + " data-folder files");
            auto& into = std::string_view(member) == "files" ? s.files : s.saves;
            for (const auto& [name, text] : files.items()) {
                std::string bytes;
                CheckFile(name, text.is_string() ? text.get<std::string>() : std::string("?"), bytes);
                // Restore scrambles everything in this group, so a file of another kind here would
                // be written in a form its reader does not expect.
                if (std::string_view(member) == "saves" && !SaveGameManager::IsSaveFile(name))
                    throw Damaged(Quoted(name) + " is not a save file");
                into.emplace_back(name, std::move(bytes));
            }
        }
    } catch (const std::exception& e) {
        error = std::string("its start is damaged (") + e.what() + ")";
        return false;
    }
    return true;
}

// A file of the data folder that the game reads at its start. The
// preferences travel as values; the device id stays on the device; databases,
// logs and temporaries are not read at start.
bool IsStartFileName(const std::string& name) {
    auto ends = [&](std::string_view tail) {
        return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    };
    // rfind with position 0 is a prefix test, so files that a database keeps beside it, such as
    // "prefs.db-wal", are left out as well.
    if (name.rfind("prefs.db", 0) == 0 || name == kDeviceIdFile) return false;
    if (ends(".db") || ends(".db-wal") || ends(".db-shm") || ends(".jsonl")) return false;
    if (name.find(".tmp") != std::string::npos || name.find(".broken") != std::string::npos) return false;
    return true;
}

bool IsStartFile(const fs::directory_entry& entry) {
    return entry.is_regular_file() && IsStartFileName(entry.path().filename().string());
}

}  // namespace

// ---- Reading ----------------------------------------------------------------------

std::int64_t Replay::FrameCount() const {
    // A line ending in "*120" is one entry but counts as 120 frames, so this can be far more than
    // frames.size().
    std::int64_t n = 0;
    for (const ReplayFrame& f : frames) n += f.repeat;
    return n;
}

bool ReplayFormat::IsRecordedCommand(std::string_view line) {
    // One line of plain text: an escaped line break would smuggle a second
    // command past the name.
    for (unsigned char c : line)
        if (c < ' ' || c == 0x7f) return false;
    // The name is compared as a whole, so "place 1 2" passes and "placement" does not. Without a
    // space, find gives npos and the whole line is the name.
    const std::string_view name = line.substr(0, line.find(' '));
    return name == "place" || name == "pref" || name == "ads" || name == "play" || name == "screen";
}

std::optional<Replay> ReplayFormat::Read(std::istream& in, const std::string& build,
                                         std::string& error) {
    std::string all;
    {
        // Read in pieces, so that a file larger than any recording is not
        // taken whole into memory.
        char buf[1 << 16];
        // The last read usually comes up short and sets the fail state, so gcount decides whether
        // there is still data. A file of 100000 bytes arrives as 65536 and 34464.
        while (in.read(buf, sizeof buf) || in.gcount() > 0) {
            all.append(buf, static_cast<std::size_t>(in.gcount()));
            if (all.size() > kMaxBytes) {
                error = "the recording is larger than any game (over " + std::to_string(kMaxBytes) + " bytes)";
                return std::nullopt;
            }
        }
    }
    if (all.empty()) {
        error = "the recording is empty";
        return std::nullopt;
    }
    Replay r;
    std::vector<std::string_view> lines;
    // The lines are views into the text read above, which must not be changed or moved while they
    // are in use. What goes into the result is copied out of them.
    for (std::size_t at = 0; at < all.size();) {
        std::size_t nl = all.find('\n', at);
        // A game that stopped while it was recorded may have left half a line.
        if (nl == std::string::npos) {
            r.cutShort = true;
            break;
        }
        lines.emplace_back(all.data() + at, nl - at);
        at = nl + 1;
    }
    const std::string magic = std::string(kMagic) + " ";
    if (lines.empty() || lines[0].substr(0, magic.size()) != magic) {
        error = "not a Pellix recording";
        return std::nullopt;
    }
    int version = 0;
    if (!ParseInt(lines[0].substr(magic.size()), version)) {
        error = "not a Pellix recording (no format version)";
        return std::nullopt;
    }
    if (version != kVersion) {
        error = "recorded in format version " + std::to_string(version) + "; this build reads version " +
                std::to_string(kVersion);
        return std::nullopt;
    }
    if (lines.size() < 2) {
        error = "the recording is cut short before its start";
        return std::nullopt;
    }
    std::int64_t endCount = -1;
    // Three lines are the least that can hold a header, a start and an end line. With fewer, the
    // second line is taken as the start, whatever it begins with.
    if (lines.size() >= 3 && lines.back().substr(0, 4) == "end ") {
        std::string_view last = lines.back();
        if (r.cutShort) {
            error = "the recording is damaged (something follows its end line)";
            return std::nullopt;
        }
        // The view points into the full text, so the difference is the number of bytes before the
        // end line, which are exactly those the writer hashed through Put.
        std::size_t bodyBytes = static_cast<std::size_t>(last.data() - all.data());
        std::uint64_t hash = Fnv1a(0, std::string_view(all.data(), bodyBytes));
        std::string_view rest = last.substr(4);
        auto space = rest.find(' ');
        if (space == std::string_view::npos || !ParseInt(rest.substr(0, space), endCount) ||
            rest.substr(space + 1) != Hex64(hash)) {
            error = "the recording is damaged (its check does not match)";
            return std::nullopt;
        }
        // Removed so that the frame loop meets only frame lines and the trailing line, and so that
        // the check for the last line below works.
        lines.pop_back();
    } else {
        r.cutShort = true;
    }

    std::string why;
    std::optional<nlohmann::json> parsed = engine::json::Parse(lines[1], why);
    if (!parsed || !parsed->is_object()) {
        error = "the recording is damaged (its start is not readable" + (parsed ? "" : ": " + why) + ")";
        return std::nullopt;
    }
    if (!StartFromJson(*parsed, r.start, error)) {
        error = "the recording is damaged: " + error;
        return std::nullopt;
    }
    // Tested before the frames are parsed, and the builds must match exactly; there is no notion
    // of a compatible version.
    if (r.start.build != build) {
        error = "recorded with version " + Quoted(r.start.build) + " of the game; this is version " + build;
        return std::nullopt;
    }
    std::int64_t frames = 0, events = 0;
    int placed = 0;
    double seconds = 0;
    for (std::size_t n = 2; n < lines.size(); ++n) {
        std::string_view line = lines[n];
        auto bad = [&](const std::string& reason) {
            error = "the recording is damaged at line " + std::to_string(n + 1) + ": " + reason;
            return std::nullopt;
        };
        std::vector<std::string_view> words;
        // Running while at <= size gives an empty line one empty word, so words[0] below is always
        // valid. It also turns a space at the end of a line into an empty word, which is then
        // refused as an event.
        for (std::size_t at = 0; at <= line.size();) {
            std::size_t sp = line.find(' ', at);
            if (sp == std::string_view::npos) sp = line.size();
            words.push_back(line.substr(at, sp - at));
            at = sp + 1;
        }
        const bool trailing = words[0] == "t";
        if (!trailing && (words[0] != "f" || words.size() < 2)) return bad("not a frame");
        if (trailing && n + 1 != lines.size()) return bad("events after the last frame come last");
        std::vector<ReplayEvent> lineEvents;
        // Events start after "t", or after "f" and the delta.
        for (std::size_t w = trailing ? 1 : 2; w < words.size(); ++w) {
            ReplayEvent e;
            if (!ParseEvent(words[w], e)) return bad("unknown event " + Quoted(words[w]));
            if (e.kind == ReplayEvent::Kind::Command) {
                if (!IsRecordedCommand(e.text))
                    return bad("the command " + Quoted(e.text) + " is not one a recording holds");
                if (e.text.rfind("place ", 0) == 0 && ++placed > kMaxPlacedCubes)
                    return bad("more than " + std::to_string(kMaxPlacedCubes) + " cubes placed");
            }
            // Counted over the whole file and not per line, as are the placed cubes.
            if (++events > kMaxEvents) return bad("more than " + std::to_string(kMaxEvents) + " events");
            lineEvents.push_back(std::move(e));
        }
        if (trailing) {
            r.trailing = std::move(lineEvents);
            continue;
        }
        ReplayFrame f;
        std::string_view delta = words[1];
        // "h3c888889*120" splits into the delta h3c888889 and a repeat of 120. More than two words
        // means events on a repeated frame, which is refused because the events belong to one
        // frame only.
        if (auto star = delta.find('*'); star != std::string_view::npos) {
            if (!ParseInt(delta.substr(star + 1), f.repeat) || f.repeat < 1 || words.size() > 2)
                return bad("bad repeat count");
            delta = delta.substr(0, star);
        }
        if (!ParseDelta(delta, f.delta)) return bad("bad frame time " + Quoted(delta));
        // Written as a subtraction because adding a huge repeat to the count could overflow. The
        // count never passes the bound, so the difference is never negative.
        if (f.repeat > kMaxFrames - frames) return bad("more than " + std::to_string(kMaxFrames) + " frames");
        frames += f.repeat;
        seconds += static_cast<double>(f.delta) * static_cast<double>(f.repeat);
        if (seconds > kMaxRecordedSeconds) return bad("more than a year of play");
        f.events = std::move(lineEvents);
        r.frames.push_back(std::move(f));
    }
    // A recording without an end line has no count to compare with; endCount is still -1 then.
    if (!r.cutShort && endCount != frames) {
        error = "the recording is damaged (it counts " + std::to_string(endCount) + " frames and holds " +
                std::to_string(frames) + ")";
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
    // With the error code given, a folder that is missing or cannot be opened yields no entries,
    // and the start simply has no files.
    for (const auto& entry : fs::directory_iterator(dataDir, ec))
        if (IsStartFile(entry)) entries.push_back(entry);
    // Directory order is unspecified. Sorting makes the same folder give the same recording, and
    // also fixes which files are kept when there are too many.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    // The device id stays out: the saves go unscrambled instead, and a
    // replay scrambles them with its own.
    const std::string key = engine::DeviceInfo::UniqueIdentifierFor(dataDir);
    for (const auto& entry : entries) {
        if (s.files.size() + s.saves.size() >= kMaxStartFiles) break;
        std::string error;
        auto bytes = engine::FileIO::ReadFile(entry.path().string(), error, nullptr, kMaxStartFileBytes);
        // A file that cannot be read is left out and the capture goes on.
        if (!bytes) continue;
        std::string name = entry.path().filename().string();
        if (SaveGameManager::IsSaveFile(name)) {
            SaveBytes plain(bytes->begin(), bytes->end());
            // The same call with the same key works in both directions: here it yields the plain
            // bytes, in Restore it scrambles them again.
            SaveGameManager::Scramble(plain, key);
            s.saves.emplace_back(std::move(name), std::string(plain.begin(), plain.end()));
        } else {
            s.files.emplace_back(std::move(name), std::move(*bytes));
        }
    }
    return s;
}

// Works in a fixed order: folder, plain files, saves, preferences. A failure on the way leaves
// what was already written, so another attempt needs a fresh folder.
bool ReplayFormat::Restore(const ReplayStart& start, const std::string& dataDir, std::string& error) {
    std::error_code ec;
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
        if (engine::FileIO::WriteFileAtomically(dataDir + "/" + name, bytes, {}, error) !=
            engine::FileIO::WriteResult::Written)
            return false;
    }
    if (!start.saves.empty()) {
        const std::string key = engine::DeviceInfo::UniqueIdentifierFor(dataDir);
        for (const auto& [name, plain] : start.saves) {
            SaveBytes bytes(plain.begin(), plain.end());
            SaveGameManager::Scramble(bytes, key);
            if (engine::FileIO::WriteFileAtomically(
                    dataDir + "/" + name,
                    std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), {}, error) !=
                engine::FileIO::WriteResult::Written)
                return false;
        }
    }
    if (!engine::Preferences::Open(dataDir)) {
        error = "cannot open the preferences in " + dataDir;
        engine::Preferences::Close();
        return false;
    }
    for (const auto& [key, value] : start.prefs) {
        // The JSON type chosen in StartFromJson picks the setter, so each preference returns with
        // the type it was recorded with. The integer was already checked to fit an int.
        if (value.is_number_integer())
            engine::Preferences::SetInt(key, value.get<int>());
        else if (value.is_number_float())
            engine::Preferences::SetFloat(key, value.get<float>());
        else if (value.is_string())
            engine::Preferences::SetString(key, value.get<std::string>());
    }
    engine::Preferences::Close();
    return true;
}

// ---- Writing ------------------------------------------------------------------------

std::unique_ptr<ReplayWriter> ReplayWriter::Open(const std::string& path, std::string& error) {
    // The constructor is private, which std::make_unique could not call.
    std::unique_ptr<ReplayWriter> w(new ReplayWriter());
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    // A bare file name has no parent to make. An error here is not looked at, since opening the
    // file then fails and is reported below.
    if (!parent.empty()) fs::create_directories(parent, ec);
    w->out_.open(path, std::ios::binary | std::ios::trunc);
    if (!w->out_) {
        error = "cannot write the recording " + path;
        return nullptr;
    }
    w->path_ = path;
    return w;
}

std::unique_ptr<ReplayWriter> ReplayWriter::Create(const std::string& path, const ReplayStart& start,
                                                   std::string& error) {
    auto w = Open(path, error);
    if (w) w->Begin(start);
    return w;
}

// Takes effect once. Until it has run, Frame does nothing, but Event already collects, so events
// given earlier land on the first frame recorded after it.
void ReplayWriter::Begin(const ReplayStart& start) {
    if (begun_ || finished_) return;
    begun_ = true;
    Put(std::string(ReplayFormat::kMagic) + " " + std::to_string(ReplayFormat::kVersion) + "\n");
    // The dump has no indentation and escapes line breaks within strings, so the start stays on
    // one line as Read expects. The replace handler substitutes invalid UTF-8, for example in a
    // file name, where the default would throw.
    Put(StartToJson(start).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
    // Forces the buffered lines out, so that a write error shows now and not during play.
    out_.flush();
    if (!out_) {
        // A full disk takes the name but not the lines: no recording at all
        // beats an empty file that passes for one.
        engine::Log::Error("cannot write the recording " + path_ + ": " + std::strerror(errno ? errno : EIO) +
                           "; this game is not recorded");
        out_.close();
        // Makes later Event and Frame calls do nothing and keeps the destructor from writing an
        // end line.
        finished_ = true;
        struct stat st {};
        std::error_code ec;
        // lstat does not follow links, so a symbolic link or a device given as the path is left in
        // place; only a regular file is removed.
        if (::lstat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) fs::remove(path_, ec);
    }
}

ReplayWriter::~ReplayWriter() { Finish(); }

// Every line but the end line must be written through here, otherwise the hash would not match the
// bytes that Read finds before the end line.
void ReplayWriter::Put(std::string_view text) {
    hash_ = Fnv1a(hash_, text);
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void ReplayWriter::Event(const ReplayEvent& e) {
    if (finished_) return;
    // The leading space lets Frame and Finish append this directly: "f 16702" and " d540,1200"
    // make a whole line.
    pendingEvents_ += " " + EventText(e);
}

void ReplayWriter::FlushRun() {
    if (runCount_ == 0) return;
    // A single frame is written without a count, so 120 equal frames give "*120" and one gives
    // just the delta.
    Put("f " + runDelta_ + (runCount_ > 1 ? "*" + std::to_string(runCount_) : "") + "\n");
    runCount_ = 0;
}

// Equal eventless frames are only counted, and a line is written when the run ends. Three frames
// of 16702 followed by one of 16650 with a pointer release give "f 16702*3" and then "f 16650 u".
void ReplayWriter::Frame(float delta) {
    if (finished_ || !begun_) return;
    if (frames_ >= ReplayFormat::kMaxFrames) {
        // Longer than a replay reads: what there is stays a whole recording.
        engine::Log::Warning("The recording " + path_ + " ends here: a recording holds at most " +
                             std::to_string(ReplayFormat::kMaxFrames) + " frames");
        Finish();
        return;
    }
    // Clamped to the range ParseDelta accepts, so a negative delta is stored as 0. Runs are
    // compared by this text, which is equal only for the same stored delta.
    std::string d = DeltaText(std::clamp(delta, 0.0f, ReplayFormat::kMaxDelta));
    ++frames_;
    if (pendingEvents_.empty()) {
        if (runCount_ > 0 && d != runDelta_) FlushRun();
        runDelta_ = d;
        ++runCount_;
    } else {
        // The run holds earlier frames, so it has to be written first to keep the order.
        FlushRun();
        Put("f " + d + pendingEvents_ + "\n");
        pendingEvents_.clear();
    }
    // A game that crashes keeps its recording up to about a second before.
    if (++sinceFlush_ >= kFlushEveryFrames) {
        sinceFlush_ = 0;
        // A run still being counted exists only in memory, so it is written before the flush. This
        // splits a long run over several lines, which read back as the same frames.
        FlushRun();
        out_.flush();
    }
}

bool ReplayWriter::Finish() {
    // A later call, such as the one from the destructor, writes nothing more and reports the state
    // the stream was left in.
    if (finished_) return static_cast<bool>(out_);
    finished_ = true;
    // Without a start there is nothing to close off: the file stays empty, which Read refuses.
    if (!begun_) {
        out_.close();
        return !out_.fail();
    }
    FlushRun();
    // Events that no frame followed would otherwise be lost. The line comes after the last run and
    // before the end line, the only place where Read accepts it.
    if (!pendingEvents_.empty()) Put("t" + pendingEvents_ + "\n");
    pendingEvents_.clear();
    std::string end = "end " + std::to_string(frames_) + " " + Hex64(hash_) + "\n";
    // Bypasses Put, because the hash printed in this line covers only the bytes before it.
    out_.write(end.data(), static_cast<std::streamsize>(end.size()));
    out_.flush();
    // Taken before closing, then combined with the state afterwards, so that a failure of a write,
    // of the flush or of the close itself is reported.
    bool ok = static_cast<bool>(out_);
    out_.close();
    return ok && !out_.fail();
}

}  // namespace pellix
