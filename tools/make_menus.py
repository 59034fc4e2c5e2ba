#!/usr/bin/env python3
"""Writes the screens around play into assets/: the build list, the splash, the
main menu (with the consent and settings panels), the level selection, the
paint shop, and the bus on show in the menus (templates/display_bus.json, the
visible parts of templates/bus.json, which tools/make_content.py writes).

Edit the tables and layouts here, run it, commit the output:
    python3 tools/make_menus.py            # write
    python3 tools/make_menus.py --check    # exit 1 when a file would change

Layouts are for a phone held in landscape: reference pixels of a 1920x1080
screen, anchored to the screen's edges so wider phones keep every control at
hand. docs/scenes.md lists the objects a script or a tester reaches.
"""

import argparse
import json
import sys
from pathlib import Path

ASSETS = Path(__file__).resolve().parent.parent / "assets"

# Prices, delays, build indices and counts the game's code reads too (CMake
# writes them into busgame/SharedValues.h).
SHARED = json.loads((ASSETS.parent / "data" / "shared_values.json").read_text())

# The build, in the order of the shared scene list: the paint shop sits
# between the choice of level and play.
SCENE_FILES = {
    "Splash": "scenes/splash.json",
    "MainMenu": "scenes/main_menu.json",
    "LevelSelection": "scenes/level_selection.json",
    "BodyShop": "scenes/body_shop.json",
    "GamePlay": "scenes/game_play.json",
}
BUILD_ORDER = [(name, SCENE_FILES[name]) for name in SHARED["scenes"]]

SPLASH_SECONDS = 3.0
SELECT_DELAY = SHARED["menuSelectSeconds"]          # MainMenu.kSelectDelay
SHOP_LOADING_SECONDS = SHARED["shopLoadingSeconds"]  # BodyShop.kLoadingSeconds
VIDEO_CASH = SHARED["videoCash"]                     # what a cash video pays in the shop and the level selection
AD_VIDEO_CASH = SHARED["adVideoCash"]                # what the second network's cash video pays in the shop
# One level button a level of the level list (levels/levels.json).
LEVEL_COUNT = len(json.loads((ASSETS.parent / "levels" / "levels.json").read_text())["levels"])
LEVELS_PER_PAGE = SHARED["levelsPerPage"]  # LevelSelection pages by the same
GRID_COLUMNS = 5
COLOUR_PRICE = SHARED["colourPrice"]  # every swatch; the price tag reads BodyShop.kPriceTag
# The six schemes' body colours, for the swatches (BodyShop.kColorSchemes holds the paint itself).
SWATCH_COLOURS = ["#00ff00", "#0e0e0e", "#ffc600", "#f50000", "#ff00ff", "#0000f5"]
SWATCH_NAMES = ["GREEN", "BLACK", "GOLD", "RED", "PINK", "BLUE"]
HINTS = [
    "Check your mirrors before you reverse into a bay.",
    "Hold all four corners of the bay until the gauge is full.",
    "Traffic stops for a bus in front of it. Take your time.",
    "Hearts on the road give you a spare life.",
    "Switch the camera to see the bay from the driver's seat.",
    "Slow down before a turn: a 12 m bus needs room.",
    "Watch a video in the paint shop for %d free cash." % VIDEO_CASH,
]
# The sensitivity slider: its value is the speed (km/h) from which the steering
# is at its narrowest, stored as "SteeringMoveValue" and applied by the
# gameplay scene's slider of the same range. One range for both, from the bus's
# tuning (tools/make_content.py); a fresh install sits at its low end, the
# tuned bus.
sys.path.insert(0, str(Path(__file__).resolve().parent))
from make_content import STEER_CAPTION, STEER_SLIDER as STEERING_RANGE  # noqa: E402
from scene_data import WHITE, keep_in_safe_area, text, turn_canvas  # noqa: E402

STEERING_DEFAULT = STEERING_RANGE[0]
assert len(SWATCH_COLOURS) == len(SWATCH_NAMES) == SHARED["colourCount"], "one swatch a colour of BodyShop"
assert len(HINTS) == SHARED["shopHintCount"], "one loading hint a hint BodyShop picks from"

# Colours of the menus.
NAVY = "#13233b"
NAVY_DEEP = "#0b1628"
YELLOW = "#ffd23f"
SOFT = "#c8d6ea"


# ----------------------------------------------------------------------------
# Scene data helpers. The texts are tools/scene_data.py's; the menu scenes keep
# their own objects, rects and images: their numbers stand as written (1.0
# stays 1.0, a zero position is kept) and an image lists its raycast flag
# before its fill, so the committed menu files read as they always have.

def vec(v):
    return [round(float(x), 4) if isinstance(x, float) else x for x in v]


def obj(name, pos=None, rot=None, scale=None, tag=None, active=True, comps=None, children=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    if pos is not None:
        o["position"] = vec(pos)
    if rot is not None:
        o["rotation"] = vec(rot)
    if scale is not None:
        o["scale"] = vec(scale)
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=None, anchor_max=None):
    c = {"type": "RectTransform", "anchorMin": vec(anchor), "anchorMax": vec(anchor_max or anchor),
         "anchoredPosition": vec(pos), "sizeDelta": vec(size)}
    if pivot is not None:
        c["pivot"] = vec(pivot)
    return c


def ui(name, anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=None, anchor_max=None, comps=None,
       children=None, active=True):
    return obj(name, active=active, comps=[rect(anchor, pos, size, pivot, anchor_max)] + (comps or []),
               children=children)


def fill_parent(name, comps=None, children=None, active=True):
    return ui(name, (0, 0), (0, 0), (0, 0), anchor_max=(1, 1), comps=comps, children=children, active=active)


def image(sprite=None, color=None, ray=None, aspect=False, fill=None, fill_amount=None):
    c = {"type": "Image"}
    if sprite:
        c["sprite"] = sprite
    if color is not None:
        c["color"] = color
    if ray is not None:
        c["raycastTarget"] = ray
    if aspect:
        c["preserveAspect"] = True
    if fill is not None:
        c["fillMethod"] = fill
    if fill_amount is not None:
        c["fillAmount"] = fill_amount
    return c


def label(name, s, anchor=(0.5, 0.5), pos=(0, 0), size=(400, 60), font=40, color=WHITE, align=1, bold=True,
          shadow=True, pivot=None):
    return ui(name, anchor, pos, size, pivot=pivot, comps=[text(s, font, color, align, bold, shadow)])


def call(target, component, method, arg=None):
    b = {"target": target, "component": component, "method": method}
    if arg is not None:
        b["arg"] = arg
    return b


def show(path):
    return call(path, "ActiveSwitch", "Show")


def hide(path):
    return call(path, "ActiveSwitch", "Hide")


def button(on_click, interactable=True, sound="click"):
    c = {"type": "Button", "onClick": on_click}
    if not interactable:
        c["interactable"] = False
    if sound:
        c["clickSound"] = sound
    return c


def text_button(name, caption, on_click, anchor=(0.5, 0.5), pos=(0, 0), size=(420, 130), sprite="button_green",
                font=48, icon=None, active=True, pivot=None):
    kids = []
    if icon:
        kids.append(ui("Icon", (0, 0.5), (size[1] * 0.55, 4), (size[1] * 0.5, size[1] * 0.5),
                       comps=[image(icon, ray=False, aspect=True)]))
        kids.append(ui("Label", (0, 0.5), (size[1] * 0.95, 4), (size[0] - size[1] * 1.05, size[1] - 24),
                       pivot=(0, 0.5), comps=[text(caption, font, WHITE, 1)]))
    else:
        kids.append(ui("Label", pos=(0, 4), size=(size[0] - 30, size[1] - 24), comps=[text(caption, font)]))
    return ui(name, anchor, pos, size, pivot=pivot, active=active, comps=[image(sprite), button(on_click)],
              children=kids)


def icon_button(name, icon, on_click, anchor=(0.5, 0.5), pos=(0, 0), size=130, sprite="circle_blue",
                caption=None, active=True, icon_scale=0.52):
    kids = [ui("Icon", pos=(0, 3), size=(size * icon_scale, size * icon_scale), comps=[image(icon, ray=False, aspect=True)])]
    if caption:
        kids.append(ui("Caption", (0.5, 0), (0, -28), (size + 120, 44), comps=[text(caption, 28, SOFT, 1)]))
    return ui(name, anchor, pos, (size, size), active=active, comps=[image(sprite), button(on_click)], children=kids)


def slider(name, lo, hi, value, on_change, pos, caption, size=(620, 60)):
    return ui(name, pos=pos, size=size, comps=[
        {"type": "Slider", "minValue": lo, "maxValue": hi, "value": value, "onValueChanged": on_change,
         "fillColor": "#3fbf5f", "backgroundColor": "#0a1322cc", "handleColor": WHITE}],
        children=[ui("Caption", (0, 0.5), (-50, 0), (360, 60), pivot=(1, 0.5), comps=[text(caption, 36, WHITE, 2)])])


def backdrop(name="Backdrop", colour=NAVY):
    # The screen's ground: a deep gradient made of two layers (flat colour, then
    # a soft glow from the top).
    return fill_parent(name, comps=[image("white", color=colour)], children=[
        ui("Glow", (0, 0.35), (0, 0), (0, 0), anchor_max=(1, 1.25), comps=[image("glow", color="#3f76c455", ray=False)]),
    ])


def dim(name="Dim", alpha="c8"):
    # Covers the screen under a panel, so taps and focus stay in the panel.
    return fill_parent(name, comps=[image("white", color=NAVY_DEEP + alpha)])


def panel(name, title, body, size=(1180, 760), active=False, title_colour=YELLOW, close=None):
    """A modal panel: a dimmed screen and a card with a title. `close` is the
    click of the card's X button (None: no X)."""
    # The title keeps clear of the X in the corner (its box ends before it).
    card = [ui("Title", (0.5, 1), (0, -78), (size[0] - (280 if close is not None else 120), 96),
               comps=[text(title, 64, title_colour)])]
    if close is not None:
        card.append(icon_button("Close", "icon_close", close, (1, 1), (-70, -70), 104, "circle_red"))
    card += body
    return fill_parent(name, active=active, comps=[{"type": "ActiveSwitch"}], children=[
        dim(),
        ui("Card", size=size, comps=[image("panel_dark")], children=card),
    ])


def body_text(name, s, pos=(0, 60), size=(980, 200), font=38, colour=SOFT):
    return label(name, s, pos=pos, size=size, font=font, color=colour, bold=False, shadow=False)


def canvas(children, name="Canvas"):
    return keep_in_safe_area(obj(name, comps=[rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1))], children=children))


def camera(clear="color", colour=NAVY, pos=(0, 1, -10), rot=None, fov=None):
    c = {"type": "Camera", "clearFlags": clear, "clearColor": colour}
    if fov:
        c["fieldOfView"] = fov
        # The bus on show is framed for 16:9; narrower screens see as much across.
        c["fitAspect"] = round(16 / 9, 4)
    return obj("Main Camera", pos=pos, rot=rot, tag="MainCamera", comps=[c, {"type": "AudioListener"}])


def sound(name, clip, volume=1.0, loop=False, play_on_awake=False):
    return obj(name, comps=[{"type": "AudioSource", "clip": clip, "volume": volume, "loop": loop,
                             "playOnAwake": play_on_awake}])


def navigation(back_buttons, first=None, on_back=None):
    """The screen's keys: Back presses the first reachable of `back_buttons`,
    else runs `on_back`."""
    c = {"type": "MenuNavigation", "backButtons": back_buttons}
    if on_back:
        c["onBack"] = on_back
    if first:
        c["firstSelected"] = first
    return obj("Navigation", comps=[c])


def cash_counter(name, label_name="Amount", anchor=(1, 1), pos=(-60, -70), plus=None, on_click=None):
    """The cash balance: a dark pill with a coin and the amount (the label a
    screen writes); `plus` adds a green + button with that click, `on_click`
    makes the pill itself a button."""
    kids = [
        ui("Coin", (0, 0.5), (50, 0), (76, 76), comps=[image("icon_coin", ray=False, aspect=True)]),
        ui(label_name, (0, 0.5), (100, 2), (190, 70), pivot=(0, 0.5), comps=[text("0", 44, YELLOW, 0)]),
    ]
    if plus is not None:
        kids.append(icon_button("Plus", "icon_video", plus, (1, 0.5), (-6, 0), 84, "circle_green"))
    comps = [image("button_gray", color="#0a1322d9")]
    if on_click is not None:
        comps.append(button(on_click, sound=None))
    return ui(name, anchor, pos, (360, 96), pivot=(1, 0.5), comps=comps, children=kids)


def layout_choice(name, index, on_click, pos, title, sub):
    # One of the two control layouts, drawn as a small phone screen.
    wheel_left = index == 0
    wx, px = (-120, 120) if wheel_left else (120, -120)
    return ui(name, pos=pos, size=(440, 380), comps=[image("panel"), button(on_click)], children=[
        ui("Screen", pos=(0, 50), size=(380, 200), comps=[image("rounded_white", color="#22406bff", ray=False)],
           children=[
               ui("Wheel", pos=(wx, -20), size=(110, 110), comps=[image("steering_wheel", ray=False, aspect=True)]),
               ui("Gas", pos=(px + (40 if wheel_left else -40), -20), size=(60, 100),
                  comps=[image("pedal_gas", ray=False, aspect=True)]),
               ui("Brake", pos=(px - (40 if wheel_left else -40), -30), size=(60, 80),
                  comps=[image("pedal_brake", ray=False, aspect=True)]),
           ]),
        label("Name", title, pos=(0, -100), size=(400, 60), font=42, color=NAVY_DEEP, shadow=False),
        label("Sub", sub, pos=(0, -150), size=(400, 44), font=28, color="#3b4b63", bold=False, shadow=False),
    ])


def layout_panel(name, component_path, component):
    return panel(name, "CHOOSE YOUR CONTROLS", [
        layout_choice("Layout1", 0, [call(component_path, component, "SelectedLevel", 0)], (-250, -40),
                      "LAYOUT 1", "wheel left, pedals right"),
        layout_choice("Layout2", 1, [call(component_path, component, "SelectedLevel", 1)], (250, -40),
                      "LAYOUT 2", "pedals left, wheel right"),
    ], size=(1280, 700), close=[hide("Canvas/" + name)])


# ----------------------------------------------------------------------------
# The bus on show: the visible parts of the playable bus.

def visual_only(o):
    out = {"name": o["name"]}
    for k in ("position", "rotation", "scale", "active"):
        if k in o:
            out[k] = o[k]
    comps = [c for c in o.get("components", []) if c["type"] == "MeshRenderer"]
    if comps:
        out["components"] = comps
    kids = [visual_only(c) for c in o.get("children", [])]
    kids = [k for k in kids if k is not None]
    if kids:
        out["children"] = kids
    if not comps and not kids:
        return None
    return out


def display_bus(assets):
    bus = json.loads((assets / "templates/bus.json").read_text())["object"]
    parts = [visual_only(c) for c in bus["children"] if c["name"] in ("BusModel", "Wheels")]
    return {"object": {"name": "DisplayBus", "children": [p for p in parts if p]}}


def showroom(bus_z=0.0):
    """Floor, light, sky and a slowly turning stand with the bus; the stand's
    first child is the colour-change effect (a glow ring, hidden)."""
    return [
        obj("Sky", comps=[{"type": "RenderSettings", "ambientColor": "#6f7c92", "fog": False,
                           "skyTopColor": "#1b2f52", "skyHorizonColor": "#58739c", "skyGroundColor": "#1a2436"}]),
        obj("Directional Light", pos=[0, 30, 0], rot=[50, -30, 0],
            comps=[{"type": "Light", "color": "#fff3df", "intensity": 1.2, "shadowStrength": 0.5}]),
        obj("Floor", pos=[0, -0.5, bus_z], scale=[80, 1, 80],
            comps=[{"type": "MeshRenderer", "mesh": "cylinder", "material": "showroom_floor", "castShadows": False}]),
        obj("Stand", pos=[0, 0.0, bus_z], scale=[15, 0.16, 15],
            comps=[{"type": "MeshRenderer", "mesh": "cylinder", "material": "showroom_stand", "castShadows": False}]),
        obj("CAR", pos=[0, 0.08, bus_z], rot=[0, 245, 0], comps=[{"type": "ShowcaseTurn", "degreesPerSecond": 12}],
            children=[
                obj("ColorEffect", active=False, pos=[0, 2.0, 0], scale=[14, 4.2, 14], comps=[
                    {"type": "MeshRenderer", "mesh": "cylinder", "material": "paint_flash", "castShadows": False}]),
                {"template": "templates/display_bus.json"},
            ]),
    ]


# ----------------------------------------------------------------------------
# Splash.

def persistent_audio():
    # The one object kept across scene loads: menu music and the ads manager.
    return obj("SoundManager", comps=[
        {"type": "soundkiv"},
        {"type": "AudioSource", "clip": "music", "volume": 0.45, "loop": True, "playOnAwake": True},
        {"type": "AdsManagerKiv"},
    ])


def title_block(pos=(0, 140), size=1.0):
    return ui("TitleBlock", pos=pos, size=(1400 * size, 330 * size), children=[
        ui("Bus", pos=(0, 120 * size), size=(200 * size, 150 * size), comps=[image("icon_bus", color=YELLOW, ray=False, aspect=True)]),
        label("Title", "BUS PARKING", pos=(0, -20 * size), size=(1400 * size, 150 * size), font=int(128 * size), color=YELLOW),
        label("Subtitle", "CITY DRIVER  \u2022  %d LEVELS" % LEVEL_COUNT, pos=(0, -120 * size), size=(1200 * size, 60 * size),
              font=int(40 * size), color=SOFT, bold=True, shadow=False),
    ])


def splash_scene():
    return {"name": "Splash", "objects": [
        camera(),
        persistent_audio(),
        obj("SplashController", comps=[{"type": "splash", "time": SPLASH_SECONDS}]),
        canvas([
            backdrop(),
            title_block(),
            ui("LoadingBar", pos=(0, -250), size=(720, 34), comps=[image("button_gray", color="#0a1322cc", ray=False)],
               children=[
                   ui("Fill", (0, 0), (0, 0), (0, 0), anchor_max=(1, 1), comps=[
                       image("button_green", ray=False, fill=1, fill_amount=0),
                       {"type": "TimedFill", "seconds": SPLASH_SECONDS}]),
               ]),
            label("Loading", "LOADING\u2026", pos=(0, -310), size=(600, 50), font=32, color=SOFT, shadow=False),
        ]),
        turn_canvas(),
    ]}


# ----------------------------------------------------------------------------
# Main menu.

MENU = "MenuController"


def settings_panel():
    P = "Canvas/SettingsPanel/Card/"
    S = "Settings"

    def choice(name, caption, on_click, pos):
        return ui(name, pos=pos, size=(300, 96), comps=[image("button_gray"), button(on_click)],
                  children=[ui("Label", pos=(0, 3), size=(280, 80), comps=[text(caption, 36)])])

    def row_caption(name, s, y):
        return label(name, s, (0.5, 0.5), (-210, y), (360, 60), 36, WHITE, 2, pivot=(1, 0.5))

    body = [
        row_caption("SteeringCaption", "STEERING", 150),
        choice("SteeringButton", "WHEEL", [call(S, "GameSetting", "ChangeController", 0)], (0, 150)),
        choice("UIButtons", "BUTTONS", [call(S, "GameSetting", "ChangeController", 1)], (320, 150)),
        row_caption("ShadowCaption", "SHADOWS", 30),
        choice("ShadowON", "ON", [call(S, "GameSetting", "shadowsON_Btn")], (0, 30)),
        choice("ShadowOFF", "OFF", [call(S, "GameSetting", "shadowsOFF_Btn")], (320, 30)),
        slider("SteeringMoveValue", STEERING_RANGE[0], STEERING_RANGE[1], STEERING_DEFAULT,
               [call(S, "GameSetting", "SteeringMoveSpeed")], (160, -90), STEER_CAPTION),
        slider("AudioSlider", 0.0, 1.0, 1.0, [call(S, "GameSetting", "AudioSliderValue")], (160, -200), "VOLUME"),
        row_caption("QualityCaption", "QUALITY", -310),
        *[ui(name, pos=(x, -310), size=(196, 96), comps=[image("button_gray"), button([call(S, "QualitySetting", "SetQuality", i)])],
             children=[ui("Label", pos=(0, 3), size=(186, 80), comps=[text(caption, 34)])])
          for i, (name, caption, x) in enumerate([("QualityLow", "LOW", -52), ("QualityMedium", "MEDIUM", 160),
                                                   ("QualityHigh", "HIGH", 372)])],
        # The build the player runs; VersionLabel writes the number from the build.
        # Inside the card's rounded corner, clear of the quality row.
        ui("Version", (1, 0), (-80, 36), (360, 44), pivot=(1, 0),
           comps=[text("VERSION", 26, SOFT, 2, False, False), {"type": "VersionLabel", "prefix": "VERSION "}]),
    ]
    body.append(text_button("Keys", "KEYS", [show("Canvas/KeysPanel")], anchor=(0, 1), pos=(150, -78),
                            size=(220, 90), sprite="button_blue", font=36))
    return panel("SettingsPanel", "SETTINGS", body, size=(1240, 900), close=[hide("Canvas/SettingsPanel")]), P


def policy_panel():
    return fill_parent("PolicyPanel", children=[
        dim(alpha="e6"),
        ui("Card", size=(1260, 760), comps=[image("panel_dark")], children=[
            ui("Shield", (0.5, 1), (0, -110), (120, 120), comps=[image("icon_check", color="#3fbf5f", ray=False, aspect=True)]),
            label("Title", "YOUR PRIVACY", (0.5, 1), (0, -230), (1100, 90), 64, YELLOW),
            body_text("Body", "We use anonymous data to show ads and improve the game, so it can stay free. "
                      "Please read our privacy policy and accept it to continue.", pos=(0, 20), size=(1060, 200)),
            text_button("ReadPolicy", "READ PRIVACY POLICY", [call("PrivacyPolicy", "PrivacyPolicy", "PrivacyPolicyRedirection")],
                        pos=(0, -130), size=(620, 90), sprite="button_blue", font=34),
            text_button("Later", "LATER", [call("PrivacyPolicy", "PrivacyPolicy", "Later")],
                        pos=(-230, -270), size=(380, 120), sprite="button_gray", font=44),
            text_button("Accept", "ACCEPT", [call("PrivacyPolicy", "PrivacyPolicy", "Accept")],
                        pos=(230, -270), size=(380, 120), sprite="button_green", font=44),
        ]),
    ])


# As many rows as content::GameControls::rebindable() lists (KeyBindings
# names the difference at start if they part).
REBINDABLE_ROWS = 7


def keys_panel():
    """The KEYS panel: a row per action the player may rebind; KeyBindings
    writes the captions and the bound keys and buttons at start."""
    S = "Settings"
    body = [
        label("KeyboardHeader", "KEYBOARD", (0.5, 0.5), (10, 330), (340, 56), 32, SOFT, 1),
        label("ControllerHeader", "CONTROLLER", (0.5, 0.5), (390, 330), (340, 56), 32, SOFT, 1),
    ]
    for i in range(REBINDABLE_ROWS):
        y = 250 - i * 86
        body.append(label("Caption%d" % i, "-", (0.5, 0.5), (-200, y), (300, 60), 34, WHITE, 2, pivot=(1, 0.5)))
        body.append(text_button("Key%d" % i, "-", [call(S, "KeyBindings", "ListenKey", i)], pos=(10, y),
                                size=(340, 76), sprite="button_blue", font=30))
        body.append(text_button("Pad%d" % i, "-", [call(S, "KeyBindings", "ListenPad", i)], pos=(390, y),
                                size=(340, 76), sprite="button_purple", font=30))
    body.append(text_button("Defaults", "DEFAULTS", [call(S, "KeyBindings", "RestoreDefaults")], pos=(0, -390),
                            size=(360, 96), sprite="button_orange", font=36))
    K = "Canvas/KeysPanel/Card/"
    bindings = {"type": "KeyBindings",
                "captions": [K + "Caption%d" % i for i in range(REBINDABLE_ROWS)],
                "keyLabels": [K + "Key%d/Label" % i for i in range(REBINDABLE_ROWS)],
                "padLabels": [K + "Pad%d/Label" % i for i in range(REBINDABLE_ROWS)]}
    return panel("KeysPanel", "KEYS", body, size=(1240, 1000), close=[hide("Canvas/KeysPanel")]), bindings


def quit_panel():
    """Back on the main menu asks before the game closes."""
    return panel("QuitPanel", "QUIT THE GAME?", [
        body_text("Body", "Your progress is saved.", pos=(0, 40), size=(800, 80)),
        text_button("Stay", "STAY", [hide("Canvas/QuitPanel")], pos=(-200, -150), size=(340, 120),
                    sprite="button_green", font=44),
        text_button("Quit", "QUIT", [call(MENU, "MainMenu", "Quit")], pos=(200, -150), size=(340, 120),
                    sprite="button_red", font=44),
    ], size=(1000, 600))


def main_menu_scene():
    settings, sp = settings_panel()
    keys, key_bindings = keys_panel()
    sprites = {"UI_buttonD_on": "button_green", "UI_buttonD_off": "button_gray",
               "Steer_buttonR_on": "button_green", "Steer_buttonR_off": "button_gray",
               "ON_Shadow_on": "button_green", "ON_Shadow_off": "button_gray",
               "OFF_Shadow_on": "button_green", "OFF_Shadow_off": "button_gray"}
    game_setting = dict({"type": "GameSetting",
                         "UIButtons": sp + "UIButtons", "SteeringButton": sp + "SteeringButton",
                         "SteeringMoveValue": sp + "SteeringMoveValue", "AudioSlider": sp + "AudioSlider",
                         "directionlight": "Directional Light", "shadowcheck": True,
                         "ShadowON": sp + "ShadowON", "ShadowOFF": sp + "ShadowOFF"}, **sprites)
    m = MENU
    side = [
        text_button("Play", "PLAY", [call(m, "MainMenu", "Select"), show("Canvas/Starting")],
                    (0, 0.5), (120, 90), (560, 170), "button_green", 72, icon="icon_play", pivot=(0, 0.5)),
        text_button("Controls", "CONTROLS", [show("Canvas/LayoutPanel")], (0, 0.5), (120, -90), (560, 120),
                    "button_blue", 44, icon="icon_hand", pivot=(0, 0.5)),
        text_button("Settings", "SETTINGS", [show("Canvas/SettingsPanel")], (0, 0.5), (120, -230), (560, 120),
                    "button_blue", 44, icon="icon_settings", pivot=(0, 0.5)),
    ]
    bottom = ui("Links", (0, 0), (120, 70), (760, 150), pivot=(0, 0), children=[
        icon_button("RateUs", "icon_star", [call(m, "MainMenu", "RateUS")], (0, 0.5), (65, 20), 120, "circle_yellow", "RATE"),
        icon_button("MoreGames", "icon_bus", [call(m, "MainMenu", "MoreGames")], (0, 0.5), (255, 20), 120, "circle_blue", "MORE"),
        icon_button("Social", "icon_heart", [call(m, "MainMenu", "FB")], (0, 0.5), (445, 20), 120, "circle_purple", "LIKE"),
        icon_button("Privacy", "icon_check", [call("PrivacyPolicy", "PrivacyPolicy", "PrivacyPolicyRedirection")],
                    (0, 0.5), (635, 20), 120, "circle_gray", "PRIVACY"),
    ])
    starting = fill_parent("Starting", active=False, comps=[{"type": "ActiveSwitch"}], children=[
        dim(alpha="b0"),
        label("Label", "GET READY\u2026", pos=(0, 30), size=(900, 100), font=64, color=YELLOW),
        ui("Bar", pos=(0, -60), size=(620, 30), comps=[image("button_gray", color="#0a1322cc", ray=False)], children=[
            ui("Fill", (0, 0), (0, 0), (0, 0), anchor_max=(1, 1), comps=[
                image("button_green", ray=False, fill=1, fill_amount=0), {"type": "TimedFill", "seconds": SELECT_DELAY}]),
        ]),
    ])
    return {"name": "MainMenu", "objects": [
        # Far enough back that the turning bus stays clear of the buttons on its left and the screen's edge.
        camera(clear="sky", pos=[-7.8, 3.8, -17.3], rot=[9, 12, 0], fov=42),
        *showroom(),
        # Start steps run in file order: the first-run volume is written
        # before the settings screen reads it.
        obj(MENU, comps=[{"type": "MainMenu"}]),
        obj("Settings", comps=[game_setting, {"type": "QualitySetting", "Low": sp + "QualityLow",
                                              "Medium": sp + "QualityMedium", "High": sp + "QualityHigh",
                                              "onSprite": "button_green", "offSprite": "button_gray"}, key_bindings]),
        obj("PrivacyPolicy", comps=[{"type": "PrivacyPolicy", "policyPanel": "Canvas/PolicyPanel"}]),
        navigation(["Canvas/PolicyPanel/Card/Later", "Canvas/QuitPanel/Card/Stay", "Canvas/KeysPanel/Card/Close",
                    "Canvas/SettingsPanel/Card/Close",
                    "Canvas/LayoutPanel/Card/Close"], "Canvas/Side/Play", on_back=[show("Canvas/QuitPanel")]),
        canvas([
            fill_parent("Shade", comps=[image("glow", color="#0b1628d0", ray=False)]),
            ui("Side", (0, 0), (0, 0), (0, 0), anchor_max=(1, 1), children=[
                ui("TitleBlock", (0, 1), (120, -60), (1100, 260), pivot=(0, 1), children=[
                    label("Title", "BUS PARKING", (0, 1), (0, -10), (1100, 140), 104, YELLOW, 0, pivot=(0, 1)),
                    label("Subtitle", "CITY DRIVER", (0, 1), (8, -140), (700, 60), 44, SOFT, 0, pivot=(0, 1), shadow=False),
                ]),
                *side,
            ]),
            bottom,
            settings,
            keys,
            layout_panel("LayoutPanel", m, "MainMenu"),
            starting,
            quit_panel(),
            policy_panel(),
        ]),
        turn_canvas(),
    ]}


# ----------------------------------------------------------------------------
# Level selection.

LS = "LevelSelection"


LEVEL_BUTTON = "templates/ui/level_button.json"


def level_button_template():
    """A level button. Child 0 the number, child 1 the lock mark, child 2 the
    next-unlock mark, child 3 the best stars (LevelSelection colours them);
    the scene sets the number, the place and the click."""
    return {"object": ui("LevelButton", size=(250, 170), comps=[image("button_blue"), button([])], children=[
        label("Number", "0", pos=(0, 6), size=(220, 130), font=80),
        ui("Lock", (0, 0), (0, 0), (0, 0), anchor_max=(1, 1), comps=[image("button_gray", color="#ffffffff", ray=False)],
           children=[
               label("Number", "0", (0.5, 0.5), (-40, 4), (120, 100), 56, "#6a7a91", shadow=False),
               ui("Padlock", (0.5, 0.5), (55, 4), (72, 72), comps=[image("icon_lock", ray=False, aspect=True)]),
           ]),
        ui("NextUnlock", (0.5, 0), (0, 10), (210, 50), active=False, pivot=(0.5, 0),
           comps=[image("button_orange", ray=False)], children=[
               ui("Video", (0, 0.5), (30, 2), (40, 40), comps=[image("icon_video", ray=False, aspect=True)]),
               label("Label", "UNLOCK", (0, 0.5), (56, 2), (150, 44), 28, WHITE, 0, pivot=(0, 0.5)),
           ]),
        ui("Stars", (0.5, 0), (0, 14), (160, 44), pivot=(0.5, 0), children=[
            ui("Star%d" % i, (0.5, 0.5), ((i - 1) * 52, 0), (44, 44),
               comps=[image("icon_star", ray=False, aspect=True)]) for i in range(3)]),
    ])}


def level_button(i, pos):
    return {"template": LEVEL_BUTTON, "name": "Level%02d" % (i + 1), "overrides": {
        "RectTransform.anchorMin": [0, 1], "RectTransform.anchorMax": [0, 1], "RectTransform.anchoredPosition": vec(pos),
        "Button.onClick": [call(LS, LS, "CurrentLevel", i)],
        "Number/Text.text": str(i + 1), "Lock/Number/Text.text": str(i + 1)}}


def page_count():
    return max(1, -(-LEVEL_COUNT // LEVELS_PER_PAGE))


DOT_SPACING = 60


def page_dots():
    """One dot a page, centred under the grid, the first lit."""
    pages = page_count()
    return ui("Dots", (0.5, 0), (0, 70), (DOT_SPACING * pages, 40), children=[
        ui("Dot%d" % (p + 1), pos=((2 * p - (pages - 1)) * DOT_SPACING // 2, 0), size=(36, 36),
           comps=[image("dot_on" if p == 0 else "dot_off", ray=False)]) for p in range(pages)])


def level_grid():
    page_w, view_h = 1500, 620
    buttons = []
    rows = LEVELS_PER_PAGE // GRID_COLUMNS
    pages = page_count()
    for i in range(LEVEL_COUNT):
        page, k = divmod(i, LEVELS_PER_PAGE)
        r, c = divmod(k, GRID_COLUMNS)
        buttons.append(level_button(i, (page * page_w + 150 + c * 300, -110 - r * 200)))
    content = ui("Content", (0, 0), (0, 0), (page_w * pages, view_h), pivot=(0, 0), children=buttons)
    content["components"][0]["anchorMin"] = [0, 0]
    content["components"][0]["anchorMax"] = [0, 0]
    view = ui("LevelScroller", pos=(0, -20), size=(page_w, view_h), comps=[
        {"type": "ScrollView", "content": "Canvas/LevelScroller/Content", "pageCount": pages,
         "onValueChanged": [call(LS, LS, "ValueChangeCheck")]}], children=[content])
    return view, rows


def level_selection_scene():
    grid, _ = level_grid()
    paths = ["Canvas/LevelScroller/Content/Level%02d" % (i + 1) for i in range(LEVEL_COUNT)]
    ls = {"type": LS, "mainSlider": "Canvas/LevelScroller", "GreenDot": "dot_on", "GrayDOt": "dot_off",
          "Dot1": "Canvas/Dots/Dot1", **({"Dot2": "Canvas/Dots/Dot2"} if page_count() > 1 else {}),
          "PageDots": ["Canvas/Dots/Dot%d" % (p + 1) for p in range(page_count())],
          "LeftArrow": "Canvas/LeftArrow", "RightArrow": "Canvas/RightArrow",
          "lastPlayedlevel": "Canvas/LastPlayed", "HighScoreText": "Canvas/TopBar/Cash/Amount",
          "Buttons_Levels": paths, "loadingScreenBG": "Canvas/LoadingScreen",
          "fillImage": "Canvas/LoadingScreen/Bar/Fill", "uipattrenpanel": "Canvas/LayoutPanel",
          "VideoNotPanel": "Canvas/VideoNotPanel", "VideoPanel": "Canvas/VideoPanel",
          "UnlockNext": "Canvas/UnlockNext", "LockedNotice": "Canvas/LockedNotice"}
    video_panel = panel("VideoPanel", "UNLOCK A LEVEL", [
        ui("Video", pos=(0, 120), size=(150, 150), comps=[image("icon_video", color=YELLOW, ray=False, aspect=True)]),
        body_text("Body", "Watch a short video to unlock the next level now.", pos=(0, -10), size=(900, 110)),
        text_button("NoThanks", "NO THANKS", [hide("Canvas/VideoPanel")], pos=(-210, -200), size=(360, 120),
                    sprite="button_gray", font=40),
        text_button("Watch", "WATCH", [call(LS, LS, "ShowRewardedVideo", 0)], pos=(210, -200), size=(360, 120),
                    sprite="button_green", font=44, icon="icon_video"),
    ], size=(1040, 700))
    no_video = panel("VideoNotPanel", "NO VIDEO RIGHT NOW", [
        body_text("Body", "There is no video to watch at the moment. Please try again later.", pos=(0, 40),
                  size=(860, 150)),
        text_button("Ok", "OK", [hide("Canvas/VideoNotPanel")], pos=(0, -170), size=(360, 120), font=48),
    ], size=(1000, 560))
    loading = fill_parent("LoadingScreen", active=False, comps=[image("white", color=NAVY)], children=[
        label("Label", "LOADING\u2026", pos=(0, 40), size=(800, 100), font=64, color=YELLOW),
        ui("Bar", pos=(0, -60), size=(720, 34), comps=[image("button_gray", color="#0a1322cc", ray=False)], children=[
            ui("Fill", (0, 0), (0, 0), (0, 0), anchor_max=(1, 1), comps=[image("button_green", ray=False, fill=1, fill_amount=0)]),
        ]),
    ])
    return {"name": "LevelSelection", "objects": [
        camera(),
        obj(LS, comps=[ls]),
        obj("rewardedvideo", comps=[{"type": "RewardVideo"}]),
        sound("CashSound", "cash"),
        sound("LockSound", "locked"),
        navigation(["Canvas/VideoNotPanel/Card/Ok", "Canvas/VideoPanel/Card/NoThanks",
                    "Canvas/LayoutPanel/Card/Close", "Canvas/TopBar/Back"],
                    "Canvas/LevelScroller/Content/Level01"),
        canvas([
            backdrop(),
            ui("TopBar", (0, 1), (0, 0), (0, 170), anchor_max=(1, 1), pivot=(0.5, 1), children=[
                icon_button("Back", "page_left", [call(LS, LS, "BackBS")], (0, 0.5), (110, 0), 120, "circle_red"),
                label("Title", "SELECT LEVEL", pos=(0, 0), size=(1000, 110), font=84, color=YELLOW),
                # A tap on the balance refreshes it, with the cash sound.
                cash_counter("Cash", pos=(-60, 0), anchor=(1, 0.5), on_click=[call(LS, LS, "SetHighScore")]),
            ]),
            grid,
            icon_button("LeftArrow", "page_left", [call(LS, LS, "ScrollerGoLeft")], (0, 0.5), (100, -20), 130,
                        "circle_yellow", active=False),
            icon_button("RightArrow", "page_right", [call(LS, LS, "ScrollerGoRight")], (1, 0.5), (-100, -20), 130,
                        "circle_yellow", active=page_count() > 1),
            page_dots(),
            label("LastPlayed", "Your Last Played Level : 0", (0, 0), (80, 70), (800, 60), 34, SOFT, 0,
                  pivot=(0, 0.5), shadow=False),
            text_button("UnlockNext", "UNLOCK NEXT", [show("Canvas/VideoPanel")], (1, 0), (-60, 70), (440, 110),
                        "button_orange", 36, icon="icon_video", pivot=(1, 0.5)),
            # The answer to a tap on a locked level, over the grid's foot.
            ui("LockedNotice", (0.5, 0), (0, 150), (1300, 70), active=False,
               comps=[image("button_gray", color="#0a1322e6", ray=False), text("", 34, WHITE, 1, False, False)]),
            layout_panel("LayoutPanel", LS, LS),
            video_panel,
            no_video,
            loading,
        ]),
        turn_canvas(),
    ]}


# ----------------------------------------------------------------------------
# Paint shop.

SHOP = "ShopController"
SWATCH_PATH = "MainCanvas/ColorPanel/Color%d"


def swatch(i):
    kids = []
    if i > 0:
        kids.append(ui("Lock", (0, 0), (0, 0), (0, 0), anchor_max=(1, 1), comps=[image("circle_white", color="#0b1628b8", ray=False)],
                       children=[
                           ui("Padlock", pos=(0, 16), size=(58, 58), comps=[image("icon_lock", ray=False, aspect=True)]),
                           label("Price", str(COLOUR_PRICE), pos=(0, -34), size=(130, 40), font=30, color=YELLOW),
                       ]))
    kids.append(label("Name", SWATCH_NAMES[i], (0.5, 0), (0, -26), (200, 40), 26, SOFT, shadow=False))
    # The ring of the colour on show: each swatch lights its own and puts out the others'.
    kids.append(ui("Selected", size=(186, 186), active=i == 0,
                   comps=[image("focus_ring", color=WHITE, ray=False), {"type": "ActiveSwitch"}]))
    rings = [show(SWATCH_PATH % i + "/Selected")] + [hide(SWATCH_PATH % k + "/Selected") for k in range(6) if k != i]
    comps = [image("circle_white", color=SWATCH_COLOURS[i]),
             button([call(SHOP, "BodyShop", "Change_CarColor", i)] + rings, sound=None)]
    if i > 0:
        comps.append({"type": "buycolor", "price": COLOUR_PRICE, "Unlock": "UnlockColor%d" % i})
    return ui("Color%d" % i, pos=(-500 + i * 200, 0), size=(150, 150), comps=comps, children=kids)


def body_shop_scene():
    shop = {"type": "BodyShop", "MainCanvas": "MainCanvas", "Loading": "LoadingCanvas",
            "LoadingHints": "LoadingCanvas/Hints", "PlayNotReady": "button_gray", "PlayReady": "button_green",
            "CAR": "CAR", "PlayerCar": "bus_yellow", "CarWheels": "bus_wheels",
            "ColorPanel": "MainCanvas/ColorPanel", "Playbtn": "MainCanvas/Play", "buybutton": "MainCanvas/Buy",
            "TotalCoins": "MainCanvas/TopBar/Cash/Amount", "DonthaveEnoughCash": "MainCanvas/NotEnoughCash",
            "VideoPanel": "MainCanvas/VideoPanel", "PriceImage": "MainCanvas/PriceTag",
            "VideoNotPanel": "MainCanvas/VideoNotPanel", "VideoPaneltru": "MainCanvas/NotEnoughCash",
            "VideoPaneltru1": "MainCanvas/VideoPanel"}
    B = "BodyShop"
    hints = [ui("Hint%d" % i, pos=(0, 0), size=(1300, 120), active=False,
                comps=[text(h, 42, WHITE, 1, False, False)]) for i, h in enumerate(HINTS)]
    loading = obj("LoadingCanvas", active=False, comps=[rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1))], children=[
        backdrop(),
        title_block(pos=(0, 250), size=0.75),
        label("TipTitle", "TIP", pos=(0, 20), size=(400, 60), font=40, color=YELLOW),
        ui("Hints", pos=(0, -50), size=(1300, 120), children=hints),
        ui("Bar", pos=(0, -200), size=(720, 34), comps=[image("button_gray", color="#0a1322cc", ray=False)], children=[
            ui("Fill", (0, 0), (0, 0), (0, 0), anchor_max=(1, 1), comps=[
                image("button_green", ray=False, fill=1, fill_amount=0),
                {"type": "TimedFill", "seconds": SHOP_LOADING_SECONDS}]),
        ]),
        label("Loading", "LOADING\u2026", pos=(0, -260), size=(600, 50), font=32, color=SOFT, shadow=False),
    ])
    not_enough = panel("NotEnoughCash", "NOT ENOUGH CASH", [
        ui("Coin", pos=(0, 120), size=(130, 130), comps=[image("icon_coin", ray=False, aspect=True)]),
        body_text("Body", "This colour costs more than you have. Watch a video for %d cash?" % VIDEO_CASH, pos=(0, -10),
                  size=(900, 120)),
        text_button("Close", "CLOSE", [hide("MainCanvas/NotEnoughCash")], pos=(-210, -200), size=(360, 120),
                    sprite="button_gray", font=40),
        text_button("Watch", "WATCH", [call(SHOP, B, "ShowRewardedVideo")], pos=(210, -200), size=(360, 120),
                    font=44, icon="icon_video"),
    ], size=(1040, 700))
    # One video of each network, side by side, each with what it pays.
    video = panel("VideoPanel", "FREE CASH", [
        ui("Video", pos=(0, 150), size=(120, 120), comps=[image("icon_video", color=YELLOW, ray=False, aspect=True)]),
        body_text("Body", "Watch a short video and get free cash.", pos=(0, 50), size=(900, 70)),
        text_button("Watch", "+%d" % VIDEO_CASH, [call(SHOP, B, "ShowRewardedVideo")], pos=(-210, -80),
                    size=(360, 120), font=48, icon="icon_video"),
        text_button("Watch2", "+%d" % AD_VIDEO_CASH, [call(SHOP, B, "ShowVideoGiveCash")], pos=(210, -80),
                    size=(360, 120), font=48, icon="icon_video"),
        text_button("NoThanks", "NO THANKS", [hide("MainCanvas/VideoPanel")], pos=(0, -230), size=(360, 110),
                    sprite="button_gray", font=40),
    ], size=(1040, 700))
    no_video = panel("VideoNotPanel", "NO VIDEO RIGHT NOW", [
        body_text("Body", "There is no video to watch at the moment. Please try again later.", pos=(0, 40),
                  size=(860, 150)),
        text_button("Ok", "OK", [hide("MainCanvas/VideoNotPanel")], pos=(0, -170), size=(360, 120), font=48),
    ], size=(1000, 560))
    main = obj("MainCanvas", comps=[rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1))], children=[
        ui("TopBar", (0, 1), (0, 0), (0, 170), anchor_max=(1, 1), pivot=(0.5, 1), children=[
            icon_button("Back", "page_left", [call(SHOP, B, "back")], (0, 0.5), (110, 0), 120, "circle_red"),
            label("Title", "PAINT SHOP", pos=(0, 0), size=(1000, 110), font=84, color=YELLOW),
            cash_counter("Cash", pos=(-60, 0), anchor=(1, 0.5), plus=[call(SHOP, B, "ShowVideoPanel")]),
        ]),
        ui("Tray", (0.5, 0), (0, 40), (1360, 250), pivot=(0.5, 0), comps=[image("panel_dark", color="#ffffffe6")]),
        ui("ColorPanel", (0.5, 0), (0, 190), (1300, 160), children=[swatch(i) for i in range(6)]),
        ui("PriceTag", (1, 0), (-80, 420), (330, 100), active=False, pivot=(1, 0.5),
           comps=[image("button_gray", color="#0a1322e6", ray=False)], children=[
               label("Price", str(COLOUR_PRICE), (0, 0.5), (130, 2), (170, 80), 52, YELLOW, 0, pivot=(0, 0.5)),
               ui("Coin", (0, 0.5), (60, 0), (70, 70), comps=[image("icon_coin", ray=False, aspect=True)]),
           ]),
        text_button("Buy", "BUY", [call(SHOP, B, "buyColorLogic")], (1, 0), (-80, 560), (330, 120), "button_orange",
                    52, icon="icon_coin", active=False, pivot=(1, 0.5)),
        text_button("Play", "PLAY", [call(SHOP, B, "PlayLevels")], (1, 0), (-80, 420), (330, 130), "button_green", 60,
                    icon="icon_play", pivot=(1, 0.5)),
        not_enough,
        video,
        no_video,
    ])
    # The play button sits where the price tag shows: a locked colour hides
    # neither, so the tag goes above the buy button instead.
    main["children"][3]["components"][0]["anchoredPosition"] = [-80, 700]
    return {"name": "BodyShop", "objects": [
        # Far enough back that the turning bus, broadside, stays left of the price tag, BUY and PLAY.
        camera(clear="sky", pos=[-14.0, 5.3, -17.4], rot=[12, 38, 0], fov=40),
        *showroom(),
        obj(SHOP, comps=[shop]),
        obj("rewardedvideo", comps=[{"type": "RewardVideo"}]),
        sound("ColorChange", "color"),
        navigation(["MainCanvas/VideoNotPanel/Card/Ok", "MainCanvas/VideoPanel/Card/NoThanks",
                    "MainCanvas/NotEnoughCash/Card/Close", "MainCanvas/TopBar/Back"], "MainCanvas/Play"),
        keep_in_safe_area(main),
        keep_in_safe_area(loading),
        turn_canvas(),
    ]}


# ----------------------------------------------------------------------------


def dump(data):
    return json.dumps(data, indent=1, ensure_ascii=False) + "\n"


def dump_build_list():
    rows = ",\n".join("    " + json.dumps({"name": n, "file": f}) for n, f in BUILD_ORDER)
    return '{\n  "scenes": [\n' + rows + "\n  ]\n}\n"


def outputs(assets):
    """Every file this tool writes, by its path under assets/, as text."""
    return {
        "build_list.json": dump_build_list(),
        "templates/display_bus.json": dump(display_bus(assets)),
        LEVEL_BUTTON: dump(level_button_template()),
        "scenes/splash.json": dump(splash_scene()),
        "scenes/main_menu.json": dump(main_menu_scene()),
        "scenes/level_selection.json": dump(level_selection_scene()),
        "scenes/body_shop.json": dump(body_shop_scene()),
    }


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--check", action="store_true", help="write nothing; exit 1 when a file would change")
    ap.add_argument("--assets", type=Path, default=ASSETS, help="the assets folder (default: the repo's)")
    args = ap.parse_args()
    out = outputs(args.assets)
    changed = []
    for rel, text_out in out.items():
        p = args.assets / rel
        if p.exists() and p.read_text() == text_out:
            continue
        changed.append(rel)
        if not args.check:
            p.parent.mkdir(parents=True, exist_ok=True)
            p.write_text(text_out)
    for rel in changed:
        print(("would change " if args.check else "wrote ") + rel)
    return 1 if args.check and changed else 0


if __name__ == "__main__":
    sys.exit(main())
