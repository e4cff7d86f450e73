"""The scenes around the play scene: boot services, the main menu with the hero shop, the level
selection, the environment choice and the sky choice on the loading screen."""
from ui import *

HEROES = [
    # name, body, cape, speed, strength, height, price
    ("Red Comet", [0.75, 0.1, 0.1, 1], [0.1, 0.2, 0.7, 1], 60, 55, 50, 0),
    ("Blue Volt", [0.1, 0.35, 0.85, 1], [0.95, 0.8, 0.1, 1], 70, 50, 55, 300),
    ("Green Ivy", [0.15, 0.6, 0.25, 1], [0.4, 0.2, 0.5, 1], 65, 60, 45, 800),
    ("Night Owl", [0.15, 0.15, 0.2, 1], [0.5, 0.5, 0.55, 1], 75, 55, 60, 1500),
    ("Solar Flare", [0.95, 0.55, 0.1, 1], [0.85, 0.15, 0.1, 1], 70, 70, 50, 2500),
    ("Frost Byte", [0.7, 0.9, 1, 1], [0.2, 0.4, 0.8, 1], 60, 75, 65, 4000),
    ("Iron Tide", [0.5, 0.5, 0.55, 1], [0.1, 0.5, 0.55, 1], 55, 90, 70, 6000),
    ("Violet Fang", [0.55, 0.2, 0.75, 1], [0.1, 0.1, 0.1, 1], 85, 65, 55, 8500),
    ("Gold Rush", [0.9, 0.75, 0.2, 1], [0.55, 0.1, 0.1, 1], 90, 75, 60, 12000),
    ("Storm King", [0.2, 0.2, 0.5, 1], [0.9, 0.9, 0.95, 1], 95, 95, 80, 20000),
]


def game_manager(loading="/Canvas/LoadingPanel", mute=None, unmute=None):
    gm = {"type": "GameManager", "loadingScreen": {"ref": loading},
          "loadingBar": {"ref": loading + "/Bar", "component": "Image"},
          "buttonClickAudio": {"asset": "clips/click.wav"}}
    if mute:
        gm["audioMuteBtn"] = {"ref": mute}
        gm["audioUnmuteBtn"] = {"ref": unmute}
    return obj("GameManager", [gm])


def loading_panel():
    return panel("LoadingPanel", [
        text("Text", "Loading...", (0, -20), (400, 40), 26),
        image("Bar", [0.2, 0.7, 1, 1], (0, 30), (500, 16), filled=True, fillMethod="Horizontal", fillAmount=0),
    ], [0, 0, 0, 0.85], active=False)


GM = "/GameManager"


def click(path):
    return call(GM, "PlayButtonAudio", component="GameManager")


def services(clicks):
    """The ad and analytics managers with the consent panel; kept across every scene load."""
    p = "/Services/ConsentCanvas/Panel"
    cp = lambda m, a=None: call(p, m, a, "ConsentPanel")
    rows = [
        text("Title", "Your privacy", (0, -200), (700, 50), 34, GOLD, True),
        text("Body", "Hero City is free because it shows ads. You choose what the ad service may do.",
             (0, -150), (760, 40), 18),
        text("PersonalisedChoice", "Personalised ads: NO", (0, -95), (600, 36), 22, bold=True),
        button("PersonalisedYes", "Yes, personalise", (-140, -45), (260, 46), [cp("SetPersonalised", True)], GREY),
        button("PersonalisedNo", "No, thanks", (140, -45), (260, 46), [cp("SetPersonalised", False)], GREY),
        text("DoNotSellChoice", "Sell my data: NO", (0, 20), (600, 36), 22, bold=True),
        button("AllowSale", "Allow", (-140, 70), (260, 46), [cp("SetDoNotSell", False)], GREY),
        button("DoNotSell", "Do not sell", (140, 70), (260, 46), [cp("SetDoNotSell", True)], GREY),
        button("Confirm", "Confirm", (0, 170), (300, 56), [cp("Confirm")], GREEN, 24),
    ]
    for name, pos in [("PersonalisedYes", (-140, -45)), ("PersonalisedNo", (140, -45)), ("AllowSale", (-140, 70)),
                      ("DoNotSell", (140, 70)), ("Confirm", (0, 170))]:
        clicks.place("consent." + name, pos)
    consent = obj("Panel", [full(), {"type": "Image", "color": [0.03, 0.04, 0.1, 0.97]},
                            {"type": "ConsentPanel",
                             "personalisedText": {"ref": p + "/PersonalisedChoice", "component": "Text"},
                             "doNotSellText": {"ref": p + "/DoNotSellChoice", "component": "Text"}}],
                  rows, active=False)
    return obj("Services", [{"type": "TallyAnalyticsManager"},
                            {"type": "AdcoveAdManager", "bannerPosition": "BottomCenter",
                             "consentPanel": {"ref": p, "component": "ConsentPanel"}}],
               [canvas("ConsentCanvas", [consent], sort=900)])


def hero_model(i, h):
    name, body, cape, speed, strength, height, price = h
    return obj(f"Hero{i}", [rect((0, -10), (180, 260)),
                            {"type": "CharacterDetails", "owned": i == 0, "price": price, "speed": speed,
                             "strength": strength, "height": height}], [
        image("Cape", cape, (0, 25), (150, 170)),
        image("Body", body, (0, 20), (110, 150)),
        image("Belt", [0.95, 0.85, 0.2, 1], (0, 80), (110, 14)),
        image("Emblem", cape, (0, 5), (46, 46), sprite="circle"),
        image("Head", [0.93, 0.76, 0.62, 1], (0, -90), (70, 70), sprite="circle"),
        image("Mask", body, (0, -98), (70, 20)),
        image("LegL", body, (-28, 125), (40, 60)),
        image("LegR", body, (28, 125), (40, 60)),
        text("Name", name, (0, -150), (300, 36), 24, GOLD, True),
    ], active=False)


def main_menu(clicks):
    C = "/Canvas"
    MH = lambda m: call(C, m, component="MainMenuUIHandler")
    SH = lambda m: call("/Canvas/CharacterScreen", m, component="CharacterSelectionBehaviour")
    SS = lambda m: call("/Sharing", m, component="SocialSharing")
    TA = lambda m: call("/Canvas/TestAdsPanel", m, component="TestAdsCallings")
    GMc = lambda m, a=None: call(GM, m, a, "GameManager")
    snd = GMc("PlayButtonAudio")

    def btn(key, label, pos, calls, size=(260, 50), color=BLUE, font=20, active=True):
        clicks.place(key, pos)
        return button(key.split(".")[-1], label, pos, size, [snd] + calls, color, font, active)

    menu = obj("MainMenu", [full()], [
        image("Backdrop", [0.03, 0.05, 0.12, 0.55], (0, 0), (960, 540)),
        text("Title", "HERO CITY", (0, -200), (700, 90), 64, GOLD, True),
        text("Subtitle", "Swing, climb and save the city", (0, -145), (700, 40), 20, [0.85, 0.9, 1, 1]),
        image("CoinBadge", [0, 0, 0, 0.5], (390, -240), (160, 40)),
        text("Coins", "0", (400, -240), (140, 40), 24, GOLD, True),
        text("CoinsLabel", "Coins", (330, -240), (80, 40), 16),
        btn("menu.Play", "Play", (0, -60), [GMc("LoadScene", 3)], (300, 56), GREEN, 24),
        btn("menu.Heroes", "Heroes", (0, 5), [MH("GotoCharacterSelection")], (300, 50)),
        btn("menu.FreeCoins", "Free coins (video)", (0, 65), [MH("Rewardedvideonimbo")], (300, 50), [0.55, 0.4, 0.1, 0.95]),
        btn("menu.Settings", "Settings", (-160, 130), [MH("SettingPanelON")], (150, 46), GREY),
        btn("menu.Store", "Store", (0, 130), [MH("StorepanelOn")], (150, 46), GREY),
        btn("menu.Exit", "Exit", (160, 130), [MH("exitpanelON")], (150, 46), RED),
        btn("menu.Privacy", "Privacy", (-270, 220), [SS("PrivacyPolicy")], (160, 40), GREY, 16),
        btn("menu.Rate", "Rate us", (-90, 220), [SS("RateUS")], (160, 40), GREY, 16),
        btn("menu.More", "More games", (90, 220), [SS("MoreApps")], (160, 40), GREY, 16),
        btn("menu.Share", "Share", (270, 220), [SS("ShareAapp")], (160, 40), GREY, 16),
        text("ShareNotice", "", (0, 178), (700, 30), 16, [0.6, 1, 0.6, 1]),
        btn("menu.Hero", "My hero", (-390, -240), [MH("PlayerChrpanel")], (150, 40), GREY, 16),
    ])

    heroes = obj("Heroes", [rect((-180, 10), (220, 300))], [hero_model(i, h) for i, h in enumerate(HEROES)])

    def bar(name, label, y):
        return obj(name + "Row", [rect((230, y), (300, 30))], [
            text("Label", label, (-110, 0), (90, 30), 18, align="MiddleLeft"),
            image("Back", [0.15, 0.15, 0.2, 1], (50, 0), (200, 16)),
            image(name, [0.3, 0.85, 0.4, 1], (50, 0), (200, 16), filled=True, fillMethod="Horizontal",
                  fillAmount=0),
        ])

    offers = [text(f"Offer{k}", f"{HEROES[k][0]}: {HEROES[k][6]} coins", (230, 135), (320, 30), 16,
                   [1, 0.9, 0.5, 1], active=False) for k in range(1, 10)]
    unlocks = [text(f"Unlock{k}", "Buy with coins or earn more with a video", (230, 160), (360, 26), 14,
                    [0.8, 0.85, 1, 1], active=False) for k in range(1, 10)]
    cs = "/Canvas/CharacterScreen"
    shop = obj("CharacterScreen", [full(), {"type": "Image", "color": [0.06, 0.08, 0.16, 0.97]},
                                   {"type": "CharacterSelectionBehaviour",
                                    "charactersParentObject": {"ref": cs + "/Quill/Heroes"},
                                    "previousButtonObject": {"ref": cs + "/Quill/Previous"},
                                    "nextButtonObject": {"ref": cs + "/Quill/Next"},
                                    "speedBar": {"ref": cs + "/Quill/SpeedRow/Speed", "component": "Image"},
                                    "StrengthBar": {"ref": cs + "/Quill/StrengthRow/Strength", "component": "Image"},
                                    "heightBar": {"ref": cs + "/Quill/HeightRow/Height", "component": "Image"},
                                    "characterBuyButton": {"ref": cs + "/Quill/Buy", "component": "Button"},
                                    "characterPriceText": {"ref": cs + "/Quill/Buy/Price", "component": "Text"},
                                    "lockImage": {"ref": cs + "/Quill/Lock"},
                                    "UnlockIn": {"ref": cs + "/Quill/Locked"},
                                    "BuyButtons": [{"ref": f"{cs}/Quill/Offer{k}"} for k in range(1, 10)],
                                    "Unlockbuttons": [{"ref": f"{cs}/Quill/Unlock{k}"} for k in range(1, 10)],
                                    "Thankyou": {"ref": cs + "/Thankyou"},
                                    "All_Quill": {"ref": cs + "/Quill"},
                                    "coinTextplayer": {"ref": cs + "/Quill/Coins", "component": "Text"},
                                    "coinTextplayerBuy": {"ref": cs + "/Quill/Buy/Coins", "component": "Text"}}], [
        obj("Quill", [full()], [
            text("Title", "Choose your hero", (0, -230), (600, 50), 32, GOLD, True),
            image("CoinBadge", [0, 0, 0, 0.5], (390, -240), (160, 40)),
            text("Coins", "0", (400, -240), (140, 40), 24, GOLD, True),
            heroes,
            image("Lock", [0, 0, 0, 0.55], (-180, 10), (220, 300), active=False, children=[
                image("Shackle", [0.8, 0.8, 0.85, 1], (0, -25), (50, 40)),
                image("Padlock", [0.95, 0.8, 0.2, 1], (0, 10), (80, 60)),
            ]),
            text("Locked", "LOCKED", (-180, 180), (220, 36), 26, [1, 0.4, 0.3, 1], True, active=False),
            btn("shop.Previous", "<", (-340, 10), [SH("ShowPreviousCharacter")], (60, 80), GREY, 30),
            btn("shop.Next", ">", (-20, 10), [SH("ShowNextCharacter")], (60, 80), GREY, 30),
            bar("Speed", "Speed", -110), bar("Strength", "Strength", -70), bar("Height", "Height", -30),
            obj("Buy", [rect((230, 40), (300, 60)), {"type": "Image", "color": GREEN},
                        {"type": "Button", "onClick": [snd, SH("BuyCharacter")]}], [
                text("Label", "Buy for", (-70, 0), (140, 60), 20, bold=True),
                text("Price", "0", (60, 0), (140, 60), 24, GOLD, True),
                text("Coins", "", (0, 45), (300, 24), 14, active=False),
            ], active=False),
            *offers, *unlocks,
            btn("shop.Video", "Watch a video: +1000 coins", (230, 200), [SH("Rewardedvideonimbo")], (300, 46),
                [0.55, 0.4, 0.1, 0.95], 16),
            btn("shop.Play", "Play with this hero", (0, 235), [GMc("LoadScene", 3)], (280, 46), BLUE, 18),
            btn("shop.Back", "Back", (-390, 235), [MH("backtimainmenu")], (140, 46), GREY),
        ]),
        panel("Thankyou", [
            text("Text", "Thank you! +1000 coins", (0, -30), (600, 60), 34, GOLD, True),
            button("Ok", "OK", (0, 50), (200, 50), [SH("ThankYouoff")], GREEN),
        ], [0.05, 0.15, 0.08, 0.97], active=False),
    ], active=False)
    clicks.place("shop.Buy", (230, 40))
    clicks.place("shop.ThanksOk", (0, 50))
    clicks.place("shop.Previous", (-340, 10))

    def small_panel(name, title, rows, active=False):
        return panel(name, [text("Title", title, (0, -150), (700, 50), 30, GOLD, True)] + rows,
                     [0.04, 0.05, 0.12, 0.97], active=active)

    panels = [
        panel("BuySuperhero", [
            text("Title", "Ten heroes, one city", (0, -100), (700, 50), 32, GOLD, True),
            text("Body", "Each hero has their own speed, strength and height. Buy them with coins.",
                 (0, -40), (760, 40), 18),
            btn("heroes.Open", "Open the hero shop", (0, 40), [MH("onHeropanel")], (320, 56), GREEN, 22),
            button("Close", "Close", (0, 120), (200, 46), [snd, call(C + "/BuySuperhero", "SetActive", False)], GREY),
        ], [0.04, 0.05, 0.12, 0.97], active=False),
        small_panel("Exitpanel", "Leave Hero City?", [
            button("Yes", "Yes, quit", (-120, 20), (200, 50), [snd, MH("GameOff")], RED),
            button("No", "No", (120, 20), (200, 50), [snd, MH("exitpanelOff")], GREY),
        ]),
        small_panel("SettingPanel", "Settings", [
            button("SoundOn", "Sound: on", (0, -60), (300, 50), [snd, GMc("TriggerAudio", False)], GREY),
            button("SoundOff", "Sound: off", (0, -60), (300, 50), [snd, GMc("TriggerAudio", True)], GREY, active=False),
            button("Privacy", "Privacy choices", (0, 5), (300, 50), [snd, TA("ChangeConsent")], GREY),
            btn("settings.AdTests", "Ad test panel", (0, 70), [call(C + "/TestAdsPanel", "SetActive", True)], (300, 50), GREY),
            button("Close", "Close", (0, 160), (200, 46), [snd, MH("SettingPanelOFF")], BLUE),
        ]),
        small_panel("StoreP", "Store", [
            text("Body", "Coin packs open soon. Until then, watch a video for coins in the hero shop.",
                 (0, -40), (760, 40), 18),
            button("Close", "Close", (0, 80), (200, 46), [snd, MH("StorepanelOFF")], BLUE),
        ]),
        small_panel("Thankyou", "Thanks for watching!", [
            button("Close", "Close", (0, 40), (200, 46), [snd, MH("ThankYouoff")], BLUE),
        ]),
        small_panel("Character", "Your hero", [
            text("Body", "The hero you pick in the shop goes into every mission.", (0, -40), (760, 40), 18),
            button("Close", "Close", (0, 60), (200, 46), [snd, call(C + "/Character", "SetActive", False)], BLUE),
        ]),
        obj("TestAdsPanel", [full(), {"type": "Image", "color": [0.1, 0.05, 0.1, 0.97]}, {"type": "TestAdsCallings"}], [
            text("Title", "Ad and analytics tests", (0, -220), (700, 50), 28, GOLD, True),
            *[button(n, l, (x, y), (280, 46), [snd, TA(n)], GREY, 18) for n, l, x, y in [
                ("LevelStartEvent", "Level start event", -150, -140), ("LevelCompleteEvent", "Level complete event", 150, -140),
                ("ShowBanner", "Show banner", -150, -80), ("HideBanner", "Hide banner", 150, -80),
                ("ShowAd", "Show interstitial", -150, -20), ("ShowRewarded", "Show rewarded", 150, -20),
                ("ShowDebuger", "Test suite", -150, 40), ("ChangeConsent", "Change consent", 150, 40),
                ("OpenShop", "Open shop", -150, 100)]],
            text("TimerLabel", "Next ad break in", (120, 100), (220, 30), 16),
            obj("Timer", [rect((120, 130), (160, 40))], [text("Time", "", (0, 0), (160, 40), 26, GOLD, True)], active=False),
            button("Close", "Close", (0, 200), (200, 46), [snd, call(C + "/TestAdsPanel", "SetActive", False)], BLUE),
        ], active=False),
        obj("ImageLockOff", [rect((0, 0), (10, 10))], active=False),
        loading_panel(),
    ]
    canvas_obj = canvas("Canvas", [menu, shop] + panels, extra=[
        focus(C + "/MainMenu/Play"),
        {"type": "MainMenuUIHandler",
         "mainMenuParent": {"ref": C + "/MainMenu"}, "characterSelectionParent": {"ref": C + "/CharacterScreen"},
         "Exitpanel": {"ref": C + "/Exitpanel"}, "SettingPanel": {"ref": C + "/SettingPanel"},
         "StoreP": {"ref": C + "/StoreP"}, "BuySuperhero": {"ref": C + "/BuySuperhero"},
         "Thankyou": {"ref": C + "/Thankyou"}, "Character": {"ref": C + "/Character"},
         "ImageLockOff": {"ref": C + "/ImageLockOff"},
         "coinText": {"ref": C + "/MainMenu/Coins", "component": "Text"},
         "coinTextplayer": {"ref": C + "/CharacterScreen/Quill/Coins", "component": "Text"},
         "coinTextplayerBuy": {"ref": C + "/CharacterScreen/Quill/Buy/Coins", "component": "Text"}},
        {"type": "TimerAds", "timeText": {"ref": C + "/TestAdsPanel/Timer/Time", "component": "Text"},
         "Timer": {"ref": C + "/TestAdsPanel/Timer"}},
    ])
    clicks.place("menu.HeroesOpen", (0, 40))
    closes = {C + "/" + p: (C + f"/{p}/{first}", C + f"/{p}/{back}") for p, first, back in [
        ("BuySuperhero", "Open", "Close"), ("Exitpanel", "No", "No"), ("SettingPanel", "Close", "Close"),
        ("StoreP", "Close", "Close"), ("Thankyou", "Close", "Close"), ("Character", "Close", "Close")]}
    add_focus([canvas_obj], {
        C + "/CharacterScreen": (C + "/CharacterScreen/Quill/Next", C + "/CharacterScreen/Quill/Back"),
        **closes,
        C + "/TestAdsPanel": (C + "/TestAdsPanel/LevelStartEvent", None),
    })
    return {"name": "MainMenu", "objects": [
        game_manager(mute=C + "/SettingPanel/SoundOn", unmute=C + "/SettingPanel/SoundOff"),
        obj("PlayerPrefsManager", [{"type": "PlayerPrefsManager"}]),
        obj("Main Camera", [{"type": "Camera", "clearSky": True}], tag="MainCamera", position=[0, 60, -160],
            rotation=[18, 20, 0]),
        canvas_obj,
        obj("Sharing", [{"type": "SocialSharing", "shareNotice": {"ref": C + "/MainMenu/ShareNotice", "component": "Text"}}]),
    ]}


def level_selection(clicks):
    LS = lambda m, a=None: call("/LevelSelection", m, a, "Level_Selection")
    snd = LS("PlayButtonAudio")
    C = "/Canvas"

    def btn(key, label, pos, calls, size=(260, 56), color=BLUE, font=22):
        clicks.place(key, pos)
        return button(key.split(".")[-1], label, pos, size, [snd] + calls, color, font)

    level_buttons, locks = [], []
    for i in range(10):
        x, y = -260 + (i % 5) * 130, -40 + (i // 5) * 110
        clicks.place(f"levels.{i}", (x, y))
        level_buttons.append(button(f"Level{i + 1}", str(i + 1), (x, y), (100, 90), [snd, LS("click_level_btn", i)],
                                    BLUE, 34))
        locks.append(image(f"Lock{i + 1}", [0, 0, 0, 0.6], (x, y), (100, 90)))
    mode = panel("GameMode", [
        text("Title", "Choose a mode", (0, -190), (700, 50), 36, GOLD, True),
        btn("modes.Standard", "Missions", (-300, -40), [LS("Powerpanelon")], (260, 140), BLUE, 26),
        btn("modes.Crime", "Crime", (0, -40), [LS("unlockmsgon")], (260, 140), RED, 26),
        btn("modes.Story", "Story", (300, -40), [LS("Chapter1")], (260, 140), [0.45, 0.25, 0.6, 0.95], 26),
        text("Hint", "Every level of every mode is open from the start.", (0, 70), (700, 30), 16),
        btn("modes.Sky", "Day or night", (-140, 150), [call(GM, "LoadScene", 4, "GameManager")], (240, 50), GREY, 18),
        btn("modes.Back", "Back", (140, 150), [LS("click_back")], (240, 50), GREY, 18),
    ], [0.05, 0.07, 0.14, 0.96])
    levels = panel("PowerMode", [
        text("Title", "Choose a level", (0, -190), (700, 50), 36, GOLD, True),
        obj("ButtonPanel", [full()], level_buttons + locks),
        panel("Chapter", [
            text("Title", "Chapter 1: The Night Shift", (0, -40), (700, 40), 26, GOLD, True),
            text("Body", "A cutscene, a talk on the rooftops and three parts to play in the story city.",
                 (0, -8), (760, 26), 15),
            btn("levels.Chapter", "Play the chapter", (0, 35), [call(GM, "LoadScene", 8, "GameManager")], (300, 46), GREEN, 20),
        ], [0.2, 0.1, 0.3, 0.97], (0, 175), (860, 130), active=False),
        btn("levels.Back", "Modes", (-390, -230), [LS("modeonp")], (140, 46), GREY, 18),
    ], [0.05, 0.07, 0.14, 0.96], active=False)
    # The chapter panel sits below the grid's buttons; its own button is placed relative to it.
    clicks.place("levels.Chapter", (0, 210))
    unlock = panel("UnlockPanel", [
        text("Body", "All levels are open. Have fun!", (0, -20), (600, 40), 24),
        button("Ok", "OK", (0, 40), (160, 46), [snd, LS("unlockmsgoff")], GREEN),
    ], [0, 0, 0, 0.9], active=False)
    loading = panel("LoadingPanel", [text("Text", "Loading...", (0, 0), (400, 50), 30)], [0.02, 0.03, 0.08, 1],
                    active=False)
    return {"name": "LevelSelection", "objects": [
        game_manager(C + "/GmLoading"),
        obj("PlayerPrefsManager", [{"type": "PlayerPrefsManager"}]),
        obj("LevelSelection", [{"type": "Level_Selection",
                                "Loading_pnel": {"ref": C + "/LoadingPanel"},
                                "button_panel": {"ref": C + "/PowerMode/ButtonPanel"},
                                "Buttons": [{"ref": f"{C}/PowerMode/ButtonPanel/Level{i + 1}", "component": "Button"}
                                            for i in range(10)],
                                "Lockimages": [{"ref": f"{C}/PowerMode/ButtonPanel/Lock{i + 1}"} for i in range(10)],
                                "GameMode": {"ref": C + "/GameMode"}, "PowerMode": {"ref": C + "/PowerMode"},
                                "Chapterp": {"ref": C + "/PowerMode/Chapter"},
                                "unlockpanel": {"ref": C + "/UnlockPanel"},
                                "buttonClickAudio": {"asset": "clips/click.wav"}}]),
        add_focus([canvas("Canvas", [mode, levels, unlock, loading,
                                     obj("GmLoading", [full()], [image("Bar", [0.2, 0.7, 1, 1], (0, 30), (10, 10),
                                                                       filled=True)], active=False)])], {
            C + "/GameMode": (C + "/GameMode/Standard", C + "/GameMode/Back"),
            C + "/PowerMode": (C + "/PowerMode/ButtonPanel/Level1", C + "/PowerMode/Back"),
            C + "/UnlockPanel": (C + "/UnlockPanel/Ok", None)})[0],
    ]}


def env_panels(prefix, clicks, full_chain=True):
    E = lambda m: call(prefix, m, component="envselection")

    def btn(key, label, pos, calls, size=(260, 60), color=BLUE, font=22):
        clicks.place(key, pos)
        return button(key.split(".")[-1], label, pos, size, calls, color, font)

    light = panel("LightMode", [
        text("Title", "Day or night?", (0, -120), (700, 50), 36, GOLD, True),
        btn("env.Day", "Day", (-150, 0), [E("modescreen")], (240, 120), [0.95, 0.75, 0.2, 0.95], 30),
        btn("env.Night", "Night", (150, 0), [E("modescreenNight")], (240, 120), [0.12, 0.15, 0.4, 0.95], 30),
    ], [0.04, 0.05, 0.12, 0.9], active=not full_chain)
    if not full_chain:
        return [light]
    return [
        panel("Modeselection", [
            text("Title", "How do you want to play?", (0, -140), (700, 50), 34, GOLD, True),
            btn("env.Missions", "Missions", (-150, 0), [E("modeselectionoff")], (260, 90)),
            btn("env.FreeRoam", "Free roam", (150, 0), [E("modeselectionoff")], (260, 90)),
            btn("env.Back", "Back", (0, 170), [E("backscene")], (200, 46), GREY, 18),
        ]),
        panel("Difficulty", [
            text("Title", "Difficulty", (0, -140), (700, 50), 34, GOLD, True),
            *[btn(f"env.{n}", n, (x, 0), [E("Nextscreen")], (220, 90)) for n, x in
              [("Easy", -250), ("Normal", 0), ("Hard", 250)]],
            btn("env.DiffBack", "Back", (0, 170), [E("Difficuliyoff")], (200, 46), GREY, 18),
        ], active=False),
        light,
    ]


def environment(clicks):
    C = "/Canvas"
    return {"name": "Environment", "objects": [
        game_manager(),
        obj("PlayerPrefsManager", [{"type": "PlayerPrefsManager"}]),
        obj("Environment", [{"type": "envselection", "Modeselection": {"ref": C + "/Modeselection"},
                             "Diff": {"ref": C + "/Difficulty"}, "LightMode": {"ref": C + "/LightMode"}}]),
        add_focus([canvas("Canvas", env_panels("/Environment", clicks) + [loading_panel()])], {
            C + "/Modeselection": (C + "/Modeselection/Missions", C + "/Modeselection/Back"),
            C + "/Difficulty": (C + "/Difficulty/Easy", C + "/Difficulty/DiffBack"),
            C + "/LightMode": (C + "/LightMode/Day", None)})[0],
    ]}
