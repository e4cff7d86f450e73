/*
 * Shows dialogue one sentence at a time and swaps objects when a pickup is touched. A trigger
 * passes its dialogue to the manager, which copies the sentences into a queue; each
 * DisplayNextSentence takes one off and starts a routine that types it, and a call on an empty
 * queue closes the box. Whether the box is open is kept only in the animator's IsOpen flag, so
 * without an animator isOpen() is false even while sentences are shown.
 */
#include "missions/Dialogue.h"

#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/world/World.h"

namespace hc {

void DialogueManager::Reflect(TypeBuilder<DialogueManager>& b) {
    b.Base<Component>()
        .Field("nameText", &DialogueManager::nameText)
        .Field("dialogueText", &DialogueManager::dialogueText)
        .Field("animator", &DialogueManager::animator)
        .Method("DisplayNextSentence", &DialogueManager::DisplayNextSentence)
        .Method("EndDialogue", &DialogueManager::EndDialogue);
}

bool DialogueManager::isOpen() const {
    Animator* a = animator.get();
    return a && a->GetBool("IsOpen");
}

void DialogueManager::StartDialogue(const Dialogue& dialogue) {
    if (Animator* a = animator.get()) a->SetBool("IsOpen", true);
    if (Text* t = nameText.get()) t->text = dialogue.name;
    // A dialogue started during another one replaces what was still queued. With no sentences, the
    // call at the end finds the queue empty and sets IsOpen back to false.
    sentences.clear();
    for (const std::string& s : dialogue.sentences) sentences.push_back(s);
    if (sentences.empty())
        Log::Warning(
            "DialogueManager '{}': the dialogue of '{}' has no sentences; the box closes again",
            sceneObject().path(), dialogue.name);
    DisplayNextSentence();
}

void DialogueManager::DisplayNextSentence() {
    if (sentences.empty()) {
        EndDialogue();
        return;
    }
    // Moved out before pop_front, which destroys the front element.
    std::string sentence = std::move(sentences.front());
    sentences.pop_front();
    // Ends the typing of the previous sentence; otherwise two routines would mix their characters
    // in the same text.
    StopAllRoutines();
    StartRoutine(TypeSentence(std::move(sentence)));
}

void DialogueManager::EndDialogue() {
    if (Animator* a = animator.get()) a->SetBool("IsOpen", false);
}

// Takes the sentence by value so that the routine owns it across frames, after the caller's string
// is gone. The text widget is looked up again for each character because it may disappear between
// frames.
Routine DialogueManager::TypeSentence(std::string sentence) {
    if (Text* t = dialogueText.get()) t->text.clear();
    for (char c : sentence) {
        if (Text* t = dialogueText.get()) t->text.push_back(c);
        co_await NextFrame{};
    }
}

void DialogueTrigger::Reflect(TypeBuilder<DialogueTrigger>& b) {
    b.Base<Component>().Field("dialogue", &DialogueTrigger::dialogue);
}

void DialogueTrigger::OnTriggerBegin(Collider& other) {
    if (!other.sceneObject().HasTag("Player")) return;
    Log::Info("dialog");
    if (auto* m = world().FindFirst<DialogueManager>())
        m->StartDialogue(dialogue);
    else
        Log::Warning("DialogueTrigger '{}': the scene has no DialogueManager",
                     sceneObject().path());
}

void Pickup::Reflect(TypeBuilder<Pickup>& b) {
    b.Base<Component>().Field("ch1", &Pickup::ch1).Field("ch2", &Pickup::ch2);
}

void Pickup::Start() {
    if (SceneObject* g = ch1.get()) g->SetActive(true);
    if (SceneObject* g = ch2.get()) g->SetActive(true);
}

void Pickup::OnTriggerBegin(Collider& other) {
    if (!other.sceneObject().HasTag("pick")) return;
    if (SceneObject* g = ch1.get()) g->SetActive(false);
    if (SceneObject* g = ch2.get()) g->SetActive(false);
    // The two objects are already hidden by now, so a pickup without children still loses them and
    // shows nothing in their place.
    const auto& kids = sceneObject().transform().children();
    if (kids.empty()) {
        Log::Warning("Pickup '{}': expected a child to show after the touch", sceneObject().path());
        return;
    }
    kids.front()->sceneObject().SetActive(true);
    Log::Info("Tarn Done");
}

void Dialogue::Reflect(TypeBuilder<Dialogue>& b) {
    b.Field("name", &Dialogue::name).Field("sentences", &Dialogue::sentences);
}

}  // namespace hc
