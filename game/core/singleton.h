#pragma once
/// A plain class made on first use and kept for the run, reached as
/// `T::instance()` or `T::I()`. `Reset()` drops it so tests start clean.

#include <memory>

namespace pellix {

template <typename T>
class Singleton {
public:
    static T& instance() {
        if (!slot()) slot() = std::make_unique<T>();
        return *slot();
    }
    static T& I() { return instance(); }
    static void Reset() { slot().reset(); }

protected:
    Singleton() = default;

private:
    static std::unique_ptr<T>& slot() {
        static std::unique_ptr<T> s;
        return s;
    }
};

}  // namespace pellix
