"""The building blocks of the scene data the generators write: objects, mesh
renderers, colliders and the UI's rects, images and texts. tools/make_content.py,
tools/make_menus.py (its texts) and tools/make_world_prefabs.py build their scenes and
templates from these, so one object reads the same in every file.

Numbers are rounded to millimetres and whole ones are written as integers, so a
regenerated file changes only where a value did.
"""


def num(v):
    if isinstance(v, float):
        r = round(v, 3)
        return int(r) if r == int(r) else r
    return v


def vec(v):
    return [num(float(x)) for x in v]


def place(o, pos=None, rot=None):
    """Sets an object's (or a copy's) position and rotation, leaving out a zero one."""
    if pos is not None and any(abs(x) > 1e-9 for x in pos):
        o["position"] = vec(pos)
    if rot is not None and any(abs(x) > 1e-9 for x in rot):
        o["rotation"] = vec(rot)
    return o


def obj(name, pos=None, rot=None, scale=None, tag=None, active=True, comps=None, children=None):
    """An object; a zero position or rotation and a scale of 1 are left out."""
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    place(o, pos, rot)
    if scale is not None:
        if isinstance(scale, (int, float)):
            if scale != 1:
                o["scale"] = num(float(scale))
        else:
            o["scale"] = vec(scale)
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def renderer(mesh, material, shadows=True):
    c = {"type": "MeshRenderer", "mesh": mesh, "material": material}
    if not shadows:
        c["castShadows"] = False
    return c


def box_collider(size, center=None, trigger=False):
    c = {"type": "BoxCollider", "size": vec(size)}
    if center is not None and any(abs(x) > 1e-9 for x in center):
        c["center"] = vec(center)
    if trigger:
        c["isTrigger"] = True
    return c


# The UI: reference pixels of a 1920x1080 screen, anchored to its edges.

WHITE = "#ffffff"


def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=None, anchor_max=None):
    c = {"type": "RectTransform", "anchorMin": vec(anchor), "anchorMax": vec(anchor_max or anchor),
         "anchoredPosition": vec(pos), "sizeDelta": vec(size)}
    if pivot is not None:
        c["pivot"] = vec(pivot)
    return c


def ui(name, anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=None, anchor_max=None, comps=None,
       children=None, active=True, tag=None):
    return obj(name, tag=tag, active=active, comps=[rect(anchor, pos, size, pivot, anchor_max)] + (comps or []),
               children=children)


def image(sprite=None, color=None, fill=None, fill_amount=None, ray=None, aspect=False):
    c = {"type": "Image"}
    if sprite:
        c["sprite"] = sprite
    if color is not None:
        c["color"] = color
    if fill is not None:
        c["fillMethod"] = fill
    if fill_amount is not None:
        c["fillAmount"] = fill_amount
    if ray is not None:
        c["raycastTarget"] = ray
    if aspect:
        c["preserveAspect"] = True
    return c


def text(s, size=40, color=WHITE, align=1, bold=True, shadow=True):
    c = {"type": "Text", "text": s, "fontSize": size, "color": color, "alignment": align}
    if bold:
        c["bold"] = True
    if shadow:
        c["shadow"] = True
    return c


def keep_in_safe_area(canvas):
    """Marks what a canvas lays out against the screen's edges to keep inside
    the screen's safe area (a phone's notch and corners): every child that
    does not cover the whole screen, and inside the ones that do (a panel,
    its backdrop) the same again. Backdrops and full-screen art still cover
    the whole screen."""
    for child in canvas.get("children", []):
        rt = next((c for c in child.get("components", []) if c["type"] == "RectTransform"), None)
        if rt is None:
            continue
        full = (rt["anchorMin"] == [0, 0] and rt["anchorMax"] == [1, 1] and rt["sizeDelta"] == [0, 0]
                and rt["anchoredPosition"] == [0, 0])
        if full:
            keep_in_safe_area(child)
        else:
            rt["safeArea"] = True
    return canvas


def turn_canvas():
    """The "turn your device" screen, the last root of every scene so it draws
    over everything: TurnDeviceScreen shows its Screen while the window is
    taller than wide (the canvas then has at least 1920 reference pixels
    across and far more down)."""
    screen = ui("Screen", (0, 0), (0, 0), (0, 0), anchor_max=(1, 1), active=False,
                comps=[image("white", color="#0b1628")], children=[
        ui("Phone", pos=(0, 420), size=(300, 520), comps=[image("rounded_white", color="#c8d6ea", ray=False)],
           children=[ui("Glass", size=(250, 440), comps=[image("rounded_white", color="#22406b", ray=False)]),
                     ui("Bus", size=(200, 150), comps=[image("icon_bus", color="#ffd23f", ray=False, aspect=True)])]),
        ui("Title", pos=(0, 0), size=(1700, 160), comps=[text("TURN YOUR DEVICE", 130, "#ffd23f")]),
        ui("Body", pos=(0, -200), size=(1600, 220),
           comps=[text("Bus Parking is played with the phone held sideways.", 72, "#c8d6ea", 1, False, False)]),
    ])
    return obj("TurnCanvas", comps=[rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1)),
                                    {"type": "TurnDeviceScreen", "Screen": "TurnCanvas/Screen"}], children=[screen])
