/*
 * Turns device events and scripted input into per-frame answers about keys, buttons, axes and
 * touches. HandleSdlEvent and the feeding methods queue events; BeginFrame passes them to Apply,
 * which changes the state, and events that must wait go to carry_ for the next frame.
 * UpdateButtons and UpdateAxes then derive the named buttons and key axes from the controls, and
 * the queries read those results. The window size and the pads_ and fingerIds_ tables change as
 * soon as SDL events arrive, ahead of the queued state.
 */
#include "engine/input/Input.h"

#include "engine/log/Log.h"

#include <algorithm>
#include <cmath>

namespace hc {

namespace ic = input_control;

Input::Input() = default;

Input::Input(InputMap map) : map_(std::move(map)) {
    // Fills buttons_ at once, so the map's names are known before the first BeginFrame and give no
    // unknown-name warning.
    UpdateButtons();
}

Input::~Input() {
    // After SDL_Quit the controllers are already closed (and freed) by SDL itself.
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
    for (auto& [id, pad] : pads_)
        if (pad.handle) SDL_GameControllerClose(pad.handle);
}

void Input::SetMap(InputMap map) {
    map_ = std::move(map);
    // Entries of the old map must go, or its names would still be found. The fresh entries start
    // as not held, so a control held during the swap reads as a new press of its button.
    keyAxes_.clear();
    buttons_.clear();
    mergedVirtual_.clear();
    UpdateButtons();
}

void Input::SetWindowSize(int width, int height) {
    if (width > 0 && height > 0) windowSize_ = Vec2(float(width), float(height));
}

// --- Frame -----------------------------------------------------------------------------------

void Input::BeginFrame(float realFrameTime) {
    for (Switch& s : controls_) s.NewFrame();
    for (auto* group : {&scriptedButtons_, &virtualButtons_})
        for (auto& [name, s] : *group) s.NewFrame();
    mouseDelta_ = Vec2(0, 0);
    scroll_ = Vec2(0, 0);
    // A lifted finger stays listed for the one frame in which it is Ended; removing it here lets a
    // deferred touch down reuse its id.
    std::erase_if(slots_, [](const TouchSlot& s) { return s.touch.phase == TouchPhase::Ended; });
    for (TouchSlot& s : slots_) {
        s.previous = s.touch.position;
        s.touch.phase = TouchPhase::Stationary;
        s.changed = s.blocked = false;
    }

    // Deferred events go before the newly queued ones, which keeps the order of input. Down, up,
    // down fed in one frame are spread over three: held, released, held again.
    std::vector<Event> events = std::move(carry_);
    carry_.clear();
    events.insert(events.end(), std::make_move_iterator(queue_.begin()),
                  std::make_move_iterator(queue_.end()));
    queue_.clear();
    for (Event& e : events)
        if (!Apply(e)) carry_.push_back(std::move(e));
    // A claim ends with the release. A switch changes at most once a frame, so a release is seen
    // here before a following press can hide it.
    for (InputControl c = 0; c < ic::kCount; ++c)
        if (claimed_[c] && !controls_[c].held) claimed_.reset(c);

    touches_.clear();
    for (TouchSlot& s : slots_) {
        Touch& t = s.touch;
        // The delta spans all moves of the frame. A finger that moves and returns to its start
        // within one frame stays Stationary; Began and Ended are kept even when it moved.
        t.deltaPosition = t.phase == TouchPhase::Began ? Vec2(0, 0) : t.position - s.previous;
        if (t.phase == TouchPhase::Stationary && t.deltaPosition != Vec2(0, 0))
            t.phase = TouchPhase::Moved;
        touches_.push_back(t);
    }
    UpdateButtons();
    UpdateAxes(std::max(realFrameTime, 0.0f));
}

// Returns false when the event must wait. Once one event is deferred, blocked makes the later ones
// for this switch wait as well, even one that would change nothing; otherwise they would overtake
// it. An event that repeats the current state is taken without effect.
bool Input::ApplySwitch(Switch& s, bool down) {
    if (s.blocked || (s.changed && s.held != down)) {
        s.blocked = true;
        return false;
    }
    if (s.held != down) {
        s.held = down;
        s.changed = true;
    }
    return true;
}

bool Input::Apply(const Event& e) {
    switch (e.kind) {
        case EventKind::Control:
            if (!ApplySwitch(controls_[e.id], e.down)) return false;
            if (e.down)
                lastDevice_ =
                    e.id >= ic::kFirstGamepad ? InputDevice::Gamepad : InputDevice::KeyboardMouse;
            return true;
        case EventKind::Button:
            // The lookup creates the entry, so a name first seen here becomes a known button even
            // if the map does not list it.
            return ApplySwitch(scriptedButtons_[e.name], e.down);
        case EventKind::VirtualButton:
            return ApplySwitch(virtualButtons_[e.name], e.down);
        case EventKind::VirtualAxis:
            virtualAxes_[e.name] = e.value;
            return true;
        case EventKind::Axis:
            scriptedAxes_[e.name] = e.value;
            return true;
        case EventKind::ClearAxis: {
            auto it = scriptedAxes_.find(e.name);
            if (it != scriptedAxes_.end()) scriptedAxes_.erase(it);
            return true;
        }
        case EventKind::TouchDown:
        case EventKind::TouchMove:
        case EventKind::TouchUp: {
            auto it = std::find_if(slots_.begin(), slots_.end(),
                                   [&](const TouchSlot& s) { return s.touch.fingerId == e.id; });
            if (it != slots_.end() && it->blocked) return false;
            if (it == slots_.end()) {
                if (e.kind != EventKind::TouchDown) return true;  // nothing to move or lift
                lastDevice_ = InputDevice::Touch;
                TouchSlot slot;
                slot.touch = Touch{e.id, e.vec, Vec2(0, 0), TouchPhase::Began};
                slot.previous = e.vec;
                slot.changed = true;
                slots_.push_back(slot);
                return true;
            }
            TouchSlot& s = *it;
            const bool ended = s.touch.phase == TouchPhase::Ended;
            const bool lift = e.kind == EventKind::TouchUp;
            // Down on a lifted finger, or up on a finger that began this frame: next frame.
            if ((ended && e.kind == EventKind::TouchDown) || (lift && s.changed && !ended) ||
                (ended && e.kind == EventKind::TouchMove)) {
                s.blocked = true;
                return false;
            }
            if (ended) return true;  // a second lift
            s.touch.position = e.vec;
            if (lift) {
                s.touch.phase = TouchPhase::Ended;
                s.changed = true;
            }
            return true;
        }
        case EventKind::MousePosition:
            // For this kind of event, down carries the addDelta flag. The delta must be taken
            // before the old position is overwritten.
            if (e.down) mouseDelta_ += e.vec - mousePosition_;
            mousePosition_ = e.vec;
            return true;
        case EventKind::MouseDelta:
            mouseDelta_ += e.vec;
            if (e.vec != Vec2(0, 0)) lastDevice_ = InputDevice::KeyboardMouse;
            return true;
        case EventKind::Scroll:
            scroll_ += e.vec;
            return true;
        case EventKind::PadAxis: {
            auto& axes = padAxes_[e.id];
            if (e.axis >= 0 && e.axis < int(axes.size())) axes[e.axis] = e.value;
            if (std::fabs(e.value) > 0.5f) lastDevice_ = InputDevice::Gamepad;
            return true;
        }
        case EventKind::PadRemoved:
            padAxes_.erase(e.id);
            return true;
    }
    return true;
}

// Held states are rebuilt in two layers: buttons_ from controls and script, then mergedVirtual_
// from the on-screen buttons and buttons_, so the order matters. Sources are joined before down
// and up are derived: pressing a second source while the first is held is no new press.
void Input::UpdateButtons(bool newFrame) {
    auto anyHeld = [&](const ButtonBinding* b) {
        if (!b) return false;
        return std::any_of(b->controls.begin(), b->controls.end(),
                           [&](InputControl c) { return ControlHeld(c); });
    };
    for (const auto& [name, binding] : map_.buttons) buttons_.try_emplace(name);
    for (const auto& [name, s] : scriptedButtons_) buttons_.try_emplace(name);
    for (auto& [name, s] : buttons_) {
        auto scripted = scriptedButtons_.find(name);
        // Within a frame prev is left alone; moving it on a second call would end this frame's
        // down and up answers early.
        if (newFrame) s.prev = s.held;
        s.held = anyHeld(map_.FindButton(name)) ||
                 (scripted != scriptedButtons_.end() && scripted->second.held);
    }
    for (const auto& [name, s] : buttons_) mergedVirtual_.try_emplace(name);
    for (const auto& [name, s] : virtualButtons_) mergedVirtual_.try_emplace(name);
    for (auto& [name, s] : mergedVirtual_) {
        auto v = virtualButtons_.find(name);
        auto p = buttons_.find(name);
        if (newFrame) s.prev = s.held;
        s.held = (v != virtualButtons_.end() && v->second.held) ||
                 (p != buttons_.end() && p->second.held);
    }
}

void Input::ClaimMouseButton(int button) {
    if (button < 0 || button >= ic::kMouseButtonCount) return;
    const InputControl c = ic::MouseButton(button);
    if (!controls_[c].held || claimed_[c]) return;
    claimed_.set(c);
    // A press claimed in the frame it began leaves held and prev both false for a button with no
    // other source, so that button reads neither down nor up.
    UpdateButtons(false);
}

void Input::UpdateAxes(float dt) {
    for (const auto& [name, axis] : map_.axes) {
        auto anyHeld = [&](const std::vector<InputControl>& list) {
            return std::any_of(list.begin(), list.end(),
                               [&](InputControl c) { return ControlHeld(c); });
        };
        KeyAxis& k = keyAxes_[name];
        k.raw = (anyHeld(axis.positive) ? 1.0f : 0.0f) - (anyHeld(axis.negative) ? 1.0f : 0.0f);
        if (k.raw != 0) {
            // With snap, a reversal starts from 0. At value 0.6, sensitivity 3 and a 0.1 s frame,
            // turning to -1 gives -0.3 with snap and 0.3 without.
            if (axis.snap && k.value != 0 && math::Sign(k.value) != k.raw) k.value = 0;
            k.value = math::MoveTowards(k.value, k.raw, axis.sensitivity * dt);
        } else {
            k.value = math::MoveTowards(k.value, 0.0f, axis.gravity * dt);
        }
    }
}

// --- Feeding ---------------------------------------------------------------------------------

void Input::SetControl(InputControl control, bool down) {
    // Apply indexes controls_ with this id unchecked, so ids out of range must be stopped here.
    if (control < 0 || control >= ic::kCount) return;
    Post({EventKind::Control, control, 0, down});
}

bool Input::SetKey(std::string_view keyName, bool down) {
    auto c = ic::FromName(keyName);
    if (!c) {
        WarnOnce("key", keyName);
        return false;
    }
    SetControl(*c, down);
    return true;
}

void Input::SetButton(std::string_view name, bool down) {
    Post({EventKind::Button, 0, 0, down, 0, {}, std::string(name)});
}

void Input::SetAxis(std::string_view name, float value) {
    // A NaN or infinite value is queued as 0; AxisValue would otherwise hand it straight to the
    // caller.
    Post(
        {EventKind::Axis, 0, 0, false, std::isfinite(value) ? value : 0.0f, {}, std::string(name)});
}

void Input::ClearAxis(std::string_view name) {
    Post({EventKind::ClearAxis, 0, 0, false, 0, {}, std::string(name)});
}

void Input::PointerDown(int id, Vec2 position) {
    Post({EventKind::TouchDown, id, 0, true, 0, position});
}
void Input::PointerMove(int id, Vec2 position) {
    Post({EventKind::TouchMove, id, 0, true, 0, position});
}
void Input::PointerUp(int id, Vec2 position) {
    Post({EventKind::TouchUp, id, 0, false, 0, position});
}

void Input::SetMousePosition(Vec2 position, bool addDelta) {
    Post({EventKind::MousePosition, 0, 0, addDelta, 0, position});
}

void Input::AddMouseDelta(Vec2 pixels) {
    Post({EventKind::MouseDelta, 0, 0, false, 0, pixels});
}
void Input::AddScroll(Vec2 steps) {
    Post({EventKind::Scroll, 0, 0, false, 0, steps});
}

void Input::SetVirtualButton(std::string_view name, bool down) {
    Post({EventKind::VirtualButton, 0, 0, down, 0, {}, std::string(name)});
}

void Input::SetVirtualAxis(std::string_view name, float value) {
    Post({EventKind::VirtualAxis,
          0,
          0,
          false,
          std::isfinite(value) ? value : 0.0f,
          {},
          std::string(name)});
}

// Maps SDL's finger ids to small ones and reuses freed numbers: with 0 and 1 down, lifting 0 gives
// the next finger 0 again. Returns -1 for an unknown finger unless create is set.
int Input::FingerId(SDL_FingerID finger, bool create) {
    auto it = fingerIds_.find(finger);
    if (it != fingerIds_.end()) return it->second;
    if (!create) return -1;
    int id = 0;  // the smallest id no finger holds
    while (std::any_of(fingerIds_.begin(), fingerIds_.end(),
                       [&](const auto& kv) { return kv.second == id; }))
        ++id;
    fingerIds_[finger] = id;
    return id;
}

void Input::HandleSdlEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.repeat) return;
            if (e.key.keysym.scancode > SDL_SCANCODE_UNKNOWN &&
                e.key.keysym.scancode < ic::kKeyCount)
                SetControl(e.key.keysym.scancode, e.type == SDL_KEYDOWN);
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // The platform repeats every touch as a mouse press; the finger events carry it.
            if (e.button.which == SDL_TOUCH_MOUSEID) return;
            const int index = ic::MouseIndexFromSdl(e.button.button);
            if (index < 0) return;
            // The position is queued ahead of the press, so the click is applied where it
            // happened. No delta is added, since motion arrives through its own events.
            SetMousePosition(Vec2(float(e.button.x), float(e.button.y)), false);
            SetControl(ic::MouseButton(index), e.type == SDL_MOUSEBUTTONDOWN);
            return;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            SetMousePosition(Vec2(float(e.motion.x), float(e.motion.y)), false);
            // Relative motion comes from SDL's own figures; taking it from the position as well
            // would count it twice.
            AddMouseDelta(Vec2(float(e.motion.xrel), float(e.motion.yrel)));
            return;
        case SDL_MOUSEWHEEL: {
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            AddScroll(Vec2(e.wheel.preciseX, e.wheel.preciseY) * flip);
            return;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            // For an added device, `which` is a device index; the later controller events carry
            // the instance id, so the pad is stored under that.
            SDL_GameController* handle = SDL_GameControllerOpen(e.cdevice.which);
            if (!handle) {
                Log::Warning("Input: cannot open game controller {}: {}", e.cdevice.which,
                             SDL_GetError());
                return;
            }
            const int instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle));
            Pad& pad = pads_[instance];
            if (pad.handle && pad.handle != handle) SDL_GameControllerClose(pad.handle);
            pad.handle = handle;
            return;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = pads_.find(e.cdevice.which);
            if (it == pads_.end()) return;
            Pad pad = it->second;
            // The pad is taken out first so that the search below sees only the remaining pads. A
            // button is released only when none of them still holds it.
            pads_.erase(it);
            for (int b = 0; b < ic::kGamepadButtonCount; ++b) {
                const bool others = std::any_of(pads_.begin(), pads_.end(), [&](const auto& kv) {
                    return kv.second.pressed[b];
                });
                if (pad.pressed[b] && !others) SetControl(ic::GamepadButton(b), false);
            }
            // Queued, not erased at once: stick motion from this pad may still be waiting in the
            // queue and would create the entry again.
            Post({EventKind::PadRemoved, e.cdevice.which});
            if (pad.handle) SDL_GameControllerClose(pad.handle);
            return;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const int b = e.cbutton.button;
            if (b < 0 || b >= ic::kGamepadButtonCount) return;
            // All pads share one control per button, so only a change of the combined state is
            // posted. With a button held on two pads, letting go on one posts nothing; letting go
            // on the other posts the release.
            auto anyPressed = [&] {
                return std::any_of(pads_.begin(), pads_.end(),
                                   [&](const auto& kv) { return kv.second.pressed[b]; });
            };
            const bool before = anyPressed();
            pads_[e.cbutton.which].pressed[b] = e.type == SDL_CONTROLLERBUTTONDOWN;
            const bool after = anyPressed();
            if (before != after) SetControl(ic::GamepadButton(b), after);
            return;
        }
        case SDL_CONTROLLERAXISMOTION:
            // SDL's axis range is -32768 to 32767, so the lowest value divides to slightly below
            // -1 and needs the clamp.
            Post({EventKind::PadAxis, int(e.caxis.which), int(e.caxis.axis), false,
                  std::clamp(float(e.caxis.value) / 32767.0f, -1.0f, 1.0f)});
            return;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const Vec2 pos(e.tfinger.x * windowSize_.x, e.tfinger.y * windowSize_.y);
            const int id = FingerId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0) return;
            if (e.type == SDL_FINGERDOWN)
                PointerDown(id, pos);
            else if (e.type == SDL_FINGERMOTION)
                PointerMove(id, pos);
            else {
                PointerUp(id, pos);
                // The small id is free from here on, ahead of the queued lift. If a new finger
                // takes it within the same frame, Apply holds its touch down back until the next
                // frame, so both touches are seen.
                fingerIds_.erase(e.tfinger.fingerId);
            }
            return;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                SetWindowSize(e.window.data1, e.window.data2);
            return;
        default:
            return;
    }
}

// --- Queries ---------------------------------------------------------------------------------

void Input::WarnOnce(std::string_view what, std::string_view name) const {
    std::string key = std::string(what) + ":" + std::string(name);
    if (warned_.insert(key).second)
        Log::Warning("Input: unknown {} name \"{}\"; it reads as not pressed / 0", what, name);
}

// The cached pointers stay valid because controls_ is a fixed array inside this object, which
// cannot be copied. Unknown names are cached as null, which saves repeating the name lookup.
const Input::Switch* Input::FindKey(std::string_view keyName) const {
    auto it = keyCache_.find(keyName);
    if (it == keyCache_.end()) {
        auto c = ic::FromName(keyName);
        it = keyCache_.emplace(std::string(keyName), c ? &controls_[*c] : nullptr).first;
    }
    if (!it->second) WarnOnce("key", keyName);
    return it->second;
}

const Input::Switch* Input::FindButton(std::string_view name) const {
    auto it = buttons_.find(name);
    if (it == buttons_.end()) {
        WarnOnce("button", name);
        return nullptr;
    }
    return &it->second;
}

bool Input::ButtonHeld(std::string_view name) const {
    auto s = FindButton(name);
    return s && s->held;
}
bool Input::ButtonPressed(std::string_view name) const {
    auto s = FindButton(name);
    return s && s->down();
}
bool Input::ButtonReleased(std::string_view name) const {
    auto s = FindButton(name);
    return s && s->up();
}

bool Input::KeyHeld(std::string_view keyName) const {
    auto s = FindKey(keyName);
    return s && s->held;
}
bool Input::KeyPressed(std::string_view keyName) const {
    auto s = FindKey(keyName);
    return s && s->down();
}
bool Input::KeyReleased(std::string_view keyName) const {
    auto s = FindKey(keyName);
    return s && s->up();
}

bool Input::MouseHeld(int button) const {
    return button >= 0 && button < ic::kMouseButtonCount && controls_[ic::MouseButton(button)].held;
}
bool Input::MousePressed(int button) const {
    return button >= 0 && button < ic::kMouseButtonCount &&
           controls_[ic::MouseButton(button)].down();
}
bool Input::MouseReleased(int button) const {
    return button >= 0 && button < ic::kMouseButtonCount && controls_[ic::MouseButton(button)].up();
}

// Across pads the strongest deflection wins with its sign kept: -0.8 and 0.5 give -0.8. An axis
// number out of range gives 0.
float Input::PadAxisValue(int axis) const {
    float best = 0;
    for (const auto& [id, axes] : padAxes_)
        if (axis >= 0 && axis < int(axes.size()) && std::fabs(axes[axis]) > std::fabs(best))
            best = axes[axis];
    return best;
}

// A scripted value wins outright, even for a name the map lacks. Otherwise the source with the
// largest magnitude is used; on a tie the earlier one stays, in the order keys, stick, mouse. The
// invert setting applies to stick and mouse but not to keys.
float Input::AxisValue(std::string_view name, bool raw) const {
    if (auto s = scriptedAxes_.find(name); s != scriptedAxes_.end()) return s->second;
    const AxisBinding* axis = map_.FindAxis(name);
    if (!axis) {
        WarnOnce("axis", name);
        return 0;
    }
    float value = 0;
    auto consider = [&](float v) {
        if (std::fabs(v) > std::fabs(value)) value = v;
    };
    const float flip = axis->invert ? -1.0f : 1.0f;
    if (auto k = keyAxes_.find(name); k != keyAxes_.end())
        consider(raw ? k->second.raw : k->second.value);
    if (axis->gamepadAxis >= 0) {
        const float v = PadAxisValue(axis->gamepadAxis);
        const float m = std::fabs(v);
        // Past the dead zone the value is rescaled so that it grows from 0 instead of jumping:
        // with a dead zone of 0.2, a stick at 0.6 gives 0.4 / 0.8 = 0.5. Stick values never exceed
        // 1 in size, so a dead zone of 1 yields 0 without reaching the division by zero.
        consider(m <= axis->deadZone
                     ? 0.0f
                     : flip * math::Sign(v) * (m - axis->deadZone) / (1 - axis->deadZone));
    }
    const bool mouseOn =
        axis->mouseWhile.empty() || std::any_of(axis->mouseWhile.begin(), axis->mouseWhile.end(),
                                                [&](InputControl c) { return ControlHeld(c); });
    switch (mouseOn ? axis->mouseAxis : MouseAxis::None) {
        case MouseAxis::X:
            consider(flip * mouseDelta_.x * axis->sensitivity);
            break;
        case MouseAxis::Y:
            // Window y grows downward, so the sign is turned: moving up 10 pixels at sensitivity
            // 0.1 gives 1 when the axis is not inverted.
            consider(-flip * mouseDelta_.y * axis->sensitivity);
            break;
        case MouseAxis::Wheel:
            consider(flip * scroll_.y * axis->sensitivity);
            break;
        case MouseAxis::None:
            break;
    }
    return value;
}

float Input::Axis(std::string_view name) const {
    return AxisValue(name, false);
}
float Input::AxisRaw(std::string_view name) const {
    return AxisValue(name, true);
}

bool Input::VirtualPressed(std::string_view name) const {
    auto it = mergedVirtual_.find(name);
    return it != mergedVirtual_.end() && it->second.down();
}
bool Input::VirtualHeld(std::string_view name) const {
    auto it = mergedVirtual_.find(name);
    return it != mergedVirtual_.end() && it->second.held;
}
bool Input::VirtualReleased(std::string_view name) const {
    auto it = mergedVirtual_.find(name);
    return it != mergedVirtual_.end() && it->second.up();
}

float Input::VirtualAxis(std::string_view name) const {
    // A non-zero on-screen value wins even against a larger platform one.
    if (auto it = virtualAxes_.find(name); it != virtualAxes_.end() && it->second != 0)
        return it->second;
    // This test keeps unknown names away from AxisValue, which would warn about them.
    if (scriptedAxes_.count(name) || map_.FindAxis(name)) return AxisValue(name, false);
    return 0;
}

}  // namespace hc
