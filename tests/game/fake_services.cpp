/*
 * Records tracked events in order and hands a fresh fake over to `Services`.
 */
#include "fake_services.h"

#include <nlohmann/json.hpp>

namespace pellix::testing {

FakeServices::FakeServices() = default;
FakeServices::~FakeServices() = default;

void FakeServices::TrackEvent(const std::string& name, const EventParams& params) {
    events.emplace_back(name, params);
}

FakeServices& FakeServices::Install() {
    auto owned = std::make_unique<FakeServices>();
    // Taken before the move, which leaves `owned` empty.
    FakeServices& f = *owned;
    Services::Install(std::move(owned));
    return f;
}

}  // namespace pellix::testing
