#pragma once
// State carried while reading, writing and copying reflected fields: the JSON path for error
// messages, reference fix-ups resolved after a whole file is read, and the map from template
// objects to their copies.
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/object/Object.h"

namespace hc {

class SceneObject;

class ReadContext {
  public:
    explicit ReadContext(std::string file) : file_(std::move(file)) {}

    const std::string& file() const { return file_; }

    // Pushes one JSON path segment for the lifetime of the scope.
    class Scope {
      public:
        Scope(ReadContext& c, std::string seg) : c_(c) { c_.path_.push_back(std::move(seg)); }
        ~Scope() { c_.path_.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        ReadContext& c_;
    };
    // Member names are escaped and cut as in log lines (they come from the file).
    Scope At(std::string_view key);
    Scope At(size_t index) { return Scope(*this, std::to_string(index)); }
    // JSON pointer of the current place, e.g. "/objects/0/components/1/speed".
    std::string Pointer() const;

    // Records one error: "<file>: <pointer>: <what>".
    void Error(std::string_view what);
    // Logs one warning line in the same form at once (the read goes on).
    void Warn(std::string_view what);
    // Warns once for each member of the object `j` not in `known` ("unknown member of <what>").
    void WarnUnknownMembers(const nlohmann::json& j, std::initializer_list<std::string_view> known,
                            std::string_view what);
    void ErrorAt(const std::string& pointer, std::string_view what);
    bool ok() const { return errors_.empty(); }
    const std::vector<std::string>& errors() const { return errors_; }

    // Object whose component is being read (relative references start here).
    SceneObject* holder = nullptr;
    // Root for absolute references ("/A/B"); null = the roots of the file being read.
    std::function<SceneObject*(std::string_view path)> resolveAbsolute;

    // A reference waiting for the whole file to exist. `assign` gets the object the path names and
    // the component name (may be empty); it returns an error text, or empty on success.
    struct Fixup {
        std::string ref;
        std::string component;
        SceneObject* holder = nullptr;
        std::string pointer;
        std::function<std::string(SceneObject*, const std::string&)> assign;
    };
    void AddFixup(std::string ref, std::string component,
                  std::function<std::string(SceneObject*, const std::string&)> assign);
    std::vector<Fixup>& fixups() { return fixups_; }

    // Loads (once) a template file and returns its dormant root object, for fields that name a
    // template: { "template": "templates/bullet.json" }.
    std::function<SceneObject*(const std::string& path, std::string& error)> templateLoader;

  private:
    std::string file_;
    std::vector<std::string> path_;
    std::vector<std::string> errors_;
    std::vector<Fixup> fixups_;
};

class WriteContext {
  public:
    // Reference text of an object for dumps: its path, or null.
    bool includeState = true;
};

// Source object -> copy, for remapping references inside an instantiated template.
class RemapContext {
  public:
    void Add(const Object* from, Object* to) { map_[from] = to; }
    Object* Find(const Object* from) const {
        auto it = map_.find(from);
        return it == map_.end() ? nullptr : it->second;
    }

  private:
    std::unordered_map<const Object*, Object*> map_;
};

}  // namespace hc
