#pragma once
// The privacy consent panel: personalised ads yes or no, sale of data allowed or not, and a
// confirm button that hands the choice to the ad manager. Nothing is recorded until the player
// confirms; the choice starts on the private side (no personalised ads, do not sell).
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Widgets.h"

namespace hc {

class ConsentPanel : public Component {
    HC_TYPE(ConsentPanel)
  public:
    bool personalisedAds = false;
    bool doNotSell = true;
    Ref<Text> personalisedText;  // shows the current choice
    Ref<Text> doNotSellText;

    static void Reflect(TypeBuilder<ConsentPanel>& b);

    // Shows the panel with the private choice preselected.
    void Open();
    void SetPersonalised(bool yes);
    void SetDoNotSell(bool yes);
    // Hides the panel and records the choice through the ad manager.
    void Confirm();
    bool open() const { return sceneObject().activeInScene(); }

  private:
    void Refresh();
};

}  // namespace hc
