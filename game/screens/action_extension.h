#pragma once
/// Invokes optional callbacks: an empty one is skipped.

#include <functional>
#include <utility>

namespace pellix {

class ActionExtension {
public:
    static void Execute(const std::function<void()>& action) {
        if (action) action();
    }
    template <class T>
    static void Execute(const std::function<void(T)>& action, T arg) {
        if (action) action(std::move(arg));
    }
};

}  // namespace pellix
