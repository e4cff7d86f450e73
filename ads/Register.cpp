#include "ads/Register.h"

#include "engine/reflect/TypeRegistry.h"

namespace hc {

void RegisterAdsComponents() {}

}  // namespace hc
