#include "app/replay_runner.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>

#include "engine/input.h"
#include "platform/tasks.h"
#include "engine/screen.h"
#include "game/replay/game_recorder.h"

namespace pellix {
namespace {

namespace fs = std::filesystem;

/// Wall-clock bound of the wait for the work a frame handed to workers.
constexpr auto kWorkerLimit = std::chrono::seconds(2);

constexpr const char* kFolderPrefix = "pellix-replay-";

/// The folder a replay without --data-dir plays in: named after this process,
/// removed when the run ends however it ends (an exception included). A run
/// killed outright cannot remove its own, so each replay first removes those
/// whose process is gone.
class TemporaryFolder {
public:
    TemporaryFolder() {
        const fs::path tmp = fs::temp_directory_path();
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(tmp, ec)) {
            std::string name = entry.path().filename().string();
            if (name.rfind(kFolderPrefix, 0) != 0) continue;
            long pid = std::strtol(name.c_str() + std::strlen(kFolderPrefix), nullptr, 10);
            if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
                std::error_code ignored;
                fs::remove_all(entry.path(), ignored);
            }
        }
        std::string pattern = (tmp / (kFolderPrefix + std::to_string(::getpid()) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

/// Applies one recorded event the way it first reached the game. False, with
/// the reason in `err`, when a recorded command no longer runs.
bool Apply(GameApp& app, const ReplayEvent& e, std::ostream& out, std::ostream& err) {
    using K = ReplayEvent::Kind;
    switch (e.kind) {
        // Recorded in layout pixels (see GameRecorder).
        case K::Down: engine::Input::PointerDown(engine::Screen::Mapping().ToScreen(e.position)); break;
        case K::Move: engine::Input::PointerMove(engine::Screen::Mapping().ToScreen(e.position)); break;
        case K::Up: engine::Input::PointerUp(); break;
        case K::Key: engine::Input::KeyDown(e.text); break;
        case K::Background: app.Pause(true); break;
        case K::Foreground: app.Pause(false); break;
        case K::WallClock: GameRecorder::PinWallClock(e.wallClockMs); break;
        case K::Quit: break;
        case K::Command: {
            // Only what the recorder writes: a forged recording must not
            // reach the runner's other commands (`shot FILE` writes anywhere).
            if (!ReplayFormat::IsRecordedCommand(e.text)) {
                err << "pellix: the recording is damaged: the command '" << e.text
                    << "' is not one a recording holds\n";
                return false;
            }
            std::istringstream line(e.text);
            std::string error;
            auto commands = ScriptRunner::Parse(line, error);
            if (commands && commands->size() != 1) {
                error = "it is not one command";
                commands.reset();
            }
            if (!commands) {
                err << "pellix: the recorded command '" << e.text << "' does not run here: " << error
                    << "\n";
                return false;
            }
            if (int status = ScriptRunner::Run(app, *commands, out, err); status != 0) return false;
            break;
        }
    }
    return true;
}

}  // namespace

int ReplayRunner::Run(const Replay& replay, GameOptions options, const std::string& dataDir,
                      const std::vector<ScriptCommand>& script, std::ostream& out, std::ostream& err,
                      const ServicesMaker& makeServices, const std::function<void(GameApp&)>& atEnd) {
    std::string folder = dataDir;
    std::optional<TemporaryFolder> temporary;
    if (folder.empty()) {
        temporary.emplace();
        if (temporary->path().empty()) {
            err << "pellix: cannot make a folder for the replay\n";
            return 2;
        }
        folder = temporary->path();
    }
    std::string error;
    if (!ReplayFormat::Restore(replay.start, folder, error)) {
        err << "pellix: " << error << "\n";
        return 2;
    }
    if (!options.ApplyLaunchSettings(replay.start.launch, error)) {
        err << "pellix: the recording is damaged: " << error << "\n";
        return 2;
    }
    const bool recordedServices =
        !replay.start.launch.is_object() || replay.start.launch.value("services", true);
    if (recordedServices && makeServices) options.makeServices = makeServices(options);
    options.headless = true;
    options.dataDir = folder;
    options.seed = replay.start.seed;
    options.replayWallClockMs = replay.start.wallClockMs;
    options.recordPath.clear();
    int status = 0;
    {
        GameApp app(options);
        // Work a frame hands to the services' workers starts once the frame
        // is done and ends before the next, as in the scripted runs that
        // recorded the game: a worker's answer lands on the same frame both
        // times, so the replay cannot drift from the game it replays.
        platform::Tasks::HoldLaunches(true);
        for (const ReplayFrame& f : replay.frames) {
            for (const ReplayEvent& e : f.events)
                if (!Apply(app, e, out, err)) status = 3;
            if (status != 0) break;
            // A recorded script command ends with the launches let go.
            platform::Tasks::HoldLaunches(true);
            for (std::int64_t k = 0; k < f.repeat; ++k) {
                app.Frame(f.delta);
                const long long mark = platform::Tasks::Started();
                if (platform::Tasks::LaunchHeld() > 0) platform::Tasks::WaitStartedSince(mark, kWorkerLimit);
            }
        }
        platform::Tasks::HoldLaunches(false);
        for (const ReplayEvent& e : replay.trailing)
            if (status == 0 && !Apply(app, e, out, err)) status = 3;
        if (status == 0) status = ScriptRunner::Run(app, script, out, err);
        if (status == 0 && atEnd) atEnd(app);
    }
    return status;
}

}  // namespace pellix
