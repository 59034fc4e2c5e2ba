#!/usr/bin/env python3
"""Writes the world actors of the bus game: traffic cars in three body styles,
the pedestrian figure and its pose clips, the stop-sensor crossing, and the
scenery animators (windmill, swinging sign, fountain, sprite-sheet billboard)
with their textures and materials. Levels place these prefabs and set their
routes and colours through overrides.

    python3 tools/make_world_prefabs.py            # write into assets/
    python3 tools/make_world_prefabs.py --check    # only report what would change

Standard library only.
"""

import argparse
import json
import math
import struct
import sys
import zlib
from pathlib import Path

from scene_data import obj, renderer, vec

ROOT = Path(__file__).resolve().parent.parent
ASSETS = ROOT / "assets"

# Traffic tuning, shared by every car style.
CAR_SPEED = 7.0          # m/s, about 25 km/h through town
CAR_TURN_RATE = 3        # rotationSpeed: fraction of the turn per second
CAR_GRAVITY = 10
CAR_CAPSULE_RADIUS = 0.85
SENSOR_HEIGHT = 1.0      # within the bus's body (0.6 to 3.3 m)
SENSOR_DIAGNOSTIC = 12.0  # length of the sensor's F1 line
SENSOR_RANGE = 9.0       # what a car's sensor sees: the bus or a car nearer halts it
WHEEL_RADIUS = 0.33

WALK_SPEED = 1.3
WALK_TURN_RATE = 6

CAR_COLOURS = ["car_red", "car_blue", "car_white", "car_silver", "car_green"]


def box(name, material, center, size, rot=None, shadows=True, active=True):
    return obj(name, pos=center, rot=rot, scale=size, active=active, comps=[renderer("box", material, shadows)])


def cylinder(name, material, center, diameter, length, axis="y", shadows=True, mesh="cylinder_low"):
    """The built-in cylinder stands along Y: radius 0.5, height 2. The 12-sided one unless the part is
    large: wheels, poles and posts are round enough with it."""
    rot = {"x": [0, 0, 90], "y": [0, 0, 0], "z": [90, 0, 0]}[axis]
    return obj(name, pos=center, rot=rot, scale=[diameter, length / 2.0, diameter],
               comps=[renderer(mesh, material, shadows)])


def sphere(name, material, center, diameter, shadows=True, active=True):
    """Small parts: the low sphere (168 triangles) is round enough at their size."""
    s = diameter if isinstance(diameter, (list, tuple)) else [diameter] * 3
    return obj(name, pos=center, scale=s, active=active, comps=[renderer("sphere_low", material, shadows)])


def template(root):
    return {"object": root}


# ----------------------------------------------------------------------------
# Traffic cars. Forward is +Z; the object's origin sits on the road.

STYLES = {
    # length, width, body height, cabin (length, height, z offset), bonnet drop
    "sedan": dict(length=4.2, width=1.75, body=0.62, cabin=(2.0, 0.5, -0.2), colour="car_red"),
    "hatchback": dict(length=3.7, width=1.7, body=0.64, cabin=(2.0, 0.56, -0.45), colour="car_blue"),
    "van": dict(length=4.6, width=1.85, body=1.25, cabin=(1.2, 0.0, 1.1), colour="car_white"),
}


def car_wheel(name, x, z):
    side = 1 if x > 0 else -1
    return obj(name, pos=[x, WHEEL_RADIUS, z], children=[
        cylinder("Tyre", "tyre", [0, 0, 0], WHEEL_RADIUS * 2, 0.24, axis="x"),
        cylinder("Rim", "chrome", [side * 0.01, 0, 0], WHEEL_RADIUS * 1.15, 0.25, axis="x"),
        # A dark bar across the rim shows the wheel turning.
        box("Spoke", "plastic_dark", [side * 0.135, 0, 0], [0.02, WHEEL_RADIUS * 1.1, 0.09]),
    ])


def car_template(style):
    s = STYLES[style]
    L, W, H = s["length"], s["width"], s["body"]
    colour = s["colour"]
    half = L / 2
    base = 0.3  # underside of the body
    kids = [box("Body", colour, [0, base + H / 2, 0], [W, H, L])]
    cab_len, cab_h, cab_z = s["cabin"]
    top = base + H
    if style == "van":
        # A tall box: the windscreen and side windows are bands on the body.
        kids.append(box("Windscreen", "glass_dark", [0, top - 0.32, half - 0.02], [W - 0.2, 0.5, 0.06]))
        kids.append(box("SideWindows", "glass_dark", [0, top - 0.32, cab_z], [W + 0.02, 0.45, cab_len]))
        kids.append(box("Roof", colour, [0, top + 0.04, 0], [W - 0.06, 0.08, L - 0.1]))
        roof_top = top + 0.08
    else:
        kids.append(box("Cabin", "glass_dark", [0, top + cab_h / 2, cab_z], [W - 0.16, cab_h, cab_len]))
        kids.append(box("Pillar", colour, [0, top + cab_h / 2, cab_z + 0.1], [W - 0.12, cab_h, 0.12]))
        kids.append(box("Roof", colour, [0, top + cab_h + 0.03, cab_z - 0.05], [W - 0.14, 0.07, cab_len - 0.25]))
        roof_top = top + cab_h + 0.07
    kids += [
        box("BumperFront", "plastic_dark", [0, base + 0.12, half + 0.05], [W + 0.04, 0.22, 0.14]),
        box("BumperRear", "plastic_dark", [0, base + 0.12, -half - 0.05], [W + 0.04, 0.22, 0.14]),
        box("HeadlightL", "light_white", [-W / 2 + 0.3, top - 0.16, half + 0.01], [0.34, 0.14, 0.04], shadows=False),
        box("HeadlightR", "light_white", [W / 2 - 0.3, top - 0.16, half + 0.01], [0.34, 0.14, 0.04], shadows=False),
        box("TailLightL", "kerb_red", [-W / 2 + 0.28, top - 0.16, -half - 0.01], [0.32, 0.14, 0.04]),
        box("TailLightR", "kerb_red", [W / 2 - 0.28, top - 0.16, -half - 0.01], [0.32, 0.14, 0.04]),
        # Lit while the car stands (TrafficCue), so a player sees why it stopped.
        obj("BrakeLights", active=False, children=[
            box("L", "light_red", [-W / 2 + 0.28, top - 0.16, -half - 0.035], [0.36, 0.18, 0.04], shadows=False),
            box("R", "light_red", [W / 2 - 0.28, top - 0.16, -half - 0.035], [0.36, 0.18, 0.04], shadows=False),
            box("High", "light_red", [0, roof_top - 0.06, -half + 0.05 if style == "van" else cab_z - cab_len / 2 + 0.02],
                [0.5, 0.06, 0.04], shadows=False),
        ]),
    ]
    wx = W / 2 - 0.12
    wz = half - 0.75
    wheels = ["WheelFL", "WheelFR", "WheelRL", "WheelRR"]
    kids += [car_wheel("WheelFL", -wx, wz), car_wheel("WheelFR", wx, wz),
             car_wheel("WheelRL", -wx, -wz), car_wheel("WheelRR", wx, -wz)]
    # The capsule is round; the shell gives the bus the car's corners to hit.
    # It is a "hurdle" (a crash, like the capsule's "traffic"), not "traffic",
    # because every "traffic" object carries a TraficAI.
    kids.append(obj("Shell", tag="hurdle", comps=[
        {"type": "BoxCollider", "size": vec([W, H + 0.3, L + 0.1]), "center": vec([0, base + (H + 0.3) / 2, 0])}]))
    kids.append(obj("Sensor", pos=[0, SENSOR_HEIGHT, half + 0.35]))
    name = "Car"
    root = obj(name, tag="traffic", comps=[
        {"type": "CharacterController", "radius": CAR_CAPSULE_RADIUS, "height": 2.0, "center": [0, 1.0, 0],
         "stepOffset": 0.25, "skinWidth": 0.05},
        {"type": "TraficAI", "tyer": ["%s/%s" % (name, w) for w in wheels], "speed": CAR_SPEED,
         "rotationSpeed": CAR_TURN_RATE, "gravity": CAR_GRAVITY},
        {"type": "aiscene", "raylegth": SENSOR_DIAGNOSTIC, "range": SENSOR_RANGE, "car": name, "origin": name + "/Sensor"},
        {"type": "TrafficCue", "halted": [name + "/BrakeLights"]},
    ], children=kids)
    return template(root)


# ----------------------------------------------------------------------------
# The pedestrian: a figure of parts the Animator moves. Feet at the origin,
# facing +Z.

def pedestrian_parts(shirt="shirt_teal"):
    hip = 0.92
    legs = []
    for side, x in (("L", -0.11), ("R", 0.11)):
        legs.append(obj("Leg" + side, pos=[x, hip, 0], children=[
            box("Trouser", "trousers", [0, -0.43, 0], [0.15, 0.84, 0.17]),
            box("Shoe", "plastic_dark", [0, -0.88, 0.05], [0.14, 0.08, 0.27]),
        ]))
    arms = []
    for side, x in (("L", -0.27), ("R", 0.27)):
        arms.append(obj("Arm" + side, pos=[x, 0.56, 0], children=[
            box("Sleeve", shirt, [0, -0.16, 0], [0.12, 0.32, 0.13]),
            box("Forearm", "skin", [0, -0.42, 0], [0.1, 0.24, 0.11]),
        ]))
    body = obj("Body", pos=[0, hip, 0], children=[
        box("Torso", shirt, [0, 0.3, 0], [0.42, 0.6, 0.24]),
        box("Neck", "skin", [0, 0.64, 0], [0.1, 0.08, 0.1]),
        sphere("Head", "skin", [0, 0.8, 0], [0.22, 0.26, 0.24]),
        sphere("Hair", "hair", [0, 0.87, -0.02], [0.235, 0.16, 0.25]),
    ] + arms)
    effect = sphere("Alarm", "light_amber", [0, 2.15, 0], 0.22, shadows=False, active=False)
    return legs + [body, effect]


def pedestrian(name="Pedestrian", points=None, count=0, pos=None, rot=None, shirt="shirt_teal", root_path=None):
    """A walker; `points` is the path of its route within the file it is written into."""
    path = root_path or name
    ai = {"type": "TraficAI", "Human": True, "speed": WALK_SPEED, "rotationSpeed": WALK_TURN_RATE,
          "gravity": CAR_GRAVITY}
    if points:
        ai["Points"] = points
        ai["wayPoints"] = count
    return obj(name, pos=pos, rot=rot, tag="traffic", comps=[
        {"type": "CharacterController", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0],
         "stepOffset": 0.3, "skinWidth": 0.04},
        ai,
        {"type": "Animator", "animations": "pedestrian", "state": "walk"},
        {"type": "Human", "Fire_partical": path + "/Alarm"},
        {"type": "TrafficCue", "movingState": "walk", "haltedState": "idle"},
    ], children=pedestrian_parts(shirt))


def pedestrian_animations():
    def stride(sign):
        return {"LegL": [28 * sign, 0, 0], "LegR": [-28 * sign, 0, 0],
                "Body/ArmL": [-22 * sign, 0, 0], "Body/ArmR": [22 * sign, 0, 0],
                "Body": {"rotation": [0, 4 * sign, 0], "position": [0, -0.02, 0]}}
    return {
        "poses": {
            "stride_left": stride(1),
            "stride_right": stride(-1),
            "passing": {"Body": {"position": [0, 0.03, 0]}, "LegL": [4, 0, 0], "LegR": [4, 0, 0]},
            "stand": {"Body/ArmL": [0, 0, -4], "Body/ArmR": [0, 0, 4]},
            "breathe": {"Body": {"position": [0, 0.012, 0]}, "Body/ArmL": [0, 0, -6], "Body/ArmR": [0, 0, 6]},
            "wave_up": {"Body/ArmR": [-150, 0, 25], "Body/ArmL": [0, 0, -4]},
            "wave_out": {"Body/ArmR": [-150, 0, -5], "Body/ArmL": [0, 0, -4]},
        },
        "states": {
            "walk": {"loop": True, "keys": [[0, "stride_left"], [0.27, "passing"], [0.54, "stride_right"],
                                            [0.81, "passing"], [1.08, "stride_left"]]},
            "idle": {"loop": True, "keys": [[0, "stand"], [1.4, "breathe"], [2.8, "stand"]]},
            "Idle": {"loop": True, "keys": [[0, "wave_up"], [0.35, "wave_out"], [0.7, "wave_up"]]},
        },
    }


# ----------------------------------------------------------------------------
# The stop-sensor crossing: zebra stripes across a 9 m road running along Z,
# beacons on both kerbs, painted stop lines on both approaches, a sensor
# whose ray runs across the road at the height of the bus's body, and two
# walkers who cross, stroll a little along the pavement and cross back.
# Levels list a crossing before their cars (see DrawLine.h).

ROAD_WIDTH = 9.0
PAVEMENT_STROLL = 5.0  # how far a walker goes along the pavement between crossings
KERB_OUT = ROAD_WIDTH / 2 + 1.3  # where walkers turn, on the pavement


def crossing_template():
    name = "Crossing"
    kids = []
    stripes = []
    n = 9
    for i in range(n):
        x = -ROAD_WIDTH / 2 + 0.75 + i * (ROAD_WIDTH - 1.5) / (n - 1)
        stripes.append(box("Stripe%d" % i, "paint_white", [x, 0.045, 0], [0.5, 0.02, 3.0], shadows=False))
    kids.append(obj("Stripes", children=stripes))
    for z, label in ((-2.6, "Near"), (2.6, "Far")):
        kids.append(obj("StopLine" + label, pos=[0, 0.05, z], comps=[
            {"type": "LineRenderer", "positions": [[-ROAD_WIDTH / 2 + 0.3, 0, 0], [ROAD_WIDTH / 2 - 0.3, 0, 0]],
             "width": 0.3, "material": "paint_white", "castShadows": False}]))
    for x in (-ROAD_WIDTH / 2 - 0.6, ROAD_WIDTH / 2 + 0.6):
        for z in (-1.9, 1.9):
            kids.append(obj("Beacon%s%s" % ("W" if x < 0 else "E", "S" if z < 0 else "N"), pos=[x, 0, z], children=[
                cylinder("Pole", "paint_white", [0, 1.3, 0], 0.1, 2.6),
                cylinder("Band", "plastic_dark", [0, 1.9, 0], 0.11, 0.25),
                sphere("Globe", "light_amber", [0, 2.75, 0], 0.34, shadows=False),
            ]))
    # The ray runs along +X, 1.1 m up: it meets the bus on the crossing, and
    # the far beacon otherwise (which releases the traffic).
    kids.append(obj("Sensor", pos=[-ROAD_WIDTH / 2 - 0.6, 1.1, -1.9 + 0.25], rot=[0, 90, 0], comps=[
        {"type": "DrawLine", "origin": name + "/Sensor", "lineranderer": name + "/StopLineNear"}]))
    # Ray target on the far kerb, so the ray always meets something.
    kids.append(obj("SensorTarget", pos=[ROAD_WIDTH / 2 + 1.2, 1.1, -1.65], comps=[
        {"type": "BoxCollider", "size": [0.2, 0.6, 0.6]}], children=[
        box("Box", "metal", [0, 0, 0], [0.2, 0.6, 0.6])]))
    def walk(route, z, side):
        # Cross, stroll along the far pavement and back, cross again, stroll on
        # the first side: the crossing is free about half the time. `side` -1
        # starts on the west kerb, 1 on the east.
        near, far = (side * KERB_OUT, 0, z), (-side * KERB_OUT, 0, z)
        stroll = PAVEMENT_STROLL if z > 0 else -PAVEMENT_STROLL
        return obj(route, children=[
            obj("Start", pos=near), obj("Across", pos=far), obj("FarStroll", pos=(far[0], 0, z + stroll)),
            obj("FarBack", pos=far), obj("Return", pos=near), obj("NearStroll", pos=(near[0], 0, z + stroll))])
    kids.append(walk("WalkNorth", 0.6, -1))
    kids.append(walk("WalkSouth", -0.6, 1))
    kids.append(pedestrian("WalkerA", name + "/WalkNorth", 6, pos=[-KERB_OUT, 0, 0.6], rot=[0, 90, 0],
                           shirt="shirt_teal", root_path=name + "/WalkerA"))
    kids.append(pedestrian("WalkerB", name + "/WalkSouth", 6, pos=[KERB_OUT, 0, -0.6], rot=[0, -90, 0],
                           shirt="shirt_yellow", root_path=name + "/WalkerB"))
    return template(obj(name, children=kids))


# ----------------------------------------------------------------------------
# Scenery animators.

def windmill_template():
    name = "Windmill"
    blades = []
    for i in range(4):
        a = i * 90
        blades.append(obj("Blade%d" % i, rot=[0, 0, a], children=[
            box("Spar", "wood", [0, 2.4, 0], [0.16, 4.8, 0.1]),
            box("Sail", "paint_white", [0.38, 2.9, 0.02], [0.6, 3.6, 0.04]),
        ]))
    rotor = obj("Rotor", pos=[0, 8.6, 1.35], comps=[{"type": "rotate", "z": -1.5}], children=[
        cylinder("Hub", "metal", [0, 0, 0], 0.5, 0.5, axis="z")] + blades)
    return template(obj(name, children=[
        obj("Tower", comps=[{"type": "BoxCollider", "size": [3.2, 9, 3.2], "center": [0, 4.5, 0]}], children=[
            cylinder("Base", "building_cream", [0, 3.5, 0], 3.4, 7.0, mesh="cylinder"),
            cylinder("Upper", "building_cream", [0, 7.6, 0], 2.7, 1.6, mesh="cylinder"),
            obj("Cap", pos=[0, 8.6, 0], scale=[3.0, 1.8, 3.0], comps=[renderer("cone", "roof_dark")]),
            box("Door", "wood", [0, 1.0, 1.7], [1.0, 2.0, 0.1]),
        ]),
        rotor,
    ]))


def swinging_sign_template():
    name = "SwingingSign"
    # The Board's origin is its hinge at the end of the arm; the Animator
    # swings it about its Z axis.
    board = obj("Board", pos=[1.0, 2.9, 0], children=[
        box("Chain", "metal", [0, -0.12, 0], [0.9, 0.03, 0.03]),
        box("Panel", "wood", [0, -0.6, 0], [1.2, 0.8, 0.06]),
        box("Face", "arrow_yellow", [0, -0.6, 0.035], [0.9, 0.5, 0.01], shadows=False),
        box("FaceBack", "arrow_yellow", [0, -0.6, -0.035], [0.9, 0.5, 0.01], shadows=False),
    ])
    return template(obj(name, comps=[
        {"type": "Animator", "animations": "swinging_sign", "state": "swing"},
        {"type": "pendulumrotate"},
    ], children=[
        cylinder("Post", "wood", [0, 1.6, 0], 0.16, 3.2),
        box("Arm", "wood", [0.75, 3.0, 0], [1.5, 0.1, 0.1]),
        board,
    ]))


SWINGING_SIGN_ANIMATIONS = {
    "poses": {"left": {"Board": [0, 0, 10]}, "right": {"Board": [0, 0, -10]}},
    "states": {"swing": {"loop": True, "keys": [[0, "left"], [1.1, "right"], [2.2, "left"]]}},
}


def fountain_template():
    name = "Fountain"
    return template(obj(name, children=[
        obj("Basin", comps=[{"type": "BoxCollider", "size": [6.4, 0.6, 6.4], "center": [0, 0.3, 0]}], children=[
            box("WallN", "concrete", [0, 0.3, 3.0], [6.4, 0.6, 0.4]),
            box("WallS", "concrete", [0, 0.3, -3.0], [6.4, 0.6, 0.4]),
            box("WallE", "concrete", [3.0, 0.3, 0], [0.4, 0.6, 5.6]),
            box("WallW", "concrete", [-3.0, 0.3, 0], [0.4, 0.6, 5.6]),
            box("Floor", "concrete", [0, 0.05, 0], [5.6, 0.1, 5.6]),
        ]),
        obj("Water", pos=[0, 0.42, 0], scale=[0.56, 1, 0.56], comps=[
            {"type": "MeshRenderer", "mesh": "plane", "material": "water_flipbook", "castShadows": False},
            {"type": "Texture_Animate", "Columns": 5, "Rows": 5, "FramesPerSecond": 10, "RunOnce": False}]),
        cylinder("Column", "concrete", [0, 0.9, 0], 0.5, 1.2),
        cylinder("Bowl", "concrete", [0, 1.55, 0], 1.6, 0.16, mesh="cylinder"),
    ]))


def billboard_template():
    name = "Billboard"
    return template(obj(name, children=[
        cylinder("PostL", "metal", [-2.0, 2.0, 0], 0.22, 4.0),
        cylinder("PostR", "metal", [2.0, 2.0, 0], 0.22, 4.0),
        box("Frame", "plastic_dark", [0, 4.6, 0.05], [6.3, 1.8, 0.2]),
        # The built-in quad faces -Z: one screen on each side of the frame.
        obj("Screen", pos=[0, 4.6, -0.16], scale=[6.0, 1.5, 1], comps=[
            {"type": "MeshRenderer", "mesh": "quad", "material": "billboard_sheet", "castShadows": False},
            {"type": "SpriteSheet", "_uvTieX": 4, "_uvTieY": 2, "_fps": 2}]),
        obj("ScreenBack", pos=[0, 4.6, 0.26], rot=[0, 180, 0], scale=[6.0, 1.5, 1], comps=[
            {"type": "MeshRenderer", "mesh": "quad", "material": "billboard_sheet", "castShadows": False},
            {"type": "SpriteSheet", "_uvTieX": 4, "_uvTieY": 2, "_fps": 2}]),
        obj("Legs", comps=[{"type": "BoxCollider", "size": [4.4, 4.0, 0.4], "center": [0, 2.0, 0]}]),
    ]))


# ----------------------------------------------------------------------------
# Textures (PNG, written here) and materials.

def png(width, height, rows):
    """rows: bottom row first, each a bytes object of RGBA."""
    raw = b"".join(b"\x00" + rows[height - 1 - y] for y in range(height))  # PNG stores the top row first

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def sheet(columns, rows, cell_w, cell_h, paint):
    """paint(cell_index, u, v) -> (r, g, b, a) with u, v in 0..1 within the cell, v up.
    Cells run left to right from the top row, as the flipbooks show them."""
    width, height = columns * cell_w, rows * cell_h
    out = []
    for y in range(height):
        row = bytearray()
        cell_row = rows - 1 - y // cell_h
        v = (y % cell_h + 0.5) / cell_h
        for x in range(width):
            index = cell_row * columns + x // cell_w
            u = (x % cell_w + 0.5) / cell_w
            row += bytes(max(0, min(255, int(c))) for c in paint(index, u, v))
        out.append(bytes(row))
    return png(width, height, out)


def water_cell(index, u, v):
    phase = index / 25.0 * 2 * math.pi
    w = (math.sin((u * 3 + v) * 2 * math.pi + phase) + math.sin((v * 4 - u * 2) * 2 * math.pi - 2 * phase) +
         math.sin(((u - 0.5) ** 2 + (v - 0.5) ** 2) ** 0.5 * 18 - 3 * phase))
    light = 0.5 + w / 6.0
    glint = 255 if w > 2.35 else 0
    return (40 + 60 * light + glint * 0.6, 110 + 70 * light + glint * 0.4, 170 + 60 * light + glint * 0.2, 255)


BILLBOARD_COLOURS = [(24, 70, 160), (24, 70, 160), (24, 70, 160), (24, 70, 160),
                     (200, 40, 40), (200, 40, 40), (240, 190, 20), (240, 190, 20)]


def billboard_cell(index, u, v):
    bg = BILLBOARD_COLOURS[index]
    # Frames 0-3: an arrow running right; 4-5: a flashing "P"; 6-7: a bus shape.
    if index < 4:
        cx = 0.2 + 0.2 * index
        dx = u - cx
        inside = (-0.12 < dx < 0.02 and abs(v - 0.5) < 0.12) or (0.02 <= dx < 0.14 and abs(v - 0.5) < 0.3 - (dx - 0.02) * 2.5)
        return (255, 255, 255, 255) if inside else bg + (255,)
    if index < 6:
        on = index == 4
        x, y = (u - 0.5) * 4, (v - 0.5)  # the cell is 4:1 wide
        stem = -0.35 < x < -0.15 and abs(y) < 0.38
        bowl = -0.15 <= x < 0.3 and 0.0 < y < 0.38 and not (-0.15 <= x < 0.1 and 0.1 < y < 0.28)
        col = (255, 255, 255) if on else (255, 200, 200)
        return col + (255,) if (stem or bowl) else bg + (255,)
    x = (u + (0.1 if index == 7 else 0)) % 1.0
    body = 0.25 < x < 0.75 and 0.3 < v < 0.75
    window = body and 0.55 < v < 0.7 and int((x - 0.25) * 20) % 2 == 0
    wheel = any(((x - wx) * 4) ** 2 + ((v - 0.3) * 1) ** 2 < 0.012 for wx in (0.35, 0.65))
    if wheel:
        return (30, 30, 30, 255)
    if window:
        return (90, 140, 200, 255)
    return (255, 255, 255, 255) if body else bg + (255,)


MATERIALS = {
    "skin": {"shader": "lit", "color": "#d9a27a", "floats": {"_Glossiness": 0.2}},
    "hair": {"shader": "lit", "color": "#3b2a1e", "floats": {"_Glossiness": 0.1}},
    "shirt_teal": {"shader": "lit", "color": "#1f9a8f", "floats": {"_Glossiness": 0.1}},
    "shirt_red": {"shader": "lit", "color": "#c8402c", "floats": {"_Glossiness": 0.1}},
    "shirt_yellow": {"shader": "lit", "color": "#e2b92a", "floats": {"_Glossiness": 0.1}},
    "trousers": {"shader": "lit", "color": "#2c3550", "floats": {"_Glossiness": 0.1}},
    "water_flipbook": {"shader": "lit", "color": [1, 1, 1, 0.9], "texture": "water_flipbook", "blend": "alpha",
                       "floats": {"_Glossiness": 0.9}},
    "billboard_sheet": {"shader": "unlit", "color": "#ffffff", "texture": "billboard_sheet"},
}


# ----------------------------------------------------------------------------
# A street to look at and test on (tests/fixtures/world/street.json): a loop
# of road round a block with three cars on it, a crossing with its walkers,
# the scenery animators, and a stand-in for the bus (a box tagged "Player")
# in front of one car so its brake lights show.

def rounded_loop(x0, z0, x1, z1, r, y=0.0):
    pts = []
    corners = [(x1, z0, 0), (x1, z1, 90), (x0, z1, 180), (x0, z0, 270)]  # heading changes at each
    for cx, cz, start in corners:
        ox = -r if cx == x1 else r
        oz = r if cz == z0 else -r
        for k in range(3):
            a = math.radians(start - 90 + 45 * k)
            pts.append((cx + ox + r * math.cos(a), y, cz + oz + r * math.sin(a)))
    return pts


def car_copy(style, name, route_path, count, pos, yaw, colour=None):
    t = car_template(style)["object"]
    text = json.dumps(t).replace('"Car/', '"%s/' % name).replace('"Car"', '"%s"' % name)
    car = json.loads(text)
    car["name"] = name
    car["position"] = vec(pos)
    car["rotation"] = vec([0, yaw, 0])
    for c in car["components"]:
        if c["type"] == "TraficAI":
            c["Points"] = route_path
            c["wayPoints"] = count
    if colour:
        for child in car["children"]:
            if child["name"] in ("Body", "Roof", "Pillar"):
                child["components"][0]["material"] = colour
    return car


def street_scene():
    x0, z0, x1, z1 = -22.0, -14.0, 22.0, 14.0
    loop = rounded_loop(x0, z0, x1, z1, 5.0)
    roads = [
        obj("RoadSouth", pos=[0, 0.03, z0], scale=[(x1 - x0 + 9.5) / 10, 1, 0.95], comps=[renderer("plane", "asphalt", False)]),
        obj("RoadNorth", pos=[0, 0.03, z1], scale=[(x1 - x0 + 9.5) / 10, 1, 0.95], comps=[renderer("plane", "asphalt", False)]),
        obj("RoadEast", pos=[x1, 0.032, 0], scale=[0.95, 1, (z1 - z0 + 9.5) / 10], comps=[renderer("plane", "asphalt", False)]),
        obj("RoadWest", pos=[x0, 0.032, 0], scale=[0.95, 1, (z1 - z0 + 9.5) / 10], comps=[renderer("plane", "asphalt", False)]),
    ]
    # Every car heads for its route's first point from the start, so each car
    # has its own copy of the loop beginning just ahead of it.
    cars, routes = [], []
    for name, style, colour, k in (("CarA", "sedan", "car_red", 0), ("CarB", "hatchback", "car_blue", 3),
                                   ("CarC", "van", "car_white", 7)):
        pts = loop[k:] + loop[:k]
        routes.append(obj("Route" + name[-1], children=[obj("P%d" % i, pos=p) for i, p in enumerate(pts)]))
        spawn, ahead = loop[k - 1], pts[0]
        yaw = math.degrees(math.atan2(ahead[0] - spawn[0], ahead[2] - spawn[2]))
        cars.append(car_copy(style, name, "Routes/Route" + name[-1], len(pts), spawn, yaw, colour))
    route = obj("Routes", children=routes)
    # The crossing on the west road, which runs along Z.
    crossing = {"template": "templates/world/crossing.json", "name": "Crossing", "position": [x0, 0, 0]}
    objects = [
        obj("Ground", comps=[{"type": "BoxCollider", "size": [300, 1, 300], "center": [0, -0.5, 0]}], children=[
            obj("Grass", scale=[20, 1, 20], comps=[renderer("plane", "ground_grass", False)])]),
        obj("Roads", children=roads),
        route,
        # Before the cars: a stop sensor releases every car each frame its ray
        # meets something other than the bus, so the cars' own sensors must
        # run after it in the frame (see DrawLine.h).
        crossing,
    ] + cars + [
        {"template": "templates/world/windmill.json", "name": "Windmill", "position": [6, 0, 2]},
        {"template": "templates/world/swinging_sign.json", "name": "SwingingSign", "position": [-15.5, 0, 6],
         "rotation": [0, 90, 0]},
        {"template": "templates/world/fountain.json", "name": "Fountain", "position": [-8, 0, -4]},
        {"template": "templates/world/billboard.json", "name": "Billboard", "position": [4, 0, 21.5],
         "rotation": [0, 180, 0]},
        # The bus's stand-in, across the south road ahead of the van.
        obj("BusStandIn", tag="Player", pos=[-4, 0, z0 - 1], comps=[
            {"type": "BoxCollider", "size": [2.5, 2.8, 10], "center": [0, 1.9, 0]}], children=[
            box("Body", "bus_yellow", [0, 1.9, 0], [2.5, 2.8, 10]),
            box("Windows", "glass_dark", [0, 2.5, 0], [2.54, 0.9, 9.0]),
        ]),
        obj("Audio", children=[obj("horon", comps=[
            {"type": "AudioSource", "clip": "horn", "volume": 1.0, "loop": False, "playOnAwake": False}])]),
        obj("Directional Light", pos=[0, 40, 0], rot=[48, -35, 0], comps=[
            {"type": "Light", "color": "#fff3df", "intensity": 1.15, "shadowStrength": 0.5}]),
        obj("Sky", comps=[{"type": "RenderSettings", "ambientColor": "#7a8494", "skyTopColor": "#3f76c4",
                           "skyHorizonColor": "#cfe0ee", "skyGroundColor": "#6b7a55"}]),
        obj("Cam", tag="MainCamera", pos=[-31, 6.5, -25], rot=[15, 50, 0], comps=[{"type": "Camera", "fieldOfView": 50}]),
    ]
    return {"name": "Street", "objects": objects}


def outputs():
    files = {}

    def put(rel, data):
        files[rel] = (json.dumps(data, indent=1, ensure_ascii=False) + "\n").encode()
    for style in STYLES:
        put("templates/world/car_%s.json" % style, car_template(style))
    put("templates/world/pedestrian.json", template(pedestrian()))
    put("templates/world/crossing.json", crossing_template())
    put("templates/world/windmill.json", windmill_template())
    put("templates/world/swinging_sign.json", swinging_sign_template())
    put("templates/world/fountain.json", fountain_template())
    put("templates/world/billboard.json", billboard_template())
    put("animations/pedestrian.json", pedestrian_animations())
    put("animations/swinging_sign.json", SWINGING_SIGN_ANIMATIONS)
    for name, m in MATERIALS.items():
        files["materials/%s.json" % name] = (json.dumps(m) + "\n").encode()
    files["../tests/fixtures/world/street.json"] = (json.dumps(street_scene(), indent=1) + "\n").encode()
    files["textures/water_flipbook.png"] = sheet(5, 5, 48, 48, water_cell)
    files["textures/billboard_sheet.png"] = sheet(4, 2, 128, 32, billboard_cell)
    return files


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="report drift, write nothing")
    args = ap.parse_args()
    drift = []
    for rel, data in sorted(outputs().items()):
        path = ASSETS / rel
        if path.exists() and path.read_bytes() == data:
            continue
        drift.append(rel)
        if not args.check:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(data)
    if args.check:
        for rel in drift:
            print("out of date: assets/" + rel)
        return 1 if drift else 0
    print("wrote %d file(s)" % len(drift))
    return 0


if __name__ == "__main__":
    sys.exit(main())
