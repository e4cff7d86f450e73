"""Scripted pointer runs through the game's flow (assets/input/flow_*.json); the frames leave
room for every scene load and wait on the way."""
import json

RUN_BUTTON = (800, 480)   # the HUD's RUN button: held, the hero runs ahead
AD_CLOSE = (900, 50)      # close / skip button of a full-screen house ad


class Script:
    def __init__(self, at):
        self.at, self.events = at, []

    def press(self, frame, where, up_after=1):
        pos = list(self.at[where]) if isinstance(where, str) else list(where)
        self.events.append({"frame": frame, "pointer": "down", "id": 0, "position": pos})
        self.events.append({"frame": frame + up_after, "pointer": "up", "id": 0, "position": pos})

    def axis(self, frame, name, value):
        self.events.append({"frame": frame, "axis": name, "value": value})

    def save(self, path):
        with open(path, "w") as f:
            f.write(json.dumps({"events": self.events}, indent=1))


def consent(s, personalised):
    s.press(20, "consent.PersonalisedYes" if personalised else "consent.PersonalisedNo")
    s.press(30, "consent.AllowSale" if personalised else "consent.DoNotSell")
    s.press(40, "consent.Confirm")


def to_crime_level_one(s, start):
    """From the menu's level selection to the briefing of crime level 1 by day."""
    s.press(start, "modes.Crime")
    s.press(start + 10, "levels.0")
    s.press(start + 30, "env.Day")


def write_all(at, story_at):
    # 1: refuse consent, buy the second hero, play crime level 1 to the end and go on.
    s = Script(at)
    consent(s, False)
    s.press(220, "menu.Heroes")
    s.press(230, "heroes.Open")
    s.press(240, "shop.Next")
    s.press(250, "shop.Buy")
    s.press(260, "shop.Play")
    to_crime_level_one(s, 300)
    # The briefing waits for the ad break (50 s after the play scene opened), whose interstitial
    # is closed; then the mission starts and the hero runs through both objectives.
    s.press(1370, AD_CLOSE)
    s.press(1390, "briefing.Start")
    s.press(1400, RUN_BUTTON, up_after=300)
    s.press(1720, "complete.Next")
    s.save("assets/input/flow_first_run.json")

    # 2: the same mission is failed by standing still, then restarted.
    s = Script(at)
    consent(s, False)
    s.press(220, "menu.Play")
    to_crime_level_one(s, 260)
    s.press(320, "briefing.Start")
    s.press(1260, "failed.Restart")
    s.save("assets/input/flow_failed_run.json")

    # 3: a rewarded video in the shop watched to the end, then one closed early.
    s = Script(at)
    consent(s, True)
    s.press(220, "menu.Heroes")
    s.press(230, "heroes.Open")
    s.press(250, "shop.Video")
    s.press(440, AD_CLOSE)
    s.press(460, "shop.ThanksOk")
    s.press(490, "shop.Video")
    s.press(530, AD_CLOSE)
    s.save("assets/input/flow_rewarded_run.json")

    # 4: the story chapter: start it, skip the opening cutscene, then walk the hero half left to
    # the sealed crate by the road, which opens.
    s = Script(story_at)
    s.press(5, "briefing.Start")
    s.press(25, "cutscene.Skip")
    s.axis(40, "Horizontal", -0.5)
    s.axis(40, "Vertical", 0.5)
    s.axis(100, "Horizontal", 0)
    s.axis(100, "Vertical", 0)
    s.save("assets/input/story_pickup.json")
