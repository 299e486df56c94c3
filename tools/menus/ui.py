"""Builders for interface scene objects: plain dicts in the scene-file format
(engine/data/SceneFiles.h). Used by make_menu_scenes.py."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from jsontext import dumps  # noqa: E402

_ids = [0]


def new_id(prefix="o"):
    _ids[0] += 1
    return f"{prefix}{_ids[0]}"


def reset_ids():
    _ids[0] = 0


def ref(id_, path=None, component=None):
    r = {"ref": id_}
    if path:
        r["path"] = path
    if component:
        r["component"] = component
    return r


def O(name, comps=(), kids=(), id=None, active=True, tag=None, layer="UI", transform=None):
    o = {"name": name}
    if id:
        o["id"] = id
    if tag:
        o["tag"] = tag
    if layer:
        o["layer"] = layer
    if not active:
        o["active"] = False
    if transform:
        o["transform"] = transform
    o["components"] = [c for c in comps if c]
    kids = [k for k in kids if k]
    if kids:
        o["children"] = kids
    return o


def RT(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def STRETCH(inset=0, amin=(0, 0), amax=(1, 1), pos=(0, 0)):
    return {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax),
            "anchoredPosition": list(pos), "sizeDelta": [-2 * inset, -2 * inset]}


def IMG(color="#ffffff", sprite=None, ray=True, filled=None, fill=1.0, aspect=False):
    c = {"type": "Image", "color": color, "raycastTarget": ray}
    if sprite:
        c["sprite"] = sprite
    if filled:
        c["imageType"] = "Filled"
        c["fillMethod"] = filled
        c["fillAmount"] = fill
    if aspect:
        c["preserveAspect"] = True
    return c


def TXT(text, size=28, color="#ffffff", align="MiddleCenter", bold=True):
    c = {"type": "Text", "text": text, "fontSize": size, "color": color, "alignment": align,
         "raycastTarget": False}
    if bold:
        c["font"] = "DejaVuSans-Bold"
    return c


def OUTLINE(dist=2, color="#000000b0"):
    return {"type": "Outline", "effectColor": color, "effectDistance": dist}


def B(target, component, method, arg=None):
    b = {"target": target if isinstance(target, dict) else ref(target), "component": component,
         "method": method}
    if arg is not None:
        b["argument"] = arg
    return b


def SETACTIVE(target, on):
    return B(target, "GameObject", "SetActive", on)


def label(text, size=28, pos=(0, 0), wh=(300, 50), anchor=(0.5, 0.5), color="#ffffff",
          align="MiddleCenter", name="Label", id=None, outline=2, active=True, pivot=(0.5, 0.5)):
    return O(name, [RT(pos, wh, anchor, pivot), TXT(text, size, color, align),
                    OUTLINE(outline) if outline else None], id=id, active=active)


def icon(sprite, pos=(0, 0), wh=(48, 48), color="#ffffff", name="Icon", anchor=(0.5, 0.5), id=None,
         active=True):
    return O(name, [RT(pos, wh, anchor), IMG(color, sprite, ray=False, aspect=True)], id=id,
             active=active)


def button(name, pos, wh, color, clicks=(), kids=(), id=None, anchor=(0.5, 0.5), sprite="button",
           active=True, extra=(), punch=True, interactable=True):
    """A pressable with the press punch: PunchEffect bound to its pointer down and up."""
    id = id or new_id("b")
    comps = [RT(pos, wh, anchor), IMG(color, sprite),
             {"type": "Button", "interactable": interactable, "onClick": list(clicks)}]
    if punch:
        comps.append({"type": "PunchEffect", "scaleTime": 0.18, "fromScale": [0.9, 0.9, 1],
                      "toScale": [1, 1, 1]})
        comps.append({"type": "EventTrigger",
                      "pointerDown": [B(id, "PunchEffect", "EffetDown")],
                      "pointerUp": [B(id, "PunchEffect", "EffetUp")]})
    comps.extend(extra)
    return O(name, comps, kids, id=id, active=active)


def text_button(name, text, pos, wh, color, clicks=(), size=34, id=None, anchor=(0.5, 0.5),
                kids=(), active=True, extra=(), text_color="#ffffff"):
    return button(name, pos, wh, color, clicks,
                  [label(text, size, (0, 3), (wh[0] - 16, wh[1] - 8), color=text_color)] + list(kids),
                  id=id, anchor=anchor, active=active, extra=extra)


def pop_in(items, after=(), delay=0.05, time=0.3, ease="easeOutBack", initial=0.0):
    """The pop-in of a panel: `items` scale in one after another, `after` shows at the end."""
    c = {"type": "UIAnimationsManager", "scaleAbleItems": [ref(i) for i in items],
         "nonScaleAbleItems": [ref(i) for i in after], "scaleTime": time, "nextScaleDelay": delay,
         "scaleType": ease, "ignoreTime": True}
    if initial > 0:
        c["isInitialDelay"] = True
        c["initialDelay"] = initial
    return c


def gradient(name, top, bottom):
    """A full-screen vertical gradient, blended per pixel and dithered by the renderer: one
    layer of fill and no steps between colours."""
    return O(name, [STRETCH(), {"type": "Gradient", "colors": [top, bottom], "raycastTarget": False}])


def blocker(name, id, kids, active=False, dim="#050a1ccc", extra=()):
    """A modal layer: a full-screen dim image that takes the pointer, with a window on it."""
    return O(name, [STRETCH(), IMG(dim, ray=True)] + list(extra), kids, id=id, active=active)


# Phone-sized menus: on screens narrower than the 1280x720 reference (upright phones) the
# canvas shrinks to fit the width; widgets given this floor keep their landscape size against
# the screen's short side instead, so labels stay readable and buttons thumb-sized. Wider
# screens are unchanged. A widget anchored to an edge grows away from it.
PHONE = 1.0


def phone(node, scale=PHONE):
    """Gives a widget (and so its children) the floor on upright screens; returns it."""
    for c in node.get("components", []):
        if c.get("type") == "RectTransform":
            c["minShortSideScale"] = scale
    return node


def upright(node, pos=None, size=None, floor=None):
    """Gives a widget its own place, size or floor on tall screens (a phone held upright);
    returns it."""
    for c in node.get("components", []):
        if c.get("type") == "RectTransform":
            u = c.setdefault("upright", {})
            if pos is not None:
                u["anchoredPosition"] = list(pos)
            if size is not None:
                u["sizeDelta"] = list(size)
            if floor is not None:
                u["minShortSideScale"] = floor
    return node


def window(name, id, size, color, title, kids, title_color="#ffffff", pos=(0, -25)):
    # PositionManager: a window moved by an effect opens where it was laid out. On upright
    # screens it grows as far as it still fits the width (660 of the 720 reference units).
    rt = RT(pos, size)
    rt["minShortSideScale"] = min(PHONE, 660.0 / size[0])
    return O(name, [rt, IMG(color, "panel"), {"type": "PositionManager"}],
             [O("TitleBar", [RT((0, size[1] / 2 - 48), (size[0] * 0.6, 70)), IMG("#00000040", "panel", ray=False)],
                [label(title, 38, (0, 2), (size[0] * 0.7, 64), color=title_color)])] + list(kids),
             id=id)


def write_json(path, value):
    with open(path, "w") as f:
        f.write(dumps(value) + "\n")


def write_scene(path, objects):
    write_json(path, {"objects": objects})
