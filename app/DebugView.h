#pragma once
// What the debug view (F3) draws on top of the colliders and trigger volumes: the road graph.
namespace hc {
class World;
class RenderSystem;
void AddGameDebugDrawing(World& world, RenderSystem& render);
}  // namespace hc
