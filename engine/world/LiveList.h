#pragma once
// Live components in the order they went live. A component that goes off leaves an empty slot
// (null), so a loop over a list may run while components go on (appended) and off (emptied)
// inside it. The slots are closed at the end of a frame once they make up a good share of the
// list: closing them costs a pass over the whole list, which a few removals a frame from a long
// list would otherwise pay every frame.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/log/Assert.h"

namespace hc {

class Component;

class LiveList {
  public:
    // `order` must grow from one Add to the next (the world's go-live counter).
    void Add(Component* c, uint64_t order) {
        HC_ASSERT(order_.empty() || order > order_.back(), "live lists grow in go-live order");
        items_.push_back(c);
        order_.push_back(order);
    }
    void Remove(const Component* c, uint64_t order) {
        auto it = std::lower_bound(order_.begin(), order_.end(), order);
        if (it == order_.end() || *it != order) return;
        Component*& slot = items_[static_cast<size_t>(it - order_.begin())];
        if (!slot) return;  // emptied already
        HC_ASSERT(slot == c, "a go-live order belongs to one component");
        slot = nullptr;
        ++holes_;
    }
    // Closes the empty slots if there are enough of them to be worth a pass (`always`: any).
    void Compact(bool always = false) {
        if (holes_ == 0 || (!always && holes_ * kHoleShare < items_.size())) return;
        holes_ = 0;
        size_t out = 0;
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i]) {
                items_[out] = items_[i];
                order_[out] = order_[i];
                ++out;
            }
        items_.resize(out);
        order_.resize(out);
    }
    // Null entries are components that went off (and have not been closed up yet).
    const std::vector<Component*>& items() const { return items_; }
    const std::vector<uint64_t>& orders() const { return order_; }
    // The live components, empty slots not counted.
    size_t size() const { return items_.size() - holes_; }
    size_t holes() const { return holes_; }

  private:
    // Slots are closed once at least one in this many is empty.
    static constexpr size_t kHoleShare = 8;
    std::vector<Component*> items_;
    std::vector<uint64_t> order_;
    size_t holes_ = 0;
};

// The live components of one type (and its subtypes) as that type; skips emptied slots. The list
// is read afresh on each step, so components that go live during a loop are visited too.
template <class T>
class LiveOf {
  public:
    explicit LiveOf(const LiveList& list) : list_(&list) {}
    class Iterator {
      public:
        Iterator(const std::vector<Component*>* v, size_t i) : v_(v), i_(i) { Skip(); }
        T* operator*() const { return static_cast<T*>((*v_)[i_]); }
        Iterator& operator++() {
            ++i_;
            Skip();
            return *this;
        }
        // The end is wherever the list ends now.
        bool operator!=(const Iterator&) const { return i_ < v_->size(); }

      private:
        void Skip() {
            while (i_ < v_->size() && !(*v_)[i_]) ++i_;
        }
        const std::vector<Component*>* v_;
        size_t i_;
    };
    Iterator begin() const { return {&list_->items(), 0}; }
    Iterator end() const { return {&list_->items(), list_->items().size()}; }
    size_t size() const { return list_->size(); }

  private:
    const LiveList* list_;
};

}  // namespace hc
