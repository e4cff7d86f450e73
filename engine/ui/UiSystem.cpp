/*
 * Turns mouse and touch input into pointer events for UI objects. A frame first gathers one sample
 * per pointer, collects the elements once, runs the samples through hover, press, drag and release
 * in that order, then lets go of fingers that disappeared. What a pointer has pressed and hovers
 * is kept per id between frames, so drags and releases find their target wherever the pointer has
 * moved. Overlay items are collected separately and swapped in at the end of the frame.
 */
#include "engine/ui/UiSystem.h"

#include "engine/input/InputSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Widgets.h"

namespace hc {
namespace {

// One live graphic with raycastTarget on is enough. A live Joystick counts even without a graphic.
bool IsRaycastTarget(const SceneObject& g) {
    for (auto* gr : g.GetAll<Graphic>())
        if (gr->raycastTarget && gr->isLive()) return true;
    auto* j = g.Get<Joystick>();
    return j && j->isLive();
}

// Elements come in draw order, so the reverse walk meets the front-most first. The result points
// into `elements` and is valid only as long as that vector is.
const UiElement* HitElement(const std::vector<UiElement>& elements, Vec2 p) {
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        if (it->blocksRaycasts && it->rect.Contains(p) && IsRaycastTarget(*it->object)) return &*it;
    return nullptr;
}

// Returns references rather than raw pointers so that Deliver can check each handler again just
// before its call.
std::vector<Ref<Component>> HandlersOn(const SceneObject& g) {
    std::vector<Ref<Component>> out;
    for (auto& c : g.components())
        if (dynamic_cast<PointerHandler*>(c.get()) && c->isLive()) out.emplace_back(c.get());
    return out;
}

// The nearest object with a live pointer handler from `g` up.
SceneObject* HandlerObject(SceneObject* g) {
    for (Transform* t = g ? &g->transform() : nullptr; t; t = t->parent())
        if (!HandlersOn(t->sceneObject()).empty()) return &t->sceneObject();
    return nullptr;
}

// Handlers are listed once before the first call, so one added during delivery waits for the next
// event. The cast in the call cannot give null, since HandlersOn kept only components that pass
// it.
template <class Fn>
void Deliver(SceneObject* g, Fn&& fn) {
    if (!g) return;
    for (auto& ref : HandlersOn(*g))  // a handler may switch another off or destroy it at once
        if (Component* c = ref.get(); c && c->isLive()) fn(*dynamic_cast<PointerHandler*>(c));
}

}  // namespace

UiSystem& UiSystem::Of(World& w) {
    InputSystem::Of(w);
    return w.GetOrAddSystem<UiSystem>();
}

SceneObject* UiSystem::CastRay(const World& w, Vec2 canvasPoint) {
    auto elements = CollectUiElements(w);
    const UiElement* e = HitElement(elements, canvasPoint);
    return e ? e->object : nullptr;
}

std::vector<SceneObject*> UiSystem::CastRayAll(const World& w, Vec2 canvasPoint) {
    std::vector<SceneObject*> out;
    auto elements = CollectUiElements(w);
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        if (it->blocksRaycasts && it->rect.Contains(canvasPoint) && IsRaycastTarget(*it->object))
            out.push_back(it->object);
    return out;
}

// An unknown id reads false, and so does a lifted finger, whose state is erased.
bool UiSystem::IsPointerOverUi(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second.overUi;
}

void UiSystem::BeginFrame(World& w) {
    auto* is = w.GetSystem<InputSystem>();
    if (!is) return;
    Input& in = is->input();

    std::vector<Sample> samples;
    for (const Touch& t : in.touches())
        samples.push_back({t.fingerId, t.position, t.phase == TouchPhase::Began,
                           t.phase == TouchPhase::Ended, true});
    // A mouse press begun before a finger landed is followed to its release, although no new mouse
    // press starts during touches. The count check keeps operator[] from creating an entry.
    const bool mouseHeld = pointers_.count(kMousePointerId) && pointers_[kMousePointerId].pressed;
    if (in.touches().empty() || mouseHeld) {
        bool down = in.MousePressed(0) && in.touches().empty();
        // mouseHeld was read before this frame's press is processed, so a press and release within
        // one frame gives down now and up in the next frame.
        bool up = mouseHeld && !in.MouseHeld(0);
        samples.push_back({kMousePointerId, in.mousePosition(), down, up, false});
    }
    // A finger that vanished without an Ended phase is released without a click.
    for (auto& [id, p] : pointers_) p.seen = false;

    auto elements = CollectUiElements(w);
    for (const Sample& s : samples) Process(s, elements, in);

    for (auto it = pointers_.begin(); it != pointers_.end();) {
        PointerState& p = it->second;
        // The mouse is exempt: it goes unsampled while fingers touch, and its state must outlast
        // that.
        if (it->first != kMousePointerId && !p.seen) {
            PointerEventData e{it->first, p.last, {0, 0}, p.pressPosition, p.lastScreen, {0, 0}};
            if (p.pressed) Deliver(p.press.get(), [&](PointerHandler& h) { h.OnPointerUp(e); });
            if (p.pressed && p.dragging)
                Deliver(p.press.get(), [&](PointerHandler& h) { h.OnEndDrag(e); });
            Deliver(p.hover.get(), [&](PointerHandler& h) { h.OnPointerExit(e); });
            it = pointers_.erase(it);
        } else {
            ++it;
        }
    }
}

void UiSystem::Process(const Sample& s, const std::vector<UiElement>& elements, Input& in) {
    const Vec2 windowSize = in.windowSize();
    const CanvasFit fit = CanvasFit::For(windowSize);
    const Vec2 pos = fit.WindowToCanvas(s.screen);
    PointerState& p = pointers_[s.id];
    p.seen = true;

    PointerEventData e;
    e.pointerId = s.id;
    e.position = pos;
    e.screenPosition = s.screen;
    // A new finger's state starts with `last` at (0, 0), so without the zero its press would
    // report a jump from the canvas corner.
    e.delta = s.down ? Vec2(0, 0) : pos - p.last;
    e.screenDelta = s.down ? Vec2(0, 0) : s.screen - p.lastScreen;

    const UiElement* hit = HitElement(elements, pos);
    p.overUi = hit != nullptr;
    SceneObject* under = HandlerObject(hit ? hit->object : nullptr);

    // Hover: the mouse always, a finger while it is down.
    SceneObject* hover = (!s.touch || !s.up) ? under : nullptr;
    // A lifted finger has a null hover, so its OnPointerExit arrives before OnPointerUp and the
    // click below.
    if (hover != p.hover.get()) {
        Deliver(p.hover.get(), [&](PointerHandler& h) { h.OnPointerExit(e); });
        p.hover = hover;
        Deliver(hover, [&](PointerHandler& h) { h.OnPointerEnter(e); });
    }

    if (s.down && !p.pressed) {
        // A press on the UI is the UI's alone: the game's buttons bound to the same mouse button
        // (the rope on "Fire1") do not see it.
        if (hit && !s.touch) in.ClaimMouseButton(0);
        p.pressed = true;
        p.dragging = false;
        p.pressPosition = pos;
        e.pressPosition = pos;
        // With a null target `pressed` is still true, so the rest of this press is tracked but its
        // drags and release reach nobody.
        p.press = (under && GroupsAllowInteraction(*under)) ? under : nullptr;
        Deliver(p.press.get(), [&](PointerHandler& h) { h.OnPointerDown(e); });
    } else if (p.pressed && (e.delta.x != 0 || e.delta.y != 0)) {
        e.pressPosition = p.pressPosition;
        if (SceneObject* target = p.press.get()) {
            if (!p.dragging) {
                p.dragging = true;
                Deliver(target, [&](PointerHandler& h) { h.OnBeginDrag(e); });
            }
            Deliver(target, [&](PointerHandler& h) { h.OnDrag(e); });
        }
    }
    e.pressPosition = p.pressPosition;

    if (s.up && p.pressed) {
        SceneObject* target = p.press.get();
        // The order is up, end of drag, click. Groups are asked again for the click, so one that
        // turned non-interactable since the press, even during OnPointerUp, cancels it.
        Deliver(target, [&](PointerHandler& h) { h.OnPointerUp(e); });
        if (p.dragging) Deliver(target, [&](PointerHandler& h) { h.OnEndDrag(e); });
        if (target && target == under && GroupsAllowInteraction(*target))
            Deliver(target, [&](PointerHandler& h) { h.OnPointerClick(e); });
        p.pressed = p.dragging = false;
        p.press = nullptr;
    }
    p.last = pos;
    p.lastScreen = s.screen;
    // Must stay last, as it ends the life of `p`. A later touch with the same finger id then
    // starts from fresh state.
    if (s.touch && s.up) pointers_.erase(s.id);
}

void UiSystem::EndFrame(World&) {
    // A moved-from vector has unspecified contents, so the clear makes sure the next frame starts
    // empty.
    overlay_ = std::move(collecting_);
    collecting_.clear();
}

}  // namespace hc
