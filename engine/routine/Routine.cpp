/*
 * Runs coroutines in steps: a co_await stores a wait in the promise, and Step polls it and resumes
 * the coroutine once it is over. A nested routine hangs off its parent's promise, so stepping the
 * outermost one reaches the innermost.
 */
#include "engine/routine/Routine.h"

#include <exception>

#include "engine/scene/SceneLoad.h"

namespace hc {

void Routine::promise_type::unhandled_exception() {
    // Exceptions never cross the frame loop; a throwing routine is a programmer error.
    std::terminate();
}

bool Routine::await_suspend(Handle parent) {
    // Takes the frame away from the awaited temporary, whose destructor would otherwise destroy it
    // while the parent still waits on it.
    Handle child = release();
    if (Begin(child)) {
        // Finished at once: the caller goes on without suspending.
        Destroy(child);
        return false;
    }
    parent.promise().wait = {};
    parent.promise().wait.kind = RoutineWait::Kind::Child;
    parent.promise().child = child;
    return true;
}

static bool WaitOver(Routine::Handle h) {
    auto& p = h.promise();
    const RoutineWait& w = p.wait;
    switch (w.kind) {
        case RoutineWait::Kind::None:
            return true;
        case RoutineWait::Kind::Frame:
            // Strictly later: a routine suspended in frame 10 resumes in frame 11 at the earliest.
            return RoutineClock::frameNow() > w.frame;
        case RoutineWait::Kind::ScaledSeconds:
            // The small tolerance absorbs rounding in the clock. The frame test makes even a wait
            // of 0 seconds last until the next frame.
            return RoutineClock::frameNow() > w.frame &&
                   RoutineClock::scaledNow() + 1e-6 >= w.until;
        case RoutineWait::Kind::RealSeconds:
            return RoutineClock::frameNow() > w.frame && RoutineClock::realNow() + 1e-6 >= w.until;
        case RoutineWait::Kind::Async:
            return !w.op || w.op->done();
        case RoutineWait::Kind::Until:
            return !w.predicate || w.predicate();
        case RoutineWait::Kind::Child: {
            if (!p.child) return true;
            // Steps the child in place of the parent; when it finishes, the parent resumes within
            // the same step.
            if (Routine::Step(p.child)) {
                Routine::Destroy(p.child);
                p.child = {};
                return true;
            }
            return false;
        }
    }
    return true;
}

bool Routine::Begin(Handle h) {
    if (!h) return true;
    h.resume();
    return h.done();
}

bool Routine::Step(Handle h) {
    if (!h || h.done()) return true;
    if (!WaitOver(h)) return false;
    // Cleared before resuming, because the resumed code stores its next wait here.
    h.promise().wait = {};
    h.resume();
    return h.done();
}

void Routine::Destroy(Handle h) {
    if (!h) return;
    if (h.promise().child) Destroy(h.promise().child);
    h.destroy();
}

static void SetWait(Routine::Handle h, RoutineWait::Kind k) {
    auto& w = h.promise().wait;
    w = {};
    w.kind = k;
    w.frame = RoutineClock::frameNow();
}

void NextFrame::await_suspend(Routine::Handle h) const {
    SetWait(h, RoutineWait::Kind::Frame);
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
    SetWait(h, RoutineWait::Kind::ScaledSeconds);
    // Set after SetWait, which resets the whole wait.
    h.promise().wait.until = RoutineClock::scaledNow() + seconds;
}

void WaitRealSeconds::await_suspend(Routine::Handle h) const {
    SetWait(h, RoutineWait::Kind::RealSeconds);
    h.promise().wait.until = RoutineClock::realNow() + seconds;
}

void SetUntilWait(Routine::Handle h, std::function<bool()> predicate) {
    SetWait(h, RoutineWait::Kind::Until);
    h.promise().wait.predicate = std::move(predicate);
}

bool WaitAsync::await_ready() const noexcept {
    return !op || op->done();
}

void WaitAsync::await_suspend(Routine::Handle h) const {
    SetWait(h, RoutineWait::Kind::Async);
    h.promise().wait.op = op;  // the caller keeps it alive
}

}  // namespace hc
