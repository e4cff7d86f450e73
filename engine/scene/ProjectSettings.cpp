/*
 * Reads the project's JSON settings into a ProjectSettings and hands part of them to a World. Load
 * parses the file and passes the document to FromJson, which walks the top-level keys and gathers
 * faults in one ReadContext instead of stopping at the first. Values are written to the output as
 * they are read, so after a failure it may be partly filled. ApplyTo is a separate step that
 * checks nothing itself.
 */
#include "engine/scene/ProjectSettings.h"

#include <spdlog/fmt/fmt.h>

#include "engine/log/LogText.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/SceneReader.h"
#include "engine/world/World.h"

namespace hc {

using json = nlohmann::json;

bool ProjectSettings::Load(const std::string& path, const std::string& displayName,
                           ProjectSettings& out, std::vector<std::string>& errors) {
    json j;
    std::string err;
    if (!ReadJsonFile(path, displayName, j, err)) {
        errors.push_back(err);
        return false;
    }
    return FromJson(j, displayName, out, errors);
}

// Replaces the contents of `errors`, whereas Load appends to it when the file can't be read. An
// empty object is valid and leaves `out` as it was.
bool ProjectSettings::FromJson(const json& j, const std::string& displayName, ProjectSettings& out,
                               std::vector<std::string>& errors) {
    ReadContext c(displayName);
    if (!j.is_object()) {
        c.Error("expected an object");
        errors = c.errors();
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        auto s = c.At(it.key());
        const std::string& k = it.key();
        const json& v = it.value();
        if (k == "layers") {
            if (!v.is_object()) {
                c.Error("expected an object of layer number -> name");
                continue;
            }
            for (auto l = v.begin(); l != v.end(); ++l) {
                auto s2 = c.At(l.key());
                int n = -1;
                try {
                    n = std::stoi(l.key());
                } catch (...) {
                }
                // The round trip through to_string admits just the plain spelling: "07" gives 7,
                // then "7", and is refused, as is "3x", which stoi reads as 3. A key on which stoi
                // throws leaves n at -1.
                if (n < 0 || n > 31 || std::to_string(n) != l.key())
                    c.Error("expected a layer number 0..31");
                else if (!l.value().is_string())
                    c.Error("expected a layer name");
                else
                    out.layers.push_back({n, l.value().get<std::string>()});
            }
        } else if (k == "tags") {
            Codec<std::vector<std::string>>::Read(v, out.tags, c);
        } else if (k == "stepTime") {
            Codec<float>::Read(v, out.stepTime, c);
            // Written as a negated range so that NaN, which fails both comparisons, is refused
            // too.
            if (!(out.stepTime >= kMinStepTime && out.stepTime <= kMaxStepTime))
                c.Error(fmt::format("expected a physics step from {} to {} seconds, got {}",
                                    kMinStepTime, kMaxStepTime, JsonGot(v)));
        } else if (k == "frameRate") {
            Codec<int>::Read(v, out.frameRate, c);
            if (out.frameRate < 1 || out.frameRate > 1000)
                c.Error("expected a frame rate from 1 to 1000, got " + JsonGot(v));
        } else if (k == "inputMap") {
            Codec<std::string>::Read(v, out.inputMap, c);
        } else if (k == "buildList") {
            if (!v.is_array()) {
                c.Error("expected a list of { \"index\", \"name\", \"path\" }");
                continue;
            }
            for (size_t i = 0; i < v.size(); ++i) {
                auto s2 = c.At(i);
                const json& e = v[i];
                c.WarnUnknownMembers(e, {"index", "name", "path"}, "a build-list entry");
                // contains() has to come before each lookup, because operator[] on a const object
                // needs the key to exist.
                if (!e.is_object() || !e.contains("index") || !JsonInteger(e["index"], 0, 9999) ||
                    !e.contains("name") || !e["name"].is_string() || !e.contains("path") ||
                    !e["path"].is_string()) {
                    c.Error(
                        "expected { \"index\": number 0..9999, \"name\": string, \"path\": "
                        "string }");
                    continue;
                }
                BuildEntry b{e["index"].get<int>(), e["name"].get<std::string>(),
                             e["path"].get<std::string>()};
                // Index and name must both be unique, as FindBuildEntry returns the first match.
                // After (0, "A") and (1, "B"), an entry (0, "B") clashes with both and gives two
                // errors.
                for (auto& other : out.buildList)
                    if (other.index == b.index || other.name == b.name)
                        c.Error("build number " + std::to_string(b.index) + " or name '" +
                                ShowInput(b.name) + "' is used twice");
                out.buildList.push_back(b);
            }
        } else {
            c.Error("unknown setting");
        }
    }
    errors = c.errors();
    return errors.empty();
}

// An empty tag list leaves the world's tags alone, while an empty build list replaces the one
// there. frameRate and inputMap are not passed on here.
void ProjectSettings::ApplyTo(World& w) const {
    for (auto& [n, name] : layers) w.layers().SetLayerName(n, name);
    if (!tags.empty()) w.layers().SetTags(tags);
    w.time().stepTime = stepTime;
    w.scenes().SetBuildList(buildList);
}

}  // namespace hc
