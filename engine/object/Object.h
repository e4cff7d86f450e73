#pragma once
// Base of every engine object (game objects and components) and the weak handles that point at
// them.
#include <cstdint>
#include <string>
#include <vector>

namespace hc {

class Object;

// Slot index + generation. Slot 0 is the empty handle.
struct ObjectHandle {
    uint32_t slot = 0;
    uint32_t gen = 0;
    bool operator==(const ObjectHandle&) const = default;
    explicit operator bool() const { return slot != 0; }
};

// Process-wide table of live objects (one of the engine's documented singletons). A handle resolves
// to its object until the object is destroyed; the slot's generation then changes, so stale
// handles read empty forever, across worlds too.
class ObjectTable {
  public:
    // Inline: every Ref read comes here.
    static ObjectTable& Get() {
        static ObjectTable table;
        return table;
    }
    ObjectHandle Add(Object* obj);
    void Remove(ObjectHandle h);
    Object* Resolve(ObjectHandle h) const {
        if (h.slot == 0 || h.slot >= slots_.size()) return nullptr;
        const Slot& s = slots_[h.slot];
        return s.gen == h.gen ? s.obj : nullptr;
    }
    size_t liveCount() const { return live_; }

  private:
    struct Slot {
        Object* obj = nullptr;
        uint32_t gen = 1;
    };
    std::vector<Slot> slots_{1};
    std::vector<uint32_t> free_;
    size_t live_ = 0;
};

class Object {
  public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectHandle handle() const { return handle_; }
    // Stable id for logs and dumps (the slot index).
    uint32_t id() const { return handle_.slot; }
    // True once Destroy has been asked for (the object goes away at the end of the frame).
    bool destroyPending() const { return destroyPending_; }

  private:
    friend class World;
    ObjectHandle handle_;

  protected:
    bool destroyPending_ = false;
};

// Weak reference: reads empty once the object it points at is destroyed. Never keep raw pointers
// across frames; keep a Ref.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : h_(p ? static_cast<const Object*>(p)->handle() : ObjectHandle{}) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o) : Ref(o.get()) {}

    T* get() const { return static_cast<T*>(ObjectTable::Get().Resolve(h_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { h_ = {}; }
    ObjectHandle handle() const { return h_; }
    static Ref FromHandleUnchecked(ObjectHandle h) {
        Ref r;
        r.h_ = h;
        return r;
    }

  private:
    ObjectHandle h_;
};

}  // namespace hc
