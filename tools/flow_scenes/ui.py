"""Small builders for the UI objects of the game's scene files (960 x 540 canvas, y down)."""

WHITE = [1, 1, 1, 1]
DARK = [0.05, 0.07, 0.14, 0.96]
BLUE = [0.12, 0.35, 0.75, 0.95]
GREEN = [0.15, 0.55, 0.25, 0.95]
RED = [0.6, 0.14, 0.12, 0.95]
GREY = [0.22, 0.24, 0.3, 0.95]
GOLD = [1, 0.85, 0.2, 1]

CENTER = [0.5, 0.5]


def rect(pos=(0, 0), size=(100, 100), anchor_min=CENTER, anchor_max=CENTER, pivot=None):
    r = {"type": "UiRect", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
         "anchoredPosition": list(pos), "sizeDelta": list(size)}
    if pivot:
        r["pivot"] = list(pivot)
    return r


def full():
    return rect((0, 0), (0, 0), [0, 0], [1, 1])


def obj(name, components=(), children=(), active=True, **extra):
    o = {"name": name}
    if not active:
        o["active"] = False
    o.update(extra)
    o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def text(name, value, pos=(0, 0), size=(400, 40), font=22, color=WHITE, bold=False,
         align="MiddleCenter", active=True):
    return obj(name, [rect(pos, size), {"type": "Text", "text": value, "fontSize": font, "bold": bold,
                                        "alignment": align, "color": color, "raycastTarget": False}],
               active=active)


def image(name, color, pos=(0, 0), size=(100, 100), children=(), active=True, raycast=False, **img):
    c = {"type": "Image", "color": color, "raycastTarget": raycast}
    c.update(img)
    return obj(name, [rect(pos, size), c], children, active)


def panel(name, children, color=DARK, pos=(0, 0), size=None, active=True):
    r = full() if size is None else rect(pos, size)
    return obj(name, [r, {"type": "Image", "color": color}], children, active)


def call(target, method, arg=None, component=None):
    c = {"target": target, "method": method}
    if component:
        c["component"] = component
    if arg is not None:
        c["arg"] = arg
    return c


def button(name, label, pos, size=(260, 50), calls=(), color=BLUE, font=20, active=True, extra=()):
    return obj(name, [rect(pos, size), {"type": "Image", "color": color},
                      {"type": "Button", "onClick": list(calls)}] + list(extra),
               [text("Label", label, (0, 0), size, font, bold=True)], active)


def canvas(name, children, sort=0, extra=()):
    comps = [{"type": "Canvas", "sortOrder": sort}, full()] + list(extra)
    return obj(name, comps, children)


class Clicks:
    """Remembers where each button of a scene sits on the canvas, for scripted pointer runs."""

    def __init__(self):
        self.at = {}

    def place(self, path, pos, parent=(480, 270)):
        self.at[path] = (parent[0] + pos[0], parent[1] + pos[1])
        return self.at[path]


def focus(first, back=None):
    """Keys and the pad move through a panel's buttons from `first`; `back` is pressed by Escape."""
    f = {"type": "MenuFocus", "first": {"ref": first}}
    if back:
        f["back"] = {"ref": back, "component": "Button"}
    return f


def add_focus(objects, table):
    """Appends a MenuFocus to each object named by its path in `table` (path: (first, back))."""
    def find(items, parts):
        for o in items:
            if o["name"] == parts[0]:
                return o if len(parts) == 1 else find(o.get("children", []), parts[1:])
        raise KeyError("/".join(parts))
    for path, (first, back) in table.items():
        find(objects, path.strip("/").split("/"))["components"].append(focus(first, back))
    return objects
