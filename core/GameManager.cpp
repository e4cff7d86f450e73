/*
 * Runs a scene's sound switch, pause, loading panel and exit. The switch is an integer in the
 * settings store: TriggerAudio writes it, and Update reads it back and passes it through
 * SetupAudioSources to AudioSourceVolume, which enables or disables the sources. Pause overrides
 * this through forceStopAudio and leaves the stored value alone, so resuming brings back the
 * player's choice. Scene loads run as routines, and Restart ends in the same Load that LoadScene
 * starts.
 */
#include "core/GameManager.h"

#include "core/PlayerPrefsManager.h"
#include "core/PrefKeys.h"
#include "engine/log/Log.h"
#include "engine/math/Math.h"
#include "engine/platform/Platform.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLoad.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/SettingsStore.h"
#include "engine/world/World.h"

namespace hc {

Ref<GameManager> GameManager::gameManager;

float LoadingBarFill(float progress) {
    // Progress 0.45 gives a half-full bar; from 0.9 upwards the clamp holds it at 1.
    return math::Clamp(progress / 0.9f, 0.0f, 1.0f);
}

void GameManager::Reflect(TypeBuilder<GameManager>& b) {
    b.Base<Component>()
        .Field("playercamera", &GameManager::playercamera)
        .Field("loadingScreen", &GameManager::loadingScreen)
        .Field("loadingBar", &GameManager::loadingBar)
        .Field("audioMuteBtn", &GameManager::audioMuteBtn)
        .Field("audioUnmuteBtn", &GameManager::audioUnmuteBtn)
        .Field("buttonClickAudio", &GameManager::buttonClickAudio)
        .Field("forceStopAudio", &GameManager::forceStopAudio)
        .State("audioSource", &GameManager::audioSource)
        .Method("LoadScene", &GameManager::LoadScene)
        .Method("Restart", &GameManager::Restart)
        .Method("Redirect", &GameManager::Redirect)
        .Method("TriggerAudio", &GameManager::TriggerAudio)
        .Method("SetupAudioSources", &GameManager::SetupAudioSources)
        .Method("AudioSourceVolume", &GameManager::AudioSourceVolume)
        .Method("Quit", &GameManager::Quit)
        .Method("PlayButtonAudio", &GameManager::PlayButtonAudio)
        .Method("Pause", &GameManager::Pause);
}

GameManager* GameManager::Instance() {
    return FindSingleton(gameManager);
}

std::string GameManager::AudioKey() const {
    // The scene can rename this key, so reads and writes of the switch all ask here and agree on
    // one name.
    return PlayerPrefsManager::Names().audio;
}

static void Show(const Ref<SceneObject>& g, bool on) {
    if (SceneObject* p = g.get()) p->SetActive(on);
}

void GameManager::Start() {
    World& w = world();
    w.platform().SetResolution(960, 540, true);
    w.platform().SetTargetFrameRate(20);
    Show(loadingScreen, false);
    // Lifts a zero left by Pause, since the scale belongs to the world and not to this component.
    w.time().timeScale = 1;

    auto* src = sceneObject().Add<AudioSource>();
    src->playOnAwake = false;
    src->loop = false;
    audioSource = src;

    SettingsStore& store = w.store();
    if (store.GetInt(prefs::kFirstRun, 0) != 0) {
        SetupAudioSources(store.GetInt(AudioKey(), 0));
    } else {
        // First start, or the first after Quit: sound on.
        SetupAudioSources(1);
        store.SetInt(AudioKey(), 1);
        store.SetInt(prefs::kFirstRun, 1);
    }
}

void GameManager::Update() {
    SettingsStore& store = world().store();
    // Start leaves this flag nonzero. Once Quit has written 0, the sources stay as they are.
    if (store.GetInt(prefs::kFirstRun, 0) == 0) return;
    // Re-applied every frame so that sources created or re-enabled later follow the switch.
    if (forceStopAudio)
        AudioSourceVolume(0);
    else
        SetupAudioSources(store.GetInt(AudioKey(), 0));
}

void GameManager::LoadScene(int sceneIndex) {
    StartRoutine(Load(sceneIndex));
}

Routine GameManager::Load(int sceneIndex) {
    Show(loadingScreen, true);
    auto op = world().scenes().LoadSceneAsync(sceneIndex);
    load_ = op;
    // The bar is looked up again on each pass, so a load runs on without one. A load that is
    // already done skips the loop and leaves the bar untouched.
    while (!op->done()) {
        if (Image* bar = loadingBar.get()) bar->SetFillAmount(LoadingBarFill(op->progress()));
        co_await NextFrame{};
    }
    Show(loadingScreen, false);
}

void GameManager::Restart() {
    StartRoutine(RestartLevel());
}

Routine GameManager::RestartLevel() {
    // Counted in scaled time, so a pause during the wait also holds the countdown.
    co_await WaitSeconds{5.0f};
    Scene* active = world().scenes().GetActiveScene();
    StartRoutine(Load(active ? active->buildNumber : -1));
}

void GameManager::Redirect(std::string url) {
    world().platform().OpenURL(url);
}

void GameManager::TriggerAudio(bool enable) {
    int value = enable ? 1 : 0;
    // Saved before it is applied, because Update reads the key again and would undo an unsaved
    // change. During a pause the next Update silences the sources again, but the buttons keep
    // showing the new choice.
    world().store().SetInt(AudioKey(), value);
    SetupAudioSources(value);
}

void GameManager::SetupAudioSources(int value) {
    // Only 1 means on: a stored 2 shows the unmute button and disables the sources, in line with
    // the test in AudioSourceVolume.
    Show(audioMuteBtn, value == 1);
    Show(audioUnmuteBtn, value != 1);
    AudioSourceVolume(value);
}

void GameManager::AudioSourceVolume(int v) {
    bool on = v == 1;
    // Sources on inactive objects or in dormant scenes are passed over; a later Update reaches
    // them once they qualify.
    auto counts = [](const AudioSource& src) {
        const SceneObject& g = src.sceneObject();
        return g.activeInScene() && g.scene() && !g.scene()->dormant;
    };
    // Applied every frame: mostly there is nothing to switch, and then nothing is collected.
    bool any = false;
    // The state is compared first, so counts runs only for a source that differs, and one match is
    // enough to stop.
    for (AudioSource* src : world().Attached<AudioSource>())
        if (src->enabledSelf() != on && counts(*src)) {
            any = true;
            break;
        }
    if (!any) return;
    // Collected first: switching sources runs their lifecycle hooks.
    std::vector<AudioSource*> sources;
    for (AudioSource* src : world().Attached<AudioSource>())
        if (counts(*src)) sources.push_back(src);
    for (AudioSource* src : sources) src->SetEnabled(on);
}

void GameManager::Quit() {
    // The saved sound value stays in the store, but the next Start sees the zero flag and
    // overwrites it with 1.
    world().store().SetInt(prefs::kFirstRun, 0);
    world().platform().Quit();
}

void GameManager::PlayButtonAudio() {
    AudioSource* src = audioSource.get();
    // The source is created in Start, so a click before that does nothing.
    if (src && buttonClickAudio) src->PlayOnce(buttonClickAudio);
}

void GameManager::Pause(bool enable) {
    // Only the flag changes here; the sources follow in the next Update.
    forceStopAudio = enable;
    world().time().timeScale = enable ? 0.0f : 1.0f;
}

}  // namespace hc
