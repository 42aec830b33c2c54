#pragma once
/// The one live component of type T in the loaded scenes, reached as
/// `T::instance()` (or `T::I()`). The accessor keeps a reference; when it is
/// empty or its object is gone it searches the scenes, and when there is none
/// it makes an empty object named "[@<TypeName>]" with a T on it. A second
/// instance is left alone, just never returned while the first lives.
/// T provides `static const char* TypeName()`.

#include <string>

#include "engine/object.h"

namespace pellix {

template <typename T>
class SceneSingleton : public engine::Component {
public:
    static T* instance() {
        T*& s = slot();
        if (s && !s->gameObject().IsDestroyed()) return s;
        s = nullptr;
        engine::World* world = engine::World::Current();
        if (!world) return nullptr;
        s = world->FindObjectOfType<T>();
        if (!s) {
            engine::GameObject* o = world->CreateObject(std::string("[@") + T::TypeName() + "]");
            s = o->AddComponent<T>();
        }
        return s;
    }
    static T* I() { return instance(); }
    static bool IsInstanceValid() {
        T* s = slot();
        return s && !s->gameObject().IsDestroyed();
    }

    ~SceneSingleton() override {
        if (slot() == static_cast<void*>(this)) slot() = nullptr;
    }

private:
    static T*& slot() {
        static T* s = nullptr;
        return s;
    }
};

}  // namespace pellix
