#pragma once
// A world drawn into a hidden window, for tests of the render system. Tests skip when the machine
// can give no GL context.
#include <string>

#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/world/World.h"

namespace hc::test {

struct DrawnWorld {
    RenderDevice device;  // outlives the world, whose render system holds GL objects
    World world;
    RenderSystem* render = nullptr;

    // Opens the window; false when there is no GL context (see device.Error()).
    bool Open(const char* title, int width, int height) {
        return device.Open(title, width, height, false, true);
    }
    // Starts the render system; false with `error` set.
    bool StartRendering(std::string* error) {
        render = &world.GetOrAddSystem<RenderSystem>(device);
        return render->Init(error);
    }
    // A camera 6 m in front of the origin, looking at it.
    Camera* AddEye() {
        SceneObject* eye = world.CreateObject("Eye");
        eye->transform().SetPosition({0, 0, -6});
        return eye->Add<Camera>();
    }
};

}  // namespace hc::test
