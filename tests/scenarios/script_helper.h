#pragma once
// Runs the real `pellix --headless` binary on a script and hands back what it
// printed: one JSON value per `state`/`log`/`prefs` line.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace pellix::testing {

struct ScriptResult {
    int exitCode = -1;
    std::vector<nlohmann::json> lines;
    std::string stdoutText;
    std::string stderrText;
    /// The `state` lines only.
    std::vector<nlohmann::json> States() const {
        std::vector<nlohmann::json> out;
        for (const auto& l : lines)
            if (l.is_object() && l.contains("frame")) out.push_back(l);
        return out;
    }
};

inline std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream f(p);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

/// `extraArgs` go on the command line as they are (quote what needs it).
inline ScriptResult RunScript(const std::string& script, const std::filesystem::path& dataDir,
                              std::uint64_t seed = 1, const std::string& extraArgs = "") {
    namespace fs = std::filesystem;
    fs::create_directories(dataDir);
    fs::path file = dataDir / "script.txt";
    fs::path out = dataDir / "out.txt";
    fs::path err = dataDir / "err.txt";
    std::ofstream(file) << script;
    std::string cmd = std::string(PELLIX_BINARY) + " --headless --seed " + std::to_string(seed) +
                      " --data-dir '" + dataDir.string() + "' --script '" + file.string() + "' " +
                      extraArgs + " >'" +
                      out.string() + "' 2>'" + err.string() + "'";
    ScriptResult r;
    int status = std::system(cmd.c_str());
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.stdoutText = ReadAll(out);
    r.stderrText = ReadAll(err);
    std::string line;
    std::istringstream lines(r.stdoutText);
    while (std::getline(lines, line))
        if (!line.empty()) r.lines.push_back(nlohmann::json::parse(line, nullptr, false));
    return r;
}

}  // namespace pellix::testing
