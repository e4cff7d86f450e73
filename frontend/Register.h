#pragma once

namespace hc {

// Registers the front-end components (splash and loading screens, no-internet alert) for scenes.
void RegisterFrontendComponents();

}  // namespace hc
