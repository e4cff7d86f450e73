/*
 * Keeps settings in a map whose std::less<> comparator lets lookups take a string_view without
 * building a std::string.
 */
#include "engine/store/MemorySettingsStore.h"

namespace hc {

int MemorySettingsStore::GetInt(std::string_view key, int def) const {
    auto it = values_.find(key);
    return it == values_.end() ? def : it->second;
}

void MemorySettingsStore::SetInt(std::string_view key, int value) {
    values_.insert_or_assign(std::string(key), value);
}

void MemorySettingsStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    // Erasing end() is undefined, so an absent key must be skipped here.
    if (it != values_.end()) values_.erase(it);
}

bool MemorySettingsStore::HasKey(std::string_view key) const {
    return values_.contains(key);
}

}  // namespace hc
