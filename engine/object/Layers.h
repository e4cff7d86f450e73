#pragma once
// The 32 named layers and the tags of the project, and layer masks built from them.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hc {

struct LayerMask {
    uint32_t value = 0;
    constexpr LayerMask() = default;
    constexpr explicit LayerMask(uint32_t v) : value(v) {}
    bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
    static constexpr LayerMask Everything() { return LayerMask(0xFFFFFFFFu); }
    static LayerMask FromLayer(int layer) {
        return LayerMask(layer >= 0 && layer < 32 ? 1u << layer : 0u);
    }
    bool operator==(const LayerMask&) const = default;
};

// Layer and tag names of the project (from assets/project.json). Owned by the world.
class Layers {
  public:
    Layers();
    // -1 when no layer has that name.
    int LayerByName(std::string_view name) const;
    const std::string& LayerName(int layer) const;
    void SetLayerName(int layer, std::string name);
    // Mask of the named layers; unknown names are skipped and reported through `unknown`.
    LayerMask MaskOf(const std::vector<std::string>& names, std::string* unknown = nullptr) const;
    std::vector<std::string> MaskNames(LayerMask m) const;

    const std::vector<std::string>& tags() const { return tags_; }
    void SetTags(std::vector<std::string> t);
    bool HasTag(std::string_view t) const;

  private:
    std::array<std::string, 32> names_;
    std::vector<std::string> tags_;
};

}  // namespace hc
