#include "engine/sdk/HouseAdPanel.h"

#include <cmath>

#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include "engine/world/World.h"

namespace hc {

namespace {

SceneObject* Element(World& world, SceneObject* parent, const std::string& name, Vec2 anchorMin,
                     Vec2 anchorMax, Vec2 position, Vec2 size) {
    SceneObject* g = world.CreateObject(name, parent ? &parent->transform() : nullptr);
    auto* r = g->Add<UiRect>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->anchoredPosition = position;
    r->sizeDelta = size;
    return g;
}

Text* Label(World& world, SceneObject* parent, const std::string& text, int size, Vec2 pos,
            Vec2 box, Color color = Color::White()) {
    SceneObject* g = Element(world, parent, "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, pos, box);
    auto* t = g->Add<Text>();
    t->text = text;
    t->fontSize = size;
    t->bold = true;
    t->alignment = TextAnchor::MiddleCenter;
    t->color = color;
    t->raycastTarget = false;
    return t;
}

Button* PressArea(World& world, SceneObject* parent, const std::string& name, Vec2 pos, Vec2 size,
                  Color color, std::function<void()> fn) {
    SceneObject* g = Element(world, parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    g->Add<Image>()->color = color;
    auto* b = g->Add<Button>();
    b->onClick.Listen(std::move(fn));
    return b;
}

SceneObject* CanvasRoot(World& world, const std::string& name) {
    SceneObject* root = world.CreateObject(name);
    root->Add<Canvas>()->sortOrder = HouseAdPanel::kSortOrder;
    auto* r = root->Add<UiRect>();
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1};
    r->sizeDelta = {0, 0};
    world.scenes().KeepAcrossSceneLoads(root);
    return root;
}

}  // namespace

void HouseAdPanel::Reflect(TypeBuilder<HouseAdPanel>& b) {
    b.Base<Component>()
        .Field("secondsLeft", &HouseAdPanel::secondsLeft)
        .Field("rewarded", &HouseAdPanel::rewarded)
        .Field("countdownText", &HouseAdPanel::countdownText)
        .Field("closeLabel", &HouseAdPanel::closeLabel);
}

HouseAdPanel* HouseAdPanel::BuildFullScreen(World& world, const std::string& title, float seconds,
                                            bool rewarded, std::function<void()> onClick,
                                            std::function<void()> onClose) {
    SceneObject* root =
        CanvasRoot(world, rewarded ? "HouseAd (rewarded)" : "HouseAd (interstitial)");
    SceneObject* back = Element(world, root, "Backdrop", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    back->Add<Image>()->color = Color(0.05f, 0.04f, 0.1f, 0.97f);  // swallows pointers below
    SceneObject* card =
        Element(world, root, "Card", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {640, 360});
    card->Add<Image>()->color =
        rewarded ? Color(0.16f, 0.3f, 0.12f, 1) : Color(0.25f, 0.12f, 0.35f, 1);
    Label(world, card, title, 34, {0, -120}, {600, 50}, Color(1, 0.85f, 0.2f, 1));
    Label(world, card, rewarded ? "Watch to the end for your reward" : "A word from Hero City", 20,
          {0, -70}, {600, 30});
    auto* panel = root->Add<HouseAdPanel>();
    panel->secondsLeft = seconds;
    panel->rewarded = rewarded;
    panel->countdownText = Label(world, card, "", 56, {0, 5}, {300, 70});
    Button* more = PressArea(world, card, "LearnMore", {0, 110}, {260, 50},
                             Color(0.2f, 0.45f, 0.85f, 1), std::move(onClick));
    Label(world, &more->sceneObject(), "Learn more", 20, {0, 0}, {260, 50});
    Button* close = PressArea(world, root, "Close", {420, -220}, {90, 44},
                              Color(0.5f, 0.1f, 0.1f, 1), std::move(onClose));
    panel->closeLabel =
        Label(world, &close->sceneObject(), rewarded ? "Skip" : "Close", 18, {0, 0}, {90, 44});
    panel->ShowCountdown();
    return panel;
}

HouseAdPanel* HouseAdPanel::BuildBanner(World& world, const AdBannerConfig& config,
                                        std::function<void()> onClick) {
    SceneObject* root = CanvasRoot(world, "HouseAd (banner)");
    Vec2 anchor{0.5f, 1};
    switch (config.position) {
        case AdBannerPosition::TopCenter:
            anchor = {0.5f, 0};
            break;
        case AdBannerPosition::TopLeft:
            anchor = {0, 0};
            break;
        case AdBannerPosition::TopRight:
            anchor = {1, 0};
            break;
        case AdBannerPosition::BottomCenter:
            anchor = {0.5f, 1};
            break;
        case AdBannerPosition::BottomLeft:
            anchor = {0, 1};
            break;
        case AdBannerPosition::BottomRight:
            anchor = {1, 1};
            break;
        case AdBannerPosition::Center:
            anchor = {0.5f, 0.5f};
            break;
    }
    SceneObject* strip = Element(world, root, "Strip", anchor, anchor, {0, 0}, config.size);
    strip->Get<UiRect>()->pivot = anchor;
    strip->Add<Image>()->color = Color(0.95f, 0.8f, 0.15f, 0.95f);
    strip->Add<Button>()->onClick.Listen(std::move(onClick));
    Label(world, strip, "Ad  |  Hero City Comics - read the first issue free", 13, {0, 0},
          {config.size.x - 10, config.size.y}, Color(0.1f, 0.08f, 0.05f, 1));
    return root->Add<HouseAdPanel>();
}

void HouseAdPanel::ShowCountdown() {
    if (Text* t = countdownText.get())
        t->text = secondsLeft > 0 ? std::to_string(static_cast<int>(std::ceil(secondsLeft))) : "";
    if (Text* c = closeLabel.get()) c->text = rewarded && secondsLeft > 0 ? "Skip" : "Close";
}

void HouseAdPanel::Update() {
    if (secondsLeft <= 0) return;
    secondsLeft -= world().time().realFrameTime;
    if (secondsLeft <= 0) {
        secondsLeft = 0;
        ShowCountdown();
        if (onCountdownEnd) onCountdownEnd();
        return;
    }
    ShowCountdown();
}

}  // namespace hc
