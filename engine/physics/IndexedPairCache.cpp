#include "engine/physics/IndexedPairCache.h"

#include <algorithm>

namespace hc {

IndexedPairCache::IndexedPairCache() : notes_(*this) {
    m_ghostPairCallback = &notes_;
}

void IndexedPairCache::setInternalGhostPairCallback(btOverlappingPairCallback* callback) {
    outer_ = callback;
}

btBroadphasePair* IndexedPairCache::Notes::addOverlappingPair(btBroadphaseProxy* a,
                                                              btBroadphaseProxy* b) {
    cache_.Link(a, b);
    if (cache_.outer_) cache_.outer_->addOverlappingPair(a, b);
    return nullptr;
}

void* IndexedPairCache::Notes::removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b,
                                                     btDispatcher* dispatcher) {
    cache_.Unlink(a, b);
    if (cache_.outer_) cache_.outer_->removeOverlappingPair(a, b, dispatcher);
    return nullptr;
}

void IndexedPairCache::Link(btBroadphaseProxy* a, btBroadphaseProxy* b) {
    partners_[a].push_back(b);
    partners_[b].push_back(a);
}

void IndexedPairCache::Unlink(btBroadphaseProxy* a, btBroadphaseProxy* b) {
    const auto drop = [this](btBroadphaseProxy* from, btBroadphaseProxy* other) {
        auto it = partners_.find(from);
        if (it == partners_.end()) return;
        std::vector<btBroadphaseProxy*>& list = it->second;
        auto at = std::find(list.begin(), list.end(), other);
        if (at != list.end()) {
            *at = list.back();
            list.pop_back();
        }
        // A proxy without pairs leaves the index: a new one may come at its address.
        if (list.empty()) partners_.erase(it);
    };
    drop(a, b);
    drop(b, a);
}

int IndexedPairCache::PairCount(const btBroadphaseProxy* proxy) const {
    auto it = partners_.find(proxy);
    return it == partners_.end() ? 0 : static_cast<int>(it->second.size());
}

void IndexedPairCache::PlacesOf(btBroadphaseProxy* proxy, std::vector<int>& out) {
    out.clear();
    auto it = partners_.find(proxy);
    if (it == partners_.end()) return;
    const btBroadphasePair* first = getOverlappingPairArrayPtr();
    for (btBroadphaseProxy* other : it->second)
        if (const btBroadphasePair* p = findPair(proxy, other))
            out.push_back(static_cast<int>(p - first));
    std::sort(out.begin(), out.end());
}

void IndexedPairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    // Cleaning leaves the pair array as it is: going up it touches them as the full pass does.
    PlacesOf(proxy, places_);
    btBroadphasePairArray& pairs = getOverlappingPairArray();
    for (int place : places_) cleanOverlappingPair(pairs[place], dispatcher);
}

void IndexedPairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy,
                                                             btDispatcher* dispatcher) {
    // A removal moves the last pair into the freed place. The full pass, going up the array,
    // looks at that place again; so does this when the moved pair is one of the proxy's too
    // (it is then the last of the places, the highest).
    std::vector<int>& places = places_;
    PlacesOf(proxy, places);
    btBroadphasePairArray& pairs = getOverlappingPairArray();
    size_t next = 0;
    while (next < places.size()) {
        const int place = places[next];
        const int last = pairs.size() - 1;
        btBroadphasePair& p = pairs[place];
        removeOverlappingPair(p.m_pProxy0, p.m_pProxy1, dispatcher);
        if (place != last && places.size() > next + 1 && places.back() == last)
            places.pop_back();  // now at `place`: looked at again
        else
            ++next;
    }
}

}  // namespace hc
