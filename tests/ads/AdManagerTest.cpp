/*
 * Drives the ad manager through consent, loading, showing and retrying against a house ad service
 * whose delays and failures the tests set in its config. The fixture installs that service first,
 * a small scene then creates the manager, and stepping frames moves loading, playback and retry
 * waits forward. Outcomes are read from the captured log, the preference store, the callbacks and
 * the ad panels present in the world. The last test needs no manager and checks how house ad
 * settings are parsed.
 */
#include "ads/AdcoveAdManager.h"
#include "ads/ConsentPanel.h"
#include "ads/TallyAnalyticsManager.h"
#include "core/PrefKeys.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/sdk/HouseAdPanel.h"
#include "tests/core/GameTestWorld.h"

namespace hc::test {
namespace {

class AdManagerTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        // The unique_ptr on the next line hands ownership to the world's services, so `ads` is a
        // plain observing pointer and must not be deleted here. Tests use it to change the config
        // and to read what the manager passed on. The install comes before any manager exists, so
        // the manager starts against this service.
        ads = new HouseAds(world, HouseAdsConfig{});
        SdkServices::Of(world).Install(std::unique_ptr<AdSdk>(ads));
    }
    // The manager with its consent panel; the panel answers nothing until told to.
    AdcoveAdManager* MakeManager(bool withPanel = true) {
        // From a scene, as the game has it: the panel is known when the manager is created.
        nlohmann::json j = nlohmann::json::parse(withPanel ? R"({ "objects": [ { "name": "Ads",
            "components": [ { "type": "AdcoveAdManager", "consentPanel": { "ref": "/Ads/Consent", "component": "ConsentPanel" } } ],
            "children": [ { "name": "Consent", "active": false, "components": [ { "type": "ConsentPanel" } ] } ] } ] })"
                                                           : R"({ "objects": [ { "name": "Ads",
            "components": [ { "type": "AdcoveAdManager" } ] } ] })");
        EXPECT_TRUE(world.scenes().LoadSceneFromJson(j, "ads.json").ok());
        SceneObject* g = world.Find("/Ads");
        // Stays null for a manager made without a panel, so a test that uses `panel` must ask for
        // one. The panel's object is inactive in the scene, and the lookup by path has to reach it
        // all the same.
        if (withPanel) panel = world.Find("/Ads/Consent")->Get<ConsentPanel>();
        return g->Get<AdcoveAdManager>();
    }
    // A manager that has its consent and a started service with loaded ads.
    AdcoveAdManager* ReadyManager() {
        // The stored answer replaces the panel, so the service starts without asking; the 1.5
        // seconds below cover its start and the first loads. Since loading already happens in
        // here, a test that wants other delays or failures must change the config before calling
        // this.
        world.store().SetInt(prefs::kConsentGiven, 1);
        AdcoveAdManager* m = MakeManager(false);
        Run(1.5f);
        return m;
    }
    // Adding 0.5 before the cast rounds to the nearest frame: a span worth 2.6 frames gives
    // int(3.1) = 3, where plain truncation would give 2.
    void Run(float seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5f)); }
    std::vector<HouseAdPanel*> Panels() { return world.FindAll<HouseAdPanel>(); }
    // Matches by object name alone, so it closes whichever ad is open; with no such button in the
    // world it does nothing.
    void PressClose() {
        for (Button* b : world.FindAll<Button>())
            if (b->sceneObject().name == "Close") b->Click();
    }
    HouseAds* ads = nullptr;
    ConsentPanel* panel = nullptr;
};

TEST_F(AdManagerTest, FirstRunAsksOnThePanelAndRecordsOnlyWhatThePlayerConfirms) {
    Log::Capture cap;
    AdcoveAdManager* m = MakeManager();
    Frames(3);
    EXPECT_TRUE(panel->open());
    EXPECT_FALSE(world.store().HasKey(prefs::kConsentGiven));
    EXPECT_FALSE(m->sdkReady());  // no ad before an answer
    panel->SetPersonalised(false);
    panel->SetDoNotSell(true);
    panel->Confirm();
    Frames(1);
    EXPECT_FALSE(panel->open());
    EXPECT_EQ(world.store().GetInt(prefs::kConsentGiven), 1);
    // The fallback of 1 makes a missing key fail: a 0 can come only from a stored refusal.
    EXPECT_EQ(world.store().GetInt(prefs::kConsentGdpr, 1), 0);
    EXPECT_EQ(world.store().GetInt(prefs::kConsentCcpa), 1);
    EXPECT_FALSE(ads->personalised());
    EXPECT_EQ(ads->metaData("do_not_sell"), "true");
    EXPECT_EQ(
        cap.Count(LogLevel::Info, "[AdManager] Consent saved — GDPR: false | CCPA DoNotSell: true"),
        1);
    EXPECT_TRUE(m->sdkReady());
}

TEST_F(AdManagerTest, SecondLaunchAppliesTheStoredConsentWithoutSavingAgain) {
    world.store().SetInt(prefs::kConsentGiven, 1);
    world.store().SetInt(prefs::kConsentGdpr, 1);
    Log::Capture cap;
    AdcoveAdManager* m = MakeManager(false);
    Frames(2);
    EXPECT_EQ(cap.Count(LogLevel::Info,
                        "[AdManager] Consent previously given — applying stored consent."),
              1);
    // The opt-out was never stored in this test, and an absent key has to read as false.
    EXPECT_EQ(cap.Count(LogLevel::Info,
                        "[AdManager] Consent applied — GDPR: true | CCPA DoNotSell: false"),
              1);
    EXPECT_EQ(cap.Count(LogLevel::Info, "Consent saved"), 0);
    EXPECT_TRUE(ads->personalised());
    EXPECT_TRUE(m->sdkReady());
}

// No answer counts as no consent: the service still starts, but unpersonalised. Leaving the key
// unwritten matters, because a stored answer would keep a later launch from asking.
TEST_F(AdManagerTest, WithoutAPanelNothingIsRecordedAndAdsAreNotPersonalised) {
    Log::Capture cap;
    AdcoveAdManager* m = MakeManager(false);
    Frames(2);
    EXPECT_EQ(cap.Count(LogLevel::Warning, "has no consent panel"), 1);
    EXPECT_FALSE(world.store().HasKey(prefs::kConsentGiven));
    EXPECT_FALSE(ads->personalised());
    EXPECT_TRUE(m->sdkReady());
}

TEST_F(AdManagerTest, RewardedAdPaysOnlyWhenWatchedToTheEnd) {
    AdcoveAdManager* m = ReadyManager();
    ASSERT_TRUE(m->IsRewardedReady());
    int granted = 0, failed = 0;
    // Adds the amount up instead of setting it, so a reward paid twice would show as 2000.
    auto onReward = [&](const AdInfo&, const AdReward& r) { granted += r.amount; };
    auto onFail = [&](const AdInfo&) { ++failed; };
    m->ShowRewardedAd(onReward, onFail);
    Frames(1);
    ASSERT_EQ(Panels().size(), 1u);
    Run(3);
    PressClose();  // skipped after 3 of its 8 seconds
    Frames(1);
    EXPECT_EQ(granted, 0);
    EXPECT_TRUE(Panels().empty());
    Run(1.5f);  // the next one loads
    ASSERT_TRUE(m->IsRewardedReady());
    m->ShowRewardedAd(onReward, onFail);
    // 8.5 seconds run past the ad's 8, so the reward arrives while the panel is still open.
    // Closing it afterwards must not pay a second time.
    Run(8.5f);
    EXPECT_EQ(granted, 1000);
    PressClose();
    Frames(1);
    EXPECT_EQ(granted, 1000);
    // Covers the skipped ad too: leaving early is neither a reward nor a failure, so that show
    // ends with no callback.
    EXPECT_EQ(failed, 0);
}

TEST_F(AdManagerTest, RefusedShowsInvokeNoCallback) {
    Log::Capture cap;
    world.store().SetInt(prefs::kConsentGiven, 1);
    AdcoveAdManager* m = MakeManager(false);
    int calls = 0;
    // No frame has run since the scene was loaded, so the service is not ready and the refusal
    // gives that reason. After one frame the reason changes to the ad still loading.
    m->ShowRewardedAd([&](const AdInfo&, const AdReward&) { ++calls; },
                      [&](const AdInfo&) { ++calls; });
    EXPECT_EQ(cap.Count(LogLevel::Warning, "[AdManager] ShowRewardedAd: SDK ready nahi."), 1);
    Frames(1);  // started, but the ad is still loading
    m->ShowRewardedAd([&](const AdInfo&, const AdReward&) { ++calls; },
                      [&](const AdInfo&) { ++calls; });
    m->ShowInterstitial();
    EXPECT_EQ(cap.Count(LogLevel::Warning,
                        "[AdManager] ShowRewardedAd: Ad ready nahi — load ho rahi hai."),
              1);
    EXPECT_EQ(cap.Count(LogLevel::Warning,
                        "[AdManager] ShowInterstitial: Ad ready nahi — load ho rahi hai."),
              1);
    // Gives the ads time to finish loading. A refused show must not be remembered and played once
    // its ad arrives, so there is still no panel and no callback.
    Run(3);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(Panels().empty());
}

TEST_F(AdManagerTest, AFailedLoadIsRetriedAfterAGrowingDelayNotEveryFrame) {
    // Set before ReadyManager, which already runs the first load. With a load delay of 0 the
    // failures follow at once, so their times depend on the retry waits alone.
    ads->config().interstitial.loadFailures = 4;
    ads->config().interstitial.loadDelay = 0;
    Log::Capture cap;
    AdcoveAdManager* m = ReadyManager();
    // Failures at 0 s, then retries 2, 4 and 8 s later; the fifth load, 16 s after that, fills.
    const std::vector<std::pair<float, int>> table = {{1, 1},     {3, 2},     {7, 3}, {13.7f, 3},
                                                      {14.6f, 4}, {29.7f, 4}, {31, 4}};
    float t = 1.5f;
    // The waits add up to retries 2, 6, 14 and 30 s after the first failure. The rows at 13.7 and
    // 14.6 lie on either side of the one at 14, and the count staying at 4 up to 31 shows that the
    // fifth load did not fail.
    for (auto [at, failures] : table) {
        Run(at - t + 0.01f);
        t = at + 0.01f;
        EXPECT_EQ(cap.Count(LogLevel::Warning, "[AdManager] ❌ Interstitial Load Failed"), failures)
            << "at " << at;
    }
    EXPECT_TRUE(m->IsInterstitialReady());
    // A successful load clears the delay, which had grown to 16 s.
    EXPECT_EQ(m->retryDelay(AdFormat::Interstitial), 0);
}

TEST_F(AdManagerTest, DisplayFailureOfARewardedAdCallsItsFailureAndLoadsAgain) {
    ads->config().rewarded.displayFailures = 1;
    AdcoveAdManager* m = ReadyManager();
    int failed = 0, granted = 0;
    m->ShowRewardedAd([&](const AdInfo&, const AdReward&) { ++granted; },
                      [&](const AdInfo&) { ++failed; });
    // Unlike a refused show, this one was accepted and broke while being displayed, so the failure
    // callback is due exactly once. The time also covers loading the replacement ad.
    Run(1.5f);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(granted, 0);
    EXPECT_TRUE(m->IsRewardedReady());
}

TEST_F(AdManagerTest, ShowingTheBannerTwiceLeavesOneBannerAndHidingHidesIt) {
    AdcoveAdManager* m = ReadyManager();
    m->ShowBanner();
    // Comes before any frame has run, so a banner requested a moment ago must count as well, not
    // just one already on screen.
    m->ShowBanner();
    Run(1);
    std::vector<HouseAdPanel*> shown = Panels();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->sceneObject().name, "HouseAd (banner)");
    m->HideBanner();
    Frames(1);
    EXPECT_TRUE(Panels().empty());
}

TEST_F(AdManagerTest, WithoutAnalyticsEveryAdEventStillLogsAndTheFlowGoesOn) {
    // No analytics manager exists in this world. The ad events therefore end in the error counted
    // below, and closing the ad must still lead to the next load.
    Log::Capture cap;
    AdcoveAdManager* m = ReadyManager();
    m->ShowInterstitial();
    Frames(2);
    PressClose();
    Run(1.5f);
    EXPECT_EQ(cap.Count(LogLevel::Info, "[AdManager] Interstitial Displayed — Network: HouseAds"),
              1);
    EXPECT_EQ(cap.Count(LogLevel::Info, "[AdManager] Interstitial Closed — reloading next ad..."),
              1);
    EXPECT_GE(cap.Count(LogLevel::Error, "[TallyAnalytics] Instance not found."), 1);
    EXPECT_TRUE(m->IsInterstitialReady());
}

TEST_F(AdManagerTest, ASecondManagerRemovesItself) {
    AdcoveAdManager* first = ReadyManager();
    world.CreateObject("Later")->Add<AdcoveAdManager>();
    Frames(1);
    EXPECT_EQ(AdcoveAdManager::Instance(), first);
    // The duplicate takes its whole object with it, not just the component, so nothing is left to
    // find under that name.
    EXPECT_EQ(world.Find("Later"), nullptr);
}

TEST_F(AdManagerTest, BadHouseAdSettingsNameTheFileAndThePlace) {
    struct Case {
        const char* json;
        const char* error;
    };
    // Each row breaks one setting, and the message joins the file name, the JSON path of the entry
    // and what was expected there. A root of the wrong type is reported at "/".
    const Case cases[] = {
        {R"({"interstitial": {"fillRate": 2}})",
         "ads.json: /interstitial/fillRate: expected a number from 0 to 1"},
        {R"({"rewarded": "often"})", "ads.json: /rewarded: expected an object"},
        {R"({"banner": {"loadDelay": -1}})",
         "ads.json: /banner/loadDelay: expected a number from 0 to 3600"},
        {R"({"network": 5})", "ads.json: /network: expected a text"},
        {R"([1, 2])", "ads.json: /: expected an object"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        HouseAdsConfig cfg =
            HouseAdsConfig::FromJson(nlohmann::json::parse(c.json), "ads.json", errors);
        // An assertion that ends the test, because the next check reads errors[0].
        ASSERT_EQ(errors.size(), 1u) << c.json;
        EXPECT_EQ(errors[0], c.error);
        EXPECT_EQ(cfg.interstitial.fillRate, 1);  // the wrong entry keeps its default
    }
}

}  // namespace
}  // namespace hc::test
