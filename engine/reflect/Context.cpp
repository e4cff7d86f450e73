#include "engine/reflect/Context.h"

namespace hc {

std::string ReadContext::Pointer() const {
    if (path_.empty()) return "/";
    std::string out;
    for (const auto& s : path_) {
        out += '/';
        out += s;
    }
    return out;
}

void ReadContext::Error(std::string_view what) {
    ErrorAt(Pointer(), what);
}

void ReadContext::ErrorAt(const std::string& pointer, std::string_view what) {
    errors_.push_back(file_ + ": " + pointer + ": " + std::string(what));
}

void ReadContext::AddFixup(std::string ref, std::string component,
                           std::function<std::string(SceneObject*, const std::string&)> assign) {
    fixups_.push_back({std::move(ref), std::move(component), holder, Pointer(), std::move(assign)});
}

}  // namespace hc
