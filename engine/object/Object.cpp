/*
 * Registers each object in the handle table for its whole lifetime, so that handles can detect a
 * destroyed object.
 */
#include "engine/object/Object.h"

#include <cassert>

namespace hc {

ObjectHandle ObjectTable::Add(Object* obj) {
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    slots_[slot].obj = obj;
    ++live_;
    return {slot, slots_[slot].gen};
}

void ObjectTable::Remove(ObjectHandle h) {
    if (h.slot == 0 || h.slot >= slots_.size()) return;
    Slot& s = slots_[h.slot];
    if (s.gen != h.gen) return;
    s.obj = nullptr;
    // Raising the generation makes old handles to this slot mismatch even after reuse; a wrap past
    // 0xFFFFFFFF restarts at 1.
    ++s.gen;
    if (s.gen == 0) s.gen = 1;
    free_.push_back(h.slot);
    --live_;
}

Object::Object() {
    handle_ = ObjectTable::Get().Add(this);
}

Object::~Object() {
    ObjectTable::Get().Remove(handle_);
}

}  // namespace hc
