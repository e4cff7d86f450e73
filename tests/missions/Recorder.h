#pragma once
// Target of designer events in tests: records each call's note in order.
#include <string>
#include <vector>

#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc::test {

class Recorder : public Component {
    HC_TYPE(Recorder)
  public:
    std::vector<std::string> notes;
    void Note(std::string s) { notes.push_back(std::move(s)); }
    static void Reflect(TypeBuilder<Recorder>& b) {
        b.Base<Component>().Method("Note", &Recorder::Note);
    }
};

}  // namespace hc::test
