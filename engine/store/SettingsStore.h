#pragma once
// The saved-progress store: integers under string keys that survive a restart of the game.
// Reads come from memory; writes are batched and reach storage at EndFrame (one transaction a
// frame) and on Save. Main thread only.
#include <algorithm>
#include <climits>
#include <map>
#include <string>
#include <string_view>

namespace hc {

class SettingsStore {
  public:
    virtual ~SettingsStore() = default;

    // The value stored under `key`, or `def` when the key was never written (or was deleted).
    virtual int GetInt(std::string_view key, int def = 0) const = 0;
    // Stores `value` under `key`; visible to reads at once, persisted at the next EndFrame.
    virtual void SetInt(std::string_view key, int value) = 0;
    // Adds `delta` to the value under `key` (or to `def`), saturating at the int limits: coins
    // at 2147483647 stay there instead of wrapping round. Returns the stored value.
    int AddInt(std::string_view key, int delta, int def = 0) {
        const long long sum = static_cast<long long>(GetInt(key, def)) + delta;
        const int value = static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
        SetInt(key, value);
        return value;
    }
    // Removes `key`; reads return their default again. No effect when absent.
    virtual void DeleteKey(std::string_view key) = 0;
    virtual bool HasKey(std::string_view key) const = 0;
    // Removes every key (tests and developer tools; the game never resets progress).
    virtual void DeleteAll() = 0;
    // Every key and value, sorted by key (state dumps).
    virtual std::map<std::string, int> All() const = 0;

    // Commits this frame's pending writes in one transaction. Call once at the end of each frame.
    virtual void EndFrame() = 0;
    // Writes everything pending to storage now (the consent save); also done on destruction.
    virtual void Save() = 0;
};

}  // namespace hc
