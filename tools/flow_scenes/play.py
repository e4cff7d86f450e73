"""The mission flow of the play scenes: mission manager, missions with their objectives, the
briefing and result panels; the story city's cutscene and dialogue."""
from ui import *

MM = "/MissionManager"
UI = "/MissionUI"


def mm(method, arg=None):
    return call(MM, method, arg, "My_Level_Manager")


def line(value):
    return call(UI + "/ObjectiveLine", "SetText", value, "Text")


def marker(color=(1, 0.8, 0.1, 1), scale=(6, 0.1, 6)):
    return obj("Marker", [{"type": "MeshRenderer", "mesh": "cylinder", "castShadows": False,
                           "material": {"color": list(color), "emissive": [0.6, 0.4, 0]}}],
               position=[0, -0.8, 0], scale=list(scale))


def beacon():
    return obj("Beacon", [{"type": "MeshRenderer", "mesh": "cylinder", "castShadows": False,
                           "material": {"color": [1, 0.85, 0.2, 1], "emissive": [0.8, 0.6, 0.1]}}],
               position=[0, 6, 0], scale=[0.4, 12, 0.4])


# Where the city's steps are: the crossing ahead of the hero, the next crossing, the tall tower's
# street wall and its roof.
SPOTS = {
    "crossing": ([0, 1, 0], [12, 4, 4]),
    "far": ([0, 1, 36], [12, 4, 4]),
    "wall": ([11.5, 13, -30], [3, 18, 12]),
    "lowroof": ([17, 27, -30], [12, 4, 12]),
    "tower": ([37.5, 24, -30], [4, 36, 16]),
    "roof": ([44, 43, -30], [18, 6, 18]),
}


def objective(path, name, spot, assigned_text, on_enter, active=False, extra_assigned=(), delayed=()):
    pos, size = SPOTS[spot]
    om = {"type": "ObjectiveManager",
          "OnObjectiveAssigned": [line(assigned_text)] + list(extra_assigned),
          "objectiveTriggerEvents": [{"checkTags": True, "tagsInvolved": ["Player"], "OnEnterEvent": on_enter}]}
    if delayed:
        om["OnObjectiveCompleteWithDelay"] = list(delayed)
    children = [beacon()] + ([marker(scale=(size[0], 0.1, size[2]))] if spot in ("crossing", "far", "roof", "lowroof") else [])
    return obj(name, [{"type": "BoxCollider", "isTrigger": True, "size": size}, om], children, active,
               layer="Trigger", position=pos)


def mission(name, steps, time_limit=None):
    """steps: (spot, objective text) in order; the last one completes the mission."""
    path = "/Missions/" + name
    objs = []
    for i, (spot, msg) in enumerate(steps):
        me = f"{path}/Objective{i + 1}"
        if i + 1 < len(steps):
            enter = [call(me, "SetActive", False), call(f"{path}/Objective{i + 2}", "SetActive", True)]
        else:
            enter = [call(path, "LevelCompleted", component="My_Level"), mm("my_level_complete"),
                     line("Mission complete!")]
        extra, delayed = (), ()
        if i == 0 and time_limit:
            extra = [call(me, "InvokeWithDelay", float(time_limit), "ObjectiveManager")]
            delayed = [line("Too slow - the trail went cold."), mm("my_level_failed")]
        objs.append(objective(me, f"Objective{i + 1}", spot, msg, enter, i == 0, extra, delayed))
    return obj(name, [{"type": "My_Level", "objectives": [{"ref": f"{path}/Objective{i + 1}"} for i in range(len(steps))],
                       "OnLevelComplete": [call("/LevelProgress", "UpdateLevel", True, "LevelManager")]}],
               objs, active=False)


STANDARD = [
    ("Standard1", [("crossing", "Run to the crossing ahead (hold RUN)"), ("far", "Keep going to the next crossing")]),
    ("Standard2", [("wall", "Walk into the wall on the right and climb it"), ("lowroof", "Crawl over the edge onto the roof")]),
    ("Standard3", [("wall", "Climb the building on the right"), ("tower", "Shoot your rope at the tall tower"),
                   ("roof", "Crawl up to the tower's roof")]),
]
CRIME = [
    ("Crime1", [("crossing", "A thief is running! Reach the crossing in 45 s (hold RUN)"),
                ("far", "Cut him off at the next crossing")], 45),
    ("Crime2", [("tower", "A lookout on the tall tower - rope onto its wall"), ("roof", "Climb to the roof and take him down")], 90),
    ("Crime3", [("wall", "Climb the building on the right for a view"), ("tower", "Rope over to the tall tower"),
                ("roof", "Spot the van from the tower's roof")], 90),
]
BRIEF_STANDARD = ["Warm up: run through the streets of Hero City.",
                  "Your rope pulls you to any wall you aim at. Try the tall tower.",
                  "Run, rope and climb: the full hero workout."]
BRIEF_CRIME = ["A pickpocket is fleeing down the avenue. Catch him before he gets away!",
               "A gang lookout watches from the tall tower. Get up there.",
               "A stolen van is on the loose. Chase it, then find it from above."]
BRIEF_STORY = ["Chapter 1, part 1: the city needs a hero.",
               "Chapter 1, part 2: up on the rooftops.",
               "Chapter 1, part 3: the long night."]


def ten(items):
    return [items[i % len(items)] for i in range(10)]


def mission_ui(clicks, story=False):
    mmc = lambda m: [mm(m)]

    def btn(key, label, pos, calls, size=(220, 52), color=BLUE, font=20):
        clicks.place(key, pos)
        return button(key.split(".")[-1], label, pos, size, calls, color, font)

    promos = lambda k: [btn(f"{k}.PromoOne", "Try: Hero Racer", (-150, 170), mmc("promo_one_click"), (240, 40), GREY, 16),
                        btn(f"{k}.PromoTwo", "Try: Hero Puzzle", (150, 170), mmc("promo_two_click"), (240, 40), GREY, 16)]
    briefing = panel("Briefing", [
        text("Title", "MISSION BRIEFING", (0, -170), (700, 50), 36, GOLD, True),
        image("CrimeBadge", [0.7, 0.1, 0.1, 1], (0, -120), (160, 34), active=False,
              children=[text("Label", "CRIME", (0, 0), (160, 34), 20, bold=True)]),
        image("StoryBadge", [0.45, 0.25, 0.6, 1], (0, -120), (160, 34), active=False,
              children=[text("Label", "STORY", (0, 0), (160, 34), 20, bold=True)]),
        text("StandardText", "", (0, -40), (760, 90), 24),
        text("CrimeText", "", (0, -40), (760, 90), 24),
        text("StoryText", "", (0, -40), (760, 90), 24),
        btn("briefing.Start", "Start mission", (0, 80), mmc("Set_Level_GamePlay"), (300, 60), GREEN, 24),
        btn("briefing.Menu", "Main menu", (0, 160), mmc("main_menu_click"), (200, 44), GREY, 18),
    ], [0.03, 0.05, 0.12, 0.93])
    complete = panel("CompletePanel", [
        text("Title", "MISSION COMPLETE", (0, -160), (700, 60), 44, GOLD, True),
        text("Body", "Coins paid and the next level is open.", (0, -95), (700, 40), 22),
        btn("complete.Next", "Next", (0, -10), mmc("next_click"), (260, 60), GREEN, 26),
        btn("complete.Restart", "Restart", (-150, 80), mmc("restart_click"), (220, 50), BLUE),
        btn("complete.Menu", "Main menu", (150, 80), mmc("main_menu_click"), (220, 50), GREY),
        *promos("complete"),
    ], [0.03, 0.12, 0.06, 0.95], active=False)
    failed = panel("FailedPanel", [
        text("Title", "MISSION FAILED", (0, -160), (700, 60), 44, [1, 0.4, 0.3, 1], True),
        text("Body", "Try again - the city is counting on you.", (0, -95), (700, 40), 22),
        btn("failed.Restart", "Restart", (-150, 20), mmc("restart_click"), (240, 60), BLUE, 24),
        btn("failed.Menu", "Main menu", (150, 20), mmc("main_menu_click"), (240, 60), GREY, 24),
        *promos("failed"),
    ], [0.14, 0.03, 0.03, 0.95], active=False)
    ad_break = obj("AdBreak", [rect((0, -200), (420, 50)), {"type": "Image", "color": [0, 0, 0, 0.75]},
                               {"type": "AdBreakNotice"}],
                   [text("Label", "Ad break - the city waits for you", (0, 0), (420, 50), 20, GOLD, True)],
                   active=False)
    kids = [text("ObjectiveLine", "", (110, -228), (620, 36), 20, GOLD, True), ad_break, briefing, complete, failed]
    return add_focus([canvas("MissionUI", kids, sort=20)], {
        UI + "/Briefing": (UI + "/Briefing/Start", None),
        UI + "/CompletePanel": (UI + "/CompletePanel/Next", None),
        UI + "/FailedPanel": (UI + "/FailedPanel/Restart", None)})[0]


def manager(story=False):
    U = UI + "/Briefing"
    std = ["Standard1", "Standard2", "Standard3"]
    crime = ["Crime1", "Crime2", "Crime3"]
    st = ["Story1", "Story2", "Story3"] if story else std
    if story:  # the story city plays its chapter whatever mode was saved
        std = crime = st
    refs = lambda names: [{"ref": "/Missions/" + n} for n in ten(names)]
    return obj("MissionManager", [{
        "type": "My_Level_Manager",
        "My_Levels": refs(std), "Crime_Levels": refs(crime), "StoryMode": refs(st),
        "My_Objectives": ten(BRIEF_STANDARD), "Crime_Objectives": ten(BRIEF_CRIME), "Story_Objective": ten(BRIEF_STORY),
        "objectiveUIText": {"ref": U + "/StandardText", "component": "Text"},
        "CrimeObjUIText": {"ref": U + "/CrimeText", "component": "Text"},
        "StoryObjUIText": {"ref": U + "/StoryText", "component": "Text"},
        "objective_panel": {"ref": U}, "complete_panel": {"ref": UI + "/CompletePanel"},
        "failed_panel": {"ref": UI + "/FailedPanel"}, "Ring": {"ref": U + "/CrimeBadge"},
        "StroyMood": {"ref": U + "/StoryBadge"}, "AddShow": {"ref": UI + "/AdBreak"}}])


def level_progress():
    """Ten level slots whose manager advances the saved level when a mission completes."""
    slots = [obj(f"Slot{i}", [{"type": "Level", "objectives": [{"ref": f"/LevelProgress/Slot{i}/Step"}]}],
                 [obj("Step", [], active=False)]) for i in range(10)]
    return obj("LevelProgress", [{"type": "LevelManager",
                                  "levels": [{"ref": f"/LevelProgress/Slot{i}", "component": "Level"} for i in range(10)]}],
               slots)


def city_objects(clicks):
    missions = [mission(n, s) for n, s in STANDARD] + [mission(n, s, t) for n, s, t in CRIME]
    return [manager(), level_progress(), obj("Missions", [], missions), mission_ui(clicks)]


def story_objects(clicks):
    """The story chapter: part 1 opens with a cutscene and a talk; parts 2 and 3 climb the tower."""
    p1 = "/Missions/Story1"
    story1 = obj("Story1", [{"type": "My_Level", "objectives": [{"ref": f"{p1}/Objective{i}"} for i in (1, 2, 3)],
                             "OnLevelComplete": [call("/LevelProgress", "UpdateLevel", True, "LevelManager")]}], [
        obj("Objective1", [{"type": "ObjectiveManager", "OnObjectiveAssigned": [
            line("Watch the city wake up"), call("/Cutscenes", "Play", component="TimelineController")]}]),
        obj("Objective2", [{"type": "BoxCollider", "isTrigger": True, "size": [12, 4, 6]},
                           {"type": "ObjectiveManager", "OnObjectiveAssigned": [line("Meet the Captain at the crossing")],
                            "objectiveTriggerEvents": [{"checkTags": True, "tagsInvolved": ["Player"], "OnEnterEvent": [
                                call(p1 + "/Objective2", "SetActive", False), call(p1 + "/Objective3", "SetActive", True)]}]},
                           {"type": "DialogueTrigger", "dialogue": {"name": "Captain Reyes", "sentences": [
                               "So you are the new hero everyone is talking about.",
                               "The Night Shift gang runs this district after dark.",
                               "Get up on that tower and keep an eye on the streets."]}}],
            [marker(scale=(12, 0.1, 6)),
             obj("Captain", [{"type": "MeshRenderer", "mesh": "capsule", "material": {"color": [0.2, 0.3, 0.6, 1]}}],
                 position=[3, 0, 2])],
            active=False, layer="Trigger", position=[0, 1, -6]),
        objective(p1 + "/Objective3", "Objective3", "roof", "Climb the tower and watch the streets",
                  [call(p1, "LevelCompleted", component="My_Level"), mm("my_level_complete"), line("Part complete!")]),
    ], active=False)
    rest = [mission("Story2", [("tower", "Rope onto the tall tower"), ("roof", "Reach the roof before dark")], 90),
            mission("Story3", [("crossing", "Drop down to the crossing"), ("far", "Follow the gang's car"),
                               ], 90)]
    # The cutscene: two camera shots with subtitles, letterbox bars and a skip button.
    C = "/Cutscenes"
    cut = obj("Cutscenes", [
        # The chapter goes on when the director stops: after the cutscene, a skip, or at once
        # when its file is missing.
        {"type": "TimelinePlayer", "playOnAwake": False,
         "stopped": [call(p1 + "/Objective1", "SetActive", False), call(p1 + "/Objective2", "SetActive", True)]},
        {"type": "TimelineManager", "playableDirector": {"ref": C, "component": "TimelinePlayer"},
         "Custscens": [{"asset": "timelines/story_intro.json"}], "AllCutscenesAssets": {"ref": C},
         "CinematicBars": {"ref": "/CutsceneUI/Bars", "component": "Animator"}, "Subtitles": {"ref": "/CutsceneUI/Subtitles"}},
        {"type": "TimelineController", "Cutscene": "Intro"}], [
        obj("Intro", [{"type": "TimelineEvents",
                       "OnTimelineStart": [call("/CutsceneUI/Bars", "SetActive", True),
                                           call("/CutsceneUI/Bars", "Play", "CinematicBarsIn", "Animator"),
                                           call("/CutsceneUI/Skip", "SetActive", True), call("/HUD", "SetActive", False)],
                       "OnTimelineEnd": [call("/CutsceneUI/Skip", "SetActive", False), call("/HUD", "SetActive", True),
                                         call("/CutsceneUI/Bars", "Play", "CinematicBarsOut", "Animator")]}], [
            obj("WideShot", [{"type": "Camera", "depth": 5, "clearSky": True}], position=[0, 40, -80], rotation=[20, 0, 0]),
            obj("CloseShot", [{"type": "Camera", "depth": 5, "clearSky": True}], position=[6, 3, -12], rotation=[5, -150, 0],
                active=False),
        ], active=False)])
    bars = obj("Bars", [full(), {"type": "Animator", "controller": {"asset": "anim/cinematic_bars.json"}},
                        {"type": "AnimatorStateView", "stateName": "CinematicBarsIn", "target": {"ref": "/CutsceneUI/Bars/Shown"}}],
               [obj("Shown", [full()], [
                   image("Top", [0, 0, 0, 1], (0, -240), (960, 60)), image("Bottom", [0, 0, 0, 1], (0, 240), (960, 60))],
                   active=False)], active=False)
    subs = obj("Subtitles", [full()], [
        text("Line1", "Hero City never sleeps...", (0, 180), (900, 40), 24, WHITE, True, active=False),
        text("Line2", "...and tonight, it needs you.", (0, 180), (900, 40), 24, WHITE, True, active=False),
    ], active=False)
    clicks.place("cutscene.Skip", (400, -180))
    skip = button("Skip", "Skip >>", (400, -180), (120, 40), [call(C, "SkipCutscene", component="TimelineManager")],
                  GREY, 18, active=False)
    cut_ui = canvas("CutsceneUI", [bars, subs, skip], sort=30)
    D = "/DialogueUI/Box"
    clicks.place("dialogue.Continue", (330, 215))
    box = obj("Box", [full(), {"type": "Animator", "controller": {"asset": "anim/dialogue_box.json"}},
                      {"type": "AnimatorStateView", "stateName": "Open", "target": {"ref": D + "/Panel"}},
                      {"type": "DialogueManager", "nameText": {"ref": D + "/Panel/Name", "component": "Text"},
                       "dialogueText": {"ref": D + "/Panel/Sentence", "component": "Text"},
                       "animator": {"ref": D, "component": "Animator"}}], [
        image("Panel", [0.04, 0.06, 0.14, 0.94], (0, 190), (900, 130), raycast=True, active=False, children=[
            text("Name", "", (-300, -45), (280, 30), 22, GOLD, True, "MiddleLeft"),
            text("Sentence", "", (-20, 5), (820, 60), 20, WHITE, False, "UpperLeft"),
            button("Continue", "Continue", (330, 25), (180, 44), [call(D, "DisplayNextSentence", component="DialogueManager")],
                   GREEN, 18),
        ]),
    ])
    pickup = obj("StoryPickup", [{"type": "BoxCollider", "isTrigger": True, "size": [2, 2, 2]},
                                 {"type": "Pickup", "ch1": {"ref": "/StoryPickup/Sealed"}, "ch2": {"ref": "/StoryPickup/Glow"}}],
                 [obj("Opened", [{"type": "MeshRenderer", "mesh": "cube", "material": {"color": [0.3, 0.8, 0.3, 1]}}],
                      active=False, scale=[1, 0.3, 1]),
                  obj("Sealed", [{"type": "MeshRenderer", "mesh": "cube", "material": {"color": [0.6, 0.4, 0.2, 1]}}]),
                  obj("Glow", [{"type": "MeshRenderer", "mesh": "sphere", "castShadows": False,
                                "material": {"color": [1, 0.9, 0.3, 0.4], "emissive": [0.8, 0.7, 0.2]}}], position=[0, 1.2, 0])],
                 layer="Trigger", position=[-6, 0.5, -14])
    return [manager(story=True), level_progress(), obj("Missions", [], [story1] + rest), mission_ui(clicks),
            cut, cut_ui, canvas("DialogueUI", [box], sort=25), pickup]


def give_story_reach(scene):
    """Story pickups open for what is tagged "pick": the hero's reach, a small trigger on a body of
    its own, so the hero's own components and other triggers never hear of it twice."""
    hero = next(o for o in scene["objects"] if o["name"] == "Hero")
    kids = [k for k in hero.get("children", []) if k["name"] != "StoryReach"]
    kids.append(obj("StoryReach", [{"type": "RigidBody", "isKinematic": True, "useGravity": False},
                                   {"type": "SphereCollider", "isTrigger": True, "radius": 0.6}],
                    tag="pick", position=[0, 1, 0]))
    hero["children"] = kids
