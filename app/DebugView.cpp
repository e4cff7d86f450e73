/*
 * Adds a render hook that overlays the road graph: a small box for each Node, a line to its
 * successor, and a larger box for each WaysControl. The hook searches the world each time it runs,
 * so it follows scene changes, and the world must outlive it. Without HC_HAS_CITY the function
 * does nothing.
 */
#include "app/DebugView.h"

#include "engine/render/RenderSystem.h"
#include "engine/world/World.h"
#if HC_HAS_CITY
#include "vehicles/Node.h"
#include "vehicles/WaysControl.h"
#endif

namespace hc {

void AddGameDebugDrawing([[maybe_unused]] World& world, [[maybe_unused]] RenderSystem& render) {
#if HC_HAS_CITY
    World* w = &world;
    render.AddDebugHook([w](Renderer& r) {
        // Added to both ends of a link, so the line keeps its slope while standing 0.3 above the
        // nodes.
        const Vec3 lift{0, 0.3f, 0};
        const Color lane{0.2f, 0.9f, 1, 1}, junction{1, 0.9f, 0.1f, 1};
        for (Node* n : w->FindAll<Node>()) {
            Vec3 p = n->transform().position() + lift;
            r.SubmitWireBox(p, Vec3{0.4f}, math::kIdentity, lane);
            // A node without a successor gets its box but no line.
            if (Transform* next = n->nextNode.get())
                r.SubmitDebugLine(p, next->position() + lift, lane);
        }
        for (WaysControl* j : w->FindAll<WaysControl>())
            r.SubmitWireBox(j->transform().position() + lift, Vec3{1.5f}, math::kIdentity,
                            junction);
    });
#endif
}

}  // namespace hc
