#pragma once
// Bullet's hashed pair cache, with each proxy's partners kept on the side. Bullet finds the pairs
// of one proxy by going through every pair there is: each body that starts a step with fresh
// contacts and each object leaving the world cost a pass over all the city's pairs. Here they
// cost the proxy's own pairs only, touched in the same order as that pass would touch them, so
// the pair list, the contact manifolds and everything solved from them come out the same.
#include <btBulletCollisionCommon.h>

#include <unordered_map>
#include <vector>

namespace hc {

ATTRIBUTE_ALIGNED16(class) IndexedPairCache : public btHashedOverlappingPairCache {
  public:
    BT_DECLARE_ALIGNED_ALLOCATOR();

    IndexedPairCache();
    IndexedPairCache(const IndexedPairCache&) = delete;
    IndexedPairCache& operator=(const IndexedPairCache&) = delete;

    // Drops the contact state (the algorithms and their manifolds) of every pair of `proxy`.
    void cleanProxyFromPairs(btBroadphaseProxy * proxy, btDispatcher * dispatcher) override;
    // Removes every pair of `proxy`.
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy * proxy, btDispatcher * dispatcher)
        override;
    // Someone else's listener for added and removed pairs is told on, after the index.
    void setInternalGhostPairCallback(btOverlappingPairCallback * callback) override;

    // How many pairs `proxy` is in.
    int PairCount(const btBroadphaseProxy* proxy) const;

  private:
    class Notes : public btOverlappingPairCallback {
      public:
        explicit Notes(IndexedPairCache& cache) : cache_(cache) {}
        btBroadphasePair* addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) override;
        void* removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b,
                                    btDispatcher* dispatcher) override;
        void removeOverlappingPairsContainingProxy(btBroadphaseProxy*, btDispatcher*) override {}

      private:
        IndexedPairCache& cache_;
    };

    void Link(btBroadphaseProxy * a, btBroadphaseProxy * b);
    void Unlink(btBroadphaseProxy * a, btBroadphaseProxy * b);
    // Places in the pair array of the pairs of `proxy`, ascending, into `out`.
    void PlacesOf(btBroadphaseProxy * proxy, std::vector<int> & out);

    Notes notes_;
    btOverlappingPairCallback* outer_ = nullptr;
    std::unordered_map<const btBroadphaseProxy*, std::vector<btBroadphaseProxy*>> partners_;
    std::vector<int> places_;  // scratch, kept to spare allocations
};

}  // namespace hc
