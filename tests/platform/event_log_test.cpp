// The event log: whole JSON lines, in order, even when the writer is killed
// or a torn tail was left behind.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/app_paths.h"
#include "platform/event_log.h"
#include "temp_dir.h"

namespace platform {
namespace {

class EventLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::AppPaths::SetPersistentDataPath(dir_.string());
        EventLog::Close();
    }
    void TearDown() override {
        EventLog::Close();
        engine::AppPaths::SetPersistentDataPath("");
    }
    std::vector<std::string> Lines() const {
        std::ifstream in(dir_ / EventLog::kFileName);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    pellix::testing::TempDir dir_{"pellix-events"};
};

TEST_F(EventLogTest, EachEventIsOneLineWithSinkNameParametersAndTime) {
    EventLog::Append("firebase", "continueWithCoin", {{"price", 100}});
    EventLog::Append("vantor", "first512", nlohmann::json::object());
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    auto first = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(first["sink"], "firebase");
    EXPECT_EQ(first["name"], "continueWithCoin");
    EXPECT_EQ(first["params"]["price"], 100);
    EXPECT_EQ(first["time"].get<std::string>().size(), 24u) << first["time"];
    auto last = EventLog::Last(1);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0]["name"], "first512");
}

TEST_F(EventLogTest, ATornLastLineIsCutBeforeTheNextEvent) {
    std::ofstream(dir_ / EventLog::kFileName) << R"({"sink":"vantor","name":"a","params":{},"time":"t"})" "\n"
                                              << R"({"sink":"vantor","na)";
    EventLog::Append("vantor", "b", nlohmann::json::object());
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& l : lines) EXPECT_FALSE(nlohmann::json::parse(l, nullptr, false).is_discarded()) << l;
    EXPECT_EQ(nlohmann::json::parse(lines[1])["name"], "b");
}

TEST_F(EventLogTest, AWriterKilledMidStreamLeavesOnlyWholeLines) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string big(3000, 'x');  // lines longer than one small buffer
        for (int i = 0;; ++i) EventLog::Append("vantor", "e" + std::to_string(i), {{"pad", big}});
    }
    // Kill it mid-stream: once it has written a good many lines.
    auto file = dir_ / EventLog::kFileName;
    for (int i = 0; i < 500; ++i) {
        std::error_code ec;
        if (std::filesystem::file_size(file, ec) > 200000 && !ec) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // A kill in the middle of a write may tear the last line: the kernel
    // copies a long line page by page and stops at a fatal signal. The next
    // writer to open the file cuts that tail before it appends.
    EventLog::Append("vantor", "after", nlohmann::json::object());
    std::ifstream in(dir_ / EventLog::kFileName, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::string text = all.str();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    auto lines = Lines();
    ASSERT_GE(lines.size(), 2u);
    int n = 0;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        auto j = nlohmann::json::parse(lines[i], nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << "line " << n;
        EXPECT_EQ(j["name"], "e" + std::to_string(n++));
    }
    EXPECT_EQ(nlohmann::json::parse(lines.back())["name"], "after");
    EXPECT_GT(n, 0);
}

}  // namespace
}  // namespace platform
