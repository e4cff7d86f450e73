#pragma once
// Every key of the saved-progress store. All values are 32-bit integers; a key that was never
// written reads as the default noted here (0 unless said otherwise).
#include <string>
#include <string_view>

namespace hc::prefs {

inline constexpr std::string_view kFirstRun = "FirstRun";  // 1 once the sound key is set up
inline constexpr std::string_view kAudio = "audio";        // 1 = sound on, anything else = off
inline constexpr std::string_view kCoins = "Coins";        // coin total, may go negative
inline constexpr std::string_view kCurrentLevel = "CurrentLevel";    // 0-based level of the mode
inline constexpr std::string_view kUnlockedLevel = "UnlockedLevel";  // mission unlocks, capped 4
inline constexpr std::string_view kUnlockLevels = "unlockLevels";    // level progress counter
inline constexpr std::string_view kCrime = "Crime";          // mode: 0 standard, 1 crime, 2 story
inline constexpr std::string_view kCharacter = "Character";  // + 0-based hero position: owned
inline constexpr std::string_view kSelectedCharacter = "SelectedCharacter";  // 1-based; 0 none
inline constexpr std::string_view kSky = "sky";                              // 1 = night chosen
inline constexpr std::string_view kSkyDay = "skyDay";                        // 1 = day chosen
inline constexpr std::string_view kConsentGiven = "AC_ConsentGiven";
inline constexpr std::string_view kConsentGdpr = "AC_ConsentGDPR";  // read with default 1
inline constexpr std::string_view kConsentCcpa = "AC_ConsentCCPA";

// Ownership key of the hero at 0-based `position`: the prefix and the decimal position with no
// separator ("Character0", "Character12").
inline std::string CharacterKey(std::string_view prefix, int position) {
    return std::string(prefix) + std::to_string(position);
}
// "unlock1" ... "unlock9": hero `n` bought with coins.
inline std::string UnlockKey(int n) {
    return "unlock" + std::to_string(n);
}

}  // namespace hc::prefs
