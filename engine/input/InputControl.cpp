/*
 * Converts the names designers write for keys, mouse buttons and gamepad buttons into one integer
 * index, and an index back into a name for messages. FromName lower-cases its input, then branches
 * on the "mouse " and "gamepad " prefixes; other text goes to SDL's key name lookup after the
 * aliases are applied. KnownKeyNames runs Name and FromName against each other, so a change to
 * either can change the keys it lists.
 */
#include "engine/input/InputControl.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

namespace hc::input_control {
namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Names whose SDL spelling differs from the one designers use.
struct Alias {
    const char* ours;
    const char* sdl;
};
constexpr Alias kAliases[] = {
    {"page up", "PageUp"}, {"page down", "PageDown"},     {"enter", "Return"},
    {"esc", "Escape"},     {"left control", "Left Ctrl"}, {"right control", "Right Ctrl"},
    {"[+]", "Keypad +"},   {"[-]", "Keypad -"},           {"[*]", "Keypad *"},
    {"[/]", "Keypad /"},   {"[.]", "Keypad ."},           {"[enter]", "Keypad Enter"},
};

// Accepts the text only if from_chars consumes it to the end and the number lies in 0 to count -
// 1. With count 8, "7" gives 7, while "8", "1x" and an empty text give nothing.
std::optional<int> ParseIndex(std::string_view digits, int count) {
    int value = -1;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc{} || end != digits.data() + digits.size() || value < 0 || value >= count)
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<InputControl> FromName(std::string_view name) {
    const std::string lower = Lower(name);
    if (lower.empty()) return std::nullopt;
    if (lower.rfind("mouse ", 0) == 0) {
        auto index = ParseIndex(std::string_view(lower).substr(6), kMouseButtonCount);
        if (!index) return std::nullopt;
        return MouseButton(*index);
    }
    if (lower.rfind("gamepad ", 0) == 0) {
        const std::string button = lower.substr(8);
        SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(button.c_str());
        if (b == SDL_CONTROLLER_BUTTON_INVALID || static_cast<int>(b) >= kGamepadButtonCount)
            return std::nullopt;
        return GamepadButton(b);
    }
    std::string sdlName = lower;
    for (const Alias& a : kAliases)
        if (lower == a.ours) sdlName = a.sdl;
    // Keypad digits: "[0]" .. "[9]".
    if (lower.size() == 3 && lower[0] == '[' && lower[2] == ']' && std::isdigit(lower[1]))
        sdlName = std::string("Keypad ") + lower[1];
    // SDL ignores case when it compares key names, so the lower-cased "left shift" still finds
    // "Left Shift".
    SDL_Scancode code = SDL_GetScancodeFromName(sdlName.c_str());
    if (code == SDL_SCANCODE_UNKNOWN || code >= kKeyCount) return std::nullopt;
    return static_cast<InputControl>(code);
}

std::string Name(InputControl control) {
    if (control >= kFirstGamepad && control < kCount) {
        const char* s =
            SDL_GameControllerGetStringForButton(SDL_GameControllerButton(control - kFirstGamepad));
        // SDL returns null for a slot it has no button for, and a null pointer must not reach the
        // string concatenation.
        return std::string("gamepad ") + (s ? s : "?");
    }
    if (control >= kFirstMouse && control < kFirstGamepad)
        return "mouse " + std::to_string(control - kFirstMouse);
    if (control >= 0 && control < kKeyCount) {
        std::string lower = Lower(SDL_GetScancodeName(SDL_Scancode(control)));
        if (lower == "pageup") return "page up";
        if (lower == "pagedown") return "page down";
        return lower;
    }
    return "?";
}

std::string KnownKeyNames() {
    std::string out;
    for (InputControl c = 0; c < kKeyCount; ++c) {
        const std::string name = Name(c);
        // Lists a key only if its name leads back to the same index. That drops unnamed scancodes
        // and, where two scancodes share a name, the one FromName does not return.
        if (name.empty() || FromName(name) != c) continue;
        out += out.empty() ? "" : ", ";
        out += "\"" + name + "\"";
    }
    return out + ", \"mouse 0\" .. \"mouse " + std::to_string(kMouseButtonCount - 1) +
           "\", \"gamepad a\", \"gamepad start\", ...";
}

// SDL numbers the middle button 2 and the right one 3, the reverse of our order. From 4 up the
// index is one less: 4 gives 3, 8 gives 7, and 9 gives -1 because there are only eight slots.
int MouseIndexFromSdl(int sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return sdlButton >= 4 && sdlButton - 1 < kMouseButtonCount ? sdlButton - 1 : -1;
    }
}

}  // namespace hc::input_control
