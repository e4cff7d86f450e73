/*
 * Tracks the current place in a JSON document and reports problems against it. A caller keeps the
 * scope from At in a named variable while it reads a value, so errors, warnings and fix-ups take
 * their pointer from the segments pushed at that moment. Errors collect in the context, while
 * warnings go straight to the log.
 */
#include "engine/reflect/Context.h"

#include "engine/json/JsonRead.h"
#include "engine/log/Log.h"

namespace hc {

ReadContext::Scope ReadContext::At(std::string_view key) {
    // PointerChild gives "/<escaped key>"; the path keeps the segment without its slash.
    return Scope(*this, PointerChild("", key).substr(1));
}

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
    errors_.push_back(LoadErrorLine(file_, pointer, what));
}

void ReadContext::Warn(std::string_view what) {
    Log::Write(LogLevel::Warning, LoadErrorLine(file_, Pointer(), what));
}

void ReadContext::WarnUnknownMembers(const nlohmann::json& j,
                                     std::initializer_list<std::string_view> known,
                                     std::string_view what) {
    if (!j.is_object()) return;
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = false;
        for (std::string_view k : known) ok = ok || it.key() == k;
        if (ok) continue;
        // The scope ends the warning's path with this member's name and drops it before the next
        // member.
        auto s = At(it.key());
        Warn("unknown member of " + std::string(what) + " (ignored)");
    }
}

void ReadContext::AddFixup(std::string ref, std::string component,
                           std::function<std::string(SceneObject*, const std::string&)> assign) {
    // Holder and pointer are captured now, because the scopes will have popped their segments by
    // the time the fix-up is resolved.
    fixups_.push_back({std::move(ref), std::move(component), holder, Pointer(), std::move(assign)});
}

}  // namespace hc
