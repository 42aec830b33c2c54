#pragma once
/// The one readiness gate of Firebase. Code that needs Firebase hands it a
/// callback; the gate starts the dependency check once, and when the check
/// succeeds every waiting callback runs, in the order given, on the worker
/// thread that completed the check. Later callers are served at once, on
/// their own thread. A failed check writes its error line, keeps the waiting
/// callbacks, and lets the next call start a new check.
///
/// `ChecAndTryInit` is called on the main thread; the waiting list is shared
/// with the worker under one lock, and callbacks run outside it.

#include <functional>

namespace pellix {

class FirebaseInstance {
public:
    using Callback = std::function<void()>;

    /// Firebase is ready (its default application is set).
    static bool HasInstance();
    static void ChecAndTryInit(Callback callback);
    /// A check is running.
    static bool IsInitializing();
    /// Callbacks waiting for readiness.
    static int Waiting();
    /// Forgets readiness and every waiting callback (boot and tests; no check may be running).
    static void Reset();
};

}  // namespace pellix
