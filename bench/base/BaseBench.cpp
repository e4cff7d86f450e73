// Cost of the object model: a frame of 10,000 objects with one empty component each, and
// instantiating 1,000 copies of a 20-object template with a few fields and references.
#include <chrono>
#include <cstdio>

#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/world/World.h"

using namespace hc;

namespace {

class BenchEmpty : public Component {
    HC_TYPE(BenchEmpty)
  public:
    void Update() override {}
};

class BenchPart : public Component {
    HC_TYPE(BenchPart)
  public:
    float speed = 1;
    int count = 3;
    std::string label = "part";
    Ref<SceneObject> target;
    static void Reflect(TypeBuilder<BenchPart>& b) {
        b.Base<Component>()
            .Field("speed", &BenchPart::speed)
            .Field("count", &BenchPart::count)
            .Field("label", &BenchPart::label)
            .Field("target", &BenchPart::target);
    }
};

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

}  // namespace

int main() {
    Log::SetConsoleLevel(LogLevel::Warning);
    {
        World world;
        for (int i = 0; i < 10000; ++i) world.CreateObject("O")->Add<BenchEmpty>();
        world.Frame(0.05f);  // runs Start
        const int frames = 200;
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) world.Frame(0.05f);
        auto t1 = std::chrono::steady_clock::now();
        std::printf("frame, 10000 objects x 1 empty component: %.3f ms per frame (aim < 1 ms)\n",
                    Seconds(t0, t1) * 1000.0 / frames);
    }
    {
        World world;
        SceneObject* tpl = world.CreateObject("Template");
        SceneObject* prev = tpl;
        for (int i = 1; i < 20; ++i) {
            SceneObject* g = world.CreateObject("Child" + std::to_string(i),
                                                &(i % 4 == 0 ? tpl : prev)->transform());
            auto* p = g->Add<BenchPart>();
            p->target = prev;
            prev = g;
        }
        tpl->Add<BenchPart>()->target = prev;
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 1000; ++i) world.Spawn(*tpl, Vec3{float(i), 0, 0}, math::kIdentity);
        auto t1 = std::chrono::steady_clock::now();
        std::printf("instantiate 1000 copies of a 20-object template: %.1f ms (aim < 50 ms)\n",
                    Seconds(t0, t1) * 1000.0);
    }
    return 0;
}
