/*
 * Registers the game's console commands and decides which SDL events the console keeps from the
 * game. The commands that take arguments check them first and answer with a usage text when they
 * do not fit; otherwise the returned string reports what was done. Most of the lambdas hold raw
 * pointers to the world and the console, so both must outlive the registered commands.
 */
#include "app/DebugCommands.h"

#include <SDL.h>

#include <fmt/format.h>

#include "city/WantedLevelManager.h"
#include "core/PrefKeys.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/DebugConsole.h"
#include "engine/world/World.h"

namespace hc {

namespace {

// The hero: the object tagged "Player".
SceneObject* Hero(World& world) {
    // Looked up at each call, so no pointer is kept across a scene change. The result may be null:
    // teleport then refuses, and spawn falls back to the world origin.
    return world.FindTagged("Player");
}

}  // namespace

void AddGameDebugCommands(DebugConsole& console, World& world,
                          std::function<void()> toggleDebugView) {
    World* w = &world;
    DebugConsole* c = &console;
    console.Add("teleport", "teleport X Y Z", "puts the hero at a world position (metres)",
                [w, c](const std::vector<std::string>& a) -> std::string {
                    Vec3 p;
                    // The size is tested first, because the indexing after it is only valid with
                    // exactly three arguments.
                    if (a.size() != 3 || !ParseConsoleNumber(a[0], p.x) ||
                        !ParseConsoleNumber(a[1], p.y) || !ParseConsoleNumber(a[2], p.z))
                        return c->Usage("teleport");
                    SceneObject* hero = Hero(*w);
                    if (!hero) return "no hero (no object tagged \"Player\") in the scene";
                    hero->transform().SetPosition(p);
                    if (auto* body = hero->Get<RigidBody>()) {
                        // The body is moved along with the transform, and its velocity is zeroed
                        // so that speed from before the jump does not carry on at the new place.
                        body->MoveKinematic(p);
                        body->SetVelocity(Vec3{0});
                    }
                    return fmt::format("hero at {:.1f} {:.1f} {:.1f}", p.x, p.y, p.z);
                });
    console.Add(
        "spawn", "spawn TEMPLATE [DISTANCE]",
        "copies templates/TEMPLATE.json in front of the hero (default 4 m)",
        [w, c](const std::vector<std::string>& a) -> std::string {
            float distance = 4;
            // The distance stays at 4 unless a second argument is given and parses as a number.
            if (a.empty() || a.size() > 2 || (a.size() == 2 && !ParseConsoleNumber(a[1], distance)))
                return c->Usage("spawn");
            std::string path = a[0];
            // Only names inside the templates folder: no way out of the assets.
            if (path.find("..") != std::string::npos || path.find('/') == 0)
                return "a template name such as police_car, got '" + path + "'";
            // Prefix and suffix are added only where absent, so police_car, police_car.json and
            // templates/police_car all end as templates/police_car.json.
            if (path.rfind("templates/", 0) != 0) path = "templates/" + path;
            if (path.size() < 5 || path.substr(path.size() - 5) != ".json") path += ".json";
            std::string error;
            SceneObject* model = w->scenes().LoadTemplate(path, error);
            if (!model) return "cannot spawn: " + error;
            // These values stand when there is no hero: the copy then appears at the origin,
            // unrotated.
            Vec3 at{0};
            Quat facing = math::kIdentity;
            if (SceneObject* hero = Hero(*w)) {
                const Transform& t = hero->transform();
                // A hero at (10, 0, 5) whose forward is (0, 0, 1) puts the copy at (10, 0, 9) with
                // the default distance. The copy also takes the hero's rotation.
                at = t.position() + t.forward() * distance;
                facing = t.rotation();
            }
            SceneObject* copy = w->Spawn(*model, at, facing);
            return copy ? fmt::format("spawned {} at {:.1f} {:.1f} {:.1f}", copy->name, at.x, at.y,
                                      at.z)
                        : "cannot spawn " + path;
        });
    console.Add("coins", "coins N", "adds N coins to the saved total (N may be negative)",
                [w, c](const std::vector<std::string>& a) -> std::string {
                    int n = 0;
                    if (a.size() != 1 || !ParseConsoleInt(a[0], n)) return c->Usage("coins");
                    // N is added to the stored value with no lower limit: 100 saved and N = -30
                    // gives 70, and N = -150 gives -50.
                    const int total = w->store().GetInt(prefs::kCoins) + n;
                    w->store().SetInt(prefs::kCoins, total);
                    return fmt::format("{} coins", total);
                });
    console.Add("set", "set KEY VALUE", "writes a whole number under a saved key",
                [w, c](const std::vector<std::string>& a) -> std::string {
                    int v = 0;
                    if (a.size() != 2 || !ParseConsoleInt(a[1], v)) return c->Usage("set");
                    // The key is used exactly as typed and is not compared with the known ones, so
                    // a misspelt key gets the same kind of reply.
                    w->store().SetInt(a[0], v);
                    return fmt::format("{} = {}", a[0], v);
                });
    console.Add("debug", "debug", "shows or hides colliders, triggers and the road graph",
                [toggle = std::move(toggleDebugView)](const std::vector<std::string>&) {
                    // Calling an empty std::function throws, so it is tested first; the reply is
                    // the same either way.
                    if (toggle) toggle();
                    return std::string("debug view toggled");
                });
    console.Add("timescale", "timescale X", "game speed: 1 normal, 0.5 slow motion, 0 frozen",
                [w, c](const std::vector<std::string>& a) -> std::string {
                    float s = 0;
                    // The range tests must follow the parse, which fills s. Both ends are allowed;
                    // 12 is turned down and leaves the current scale as it was.
                    if (a.size() != 1 || !ParseConsoleNumber(a[0], s) || s < 0 || s > 10)
                        return c->Usage("timescale") + " (0 to 10)";
                    w->time().timeScale = s;
                    return fmt::format("time scale {}", s);
                });
    console.Add("wanted", "wanted N", "sets the wanted level (0 clears it)",
                [w, c](const std::vector<std::string>& a) -> std::string {
                    int n = 0;
                    if (a.size() != 1 || !ParseConsoleInt(a[0], n) || n < 0)
                        return c->Usage("wanted");
                    auto* wanted = w->FindFirst<WantedLevelManager>();
                    if (!wanted) return "no wanted level in this scene";
                    wanted->SetWantedLevel(n);
                    // Reads the level back from the manager instead of echoing N, so the reply
                    // shows what the manager holds after the call.
                    return fmt::format("wanted level {}", wanted->currentWantedLevel);
                });
}

bool ConsoleTakesEvent(DebugConsole& console, const SDL_Event& e) {
    // Handled ahead of the open() test because the key must also work while the console is closed.
    // The scancode names the physical key, whatever the keyboard layout.
    if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_GRAVE) {
        // Auto-repeat is swallowed without toggling; otherwise holding the key would flip the
        // console open and shut.
        if (!e.key.repeat) console.Toggle();
        if (console.open())
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
        return true;
    }
    if (!console.open()) return false;
    if (e.type == SDL_TEXTINPUT) {
        const std::string_view text = e.text.text;
        // The press that toggles the console can also arrive as text, so a lone backquote is
        // consumed but not typed into the line.
        if (text != "`") console.Type(text);
        return true;
    }
    if (e.type != SDL_KEYDOWN) return false;  // releases still reach the game: no stuck keys
    switch (e.key.keysym.scancode) {
        case SDL_SCANCODE_BACKSPACE:
            console.Backspace();
            break;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            console.Submit();
            break;
        case SDL_SCANCODE_UP:
            console.HistoryBack();
            break;
        case SDL_SCANCODE_DOWN:
            console.HistoryForward();
            break;
        case SDL_SCANCODE_ESCAPE:
            console.SetOpen(false);
            // This path closes the console without the toggle branch above, so it has to end SDL's
            // text input itself.
            SDL_StopTextInput();
            break;
        // Other presses are still consumed: letters arrive separately as SDL_TEXTINPUT, and
        // passing the key on would make typing steer the game.
        default:
            break;
    }
    return true;
}

}  // namespace hc
