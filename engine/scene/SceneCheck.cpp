/*
 * Builds a scene or template in a throwaway dormant scene, collects what goes wrong and removes
 * the objects again. CheckSceneFile only loads the text; CheckSceneText runs SceneReader through
 * Begin, BuildSome and Finish, then lets CheckComponents call the types' own checks. Reader
 * errors, captured log lines and check results are merged through Add, which drops repeats.
 */
#include "engine/scene/SceneCheck.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/json/JsonRead.h"
#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneReader.h"
#include "engine/world/World.h"

namespace hc {

namespace {

// Splits the text at line breaks and keeps the first copy of each line, in order of arrival.
void Add(std::vector<std::string>& faults, const std::string& text) {
    // A template's own errors come back as several lines in one text.
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && std::find(faults.begin(), faults.end(), line) == faults.end())
            faults.push_back(line);
}

void CheckComponents(SceneObject& root, const std::string& file, std::vector<std::string>& faults) {
    root.VisitTree(true, [&](const SceneObject& g) {
        for (const auto& c : g.components()) {
            // A check may sit on any class of the inheritance chain, so the walk goes up through
            // the bases. Each gets a pointer converted by its own fromComponent, while the message
            // names the component's actual type.
            for (const TypeInfo* t = c->type(); t; t = t->base) {
                if (!t->check) continue;
                std::vector<std::string> found;
                t->check(t->fromComponent(c.get()), found);
                for (const std::string& f : found)
                    Add(faults,
                        file + ": object '" + g.path() + "', " + c->type()->name + ": " + f);
            }
        }
        return true;
    });
}

}  // namespace

std::vector<std::string> CheckSceneFile(World& world, const std::string& path,
                                        const std::string& displayName) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {displayName + ": cannot open the file"};
    std::stringstream text;
    text << in.rdbuf();
    return CheckSceneText(world, text.str(), displayName);
}

std::vector<std::string> CheckSceneText(World& world, std::string_view text,
                                        const std::string& displayName) {
    std::vector<std::string> faults;
    Log::Capture capture;  // warnings while reading (unknown members) are faults here
    JsonParseResult parsed = ParseJsonText(text, displayName);
    if (!parsed.ok()) return {parsed.error};

    Scene scene;
    scene.dormant = true;
    scene.path = displayName;
    SceneReader reader(world, &scene, displayName);
    if (reader.Begin(parsed.value)) {
        reader.BuildSome(static_cast<size_t>(-1));
        // False keeps the objects when a reference is broken, so the component checks can still
        // run on them. That makes the Discard below necessary: the objects were built into
        // `scene`, which ends with this function.
        reader.Finish(false);
        const bool isTemplate = displayName.find("templates/") != std::string::npos;
        if (isTemplate && reader.roots().size() != 1)
            Add(faults, LoadErrorLine(displayName, "/objects",
                                      "expected exactly one root object in a template"));
        for (SceneObject* root : reader.roots()) CheckComponents(*root, displayName, faults);
        reader.Discard();
    }
    std::vector<std::string> all = reader.errors();
    for (const LogLine& line : capture.Lines())
        if (line.level != LogLevel::Info) all.push_back(line.text);
    all.insert(all.end(), faults.begin(), faults.end());
    // `all` now holds a copy, so `faults` is emptied and reused for the merged list.
    faults.clear();
    for (const std::string& f : all) Add(faults, f);
    return faults;
}

}  // namespace hc
