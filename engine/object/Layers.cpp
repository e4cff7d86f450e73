/*
 * Maps the 32 layer slots to names and back, and keeps a tag list that retains its two built-in
 * tags.
 */
#include "engine/object/Layers.h"

#include <algorithm>

namespace hc {

Layers::Layers() {
    names_[0] = "General";
    tags_ = {"MainCamera", "Player"};
}

int Layers::LayerByName(std::string_view name) const {
    // Unnamed slots hold empty strings, so an empty query would otherwise match the first of them.
    if (name.empty()) return -1;
    for (int i = 0; i < 32; ++i)
        if (names_[static_cast<size_t>(i)] == name) return i;
    return -1;
}

const std::string& Layers::LayerName(int layer) const {
    static const std::string empty;
    if (layer < 0 || layer >= 32) return empty;
    return names_[static_cast<size_t>(layer)];
}

void Layers::SetLayerName(int layer, std::string name) {
    if (layer >= 0 && layer < 32) names_[static_cast<size_t>(layer)] = std::move(name);
}

LayerMask Layers::MaskOf(const std::vector<std::string>& names, std::string* unknown) const {
    LayerMask m;
    for (const auto& n : names) {
        int l = LayerByName(n);
        if (l < 0) {
            // Only the first unknown name is kept, provided the caller passed in an empty string.
            if (unknown && unknown->empty()) *unknown = n;
            continue;
        }
        // Layers 0 and 5 give 1 | 32 = 33.
        m.value |= 1u << l;
    }
    return m;
}

std::vector<std::string> Layers::MaskNames(LayerMask m) const {
    std::vector<std::string> out;
    // A set bit whose slot has no name is listed by its number.
    for (int i = 0; i < 32; ++i)
        if (m.Contains(i))
            out.push_back(names_[static_cast<size_t>(i)].empty() ? std::to_string(i)
                                                                 : names_[static_cast<size_t>(i)]);
    return out;
}

void Layers::SetTags(std::vector<std::string> t) {
    tags_ = std::move(t);
    // The new list replaces the old one, so missing built-ins are appended again.
    for (const char* builtin : {"MainCamera", "Player"})
        if (!HasTag(builtin)) tags_.push_back(builtin);
}

bool Layers::HasTag(std::string_view t) const {
    return std::find(tags_.begin(), tags_.end(), t) != tags_.end();
}

}  // namespace hc
