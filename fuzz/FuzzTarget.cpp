// A libFuzzer target for one kind of file (HC_FUZZ_KIND): any input must load or give error
// lines; a crash, a sanitizer report or a hang is a fault.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "engine/log/Log.h"
#include "engine/world/World.h"
#include "fuzz/FuzzLoaders.h"

namespace {

hc::LoaderKind Kind() {
    for (const hc::LoaderKindInfo& k : hc::LoaderKinds())
        if (std::strcmp(k.name, HC_FUZZ_KIND) == 0) return k.kind;
    return hc::LoaderKind::Scene;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One world for the whole run: each scene load replaces the last one. It is never destroyed:
    // at exit the engine's object table may already be gone.
    static hc::World* world = [] {
        hc::Log::SetConsoleLevel(hc::LogLevel::Off);
        return hc::MakeLoaderWorld(HC_SOURCE_DIR "/assets").release();
    }();
    static const hc::LoaderKind kind = Kind();
    hc::LoadAs(*world, kind, std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
