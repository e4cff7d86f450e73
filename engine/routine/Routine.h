#pragma once
// Resumable routines on C++20 coroutines, stepped once per frame by the world after Update.
// A routine is a member function returning Routine that co_awaits one of the waits below:
//
//   Routine Blink() { co_await WaitSeconds{0.5f}; light.SetActive(false); }
//   StartRoutine(Blink());
//
// Scaled waits stand still while the time scale is 0; real-time waits do not.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

namespace hc {

class SceneLoad;

struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

// What a suspended routine is waiting for.
struct RoutineWait {
    enum class Kind { None, Frame, ScaledSeconds, RealSeconds, Async, Until, Child };
    Kind kind = Kind::None;
    double until = 0;   // clock value at which a seconds wait is over
    int64_t frame = 0;  // frame in which the routine suspended
    SceneLoad* op = nullptr;
    std::function<bool()> predicate;
};

class Routine {
  public:
    struct promise_type {
        RoutineWait wait;
        std::coroutine_handle<promise_type> child;
        Routine get_return_object() {
            return Routine{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    ~Routine() { Reset(); }

    Handle release() {
        Handle h = h_;
        h_ = {};
        return h;
    }
    bool valid() const { return static_cast<bool>(h_); }

    // Awaiting a routine runs it as a nested step; the caller continues once it has finished.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    bool await_suspend(Handle parent);
    void await_resume() noexcept {}

    // Advances a suspended routine if its wait is over; returns true once it has finished.
    static bool Step(Handle h);
    // Runs a fresh routine up to its first wait.
    static bool Begin(Handle h);
    // Destroys a routine and any nested routine it waits on.
    static void Destroy(Handle h);

  private:
    void Reset() {
        if (h_) Destroy(h_);
        h_ = {};
    }
    Handle h_;
};

// Clock readings used by the waits; provided by the running world.
struct RoutineClock {
    static double scaledNow();
    static double realNow();
    static int64_t frameNow();
};

void SetUntilWait(Routine::Handle h, std::function<bool()> predicate);

// Resumes in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes once `seconds` of scaled time have passed (not before the next frame).
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes once `seconds` of real (unscaled) time have passed; runs on while paused.
struct WaitRealSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// The waits are awaited as temporaries (`co_await WaitSeconds{1}`); they hold only trivially
// destructible members, since GCC 12 may destroy such a temporary twice.

// Resumes in the first frame in which the predicate holds. The predicate (a lambda capturing
// pointers or `this`) must be trivially destructible; it is copied into the routine's wait.
template <class F>
struct WaitUntil {
    static_assert(std::is_trivially_destructible_v<F>, "capture pointers, not owning objects");
    F predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        SetUntilWait(h, std::function<bool()>(predicate));
    }
    void await_resume() const noexcept {}
};
template <class F>
WaitUntil(F) -> WaitUntil<F>;

// Resumes once an asynchronous operation (a scene load) reports done. The caller keeps the
// operation alive while it waits (the routine holds its shared_ptr).
struct WaitAsync {
    SceneLoad* op = nullptr;
    WaitAsync(const std::shared_ptr<SceneLoad>& o) : op(o.get()) {}
    bool await_ready() const noexcept;
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

}  // namespace hc
