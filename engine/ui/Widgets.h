#pragma once
// The retained UI widgets scenes bind to: images with a fill, texts, buttons, sliders and canvas
// groups. They hold state only; drawing and pointer handling read them.
#include <string>

#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/PointerEvents.h"

namespace hc {

// How a filled image shrinks as its fill amount goes from 1 to 0: Horizontal keeps the left part,
// Vertical the bottom part, Radial360 a pie from 12 o'clock clockwise.
enum class ImageFillMethod { Horizontal, Vertical, Radial360 };
HC_ENUM_NAMES(ImageFillMethod, {"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2})

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
HC_ENUM_NAMES(TextAnchor, {"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2},
              {"MiddleLeft", 3}, {"MiddleCenter", 4}, {"MiddleRight", 5}, {"LowerLeft", 6},
              {"LowerCenter", 7}, {"LowerRight", 8})

// Something drawn on the canvas with a colour.
class Graphic : public Component {
    HC_TYPE(Graphic)
  public:
    Color color = Color::White();
    bool raycastTarget = true;
    static void Reflect(TypeBuilder<Graphic>& b);
};

class Image : public Graphic {
    HC_TYPE(Image)
  public:
    using FillMethod = ImageFillMethod;
    // 0..1; values outside are clamped on write.
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float f) { fillAmount_ = math::Saturate(f); }
    bool filled = false;  // draw only `fillAmount` of the image
    FillMethod fillMethod = FillMethod::Horizontal;
    std::string sprite;  // name of a built-in shape or texture; empty = plain rectangle
    static void Reflect(TypeBuilder<Image>& b);

  private:
    float fillAmount_ = 1;
};

class Text : public Graphic {
    HC_TYPE(Text)
  public:
    std::string text;
    int fontSize = 14;
    bool bold = false;
    TextAnchor alignment = TextAnchor::UpperLeft;
    void SetText(std::string t) { text = std::move(t); }
    static void Reflect(TypeBuilder<Text>& b);
};

// A pressable element: a click (release over the element that got the press) calls onClick.
// The colours tint the Graphic on the same object while pressed or not interactable.
class Button final : public Component, public PointerHandler {
    HC_TYPE(Button)
  public:
    bool interactable = true;
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    Event onClick;
    // Presses the button as a click would: nothing when not interactable.
    void Click() {
        if (interactable && isLive()) onClick.Invoke();
    }
    // Held down by at least one pointer (for drawing).
    bool pressed() const { return pressedBy_ > 0 && interactable; }
    static void Reflect(TypeBuilder<Button>& b);

    void OnPointerDown(const PointerEventData&) override {
        if (interactable) ++pressedBy_;
    }
    void OnPointerUp(const PointerEventData&) override {
        if (pressedBy_ > 0) --pressedBy_;
    }
    void OnPointerClick(const PointerEventData&) override { Click(); }
    void OnSwitchOff() override { pressedBy_ = 0; }

  private:
    int pressedBy_ = 0;
};

// A value between minValue and maxValue set by dragging across the slider's rect, left (min) to
// right (max). With a `fill` image, that image's fill amount shows the value (kept in step after
// every update); without one the slider draws its own bar: the track and the filled part.
class Slider : public Component, public PointerHandler {
    HC_TYPE(Slider)
  public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;
    Color trackColor{1, 1, 1, 0.2f};  // the whole bar
    Color fillColor{1, 1, 1, 1};      // its part from the left up to the value
    Ref<Image> fill;                  // optional: an image that shows the value instead
    Event onValueChanged;
    float value() const { return value_; }
    // Clamped to [minValue, maxValue] (rounded when wholeNumbers); calls onValueChanged on change.
    void SetValue(float v);
    float normalizedValue() const {
        return maxValue > minValue ? (value_ - minValue) / (maxValue - minValue) : 0.0f;
    }
    static void Reflect(TypeBuilder<Slider>& b);

    // Sets the value from a canvas point over the slider's rect (nothing when not interactable).
    void SetValueFromPoint(Vec2 canvasPoint);
    void OnPointerDown(const PointerEventData& e) override { SetValueFromPoint(e.position); }
    void OnDrag(const PointerEventData& e) override { SetValueFromPoint(e.position); }
    void AfterUpdate() override {
        if (Image* image = fill.get()) image->SetFillAmount(normalizedValue());
    }

  private:
    float value_ = 0;
};

inline void Slider::SetValue(float v) {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = math::Clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    if (v == value_) return;
    value_ = v;
    onValueChanged.Invoke();
}

// Fades and locks a whole subtree of widgets.
// alpha multiplies down the tree (nested groups multiply); interactable false makes presses on the
// subtree do nothing; blocksRaycasts false lets pointers pass through the subtree.
class CanvasGroup final : public Component {
    HC_TYPE(CanvasGroup)
  public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    static void Reflect(TypeBuilder<CanvasGroup>& b);
};

// Fades the CanvasGroup on the same object from `from` to `to` alpha over `duration` seconds of
// scaled time, starting `delay` seconds after Start (a title card that comes up, a hint that goes).
class CanvasFade : public Component {
    HC_TYPE(CanvasFade)
  public:
    float delay = 0;
    float duration = 1;
    float from = 0;
    float to = 1;
    static void Reflect(TypeBuilder<CanvasFade>& b);
    void Start() override;
    void Update() override;

  private:
    void Apply();
    float elapsed_ = 0;
};

// Registers the widget types (UiRect, the widgets, Canvas, Joystick) for scenes.
void RegisterUiComponents();

}  // namespace hc
