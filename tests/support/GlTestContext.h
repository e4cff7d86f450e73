#pragma once
// One hidden window with a renderer, shared by the GL tests of a test suite. Tests skip (with the
// reason) when the machine can give no GL context.
#include <memory>
#include <string>

#include "engine/render/RenderDevice.h"
#include "engine/render/Renderer.h"

namespace hc::test {

class GlTestContext {
  public:
    // Opens the window and the renderer; returns why they are not there ("" when they are).
    std::string Open(const char* title, int width, int height, int shadowMapSize) {
        device = std::make_unique<RenderDevice>();
        if (!device->Open(title, width, height, false, true)) return device->Error();
        renderer = std::make_unique<Renderer>();
        if (!renderer->Init(shadowMapSize)) return "renderer: " + renderer->Error();
        return "";
    }
    void Close() {
        renderer.reset();
        device.reset();
    }
    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<Renderer> renderer;
};

}  // namespace hc::test
