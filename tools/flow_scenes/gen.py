#!/usr/bin/env python3
"""Writes the menu, selection and story scenes and the mission flow of the play scene, and the
scripted pointer runs that walk through them. Run from the repository root:

    python3 tools/flow_scenes/gen.py

Scenes other people also edit (boot, loading, city) only get their own objects replaced."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from ui import Clicks, obj  # noqa: E402
import menus  # noqa: E402
import play  # noqa: E402
import runs  # noqa: E402

SCENES = "assets/scenes/"


def load(name):
    with open(SCENES + name) as f:
        return json.load(f)


def save(name, scene):
    with open(SCENES + name, "w") as f:
        f.write(json.dumps(scene, indent=2))


def replace_roots(scene, roots):
    names = {r["name"] for r in roots}
    scene["objects"] = [o for o in scene["objects"] if o["name"] not in names] + roots


def main():
    clicks = Clicks()
    boot = load("boot.json")
    replace_roots(boot, [menus.services(clicks)])
    save("boot.json", boot)
    save("main_menu.json", menus.main_menu(clicks))
    save("level_selection.json", menus.level_selection(clicks))
    save("environment.json", menus.environment(clicks))

    loading = load("loading.json")
    sky = obj("SkyChoice", [{"type": "envselection", "LightMode": {"ref": "/SkyCanvas/LightMode"}}])
    from ui import canvas
    replace_roots(loading, [sky, canvas("SkyCanvas", menus.env_panels("/SkyChoice", clicks, full_chain=False), sort=5)])
    save("loading.json", loading)

    city = load("city.json")
    mine = play.city_objects(clicks)
    replace_roots(city, mine)
    save("city.json", city)

    # The story city: the play scene's city, hero, camera and HUD with the story chapter's content.
    base = [o for o in city["objects"] if o["name"] in
            ("GameManager", "PlayerPrefsManager", "GameControl", "Sun", "Environment", "City", "Hero", "Main Camera", "HUD")]
    story = {"name": "CityStory", "objects": base + play.story_objects(Clicks())}
    save("city_story.json", story)

    runs.write_all(clicks.at)


if __name__ == "__main__":
    main()
