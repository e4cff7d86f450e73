// Vehicle templates and the programmer-art parts the driving code moves.
#include <gtest/gtest.h>

#include "CityTestWorld.h"
#include "content/VehicleModel.h"
#include "engine/render/MeshRenderer.h"

using namespace hc;
using namespace hc::test;

namespace {

class VehicleModelTest : public CityWorldTest {
  protected:
    // A live copy of a template file.
    SceneObject* Spawn(const std::string& file) {
        std::string err;
        SceneObject* tpl = world.scenes().LoadTemplate(file, err);
        EXPECT_NE(tpl, nullptr) << err;
        if (!tpl) return nullptr;
        return world.Spawn(*tpl, Vec3{10, 0, 20}, math::Euler(0, 90, 0));
    }
};

struct TemplateCase {
    const char* file;
    VehicleKind kind;
    std::vector<const char*> parts;
};

const TemplateCase kTemplates[] = {
    {"templates/car.json",
     VehicleKind::Car,
     {"Body", "Cabin", "WheelFL", "WheelFR", "WheelRL", "WheelRR", "DoorL", "SteeringWheel",
      "HeadLightL", "HeadLightR", "TailLightL", "TailLightR"}},
    {"templates/car_sport.json",
     VehicleKind::SportCar,
     {"Body", "Cabin", "WheelFL", "WheelFR", "WheelRL", "WheelRR", "DoorL", "Spoiler"}},
    {"templates/police_car.json",
     VehicleKind::PoliceCar,
     {"Body", "Cabin", "WheelFL", "WheelFR", "WheelRL", "WheelRR", "DoorL", "Siren", "SirenRed",
      "SirenBlue"}},
    {"templates/bike.json",
     VehicleKind::Bike,
     {"Frame", "WheelFront", "WheelRear", "Handlebar", "Seat", "HeadLight"}},
    {"templates/helicopter.json",
     VehicleKind::Helicopter,
     {"Body", "Tail", "SkidL", "SkidR", "Rotor", "Blade1", "TailRotor", "DoorL"}},
};

TEST_F(VehicleModelTest, TemplatesLoadWithTheirNamedPartsAndDoorTrigger) {
    for (const TemplateCase& c : kTemplates) {
        SCOPED_TRACE(c.file);
        SceneObject* v = Spawn(c.file);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->tag(), "Vehicle");
        auto* model = v->Get<VehicleModel>();
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->kind, c.kind);
        auto* body = v->Get<BoxCollider>();
        ASSERT_NE(body, nullptr);
        EXPECT_FALSE(body->isTrigger());
        for (const char* part : c.parts) {
            EXPECT_EQ(CountNamed(*v, part), 1) << part;
            EXPECT_EQ(model->Part(part), &FindDeep(*v, part)->transform()) << part;
        }
        // The entry code looks for a trigger tagged "HandleTrigger" beside the driver's door
        // (left side), facing the vehicle, and a seat to put the driver on.
        Transform* handle = v->transform().Find("HandleTrigger");
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(handle->sceneObject().tag(), "HandleTrigger");
        auto* trigger = handle->sceneObject().Get<BoxCollider>();
        ASSERT_NE(trigger, nullptr);
        EXPECT_TRUE(trigger->isTrigger());
        Vec3 local = v->transform().WorldToLocalPoint(handle->position());
        EXPECT_LT(local.x, -0.5f);
        Vec3 facing = v->transform().WorldToLocalDir(handle->forward());
        EXPECT_GT(facing.x, 0.9f);
        // Outside the body collider, so standing in it does not mean standing in the car.
        EXPECT_LT(local.x + trigger->size().x * 0.5f,
                  body->center().x - body->size().x * 0.5f + 0.5f);
        EXPECT_NE(v->transform().Find("SitPoint"), nullptr);
    }
}

TEST_F(VehicleModelTest, EveryVehicleSitsOnABlobShadowOfItsFootprint) {
    for (const TemplateCase& c : kTemplates) {
        SCOPED_TRACE(c.file);
        SceneObject* v = Spawn(c.file);
        ASSERT_NE(v, nullptr);
        auto* shadow = v->Get<BlobShadow>();
        ASSERT_NE(shadow, nullptr);
        const AABB box = v->Get<BoxCollider>()->bounds();
        // Longer than wide, about the body's size (the collider is turned 90 degrees here).
        EXPECT_GT(shadow->size.y, shadow->size.x);
        EXPECT_NEAR(shadow->size.y, std::max(box.size().x, box.size().z), 1.6f);
    }
}

TEST_F(VehicleModelTest, PivotsMoveTheirShapesTheWayTheDrivingCodeExpects) {
    SceneObject* car = Spawn("templates/car.json");
    ASSERT_NE(car, nullptr);
    auto* model = car->Get<VehicleModel>();
    // Pivots carry no mesh, so setting their rotation never squashes a shape.
    for (const char* pivot : {"WheelFL", "WheelRR", "DoorL", "SteeringWheel"})
        EXPECT_EQ(model->Part(pivot)->sceneObject().Get<MeshRenderer>(), nullptr) << pivot;
    // Front wheels ahead of the rear ones, left ones on the left, all resting on the ground.
    auto local = [&](const char* n) {
        return car->transform().WorldToLocalPoint(model->Part(n)->position());
    };
    EXPECT_LT(local("WheelFL").x, 0);
    EXPECT_GT(local("WheelFR").x, 0);
    EXPECT_GT(local("WheelFL").z, local("WheelRL").z);
    {
        Transform* t = model->Part("WheelFL")->Find("Tyre");
        ASSERT_NE(t, nullptr);
        // A cylinder of height 2 and diameter 1 scaled and turned onto the axle.
        Vec3 axle = car->transform().WorldToLocalDir(t->up());
        EXPECT_NEAR(std::abs(axle.x), 1, 1e-4f);
        EXPECT_NEAR(local("WheelFL").y, t->localScale().x * 0.5f, 1e-4f);
    }
    // Spinning a wheel about its local X turns the spoke but keeps the hub in place.
    Transform* wheel = model->Part("WheelFL");
    Transform* spoke = wheel->Find("Spoke");
    Vec3 up0 = spoke->up();
    wheel->SetLocalRotation(math::Euler(90, 0, 0));
    EXPECT_LT(glm::dot(spoke->up(), up0), 0.01f);
    EXPECT_NEAR(math::Distance(spoke->position(), wheel->position()), 0, 1e-4f);
    // Opening the door by 45 degrees swings its panel outward, away from the body.
    Transform* door = model->Part("DoorL");
    Transform* panel = door->Find("Panel");
    float closedX = car->transform().WorldToLocalPoint(panel->position()).x;
    door->SetLocalRotation(math::Euler(0, 45, 0));
    float openX = car->transform().WorldToLocalPoint(panel->position()).x;
    EXPECT_LT(openX, closedX - 0.2f);
    // Tail lights carry a light the brakes can brighten; they start dark.
    auto* brake = model->Part("TailLightL")->sceneObject().Get<Light>();
    ASSERT_NE(brake, nullptr);
    EXPECT_EQ(brake->intensity, 0);
}

TEST_F(VehicleModelTest, HelicopterRotorClearsTheBodyAndPoliceSirenHasBothColours) {
    SceneObject* heli = Spawn("templates/helicopter.json");
    auto* hm = heli->Get<VehicleModel>();
    float bodyTop = hm->Part("Body")->position().y + hm->Part("Body")->worldScale().y * 0.5f;
    EXPECT_GT(hm->Part("Rotor")->position().y, bodyTop);
    EXPECT_LT(hm->Part("TailRotor")->position().y, hm->Part("Rotor")->position().y);

    SceneObject* cop = Spawn("templates/police_car.json");
    auto* pm = cop->Get<VehicleModel>();
    auto emissive = [&](const char* n) {
        return pm->Part(n)->sceneObject().Get<MeshRenderer>()->material.emissive;
    };
    EXPECT_GT(emissive("SirenRed").r, 0.5f);
    EXPECT_GT(emissive("SirenBlue").b, 0.5f);
    EXPECT_EQ(pm->Part("SirenRed")->parent(), pm->Part("Siren"));
    EXPECT_EQ(pm->Part("SirenBlue")->parent(), pm->Part("Siren"));
}

TEST_F(VehicleModelTest, ACopyOfALiveVehicleKeepsOneSetOfParts) {
    SceneObject* car = Spawn("templates/car.json");
    SceneObject* copy = world.Spawn(*car);
    EXPECT_EQ(CountNamed(*copy, "WheelFL"), 1);
    EXPECT_EQ(CountNamed(*copy, "Body"), 1);
}

}  // namespace
