// The boosters through the real binary: a finger on a cube's `sx`/`sy` from
// `state` picks it for the hammer, the shops charge what they say and no
// more, and the colour hammer's outlines go when it is closed unused.

#include <gtest/gtest.h>

#include <string>

#include "script_helper.h"
#include "temp_dir.h"

using nlohmann::json;
using pellix::testing::RunScript;

namespace {

pellix::testing::TempDir BoostersDir(const std::string& name) {
    return pellix::testing::TempDir("pellix-boosters-script-" + name);
}

std::string At(const json& block) {
    return std::to_string(block["sx"].get<double>()) + " " + std::to_string(block["sy"].get<double>());
}

TEST(BoostersScript, SlideAndLiftSmashesTheSecondCubeAndEmptySpaceChargesNothing) {
    const std::string board = "play\nplace 2 -1 0.5\nplace 5 1 0.5\nwait 0.5\n";
    auto first = RunScript(board + "state\n", BoostersDir("where"));
    ASSERT_EQ(first.exitCode, 0) << first.stderrText;
    const json& blocks = first.lines.at(0)["blocks"];
    ASSERT_EQ(blocks.size(), 2u);
    const std::string a = At(blocks[0]), b = At(blocks[1]);

    auto r = RunScript(board + "press Game OnButtonHammerClicked\nwait 0.6\n" +
                           // Onto the first cube, off it over the empty pit, and up there.
                           "down " + a + "\nmove 540 700\nup\nstate\n" +
                           // Onto the first, slide to the second, lift.
                           "down " + a + "\nstate\nmove " + b + "\nstate\nup\nwait 0.6\nstate\nlog\n",
                       BoostersDir("smash"));
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_EQ(r.lines.size(), 5u);
    const json& missed = r.lines[0];
    EXPECT_EQ(missed["popups"], json::array({"BoosterHammer"}));
    EXPECT_EQ(missed["hammers"], 1);
    EXPECT_EQ(missed["blocks"].size(), 2u);
    EXPECT_TRUE(missed["highlighted"].empty());
    EXPECT_EQ(r.lines[1]["highlighted"], json::array({0}));
    EXPECT_EQ(r.lines[2]["highlighted"], json::array({1}));
    const json& after = r.lines[3];
    EXPECT_TRUE(after["popups"].empty());
    EXPECT_EQ(after["hammers"], 0);
    ASSERT_EQ(after["blocks"].size(), 1u);
    EXPECT_EQ(after["blocks"][0]["index"], 2) << "the cube lifted over goes, the first stays";
    EXPECT_TRUE(after["highlighted"].empty());
    EXPECT_EQ(after["stockTexts"]["hammer"], "0");
    EXPECT_EQ(after["timeScale"], 1.0);
}

TEST(BoostersScript, PacksChargeOnceAndShortCoinsOpenTheCoinShop) {
    struct Case {
        int coins;
        json popups;
        int coinsAfter, hammersAfter;
        std::string stockText;
    };
    // 200 coins: pack 1 is taken once, and the close hands over to the hammer
    // pop-up.
    const Case cases[] = {
        {99, json::array({"ShopHammer", "Shop"}), 99, 0, "0"},
        {200, json::array({"BoosterHammer"}), 100, 1, "1"},
    };
    const std::string opening = "pref boosterHammer 0\npref diamond ";
    const std::string buying = "\nplay\npress Game OnButtonHammerClicked\nwait 0.6\nstate\n"
                               "press ShopHammer OnPack1Clicked\nwait 0.1\nstate\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coins);
        std::string script = opening + std::to_string(c.coins) + buying;
        if (c.coins >= 100) script += "press ShopHammer OnCloseClick\n";
        script += "wait 0.6\nstate\n";
        auto r = RunScript(script, BoostersDir("shop"));
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        ASSERT_EQ(r.lines.size(), 3u);
        EXPECT_EQ(r.lines[0]["popups"], json::array({"ShopHammer"}));
        EXPECT_EQ(r.lines[0]["stockTexts"]["shopHammer"], "0");
        EXPECT_EQ(r.lines[1]["stockTexts"]["shopHammer"], c.stockText);
        const json& end = r.lines[2];
        EXPECT_EQ(end["popups"], c.popups);
        EXPECT_EQ(end["coins"], c.coinsAfter);
        EXPECT_EQ(end["hammers"], c.hammersAfter);
    }
    // Right after the close no second pack can be had: the closing shop is
    // behind the shield.
    auto r = RunScript(opening + "200" + buying + "press ShopHammer OnCloseClick\npress ShopHammer OnPack1Clicked\n",
                       BoostersDir("shop-closing"));
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.stderrText.find("line 11: press ShopHammer OnPack1Clicked: the button is covered at its centre by "
                                "'Shield/"),
              std::string::npos)
        << r.stderrText;
}

TEST(BoostersScript, TheColourHammerClosedUnusedTakesEveryOutlineOff) {
    // A shot that lands refreshes the in-game colour hammer button.
    auto r = RunScript("play\nplace 0 -2 0.5\nplace 3 -1 0.5\nplace 0 2 0.5\n"
                       "wait 0.5\ndown 540 1200\nup\nwait 1.5\nstate\n"
                       "press Game OnBoosterColorClicked\nwait 0.6\nstate\n"
                       "press BoosterHammerColor OnCloseClicked\nwait 0.6\nstate\n",
                       BoostersDir("colour"));
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_EQ(r.lines.size(), 3u);
    json smallest = json::array();
    for (size_t i = 0; i < r.lines[0]["blocks"].size(); ++i)
        if (r.lines[0]["blocks"][i]["index"] == 0) smallest.push_back(i);
    ASSERT_GE(smallest.size(), 2u);
    const json& open = r.lines[1];
    EXPECT_EQ(open["popups"], json::array({"BoosterHammerColor"}));
    EXPECT_EQ(open["highlighted"], smallest);
    EXPECT_EQ(open["stockTexts"]["boosterHammerColor"], "1");
    const json& closed = r.lines[2];
    EXPECT_TRUE(closed["popups"].empty());
    EXPECT_TRUE(closed["highlighted"].empty());
    EXPECT_EQ(closed["blocks"].size(), r.lines[0]["blocks"].size());
    EXPECT_EQ(closed["colorHammers"], 1);
}

}  // namespace
