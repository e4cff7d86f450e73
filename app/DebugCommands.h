#pragma once
// The game's commands of the debug console (toggled with the backquote key in the window) and
// the window's keys for it. Later subsystems add theirs next to these.
#include <functional>

union SDL_Event;

namespace hc {

class DebugConsole;
class World;

// teleport X Y Z, spawn TEMPLATE [DISTANCE], coins N, set KEY VALUE, debug, timescale X.
// `toggleDebugView` switches the debug view of the window (colliders, triggers, road graph).
void AddGameDebugCommands(DebugConsole& console, World& world,
                          std::function<void()> toggleDebugView);

// Backquote opens and closes the console; while it is open it takes the keyboard (typing,
// Backspace, Enter, Up / Down for the history, Escape closes it). True when the event was the
// console's and the game must not see it.
bool ConsoleTakesEvent(DebugConsole& console, const SDL_Event& event);

}  // namespace hc
