// Started without a display, the window says so in the game's own words,
// names the display it tried, and nothing else reaches the terminal.

#include <gtest/gtest.h>

#include <sstream>

#include "script_helper.h"
#include "temp_dir.h"

namespace {

TEST(NoDisplay, TheGameSaysWhichDisplayItTriedAndPrintsNothingElse) {
    struct Case {
        const char* env;
        const char* named;
    };
    const pellix::testing::TempDir dir("pellix-nodisplay");
    for (Case c : {Case{"env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR",
                        "neither DISPLAY nor WAYLAND_DISPLAY is set"},
                   Case{"env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR DISPLAY=:1999",
                        "DISPLAY=:1999"}}) {
        SCOPED_TRACE(c.env);
        auto out = dir / "out.txt";
        // The `env` prefix drops the display variables inherited from the session running the
        // tests, so each case starts from the same surroundings. `2>&1` comes after the file
        // redirect, so both streams land in out.txt. The second run truncates that file.
        std::string cmd = std::string(c.env) + " " + PELLIX_BINARY + " --data-dir '" +
                          dir.string() + "' >'" + out.string() + "' 2>&1";
        int status = std::system(cmd.c_str());
        // A command that did not exit normally becomes -1, which cannot pass for the expected 1.
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
        std::string text = pellix::testing::ReadAll(out);
        EXPECT_NE(text.find(c.named), std::string::npos) << text;
        std::istringstream lines(text);
        std::string line;
        // `rfind(prefix, 0)` can match only at position 0, so it is a starts-with test; an empty
        // line fails it too.
        while (std::getline(lines, line))
            EXPECT_TRUE(line.rfind("pellix:", 0) == 0 || line.rfind("    pellix ", 0) == 0)
                << "not the game's own line: " << line;
    }
}

}  // namespace
