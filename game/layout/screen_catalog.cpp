/*
 * Copies the entries out of the screen table once, on first use, and answers name and handler
 * queries by searching that copy.
 */
#include "game/layout/screen_catalog.h"

#include <algorithm>

#include "game/layout/screen_table.h"

namespace pellix {

const std::vector<ScreenEntry>& ScreenCatalog::All() {
    static const std::vector<ScreenEntry> k = [] {
        std::vector<ScreenEntry> entries;
        for (const ScreenRow* row : ScreenTable()) entries.push_back(row->entry);
        return entries;
    }();
    return k;
}

// The result points into a static list that does not change once built, so it may be kept.
const ScreenEntry* ScreenCatalog::Find(const std::string& name) {
    for (const ScreenEntry& e : All())
        if (e.name == name) return &e;
    return nullptr;
}

bool ScreenCatalog::HasHandler(const std::string& screen, const std::string& handler) {
    const ScreenEntry* e = Find(screen);
    return e && std::find(e->handlers.begin(), e->handlers.end(), handler) != e->handlers.end();
}

}  // namespace pellix
