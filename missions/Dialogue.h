#pragma once
// Dialogue boxes and story pickups. A DialogueTrigger volume entered by the hero opens the
// scene's DialogueManager box with a speaker and queued sentences, each typed one character per
// frame and advanced by the box's continue button. A Pickup touched by something tagged "pick"
// swaps its two "before" objects for its first child.
#include <deque>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Widgets.h"

namespace hc {

struct Dialogue {
    std::string name;
    std::vector<std::string> sentences;
    static void Reflect(TypeBuilder<Dialogue>& b);
};

class DialogueManager : public Component {
    HC_TYPE(DialogueManager)
  public:
    Ref<Text> nameText;
    Ref<Text> dialogueText;
    Ref<Animator> animator;

    static void Reflect(TypeBuilder<DialogueManager>& b);

    void StartDialogue(const Dialogue& dialogue);
    void DisplayNextSentence();
    void EndDialogue();
    Routine TypeSentence(std::string sentence);

    size_t queued() const { return sentences.size(); }
    bool isOpen() const;

  private:
    std::deque<std::string> sentences;
};

class DialogueTrigger : public Component {
    HC_TYPE(DialogueTrigger)
  public:
    Dialogue dialogue;
    static void Reflect(TypeBuilder<DialogueTrigger>& b);
    void OnTriggerBegin(Collider& other) override;
};

class Pickup : public Component {
    HC_TYPE(Pickup)
  public:
    Ref<SceneObject> ch1, ch2;
    static void Reflect(TypeBuilder<Pickup>& b);
    void Start() override;
    void OnTriggerBegin(Collider& other) override;
};

}  // namespace hc
