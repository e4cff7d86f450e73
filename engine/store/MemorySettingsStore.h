#pragma once
// A settings store kept in memory only, for tests and tools; nothing survives the object.
#include "engine/store/SettingsStore.h"

namespace hc {

class MemorySettingsStore final : public SettingsStore {
  public:
    int GetInt(std::string_view key, int def = 0) const override;
    void SetInt(std::string_view key, int value) override;
    void DeleteKey(std::string_view key) override;
    bool HasKey(std::string_view key) const override;
    void DeleteAll() override { values_.clear(); }
    std::map<std::string, int> All() const override { return {values_.begin(), values_.end()}; }
    void EndFrame() override {}
    void Save() override {}

  private:
    std::map<std::string, int, std::less<>> values_;
};

}  // namespace hc
