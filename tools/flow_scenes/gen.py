#!/usr/bin/env python3
"""Writes the menu, selection and story scenes and the mission flow of the play scene, and the
scripted pointer runs that walk through them. Run from the repository root:

    python3 tools/flow_scenes/gen.py

Scenes other people also edit (boot, loading, city) only get their own objects replaced."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from ui import Clicks, add_focus, canvas, obj  # noqa: E402
import menus  # noqa: E402
import play  # noqa: E402
import runs  # noqa: E402

SCENES = "assets/scenes/"


def load(name):
    with open(SCENES + name) as f:
        return json.load(f)


def save(name, scene):
    # Keeps the file's last line as it was, so that regenerating changes only what changed.
    end = ""
    if os.path.exists(SCENES + name):
        with open(SCENES + name) as f:
            end = "\n" if f.read().endswith("\n") else ""
    with open(SCENES + name, "w") as f:
        f.write(json.dumps(scene, indent=2, ensure_ascii=False) + end)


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
    sky_canvas = canvas("SkyCanvas", menus.env_panels("/SkyChoice", clicks, full_chain=False), sort=5)
    add_focus([sky_canvas], {"/SkyCanvas/LightMode": ("/SkyCanvas/LightMode/Day", None)})
    replace_roots(loading, [sky, sky_canvas])
    save("loading.json", loading)

    city = load("city.json")
    mine = play.city_objects(clicks)
    replace_roots(city, mine)
    save("city.json", city)

    # The story city keeps its own city, hero, camera and HUD (first copied from the play scene);
    # the story chapter's objects are replaced, and the hero gets his reach for story items.
    story = load("city_story.json")
    story_clicks = Clicks()
    replace_roots(story, play.story_objects(story_clicks))
    play.give_story_reach(story)
    save("city_story.json", story)

    runs.write_all(clicks.at, story_clicks.at)


if __name__ == "__main__":
    main()
