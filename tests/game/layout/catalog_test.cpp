// The table the script runner checks `press` lines against must match the
// scene: every screen name has its screen, and every listed handler has a
// button bound to it on that screen and no other.

#include "screens_fixture.h"

#include <set>

#include "game/layout/screen_catalog.h"

namespace pellix::testing {
namespace {

class CatalogTest : public ScreensTest {};

std::set<std::string> BoundHandlers(GameState& screen) {
    std::set<std::string> out;
    std::vector<engine::Transform*> todo{&screen.transform()};
    for (size_t i = 0; i < todo.size(); ++i) {
        if (auto* b = todo[i]->gameObject().GetComponent<engine::ui::Button>(); b && !b->handlerName.empty())
            out.insert(b->handlerName);
        for (engine::Transform* k : todo[i]->children()) todo.push_back(k);
    }
    return out;
}

TEST_F(CatalogTest, TheSceneBindsExactlyTheHandlersTheRunnerAccepts) {
    size_t screens = 0;
    for (const ScreenEntry& e : ScreenCatalog::All()) {
        GameState* s = e.popup ? sm->FindPopupByName(e.name) : sm->FindStateByName(e.name);
        ASSERT_TRUE(s) << e.name;
        std::set<std::string> listed(e.handlers.begin(), e.handlers.end());
        EXPECT_EQ(BoundHandlers(*s), listed) << e.name;
        ++screens;
    }
    EXPECT_EQ(screens, sm->states.size() + sm->popups.size()) << "no screen is left out";
}

}  // namespace
}  // namespace pellix::testing
