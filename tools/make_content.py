#!/usr/bin/env python3
"""Writes the gameplay content of the bus game: the bus, the environment, the
30 level templates, the crash effect and the gameplay scene (the build list and
the menu scenes are tools/make_menus.py's). Everything is built from the tables in this file so that layouts
stay consistent; edit the tables, run the script, commit its output.

    python3 tools/make_content.py            # write into assets/
    python3 tools/make_content.py --check    # only report what would change

Standard library only.
"""

import argparse
import json
import math
import sys
from pathlib import Path

import scene_data
from scene_data import box_collider, image, num, obj, place, rect, text, turn_canvas, ui, vec

ROOT = Path(__file__).resolve().parent.parent
ASSETS = ROOT / "assets"

# What the engine offers that the content depends on. The dashboard gear
# control with the game's drive/reverse operations, and the widget that
# turns a dragged steering wheel into steering; None while they do not exist
# (the gear buttons then bind nothing and the bus picks its direction from
# the pedals; the wheel is a picture).
GEAR_COMPONENT = "DashboardGearKiv"  # with ChangeGearKiv_D / ChangeGearKiv_R
WHEEL_WIDGET = "SteeringWheel"
BRAKE_HELPER = "VehicleBrake"  # brakes the bus harder while a brake pedal is held

# ----------------------------------------------------------------------------
# Materials, by role. The names are files in assets/materials/.

MAT = {
    # bus
    "paint": "bus_yellow",
    "paint_dark": "bus_orange",
    "roof": "bus_white",
    "trim": "plastic_dark",
    "glass": "glass_dark",
    "tyre": "tyre",
    "rim": "bus_wheels",  # the paint shop sets this one's glow
    "chrome": "chrome",
    "headlight": "light_white",
    "taillight": "light_red",
    "indicator": "light_amber",
    "sign": "led_orange",
    "reverse": "light_white",
    "interior": "interior",
    "seat": "seat_blue",
    "dash": "plastic_dark",
    "gauge": "gauge_face",
    "mirror_left": "mirror",
    "mirror_right": "mirror_right",
    # ground and roads
    "grass": "grass",
    "ground": "ground_grass",
    "asphalt": "asphalt",
    "concrete": "concrete",
    "kerb_red": "kerb_red",
    "kerb_white": "kerb_white",
    "paint_white": "paint_white",
    "paint_yellow": "paint_yellow",
    "water": "water",
    # surroundings
    "building": ["building_cream", "building_brick", "building_blue", "building_grey"],
    "roof_top": "roof_dark",
    "window": "glass_tint",
    "trunk": "wood",
    "leaves": ["leaves", "leaves_dark"],
    "hedge": "hedge",
    "pole": "metal",
    "lamp": "light_white",
    # level objects
    "cone": "cone_orange",
    "cone_band": "paint_white",
    "barrier_red": "kerb_red",
    "barrier_white": "kerb_white",
    "car": ["car_red", "car_blue", "car_white", "car_silver", "car_green"],
    "parked_bus": "bus_blue",
    "bay_fill": "bay_highlight",
    "arrow": "arrow_yellow",
    "done": "done_green",
    "heart": "heart_red",
    "glow": "glow_white",
    "fire": "fire_orange",
    "fire_core": "fire_yellow",
    "smoke": "smoke_grey",
    "crash": "red",
}

# The palette the content is drawn with: what each material file should hold
# (assets/materials/<name>.json). `--write-missing-materials` writes the ones
# that do not exist yet; until then the content draws with the nearest
# material that does (FALLBACK).
PALETTE = {
    "bus_orange": {"color": "#e86a10", "floats": {"_Glossiness": 0.6}},
    "bus_white": {"color": "#f2f2ee", "floats": {"_Glossiness": 0.5}},
    "bus_blue": {"color": "#2f6fb8", "floats": {"_Glossiness": 0.5}},
    "plastic_dark": {"color": "#2a2d31", "floats": {"_Glossiness": 0.2}},
    "glass_dark": {"color": "#1b2733", "floats": {"_Glossiness": 0.95}},
    "tyre": {"color": "#1a1a1a", "floats": {"_Glossiness": 0.05}},
    "metal": {"color": "#9aa3ab", "floats": {"_Glossiness": 0.7}},
    "chrome": {"color": "#d8dde2", "floats": {"_Glossiness": 0.95}},
    "bus_wheels": {"color": "#c9ced4", "emission": "#000000", "floats": {"_Glossiness": 0.7}},
    "glass_tint": {"color": [0.3, 0.45, 0.6, 0.55], "blend": "alpha", "floats": {"_Glossiness": 0.9}},
    "light_white": {"shader": "unlit", "color": "#fffbe8"},
    "light_red": {"shader": "unlit", "color": "#ff2a1a"},
    "light_amber": {"shader": "unlit", "color": "#ffa31a"},
    "led_orange": {"shader": "unlit", "color": "#ff9d00"},
    "interior": {"color": "#4a4f57", "floats": {"_Glossiness": 0.1}},
    "seat_blue": {"color": "#2b4c9b", "floats": {"_Glossiness": 0.1}},
    "gauge_face": {"shader": "unlit", "color": "#e8f1ff"},
    "ground_grass": {"color": "#ffffff", "texture": "grass", "textureScale": [90, 90]},
    "kerb_red": {"color": "#c8312b", "floats": {"_Glossiness": 0.2}},
    "kerb_white": {"color": "#f0f0f0", "floats": {"_Glossiness": 0.2}},
    "paint_white": {"color": "#f5f5f5", "floats": {"_Glossiness": 0.1}},
    "paint_yellow": {"color": "#ffcc1a", "floats": {"_Glossiness": 0.1}},
    "water": {"color": [0.18, 0.45, 0.7, 0.85], "blend": "alpha", "floats": {"_Glossiness": 0.95}},
    "building_cream": {"color": "#e8d9b8", "floats": {"_Glossiness": 0.1}},
    "building_brick": {"color": "#b25c45", "floats": {"_Glossiness": 0.1}},
    "building_blue": {"color": "#8fb0c9", "floats": {"_Glossiness": 0.1}},
    "building_grey": {"color": "#b9bcc0", "floats": {"_Glossiness": 0.1}},
    "roof_dark": {"color": "#4b4440", "floats": {"_Glossiness": 0.1}},
    "wood": {"color": "#7a5230", "floats": {"_Glossiness": 0.05}},
    "leaves": {"color": "#4f9a3a", "floats": {"_Glossiness": 0.05}},
    "leaves_dark": {"color": "#2f6e2e", "floats": {"_Glossiness": 0.05}},
    "hedge": {"color": "#3b7d34", "floats": {"_Glossiness": 0.05}},
    "cone_orange": {"color": "#ff6a00", "floats": {"_Glossiness": 0.4}},
    "car_red": {"color": "#c0262d", "floats": {"_Glossiness": 0.7}},
    "car_blue": {"color": "#2754a8", "floats": {"_Glossiness": 0.7}},
    "car_white": {"color": "#ececec", "floats": {"_Glossiness": 0.7}},
    "car_silver": {"color": "#a9b0b6", "floats": {"_Glossiness": 0.8}},
    "car_green": {"color": "#2f8a55", "floats": {"_Glossiness": 0.7}},
    "bay_highlight": {"color": [1.0, 0.82, 0.1, 0.45], "blend": "alpha", "emission": "#403000"},
    "arrow_yellow": {"shader": "unlit", "color": "#ffd21f"},
    "done_green": {"color": [0.25, 0.95, 0.35, 0.6], "blend": "alpha", "emission": "#1f7a2a"},
    "heart_red": {"color": "#ff2f4f", "emission": "#5a0010", "floats": {"_Glossiness": 0.8}},
    "glow_white": {"shader": "unlit", "color": [1, 1, 0.85, 0.35], "blend": "additive"},
    "fire_orange": {"shader": "unlit", "color": [1.0, 0.5, 0.1, 0.85], "blend": "alpha"},
    "fire_yellow": {"shader": "unlit", "color": [1.0, 0.9, 0.4, 0.9], "blend": "additive"},
    "smoke_grey": {"color": [0.35, 0.35, 0.37, 0.8], "blend": "alpha"},
}

FALLBACK = {
    "bus_orange": "red", "bus_white": "white", "bus_blue": "default", "plastic_dark": "asphalt",
    "glass_dark": "asphalt", "tyre": "asphalt", "metal": "concrete", "chrome": "white", "light_white": "white",
    "bus_wheels": "white", "glass_tint": "glass",
    "light_red": "red", "light_amber": "bus_yellow", "led_orange": "bus_yellow", "interior": "asphalt",
    "seat_blue": "default", "gauge_face": "white", "ground_grass": "grass",
    "kerb_red": "red", "kerb_white": "white", "paint_white": "white", "paint_yellow": "bus_yellow",
    "water": "glass", "building_cream": "white", "building_brick": "red", "building_blue": "default",
    "building_grey": "concrete", "roof_dark": "asphalt", "wood": "asphalt", "leaves": "grass",
    "leaves_dark": "grass", "hedge": "grass", "cone_orange": "red", "car_red": "red", "car_blue": "default",
    "car_white": "white", "car_silver": "concrete", "car_green": "grass", "bay_highlight": "bus_yellow",
    "arrow_yellow": "bus_yellow", "done_green": "grass", "heart_red": "red", "glow_white": "glass",
    "fire_orange": "red", "fire_yellow": "bus_yellow", "smoke_grey": "concrete", "mirror": "white",
    "mirror_right": "white",
}

USED_MATERIALS = set()
SUBSTITUTED = {}
MATERIALS_DIR = [ASSETS / "materials"]


def mat(role, variant=0):
    m = MAT[role]
    if isinstance(m, list):
        m = m[variant % len(m)]
    if not (MATERIALS_DIR[0] / (m + ".json")).exists() and m in FALLBACK:
        SUBSTITUTED[m] = FALLBACK[m]
        m = FALLBACK[m]
    USED_MATERIALS.add(m)
    return m


# ----------------------------------------------------------------------------
# Scene-data helpers (the shared ones are in tools/scene_data.py).


def renderer(mesh, role, variant=0, shadows=True):
    return scene_data.renderer(mesh, mat(role, variant), shadows)


# Visual primitives: `size` is the size in metres, whatever the mesh.
def box(name, role, center, size, rot=None, variant=0, mesh="box", shadows=True, active=True):
    return obj(name, pos=center, rot=rot, scale=size, active=active,
               comps=[renderer(mesh, role, variant, shadows)])


def cylinder(name, role, center, diameter, length, axis="y", variant=0, rot=None, shadows=True, mesh="cylinder"):
    """The built-in cylinder stands along Y: radius 0.5, height 2. `mesh="cylinder_low"` (12 sides, half
    the triangles) for thin and small things and for wheels of anything but the player's bus."""
    scale = [diameter, length / 2.0, diameter]
    if rot is None:
        rot = {"x": [0, 0, 90], "y": [0, 0, 0], "z": [90, 0, 0]}[axis]
    return obj(name, pos=center, rot=rot, scale=scale, comps=[renderer(mesh, role, variant, shadows)])


def sphere(name, role, center, diameter, variant=0, shadows=True, mesh="sphere"):
    """`mesh="sphere_low"` for foliage and far things: a quarter of the triangles."""
    s = diameter if isinstance(diameter, (list, tuple)) else [diameter] * 3
    return obj(name, pos=center, scale=s, comps=[renderer(mesh, role, variant, shadows)])


def cone(name, role, center, diameter, height, rot=None, variant=0, shadows=True):
    return obj(name, pos=center, rot=rot, scale=[diameter, height, diameter],
               comps=[renderer("cone", role, variant, shadows)])


def flat(name, role, center, size_x, size_z, height=0.02, rot=None, variant=0):
    """A thin painted slab on the ground (road tiles, lines): never casts shadows."""
    return obj(name, pos=center, rot=rot, scale=[size_x, height, size_z],
               comps=[renderer("box", role, variant, shadows=False)])


def tile(name, role, center, size_x, size_z, yaw=0, variant=0):
    """A ground tile from the built-in plane (10 x 10 m, UV 0..1 over it)."""
    return obj(name, pos=center, rot=[0, yaw, 0], scale=[size_x / 10.0, 1, size_z / 10.0],
               comps=[renderer("plane", role, variant, shadows=False)])


def prefab(template, name=None, pos=None, rot=None, scale=None, overrides=None, active=None):
    """A copy of a template (assets/<template>), placed, with overrides of its
    fields: {"Child/Component.field": value, "Child.position": [...]}."""
    o = {"template": template}
    if name:
        o["name"] = name
    if active is not None:
        o["active"] = active
    place(o, pos, rot)
    if scale is not None:
        o["scale"] = vec(scale) if isinstance(scale, (list, tuple)) else num(float(scale))
    if overrides:
        o["overrides"] = {k: (vec(v) if isinstance(v, (list, tuple)) else v) for k, v in overrides.items()}
    return o


def strip(p0, p1, width=None, y=None):
    """One strip of a StripMesh: from p0 to p1 (x, z), optional width and base height."""
    out = vec([p0[0], p0[1], p1[0], p1[1]])
    if width is not None or y is not None:
        out.append(num(float(width)))
    if y is not None:
        out.append(num(float(y)))
    return out


def strip_mesh(name, role, strips, width, height, y=0.0, dash=0.0, gap=0.0, shadows=False):
    """Many flat boxes along strips, drawn as one mesh: road, lines, kerbs."""
    c = {"type": "StripMesh", "width": num(float(width)), "height": num(float(height))}
    if y:
        c["y"] = num(float(y))
    if dash:
        c["dash"] = num(float(dash))
        c["gap"] = num(float(gap))
    c["strips"] = strips
    r = {"type": "MeshRenderer", "material": mat(role)}
    if not shadows:
        r["castShadows"] = False
    return obj(name, comps=[r, c])


# ----------------------------------------------------------------------------
# The bus. Local frame: +Z forward, +X right, origin on the ground between the
# axles' mid-point. Figures follow the vehicle tuning track (12 t, wheelbase
# 6 m, 2.55 m wide body from z -6.3 to 5.7).

BUS_W = 2.55
BUS_FRONT = 5.7
BUS_REAR = -6.3
BUS_LEN = BUS_FRONT - BUS_REAR
BUS_MID = (BUS_FRONT + BUS_REAR) / 2
BUS_TOP = 3.25
AXLE_F = 3.0
AXLE_R = -3.0
TRACK = 1.05
WHEEL_R = 0.5
SKIRT_Y0 = 0.42  # bottom of the body panels
BELT_Y = 1.62  # window line
ROOF_Y = 2.85  # top of the windows

VEHICLE_TUNING = {
    "suspensionRestLength": 0.35,
    "suspensionTravel": 0.2,
    "suspensionFrequency": 1.4,
    "suspensionDamping": 0.5,
    "tyreGrip": 1.0,
    "rollInfluence": 0.25,
    "engineTorque": 1000,
    "idleRpm": 600,
    "peakTorqueRpm": 1200,
    "maxRpm": 2400,
    "gearRatios": [3.4, 2.0, 1.4, 1.0],
    "reverseRatio": 3.4,
    "finalDrive": 4.0,
    "shiftUpRpm": 2100,
    "shiftDownRpm": 1000,
    "shiftTime": 0.35,
    "maxSpeed": 65,
    "maxReverseSpeed": 12,
    "brakeTorque": 9000,
    "handbrakeTorque": 12000,
    "holdSpeed": 1.5,
    "rollingResistance": 0.012,
    "airDrag": 3,
    "lowSpeedSteerAngle": 40,
    "highSpeedSteerAngle": 10,
    "highSpeedSteerSpeed": 50,
    "steerSpeed": 2.5,
}

# The steering slider sets the speed (km/h) from which the steering is at its
# narrowest. Its low end is the tuned bus, so a fresh install, whose missing
# "SteeringMoveValue" the slider clamps to that end, drives like it; higher
# values keep more lock at speed.
STEER_SLIDER = (VEHICLE_TUNING["highSpeedSteerSpeed"], VEHICLE_TUNING["highSpeedSteerSpeed"] * 2)
# Its name on every screen that shows it (the menu's settings, the pause panel).
STEER_CAPTION = "SENSITIVITY"

# The parking volume: the bus footprint, lifted clear of the ground so it
# only ever meets the markers and volumes of the level.
PARK_HALF_X = 1.25
PARK_HALF_Z = 5.9
PARK_Y0 = 0.45
PARK_Y1 = 2.45


def bus_model():
    """The outside of a yellow low-floor city bus."""
    parts = []
    hw = BUS_W / 2
    arch = 0.68  # half length of a wheel opening
    # Lower panels, cut around the wheel openings.
    spans = [(BUS_REAR, AXLE_R - arch), (AXLE_R + arch, AXLE_F - arch), (AXLE_F + arch, BUS_FRONT)]
    first = True
    for i, (z0, z1) in enumerate(spans):
        name = "ParkingBus" if first else "Skirt%d" % i
        first = False
        parts.append(box(name, "paint", [0, (SKIRT_Y0 + 1.1) / 2, (z0 + z1) / 2], [BUS_W, 1.1 - SKIRT_Y0, z1 - z0]))
    # Above the wheel openings, up to the window line.
    parts.append(box("Body", "paint", [0, (1.1 + BELT_Y) / 2, BUS_MID], [BUS_W, BELT_Y - 1.1, BUS_LEN]))
    for name, z in (("ArchFront", AXLE_F), ("ArchRear", AXLE_R)):
        parts.append(box(name, "paint", [0, 1.02, z], [BUS_W, 0.16, arch * 2]))
        parts.append(box(name + "Inner", "trim", [0, 0.72, z], [1.7, 0.6, arch * 2]))
    # The orange band along the sides and the dark rubbing strip.
    parts.append(box("Band", "paint_dark", [0, 1.2, BUS_MID], [BUS_W + 0.02, 0.14, BUS_LEN + 0.02]))
    parts.append(box("WindowSill", "trim", [0, BELT_Y + 0.02, BUS_MID], [BUS_W + 0.01, 0.05, BUS_LEN - 0.1]))
    parts.append(box("WindowHead", "trim", [0, ROOF_Y - 0.02, BUS_MID], [BUS_W + 0.01, 0.05, BUS_LEN - 0.1]))
    parts.append(box("RubStrip", "trim", [0, 0.52, BUS_MID], [BUS_W + 0.03, 0.1, BUS_LEN - 0.2]))
    # Windows: one dark glass band set in a little, with body pillars on it.
    parts.append(box("Windows", "glass", [0, (BELT_Y + ROOF_Y) / 2, BUS_MID - 0.05],
                     [BUS_W - 0.04, ROOF_Y - BELT_Y, BUS_LEN - 0.3]))
    pillar_z = [BUS_REAR + 0.25, -4.7, -3.0, -1.35, 0.9, 2.55, 3.9]
    for i, z in enumerate(pillar_z):
        parts.append(box("Pillar%d" % i, "paint", [0, (BELT_Y + ROOF_Y) / 2, z], [BUS_W, ROOF_Y - BELT_Y, 0.14]))
    # Roof: white, with the air-conditioning pod.
    parts.append(box("Roof", "roof", [0, (ROOF_Y + BUS_TOP) / 2, BUS_MID], [BUS_W, BUS_TOP - ROOF_Y, BUS_LEN]))
    parts.append(box("RoofPod", "roof", [0, BUS_TOP + 0.13, -0.8], [1.8, 0.26, 3.4], mesh="rounded_box"))
    parts.append(box("RoofPodGrille", "trim", [0, BUS_TOP + 0.27, -0.8], [1.5, 0.02, 2.8]))
    # Doors on the kerb side (+X): front and middle, glass with dark frames.
    for name, z0, z1 in (("FrontDoor", 4.35, 5.5), ("MiddleDoor", -0.45, 0.75)):
        zc, zl = (z0 + z1) / 2, z1 - z0
        parts.append(box(name, "trim", [hw + 0.012, (SKIRT_Y0 + ROOF_Y) / 2 + 0.02, zc], [0.03, ROOF_Y - SKIRT_Y0, zl + 0.08]))
        parts.append(box(name + "Glass", "glass", [hw + 0.03, 1.7, zc - zl / 4], [0.02, 1.9, zl / 2 - 0.08]))
        parts.append(box(name + "Glass2", "glass", [hw + 0.03, 1.7, zc + zl / 4], [0.02, 1.9, zl / 2 - 0.08]))
    # Front: big windscreen, destination sign, lights, bumper.
    fz = BUS_FRONT
    parts.append(box("Windscreen", "glass", [0, 1.95, fz + 0.01], [BUS_W - 0.16, 1.6, 0.04]))
    parts.append(box("WindscreenFrame", "trim", [0, 2.83, fz + 0.015], [BUS_W - 0.1, 0.12, 0.04]))
    parts.append(box("DestinationSign", "sign", [0, 3.0, fz + 0.02], [1.7, 0.22, 0.03]))
    parts.append(box("SignFrame", "trim", [0, 3.0, fz + 0.01], [1.9, 0.34, 0.03]))
    for side in (-1, 1):
        parts.append(box("Headlight" + ("L" if side < 0 else "R"), "headlight", [side * 0.92, 0.82, fz + 0.02], [0.42, 0.2, 0.04]))
        parts.append(box("Indicator" + ("L" if side < 0 else "R"), "indicator", [side * 1.12, 0.82, fz + 0.02], [0.14, 0.2, 0.04]))
        parts.append(box("TailLight" + ("L" if side < 0 else "R"), "taillight", [side * 1.05, 1.05, BUS_REAR - 0.02], [0.22, 0.55, 0.04]))
        parts.append(box("RearIndicator" + ("L" if side < 0 else "R"), "indicator", [side * 1.05, 0.68, BUS_REAR - 0.02], [0.22, 0.16, 0.04]))
        # Mirrors on arms ahead of the windscreen corners.
        parts.append(box("MirrorArm" + ("L" if side < 0 else "R"), "trim", [side * (hw + 0.12), 2.72, fz - 0.05], [0.28, 0.05, 0.05]))
        parts.append(box("Mirror" + ("L" if side < 0 else "R"), "trim", [side * (hw + 0.26), 2.45, fz + 0.05], [0.14, 0.55, 0.24], mesh="rounded_box"))
    parts.append(box("FrontBumper", "trim", [0, 0.55, fz + 0.06], [BUS_W + 0.02, 0.28, 0.14], mesh="rounded_box"))
    parts.append(box("FrontPanel", "paint_dark", [0, 1.12, fz + 0.012], [BUS_W - 0.3, 0.08, 0.03]))
    # Rear: engine grille, small rear window, bumper, number plate.
    rz = BUS_REAR
    parts.append(box("RearWindow", "glass", [0, 2.25, rz - 0.01], [BUS_W - 0.5, 0.9, 0.04]))
    parts.append(box("EngineGrille", "trim", [0, 1.0, rz - 0.012], [1.6, 0.5, 0.03]))
    parts.append(box("RearBumper", "trim", [0, 0.55, rz - 0.06], [BUS_W + 0.02, 0.28, 0.14], mesh="rounded_box"))
    parts.append(box("NumberPlate", "roof", [0, 0.78, rz - 0.02], [0.52, 0.12, 0.03]))
    parts.append(box("RearSign", "sign", [0, 3.0, rz - 0.02], [0.9, 0.2, 0.03]))
    return obj("BusModel", children=parts)


# The driver's eye in the dashboard view (the follow camera's dashboard offset).
DRIVER_EYE = (-0.6, 2.35, 3.95)


def facing_eye(pos, eye=DRIVER_EYE):
    """Yaw (degrees) turning a quad at `pos` (it faces -Z) towards the eye."""
    dx, dz = eye[0] - pos[0], eye[2] - pos[2]
    return math.degrees(math.atan2(-dx, -dz))


def dashboard_model():
    """The driver's place, seen from the dashboard camera: the dash with its
    instruments, the steering wheel, the cabin frame, the live mirrors and
    the seats behind."""
    hw = BUS_W / 2
    ex, ey, ez = DRIVER_EYE
    parts = [
        box("Floor", "interior", [0, 0.42, BUS_MID], [BUS_W - 0.1, 0.04, BUS_LEN - 0.2]),
        box("Dash", "dash", [0, 1.45, 5.15], [BUS_W - 0.12, 0.55, 0.85], mesh="rounded_box"),
        box("DashTop", "interior", [0.1, 1.73, 5.2], [BUS_W - 0.5, 0.04, 0.62]),
        box("Binnacle", "dash", [ex, 1.83, 4.85], [0.75, 0.2, 0.35], mesh="rounded_box"),
        cylinder("Speedometer", "gauge", [ex - 0.17, 1.84, 4.665], 0.22, 0.02, rot=[-54, 0, 0]),
        cylinder("Tachometer", "gauge", [ex + 0.17, 1.84, 4.665], 0.18, 0.02, rot=[-54, 0, 0]),
        box("Display", "sign", [0.2, 1.8, 4.86], [0.4, 0.14, 0.02], rot=[36, 0, 0]),
        box("GearPanel", "trim", [0.05, 1.6, 4.66], [0.3, 0.2, 0.04], rot=[20, 0, 0]),
    ]
    # The steering wheel: a rim of short segments round a hub, lying back
    # towards the driver as in a bus.
    rim = []
    n = 14
    for i in range(n):
        a = 2 * math.pi * i / n
        rim.append(box("Rim%d" % i, "dash", [0.25 * math.cos(a), 0.25 * math.sin(a), 0], [0.06, 0.12, 0.05],
                       rot=[0, 0, math.degrees(a)]))
    rim.append(cylinder("Hub", "trim", [0, 0, 0], 0.13, 0.07, axis="z"))
    rim.append(box("SpokeL", "trim", [-0.12, 0, 0], [0.22, 0.045, 0.03]))
    rim.append(box("SpokeR", "trim", [0.12, 0, 0], [0.22, 0.045, 0.03]))
    rim.append(box("SpokeDown", "trim", [0, -0.12, 0], [0.045, 0.22, 0.03]))
    parts.append(obj("SteeringWheel", pos=[ex, 1.95, 4.5], rot=[45, 0, 0], children=rim))
    parts.append(cylinder("SteeringColumn", "trim", [ex, 1.72, 4.68], 0.08, 0.57, rot=[-38, 0, 0]))
    # Cabin frame: thin corner pillars, the header over the windscreen, side
    # walls to the window line with the window pillars.
    for side in (-1, 1):
        s = "L" if side < 0 else "R"
        parts.append(box("APillar" + s, "trim", [side * (hw - 0.06), 2.28, BUS_FRONT - 0.08], [0.08, 1.15, 0.12]))
        parts.append(box("SideWall" + s, "interior", [side * (hw - 0.04), (0.42 + BELT_Y) / 2, BUS_MID],
                         [0.06, BELT_Y - 0.42, BUS_LEN - 0.2]))
        for k, z in enumerate((3.9, 2.55, 0.9, -1.35)):
            parts.append(box("WindowPillar%s%d" % (s, k), "trim", [side * (hw - 0.04), (BELT_Y + ROOF_Y) / 2, z],
                             [0.07, ROOF_Y - BELT_Y, 0.12]))
        parts.append(box("Sunvisor" + s, "interior", [side * 0.62, 2.8, BUS_FRONT - 0.3], [1.05, 0.03, 0.35]))
        # The outside mirrors, live: each shows its mirror camera's picture.
        mpos = [side * (hw + 0.3), 2.4, BUS_FRONT + 0.1]
        yaw = facing_eye(mpos)
        fx, fz = math.sin(math.radians(yaw)), math.cos(math.radians(yaw))
        parts.append(obj("Mirror" + s, pos=mpos, rot=[0, yaw, 0], scale=[0.34, 0.58, 1],
                         comps=[renderer("quad", "mirror_left" if side < 0 else "mirror_right", shadows=False)]))
        parts.append(box("MirrorHousing" + s, "trim", [mpos[0] + fx * 0.03, mpos[1], mpos[2] + fz * 0.03],
                         [0.4, 0.64, 0.04], rot=[0, yaw, 0], mesh="rounded_box"))
        parts.append(box("MirrorArm" + s, "trim", [side * (hw + 0.12), 2.72, BUS_FRONT - 0.05], [0.3, 0.04, 0.04]))
    parts.append(box("RoofLining", "interior", [0, ROOF_Y + 0.05, BUS_MID], [BUS_W - 0.1, 0.05, BUS_LEN - 0.2]))
    parts.append(box("HeaderRail", "trim", [0, ROOF_Y + 0.02, BUS_FRONT - 0.08], [BUS_W - 0.1, 0.16, 0.14]))
    parts.append(box("DestinationBox", "trim", [0, ROOF_Y - 0.06, BUS_FRONT - 0.3], [1.6, 0.16, 0.3]))
    # The driver's seat and some rows of seats behind it.
    parts.append(box("DriverSeat", "seat", [ex, 1.05, 3.95], [0.55, 0.12, 0.55]))
    parts.append(box("DriverBack", "seat", [ex, 1.55, 3.65], [0.55, 0.85, 0.1]))
    for row, z in enumerate((1.9, -1.6, -2.6, -3.6, -4.6)):
        for side in (-1, 1):
            x = side * 0.72
            parts.append(box("Seat%d%s" % (row, "L" if side < 0 else "R"), "seat", [x, 0.95, z], [0.86, 0.12, 0.5]))
            parts.append(box("Back%d%s" % (row, "L" if side < 0 else "R"), "seat", [x, 1.3, z - 0.25],
                             [0.86, 0.6, 0.08]))
    parts.append(cylinder("GrabRail", "chrome", [0, 2.4, -1.3], 0.04, 9.2, axis="z"))
    return obj("DashboardModel", active=False, children=parts)


def wheel(name, x, z, rear):
    width = 0.42 if rear else 0.3
    side = 1 if x > 0 else -1
    kids = [
        cylinder("Tyre", "tyre", [0, 0, 0], WHEEL_R * 2, width, axis="x"),
        cylinder("Rim", "rim", [side * 0.01, 0, 0], WHEEL_R * 1.2, width + 0.02, axis="x"),
        cylinder("Hub", "chrome", [side * 0.03, 0, 0], 0.22, width + 0.06, axis="x"),
    ]
    # A spoke across the hub makes the spin visible.
    kids.append(box("Spoke", "trim", [side * (width / 2 + 0.03), 0, 0], [0.02, 0.42, 0.08]))
    return obj(name, pos=[x, WHEEL_R, z], children=kids)


def bus_template():
    wheels = [
        wheel("WheelFL", -TRACK, AXLE_F, False),
        wheel("WheelFR", TRACK, AXLE_F, False),
        wheel("WheelRL", -TRACK, AXLE_R, True),
        wheel("WheelRR", TRACK, AXLE_R, True),
    ]
    controller = {"type": "VehicleController", "wheels": [
        {"object": "PlayerCar/Wheels/WheelFL", "steer": True, "radius": WHEEL_R},
        {"object": "PlayerCar/Wheels/WheelFR", "steer": True, "radius": WHEEL_R},
        {"object": "PlayerCar/Wheels/WheelRL", "powered": True, "radius": WHEEL_R},
        {"object": "PlayerCar/Wheels/WheelRR", "powered": True, "radius": WHEEL_R},
    ]}
    controller.update(VEHICLE_TUNING)
    # Without the gear buttons the pedals choose the direction (brake at a
    # standstill reverses); the first gear button press switches to the
    # buttons for good.
    controller["semiAutomatic"] = GEAR_COMPONENT is not None
    root_comps = [
        {"type": "Rigidbody", "mass": 12000, "centerOfMass": [0, 0.75, -0.3], "angularDrag": 0.1},
        # The chassis: one box over the body, clear of the ground by the
        # wheels' travel.
        box_collider([BUS_W, 2.7, BUS_LEN], center=[0, 1.95, BUS_MID]),
        controller,
        {"type": "Player", "MaxLifes": 2, "explosionPrefab": {"template": "templates/explosion.json"},
         "CollisionMaterial": mat("crash")},
        {"type": "AudioSource", "clip": "engine", "volume": 0.35, "loop": True, "playOnAwake": True},
    ]
    park = obj("parking", comps=[
        box_collider([PARK_HALF_X * 2, PARK_Y1 - PARK_Y0, PARK_HALF_Z * 2],
                     center=[0, (PARK_Y0 + PARK_Y1) / 2, BUS_MID], trigger=True),
        {"type": "parking"},
    ])
    cam = obj("MainCamera", tag="PlayerCam", pos=[0, 5.5, -14], rot=[14, 0, 0], comps=[
        {"type": "Camera", "fieldOfView": 60, "nearClip": 0.2, "farClip": 700, "depth": 0},
        {"type": "AudioListener"},
    ])
    carcam = obj("CarCam", comps=[
        {"type": "FollowCamera", "enabled": False, "target": "PlayerCar", "camera": "PlayerCar/CarCam/MainCamera",
         "distance": 14, "height": 5.5, "lookHeight": 1.8, "damping": 6, "rotationDamping": 3,
         "dashboardOffset": vec(DRIVER_EYE)},
        {"type": "OrbitCamera", "target": "PlayerCar", "camera": "PlayerCar/CarCam/MainCamera",
         "distance": 16, "lookHeight": 1.8, "sensitivity": 0.25, "minPitch": 6, "maxPitch": 65,
         "yaw": 0, "pitch": 20},
    ], children=[cam])
    rlight = obj("Rlight", tag="Rlight", children=[
        obj("ReverseLight", active=False, children=[
            box("LampL", "reverse", [-0.62, 1.05, BUS_REAR - 0.03], [0.3, 0.16, 0.03], shadows=False),
            box("LampR", "reverse", [0.62, 1.05, BUS_REAR - 0.03], [0.3, 0.16, 0.03], shadows=False),
        ]),
    ])
    # The mirror cameras ride in the dashboard model: they only render
    # while the driver's view, the one place their pictures show, is on.
    mirrors = obj("MirrorCams", children=[
        obj("MirrorCamLeft", pos=[-(BUS_W / 2 + 0.3), 2.45, BUS_FRONT - 0.2], rot=[6, 188, 0], comps=[
            {"type": "Camera", "fieldOfView": 38, "nearClip": 0.3, "farClip": 120, "depth": -2,
             "targetTexture": "mirror_left", "renderingPath": 1}]),
        obj("MirrorCamRight", pos=[BUS_W / 2 + 0.3, 2.45, BUS_FRONT - 0.2], rot=[6, 172, 0], comps=[
            {"type": "Camera", "fieldOfView": 38, "nearClip": 0.3, "farClip": 120, "depth": -1,
             "targetTexture": "mirror_right", "renderingPath": 1}]),
    ])
    root = obj("PlayerCar", tag="Player", comps=root_comps, children=[
        bus_model(),
        dashboard_model(),
        park,
        carcam,
        rlight,
        obj("Wheels", children=wheels),
    ])
    root["children"][1]["children"].append(mirrors)
    return {"object": root}


# ----------------------------------------------------------------------------
# The crash effect: a flash, fire balls and smoke puffs.


def explosion_template():
    """A ball of fire and smoke about 4 m across. It is placed at the contact
    point with its up axis along the contact normal, which may point into
    the bus, so it is built evenly round its origin."""
    kids = [sphere("Flash", "fire_core", [0, 0, 0], 2.2, shadows=False)]
    fire = [([0.9, 0.5, 0.3], 1.6), ([-0.8, 0.3, -0.5], 1.5), ([0.2, 1.1, -0.7], 1.3), ([-0.3, -0.6, 0.9], 1.3),
            ([0.6, -0.5, -0.9], 1.1), ([-0.9, 0.9, 0.6], 1.1)]
    for i, (p, d) in enumerate(fire):
        kids.append(sphere("Fire%d" % i, "fire", p, d, shadows=False))
    smoke = [([0.4, 1.8, 0.2], 1.8), ([-1.2, 1.3, 0.5], 1.5), ([1.4, 0.9, -0.8], 1.4), ([0.2, 0.4, 1.6], 1.3),
             ([-0.4, 0.6, -1.6], 1.3), ([1.3, -0.2, 1.1], 1.1), ([-1.5, -0.3, -0.4], 1.1)]
    for i, (p, d) in enumerate(smoke):
        kids.append(sphere("Smoke%d" % i, "smoke", p, d))
    return {"object": obj("Explosion", comps=[{"type": "Lifetime", "seconds": 2.5}], children=kids)}


# ----------------------------------------------------------------------------
# The environment: ground, and a town around the area where the levels lie.
# Levels keep inside PLAY_AREA; the surroundings keep out of it.

PLAY_AREA = (-78.0, 78.0, -32.0, 215.0)  # x0, x1, z0, z1


class Rng:
    """A small deterministic generator, so the output never changes by itself."""

    def __init__(self, seed):
        self.s = seed & 0xFFFFFFFF or 1

    def next(self):
        self.s ^= (self.s << 13) & 0xFFFFFFFF
        self.s ^= self.s >> 17
        self.s ^= (self.s << 5) & 0xFFFFFFFF
        return self.s / 0xFFFFFFFF

    def range(self, a, b):
        return a + (b - a) * self.next()

    def pick(self, seq):
        return seq[int(self.next() * len(seq)) % len(seq)]


# The surroundings are far from where the bus drives: they cast no shadows,
# which keeps the shadow pass to the level itself.
def building(name, x, z, w, d, h, variant, rng, yaw=0):
    kids = [box("Walls", "building", [0, h / 2, 0], [w, h, d], variant=variant, shadows=False)]
    kids.append(box("RoofTop", "roof_top", [0, h + 0.15, 0], [w + 0.4, 0.3, d + 0.4], shadows=False))
    # Window bands on every floor up to four; taller blocks get them on
    # every other floor.
    floors = max(1, int((h - 1.0) // 3.2))
    step = 1 if floors <= 4 else 2
    for f in range(0, floors, step):
        y = 2.0 + f * 3.2
        kids.append(box("WindowsF%d" % f, "window", [0, y, 0], [w + 0.04, 1.3, d + 0.04], shadows=False))
    return obj(name, pos=[x, 0, z], rot=[0, yaw, 0], children=kids)


TREE_H = 4.75  # the tree templates' height and crown size; each tree scales them
TREE_ROUND_D = 3.8
TREE_CONIFER_D = 3.0


def tree_template(kind):
    h = TREE_H
    kids = [cylinder("Trunk", "trunk", [0, h * 0.3, 0], 0.35, h * 0.6, shadows=False, mesh="cylinder_low")]
    if kind == "round":
        d = TREE_ROUND_D
        kids.append(sphere("Crown", "leaves", [0, h * 0.65 + d * 0.3, 0], [d, d * 0.9, d], variant=0, shadows=False,
                           mesh="sphere_low"))
    else:
        d = TREE_CONIFER_D
        kids.append(cone("Crown", "leaves", [0, h * 0.55 + 1.6, 0], d, h * 0.9, variant=1, shadows=False))
    return {"object": obj("Tree", children=kids)}


def tree(name, x, z, rng):
    h = rng.range(3.5, 6.0)
    kind = rng.next()
    if kind < 0.55:
        d = rng.range(3.2, 4.4)
        return prefab(PROPS + "tree_round.json", name, pos=[x, 0, z], scale=[d / TREE_ROUND_D, h / TREE_H, d / TREE_ROUND_D])
    d = rng.range(2.6, 3.4)
    return prefab(PROPS + "tree_conifer.json", name, pos=[x, 0, z],
                  scale=[d / TREE_CONIFER_D, h / TREE_H, d / TREE_CONIFER_D])


def lamp_post_template():
    return {"object": obj("LampPost", children=[
        cylinder("Pole", "pole", [0, 3.0, 0], 0.14, 6.0, shadows=False, mesh="cylinder_low"),
        box("Lamp", "lamp", [0, 5.9, 0.5], [0.3, 0.14, 1.1], shadows=False),
    ])}


def lamp_post(name, x, z, yaw):
    return prefab(PROPS + "lamp_post.json", name, pos=[x, 0, z], rot=[0, yaw, 0])


def environment_template():
    rng = Rng(20240601)
    ground = obj("Ground", comps=[box_collider([900, 1, 900], center=[0, -0.5, 0])], children=[
        tile("GroundMesh", "ground", [0, 0, 90], 900, 900),
    ])
    x0, x1, z0, z1 = PLAY_AREA
    town = []
    # A ring road with a pavement around the play area.
    ring_in = 8.0
    rx0, rx1, rz0, rz1 = x0 - ring_in, x1 + ring_in, z0 - ring_in, z1 + ring_in
    rw = 9.0
    ring = []
    ring.append(flat("RoadWest", "asphalt", [rx0 - rw / 2, 0.02, (rz0 + rz1) / 2], rw, rz1 - rz0 + rw * 2))
    ring.append(flat("RoadEast", "asphalt", [rx1 + rw / 2, 0.02, (rz0 + rz1) / 2], rw, rz1 - rz0 + rw * 2))
    ring.append(flat("RoadSouth", "asphalt", [(rx0 + rx1) / 2, 0.025, rz0 - rw / 2], rx1 - rx0, rw))
    ring.append(flat("RoadNorth", "asphalt", [(rx0 + rx1) / 2, 0.025, rz1 + rw / 2], rx1 - rx0, rw))
    pw = 3.0
    ring.append(flat("PavementWest", "concrete", [rx0 - rw - pw / 2, 0.06, (rz0 + rz1) / 2], pw, rz1 - rz0 + 2 * (rw + pw), height=0.12))
    ring.append(flat("PavementEast", "concrete", [rx1 + rw + pw / 2, 0.06, (rz0 + rz1) / 2], pw, rz1 - rz0 + 2 * (rw + pw), height=0.12))
    ring.append(flat("PavementSouth", "concrete", [(rx0 + rx1) / 2, 0.065, rz0 - rw - pw / 2], rx1 - rx0 + 2 * rw, pw, height=0.12))
    ring.append(flat("PavementNorth", "concrete", [(rx0 + rx1) / 2, 0.065, rz1 + rw + pw / 2], rx1 - rx0 + 2 * rw, pw, height=0.12))
    # Centre lines, one long stripe each.
    ring.append(flat("LineW", "paint_white", [rx0 - rw / 2, 0.035, (rz0 + rz1) / 2], 0.15, rz1 - rz0 + rw))
    ring.append(flat("LineE", "paint_white", [rx1 + rw / 2, 0.035, (rz0 + rz1) / 2], 0.15, rz1 - rz0 + rw))
    ring.append(flat("LineS", "paint_white", [(rx0 + rx1) / 2, 0.04, rz0 - rw / 2], rx1 - rx0 + rw, 0.15))
    ring.append(flat("LineN", "paint_white", [(rx0 + rx1) / 2, 0.04, rz1 + rw / 2], rx1 - rx0 + rw, 0.15))
    town.append(obj("RingRoad", children=ring))
    # Street lamps along the inner edge of the ring.
    lamps = []
    for i, z in enumerate(range(int(rz0) + 10, int(rz1), 45)):
        lamps.append(lamp_post("LampW%d" % i, rx0 + 0.6, z, 270))
        lamps.append(lamp_post("LampE%d" % i, rx1 - 0.6, z, 90))
    town.append(obj("StreetLamps", children=lamps))
    # Buildings in rows beyond the pavements.
    blds = []
    bx0 = rx0 - rw - pw - 4
    bx1 = rx1 + rw + pw + 4
    bz0 = rz0 - rw - pw - 4
    bz1 = rz1 + rw + pw + 4
    n = 0
    z = rz0 - 10
    while z < rz1 + 10:
        d = rng.range(16, 26)
        w = rng.range(10, 16)
        h = rng.range(8, 24)
        blds.append(building("BuildingW%d" % n, bx0 - w / 2, z + d / 2, w, d, h, n, rng))
        w2 = rng.range(10, 16)
        h2 = rng.range(8, 24)
        blds.append(building("BuildingE%d" % n, bx1 + w2 / 2, z + d / 2, w2, d, h2, n + 1, rng))
        z += d + rng.range(4, 8)
        n += 1
    x = bx0
    m = 0
    while x < bx1:
        w = rng.range(16, 26)
        d = rng.range(10, 15)
        h = rng.range(8, 26)
        blds.append(building("BuildingN%d" % m, x + w / 2, bz1 + d / 2, w, d, h, m + 2, rng))
        d2 = rng.range(10, 15)
        h2 = rng.range(7, 16)
        blds.append(building("BuildingS%d" % m, x + w / 2, bz0 - d2 / 2, w, d2, h2, m + 3, rng))
        x += w + rng.range(4, 7)
        m += 1
    town.append(obj("Buildings", children=blds))
    # Trees on the grass between the play area and the ring road.
    trees = []
    t = 0
    for z in range(int(z0) + 4, int(z1), 20):
        trees.append(tree("TreeW%d" % t, x0 - 3 + rng.range(-1.5, 1.5), z + rng.range(-3, 3), rng))
        trees.append(tree("TreeE%d" % t, x1 + 3 + rng.range(-1.5, 1.5), z + rng.range(-3, 3), rng))
        t += 1
    for x in range(int(x0) + 6, int(x1), 22):
        trees.append(tree("TreeS%d" % t, x + rng.range(-3, 3), z0 - 3 + rng.range(-1.5, 1.5), rng))
        trees.append(tree("TreeN%d" % t, x + rng.range(-3, 3), z1 + 3 + rng.range(-1.5, 1.5), rng))
        t += 1
    town.append(obj("Trees", children=trees))
    # Low hills on the horizon.
    hills = []
    for i in range(10):
        a = 2 * math.pi * i / 10 + 0.3
        r = 380
        hills.append(sphere("Hill%d" % i, "grass", [math.sin(a) * r, -8, 90 + math.cos(a) * r],
                            [rng.range(120, 200), rng.range(40, 70), rng.range(90, 150)], shadows=False,
                            mesh="sphere_low"))
    town.append(obj("Hills", children=hills))
    root = obj("Envoirment", children=[ground] + town)
    return {"object": root}


# ----------------------------------------------------------------------------
# Levels.
#
# A level is a route of straight legs from the spawn marker (at the origin,
# facing +Z) to a parking lot. Along the route: cones, barriers and parked
# cars (obstacles tagged "hurdle"), a life pickup; around it: the fail zones
# tagged "GO" wherever the ground is not road. The lot holds the four parking
# points of "TotalParkings" and, on harder levels, bays taken by parked buses.

HEADINGS = {"N": (0.0, 1.0), "E": (1.0, 0.0), "W": (-1.0, 0.0), "S": (0.0, -1.0)}
YAW = {"N": 0, "E": 90, "W": -90, "S": 180}
VERGE = 1.6  # grass beyond the kerb that is still allowed
CHAMFER = 4.0  # metres cut off the inner corner of every turn, along each edge
LINE_W = 0.15
KERB_STONE = 2.0  # length of one kerb stone


def right_of(h):
    hx, hz = HEADINGS[h]
    # Left-handed, +Y up: the right of heading (x, z) is (z, -x).
    return (hz, -hx)


class Rect:
    def __init__(self, x0, x1, z0, z1):
        self.x0, self.x1, self.z0, self.z1 = min(x0, x1), max(x0, x1), min(z0, z1), max(z0, z1)

    def inflate(self, m):
        return Rect(self.x0 - m, self.x1 + m, self.z0 - m, self.z1 + m)

    @property
    def cx(self):
        return (self.x0 + self.x1) / 2

    @property
    def cz(self):
        return (self.z0 + self.z1) / 2

    @property
    def w(self):
        return self.x1 - self.x0

    @property
    def d(self):
        return self.z1 - self.z0


def complement_cells(rects, bounds):
    """Boxes covering `bounds` minus the union of `rects` (axis aligned),
    merged along rows so there are few of them."""
    xs = sorted({bounds.x0, bounds.x1} | {v for r in rects for v in (r.x0, r.x1) if bounds.x0 < v < bounds.x1})
    zs = sorted({bounds.z0, bounds.z1} | {v for r in rects for v in (r.z0, r.z1) if bounds.z0 < v < bounds.z1})
    out = []
    for j in range(len(zs) - 1):
        za, zb = zs[j], zs[j + 1]
        run = None
        for i in range(len(xs) - 1):
            xa, xb = xs[i], xs[i + 1]
            mx, mz = (xa + xb) / 2, (za + zb) / 2
            covered = any(r.x0 <= mx <= r.x1 and r.z0 <= mz <= r.z1 for r in rects)
            if not covered:
                if run is None:
                    run = [xa, xb]
                else:
                    run[1] = xb
            elif run is not None:
                out.append(Rect(run[0], run[1], za, zb))
                run = None
        if run is not None:
            out.append(Rect(run[0], run[1], za, zb))
    # Merge vertically boxes with the same x span.
    merged = []
    for r in out:
        for m in merged:
            if abs(m.x0 - r.x0) < 1e-6 and abs(m.x1 - r.x1) < 1e-6 and abs(m.z1 - r.z0) < 1e-6:
                m.z1 = r.z1
                break
        else:
            merged.append(Rect(r.x0, r.x1, r.z0, r.z1))
    return merged


def fail_cells(drivable, bounds):
    """The fail zones: boxes covering `bounds` outside the drivable area. None
    overlaps another, and two meet the drivable area together only at one of
    its corners: along a straight edge of road or lot a bus leaving it enters
    one zone. (At a corner a bus may touch two; the bus's own rule, one
    incident costs one life, covers that.)

    The boxes are cut in rows, or in columns when rows would put two zones
    along one edge (streets beside the route can). Where neither can, a
    pocket of grass of at most POCKET square metres beside the road is left
    to the verge rather than split an edge between two zones, and where even
    that cannot, the rows stand (see below)."""
    best = None
    flip = lambda r: Rect(r.z0, r.z1, r.x0, r.x1)  # noqa: E731
    for flipped in (False, True):
        if flipped:
            cells = [flip(c) for c in complement_cells([flip(r) for r in drivable], flip(bounds))]
        else:
            cells = complement_cells(drivable, bounds)
        left = 0.0
        while cells is not None:
            fault = fail_fault(cells, drivable)
            if fault is None:
                break
            small = min(fault[:2], key=lambda k: cells[k].w * cells[k].d)
            if cells[small].w * cells[small].d > POCKET:
                cells = None
                break
            left += cells[small].w * cells[small].d
            del cells[small]
        if cells is not None and left == 0.0:
            return cells
        if cells is not None and (best is None or left < best[0]):
            best = (left, cells)
    if best is None:
        # A block of streets the route runs through has inner corners no cut
        # can avoid: there two zones meet at the end of a cut from a corner,
        # and the bus's rule (one incident, one life) covers a bus that
        # touches both.
        return complement_cells(drivable, bounds)
    return best[1]


POCKET = 40.0


def fail_fault(cells, drivable):
    """(i, j, point) of two zones meeting a straight edge of the drivable area
    away from its corners, or None."""
    eps = 1e-6
    corners = {(round(x, 3), round(z, 3)) for r in drivable for x in (r.x0, r.x1) for z in (r.z0, r.z1)}

    def on_drivable(p):
        return any(r.x0 - eps <= p[0] <= r.x1 + eps and r.z0 - eps <= p[1] <= r.z1 + eps for r in drivable)

    for i, a in enumerate(cells):
        for j in range(i + 1, len(cells)):
            b = cells[j]
            assert not (a.x0 < b.x1 - eps and b.x0 < a.x1 - eps and a.z0 < b.z1 - eps and b.z0 < a.z1 - eps), \
                "fail zones overlap"
            ends = []
            for x in {a.x0, a.x1} & {b.x0, b.x1}:
                if (abs(a.x1 - b.x0) < eps or abs(b.x1 - a.x0) < eps) and min(a.z1, b.z1) >= max(a.z0, b.z0):
                    ends += [(x, max(a.z0, b.z0)), (x, min(a.z1, b.z1))]
            for z in {a.z0, a.z1} & {b.z0, b.z1}:
                if (abs(a.z1 - b.z0) < eps or abs(b.z1 - a.z0) < eps) and min(a.x1, b.x1) >= max(a.x0, b.x0):
                    ends += [(max(a.x0, b.x0), z), (min(a.x1, b.x1), z)]
            for e in ends:
                if on_drivable(e) and (round(e[0], 3), round(e[1], 3)) not in corners:
                    return i, j, e
    return None


def hurdle_warning(size, center):
    """The larger volume around an obstacle in which the warning sounds."""
    return obj("Warning", tag="hurdle", comps=[box_collider(size, center=center, trigger=True)])


# Props: each a template under templates/props/, copied into the levels.
PROPS = "templates/props/"
BARRIER_LENGTH = 3.0  # the barrier template's length; longer or shorter ones scale it along X


def cone_template():
    return {"object": obj("Cone", tag="hurdle", comps=[box_collider([0.5, 0.8, 0.5], center=[0, 0.4, 0])], children=[
        cone("Body", "cone", [0, 0.42, 0], 0.42, 0.72),
        cylinder("Band", "cone_band", [0, 0.45, 0], 0.3, 0.1, mesh="cylinder_low"),
        box("Base", "cone", [0, 0.03, 0], [0.5, 0.06, 0.5]),
        hurdle_warning([2.6, 1.6, 2.6], [0, 0.8, 0]),
    ])}


def traffic_cone(name, x, z):
    return prefab(PROPS + "cone.json", name, pos=[x, 0, z])


def barrier_template():
    length = BARRIER_LENGTH
    kids = []
    n = 6
    seg = length / n
    for i in range(n):
        kids.append(box("Stripe%d" % i, "barrier_red" if i % 2 == 0 else "barrier_white",
                        [-length / 2 + seg * (i + 0.5), 0.8, 0], [seg, 0.35, 0.12]))
    kids.insert(0, box("Board", "barrier_white", [0, 0.8, -0.04], [length, 0.4, 0.04]))
    for s in (-1, 1):
        kids.append(box("Leg%s" % ("L" if s < 0 else "R"), "trim", [s * (length / 2 - 0.15), 0.35, 0], [0.1, 0.7, 0.5]))
        kids.append(box("Foot%s" % ("L" if s < 0 else "R"), "trim", [s * (length / 2 - 0.15), 0.03, 0], [0.25, 0.06, 0.7]))
    kids.append(hurdle_warning([length + 2.5, 1.8, 3.0], [0, 0.9, 0]))
    return {"object": obj("Barrier", tag="hurdle", comps=[box_collider([length, 1.0, 0.5], center=[0, 0.5, 0])],
                          children=kids)}


def barrier(name, x, z, yaw, length=BARRIER_LENGTH):
    scale = None if abs(length - BARRIER_LENGTH) < 1e-6 else [length / BARRIER_LENGTH, 1, 1]
    return prefab(PROPS + "barrier.json", name, pos=[x, 0, z], rot=[0, yaw, 0], scale=scale)


def parked_car_template():
    kids = [
        box("Body", "car", [0, 0.62, 0], [1.8, 0.65, 4.3], mesh="rounded_box_low"),
        box("Cabin", "car", [0, 1.2, -0.25], [1.6, 0.55, 2.3], mesh="rounded_box_low"),
        box("Glass", "glass", [0, 1.2, -0.25], [1.63, 0.42, 2.1]),
        box("Headlights", "headlight", [0, 0.7, 2.16], [1.4, 0.12, 0.02], shadows=False),
        box("Taillights", "taillight", [0, 0.75, -2.16], [1.4, 0.12, 0.02], shadows=False),
    ]
    for i, (wx, wz) in enumerate(((-0.82, 1.35), (0.82, 1.35), (-0.82, -1.35), (0.82, -1.35))):
        kids.append(cylinder("Wheel%d" % i, "tyre", [wx, 0.34, wz], 0.68, 0.24, axis="x", mesh="cylinder_low"))
    kids.append(hurdle_warning([4.2, 2.0, 6.8], [0, 1.0, 0]))
    return {"object": obj("ParkedCar", tag="hurdle", comps=[box_collider([1.85, 1.5, 4.35], center=[0, 0.78, 0])],
                          children=kids)}


def parked_car(name, x, z, yaw, variant):
    paint = mat("car", variant)
    over = None if paint == mat("car", 0) else {"Body/MeshRenderer.material": paint,
                                                 "Cabin/MeshRenderer.material": paint}
    return prefab(PROPS + "parked_car.json", name, pos=[x, 0, z], rot=[0, yaw, 0], overrides=over)


def parked_bus_template():
    """A blue bus taking a bay of the lot."""
    kids = [
        box("Body", "parked_bus", [0, 1.05, 0], [2.5, 1.3, 11.8]),
        box("Windows", "glass", [0, 2.2, 0], [2.46, 1.1, 11.5]),
        box("Roof", "roof", [0, 3.0, 0], [2.5, 0.45, 11.8]),
        box("Screen", "glass", [0, 1.9, 5.91], [2.3, 1.5, 0.03]),
    ]
    for i, (wx, wz) in enumerate(((-1.02, 3.0), (1.02, 3.0), (-1.02, -3.0), (1.02, -3.0))):
        kids.append(cylinder("Wheel%d" % i, "tyre", [wx, 0.5, wz], 1.0, 0.34, axis="x", mesh="cylinder_low"))
    kids.append(hurdle_warning([3.6, 2.6, 13.0], [0, 1.3, 0]))
    return {"object": obj("ParkedBus", tag="hurdle", comps=[box_collider([2.5, 2.9, 11.8], center=[0, 1.75, 0])],
                          children=kids)}


def parked_bus(name, x, z, yaw):
    return prefab(PROPS + "parked_bus.json", name, pos=[x, 0, z], rot=[0, yaw, 0])


def life_pickup_template():
    """Trigger tagged "life": child 0 the respawn marker, child 1 the effect."""
    effect = obj("PickupEffect", active=False, children=[
        sphere("Burst", "glow", [0, 1.8, 0], 3.2, shadows=False),
        sphere("Core", "heart", [0, 1.8, 0], 1.4, shadows=False),
    ])
    heart = obj("Heart", pos=[0, 0, 0], children=[
        sphere("LobeL", "heart", [-0.26, 2.15, 0], [0.62, 0.62, 0.4], mesh="sphere_low"),
        sphere("LobeR", "heart", [0.26, 2.15, 0], [0.62, 0.62, 0.4], mesh="sphere_low"),
        cone("Point", "heart", [0, 1.72, 0], 0.95, 0.75, rot=[180, 0, 0]),
        cylinder("Shadow", "trim", [0, 0.04, 0], 1.2, 0.02, shadows=False),
    ])
    return {"object": obj("LifePickup", tag="life", comps=[box_collider([4.5, 3.0, 2.0], center=[0, 1.5, 0], trigger=True)],
                          children=[obj("RespawnPoint", pos=[0, 0.05, 0]), effect, heart])}


LIFE_HALF = (2.25, 1.0)  # half the pickup's trigger across and along the road


def life_pickup(name, x, z, heading):
    return prefab(PROPS + "life_pickup.json", name, pos=[x, 0, z], rot=[0, YAW[heading], 0])


def bus_stop_template():
    return {"object": obj("BusStop", children=[
        box("Shelter", "glass", [0, 1.3, 0], [0.1, 2.4, 3.6]),
        box("ShelterRoof", "trim", [0.3, 2.6, 0], [1.4, 0.12, 3.8]),
        box("Bench", "trunk", [0.5, 0.45, 0], [0.45, 0.08, 2.4]),
        cylinder("SignPole", "pole", [0.3, 1.5, 2.3], 0.08, 3.0, mesh="cylinder_low"),
        box("Sign", "paint_yellow", [0.3, 2.9, 2.3], [0.06, 0.5, 0.5]),
    ])}


def fail_zone_template():
    """Ground the bus must not reach: 1 x 1 m, scaled to its size by the level."""
    return {"object": obj("FailZone", tag="GO", comps=[box_collider([1, 3.0, 1], center=[0, 1.4, 0], trigger=True)])}


def route_arrow_template():
    return {"object": obj("Arrow", children=[
        flat("Head", "paint_white", [0, 0, 0.6], 0.9, 0.9, rot=[0, 45, 0]),
        flat("Stem", "paint_white", [0, 0, -0.6], 0.4, 1.6),
    ])}


def kerb_strips(x0, z0, x1, z1):
    """The white kerb and the red stones laid on it, as strips (the stones
    are the dashes of the red kerb mesh)."""
    if math.hypot(x1 - x0, z1 - z0) < 0.5:
        return None
    return strip((x0, z0), (x1, z1))


def bay_outline(cx, cz, w, l, yaw_into):
    """Painted white lines of one bay: both sides and the far end, as strips."""
    out = []
    s = 1 if yaw_into == 0 else -1
    for side in (-1, 1):
        x = cx + side * (w / 2)
        out.append(strip((x, cz - l / 2), (x, cz + l / 2), LINE_W, 0.04))
    out.append(strip((cx - (w + LINE_W) / 2, cz + s * l / 2), (cx + (w + LINE_W) / 2, cz + s * l / 2), LINE_W, 0.04))
    return out


def bay_lines(cx, cz, w, l, yaw, parallel=False, kerb_side=1):
    """Painted lines of a bay turned `yaw` degrees: both sides and the far
    end; a bay along a kerb gets its two ends and its side on the kerb."""
    a = math.radians(yaw)
    ux, uz = math.sin(a), math.cos(a)
    vx, vz = math.cos(a), -math.sin(a)

    def at(s, t):  # s along the bay from its centre, t across it
        return (cx + ux * s + vx * t, cz + uz * s + vz * t)
    if parallel:
        k = kerb_side * w / 2
        edges = [(at(-l / 2, -w / 2), at(-l / 2, w / 2)), (at(l / 2, -w / 2), at(l / 2, w / 2)),
                 (at(-l / 2, k), at(l / 2, k))]
    else:
        edges = [(at(-l / 2, -w / 2), at(l / 2, -w / 2)), (at(-l / 2, w / 2), at(l / 2, w / 2)),
                 (at(l / 2, -w / 2), at(l / 2, w / 2))]
    return [strip((round(p[0], 3), round(p[1], 3)), (round(q[0], 3), round(q[1], 3)), LINE_W, 0.04) for p, q in edges]


def checkpoint_gate(name, x, z, yaw, road_w):
    """A checkpoint: a yellow arch across the road and the trigger the bus
    drives through; shown one at a time (CP), so each starts hidden."""
    half = road_w / 2 + 0.4
    return obj(name, tag="checkpoint", pos=[x, 0, z], rot=[0, yaw, 0], active=False, comps=[
        box_collider([road_w, 3.0, 1.5], center=[0, 1.5, 0], trigger=True), {"type": "CheckPointGate"}], children=[
        cylinder("PostL", "arrow", [-half, 2.0, 0], 0.35, 4.0, shadows=False, mesh="cylinder_low"),
        cylinder("PostR", "arrow", [half, 2.0, 0], 0.35, 4.0, shadows=False, mesh="cylinder_low"),
        box("Banner", "arrow", [0, 4.2, 0], [road_w + 1.2, 0.6, 0.25], shadows=False),
        # The same "drive here" chevron as over the open bay, over the gate to drive through next.
        cone("Arrow", "arrow", [0, 6.0, 0], 1.3, 1.5, rot=[180, 0, 0], shadows=False),
    ])


DOOR_Z = 4.3  # the bus's front door, metres ahead of its origin


def bus_stop_gate(name, path, x, z, yaw, side, wait, passengers):
    """A bus stop on the route: a zone the bus stands in flush to the kerb
    (its origin on the mark), the shelter beyond the kerb, and the passengers
    who walk from it to the door once the bus stands, `wait` seconds in all."""
    door = [side * (BUS_W / 2 + 0.9), 0, DOOR_Z]
    riders = []
    for k in range(passengers):
        riders.append(prefab("templates/world/pedestrian.json", "Passenger%d" % k,
                             pos=[side * (BUS_W / 2 + 3.0 + 0.4 * (k % 2)), 0, DOOR_Z - 1.5 - 1.2 * k],
                             rot=[0, -90 * side, 0], active=False,
                             overrides={"TraficAI.Points": path + "/Route", "TraficAI.wayPoints": 1}))
    return obj(name, tag="checkpoint", pos=[x, 0, z], rot=[0, yaw, 0], active=False, comps=[
        box_collider([BUS_W + 2.0, 3.0, BUS_LEN + 4.0], center=[0, 1.5, BUS_MID], trigger=True),
        {"type": "CheckPointGate", "waitSeconds": wait, "boarders": [path + "/Passenger%d" % k for k in range(passengers)]},
    ], children=[
        flat("Mark", "bay_fill", [0, 0.05, BUS_MID], BUS_W + 0.8, BUS_LEN + 1.0),
        cone("Arrow", "arrow", [0, 5.2, BUS_MID], 1.3, 1.5, rot=[180, 0, 0], shadows=False),
        prefab(PROPS + "bus_stop.json", "Shelter", pos=[side * (BUS_W / 2 + 4.6), 0, DOOR_Z - 2.0],
               rot=[0, 0 if side < 0 else 180, 0]),
        obj("Route", children=[obj("Door", pos=door)]),
    ] + riders)


def parking_point_template():
    """One bay of "TotalParkings", sized by its ParkingBay: child 0 the done
    marker with the finish zone (shown when the parking gauge fills), then
    the four corner markers P1..P4 and the highlight that says "park here"."""
    done = obj("Done", active=False, children=[
        flat("Fill", "done", [0, 0.07, 0], 1, 1),
        cylinder("PostFL", "done", [0, 1.0, 0], 0.2, 2.0, shadows=False, mesh="cylinder_low"),
        cylinder("PostFR", "done", [0, 1.0, 0], 0.2, 2.0, shadows=False, mesh="cylinder_low"),
        cylinder("PostRL", "done", [0, 1.0, 0], 0.2, 2.0, shadows=False, mesh="cylinder_low"),
        cylinder("PostRR", "done", [0, 1.0, 0], 0.2, 2.0, shadows=False, mesh="cylinder_low"),
        obj("Finish", tag="finish", comps=[box_collider([1, 2.0, 1], center=[0, 1.6, 0], trigger=True)],
            children=[obj("FinishEffect", active=False, children=[
                sphere("Glow", "glow", [0, 3.5, 0], 1, shadows=False),
                cone("Tick", "done", [0, 5.5, 0], 1.6, 1.8, rot=[180, 0, 0], shadows=False),
            ])]),
    ])
    markers = [obj("Marker" + tag, tag=tag, pos=[0, 0.6, 0], comps=[box_collider([MARKER, 1.2, MARKER], trigger=True)])
               for tag in ("P1", "P2", "P3", "P4")]
    highlight = obj("Highlight", children=[
        flat("Fill", "bay_fill", [0, 0.06, 0], 1, 1),
        cone("Arrow", "arrow", [0, 5.2, 0], 1.3, 1.5, rot=[180, 0, 0], shadows=False),
        box("ArrowStem", "arrow", [0, 6.5, 0], [0.5, 1.4, 0.5], shadows=False),
        cylinder("CornerFL", "arrow", [0, 0.4, 0], 0.16, 0.8, shadows=False, mesh="cylinder_low"),
        cylinder("CornerFR", "arrow", [0, 0.4, 0], 0.16, 0.8, shadows=False, mesh="cylinder_low"),
        cylinder("CornerRL", "arrow", [0, 0.4, 0], 0.16, 0.8, shadows=False, mesh="cylinder_low"),
        cylinder("CornerRR", "arrow", [0, 0.4, 0], 0.16, 0.8, shadows=False, mesh="cylinder_low"),
    ])
    return {"object": obj("ParkingPoint", active=False, comps=[{"type": "ParkingBay"}],
                          children=[done] + markers + [highlight])}


MARKER = 0.3  # size of a corner marker's trigger, across


def bay_clearance(bay_w, bay_l):
    """How far the bus may stand off the bay's centre, across and along, and
    still touch all four markers: 90 % of the room the bay leaves it."""
    return max(0.25, (bay_w - BUS_W) / 2 * 0.9), max(0.5, (bay_l - BUS_LEN) / 2 * 0.9)


def parking_point(name, cx, cz, yaw_into, bay_w, bay_l):
    # The parking volume (the bus footprint) touches all four markers only
    # while the bus sits within the clearance of the bay's centre.
    tol_x, tol_z = bay_clearance(bay_w, bay_l)
    mx = PARK_HALF_X - tol_x + MARKER / 2
    mz = PARK_HALF_Z - tol_z + MARKER / 2
    return prefab(PROPS + "parking_point.json", name, pos=[cx, 0, cz], rot=[0, yaw_into, 0],
                  overrides={"ParkingBay.size": [bay_w, bay_l], "ParkingBay.markers": [mx, mz]})


# The levels: a plan file a level, in levels/ (the format is in
# docs/levels.md), played in the order of levels/levels.json.
LEVELS_DIR = ROOT / "levels"
SIDES = {"left": -1, "right": 1}
FACINGS = ("forward", "reverse", "angled", "parallel")


class PlanError(Exception):
    pass


def read_plan(path):
    """A plan file as the tables below take it, or a PlanError naming the
    file and the field."""
    try:
        plan = json.loads(path.read_text())
    except (OSError, ValueError) as e:
        raise PlanError("%s: %s" % (path, e))
    return read_plan_dict(plan, path)


def read_plan_dict(plan, path="(plan)"):

    def field(where, obj, key, kind, default=None, required=True):
        if not isinstance(obj, dict) or key not in obj:
            if required:
                raise PlanError("%s: %s: missing \"%s\"" % (path, where, key))
            return default
        v = obj[key]
        ok = isinstance(v, kind) and not (kind in (int, float, (int, float)) and isinstance(v, bool))
        if not ok:
            raise PlanError("%s: %s.%s: expected %s, found %s" % (
                path, where, key, getattr(kind, "__name__", "a number"), json.dumps(v)))
        return v

    num = (int, float)
    route = field("$", plan, "route", dict)
    legs = []
    lanes = []
    for i, leg in enumerate(field("$.route", route, "legs", list)):
        h = field("$.route.legs[%d]" % i, leg, "heading", str)
        if h not in HEADINGS:
            raise PlanError("%s: $.route.legs[%d].heading: %s is not one of N, E, S, W" % (path, i, json.dumps(h)))
        legs.append((h, field("$.route.legs[%d]" % i, leg, "length", num)))
        lanes.append((field("$.route.legs[%d]" % i, leg, "lanes", int, 2, required=False),
                      field("$.route.legs[%d]" % i, leg, "oneway", bool, False, required=False)))
    lot = field("$", plan, "lot", dict)
    facing = field("$.lot", lot, "facing", str)
    if facing not in FACINGS:
        raise PlanError("%s: $.lot.facing: %s is not one of %s" % (path, json.dumps(facing), ", ".join(FACINGS)))
    bay = field("$.lot", lot, "bay", dict)
    out = {
        "task": field("$", plan, "task", str, "", required=False),
        "teaches": field("$", plan, "teaches", str, "", required=False),
        "legs": legs,
        "w": field("$.route", route, "width", num),
        "lot": facing,
        "bay": (field("$.lot.bay", bay, "width", num), field("$.lot.bay", bay, "length", num)),
        "parked": field("$.lot", lot, "parkedBuses", int, 0, required=False),
        "obstacles": [],
    }
    if facing == "angled":
        out["angle"] = field("$.lot", lot, "angle", num)
        if not 30 <= out["angle"] <= 75:
            raise PlanError("%s: $.lot.angle: %s is not between 30 and 75 degrees" % (path, out["angle"]))

    def side(where, ob):
        v = field(where, ob, "side", str)
        if v not in SIDES:
            raise PlanError("%s: %s.side: %s is not \"left\" or \"right\"" % (path, where, json.dumps(v)))
        return SIDES[v]

    for i, ob in enumerate(field("$", plan, "obstacles", list, [], required=False)):
        where = "$.obstacles[%d]" % i
        kind = field(where, ob, "kind", str)
        leg = field(where, ob, "leg", int)
        if kind == "cones":
            t = (kind, leg, field(where, ob, "from", num), field(where, ob, "to", num), side(where, ob))
        elif kind == "slalom":
            t = (kind, leg, field(where, ob, "from", num), field(where, ob, "count", int), field(where, ob, "spacing", num))
        elif kind == "gate":
            t = (kind, leg, field(where, ob, "at", num), field(where, ob, "width", num))
        elif kind == "barrier":
            t = (kind, leg, field(where, ob, "at", num), side(where, ob), field(where, ob, "length", num))
        elif kind == "car":
            t = (kind, leg, field(where, ob, "at", num), side(where, ob))
        elif kind == "buses":
            t = (kind, leg, field(where, ob, "from", num), field(where, ob, "to", num), side(where, ob))
        else:
            raise PlanError("%s: %s.kind: unknown obstacle %s (cones, slalom, gate, barrier, car, buses)" % (
                path, where, json.dumps(kind)))
        out["obstacles"].append(t)
    out["checkpoints"] = []
    for i, cp in enumerate(field("$", plan, "checkpoints", list, [], required=False)):
        where = "$.checkpoints[%d]" % i
        kind = field(where, cp, "kind", str, "gate", required=False)
        if kind == "stop":
            out["checkpoints"].append(("stop", field(where, cp, "leg", int), field(where, cp, "at", num),
                                       side(where, cp), field(where, cp, "wait", num, 5, required=False),
                                       field(where, cp, "passengers", int, 3, required=False)))
        elif kind == "gate":
            out["checkpoints"].append((field(where, cp, "leg", int), field(where, cp, "at", num)))
        else:
            raise PlanError("%s: %s.kind: %s is not \"gate\" or \"stop\"" % (path, where, json.dumps(kind)))
    out["timeLimit"] = field("$", plan, "timeLimit", num, 0, required=False)
    life = field("$", plan, "life", dict)
    out["life"] = (field("$.life", life, "leg", int), field("$.life", life, "at", num))
    water = field("$", plan, "water", str, None, required=False)
    if water is not None:
        if water not in SIDES:
            raise PlanError("%s: $.water: %s is not \"left\" or \"right\"" % (path, json.dumps(water)))
        out["water"] = SIDES[water]
    stars = field("$", plan, "stars", dict, {}, required=False)
    for key in ("seconds", "hits", "precision"):
        if key in stars:
            v = stars[key]
            if not (isinstance(v, list) and len(v) == 2 and all(isinstance(x, num) and not isinstance(x, bool) for x in v)):
                raise PlanError("%s: $.stars.%s: expected [three stars, two stars], found %s" % (path, key, json.dumps(v)))
    out["stars"] = stars
    out["lanes"] = lanes
    out["roads"] = read_roads(plan, path, field, len(legs))
    return out


CAR_KINDS = ("sedan", "hatchback", "van")


def read_roads(plan, path, field, n_legs):
    """The plan's road graph beyond the bus's route, and the traffic on it:
    {"nodes": {name: node}, "streets": [...], "traffic": [...]}. The route's
    own nodes are "R0" (the start) to "Rn" (the end of the last leg)."""
    num = (int, float)
    roads = field("$", plan, "roads", dict, {}, required=False)
    nodes = {}
    for name, n in field("$.roads", roads, "nodes", dict, {}, required=False).items():
        where = "$.roads.nodes.%s" % name
        if not isinstance(n, dict):
            raise PlanError("%s: %s: expected an object, found %s" % (path, where, json.dumps(n)))
        node = {}
        if name in route_node_names(n_legs):
            if "leg" in n or "x" in n:
                raise PlanError("%s: %s: a route node stands where the route puts it (no \"leg\" or \"x\")" % (
                    path, where))
        elif "leg" in n:
            node["leg"] = field(where, n, "leg", int)
            if not 0 <= node["leg"] < n_legs:
                raise PlanError("%s: %s.leg: %d is not a leg of the route (0..%d)" % (path, where, node["leg"], n_legs - 1))
            node["at"] = field(where, n, "at", num)
        else:
            node["x"] = field(where, n, "x", num)
            node["z"] = field(where, n, "z", num)
        ring = field(where, n, "roundabout", dict, None, required=False)
        if ring is not None:
            node["roundabout"] = (field(where + ".roundabout", ring, "island", num),
                                  field(where + ".roundabout", ring, "ring", num))
            if node["roundabout"][0] < 2 or node["roundabout"][1] < 7:
                raise PlanError("%s: %s.roundabout: an island of at least 2 m and a ring of at least 7 m "
                                "(a 12 m bus goes round it)" % (path, where))
        nodes[name] = node
    known = set(nodes) | set(route_node_names(n_legs))

    def node_name(where, obj, key):
        v = field(where, obj, key, str)
        if v not in known:
            raise PlanError("%s: %s.%s: no node %s (the plan's nodes and R0..R%d)" % (
                path, where, key, json.dumps(v), n_legs))
        return v

    streets = []
    for i, st in enumerate(field("$.roads", roads, "streets", list, [], required=False)):
        where = "$.roads.streets[%d]" % i
        streets.append({"from": node_name(where, st, "from"), "to": node_name(where, st, "to"),
                        "width": field(where, st, "width", num, 8.0, required=False),
                        "lanes": field(where, st, "lanes", int, 2, required=False),
                        "oneway": field(where, st, "oneway", bool, False, required=False), "where": where})
    traffic = []
    for i, t in enumerate(field("$", plan, "traffic", list, [], required=False)):
        where = "$.traffic[%d]" % i
        loop = field(where, t, "loop", list)
        if len(loop) < 3:
            raise PlanError("%s: %s.loop: a loop needs at least three nodes" % (path, where))
        for k, n in enumerate(loop):
            if n not in known:
                raise PlanError("%s: %s.loop[%d]: no node %s" % (path, where, k, json.dumps(n)))
        kinds = field(where, t, "kinds", list, ["sedan"], required=False)
        for k, kind in enumerate(kinds):
            if kind not in CAR_KINDS:
                raise PlanError("%s: %s.kinds[%d]: %s is not one of %s" % (
                    path, where, k, json.dumps(kind), ", ".join(CAR_KINDS)))
        traffic.append({"loop": loop, "cars": field(where, t, "cars", int, 1, required=False), "kinds": kinds,
                        "start": field(where, t, "start", num, 0.0, required=False), "where": where})
    return {"nodes": nodes, "streets": streets, "traffic": traffic}


def route_node_names(n_legs):
    return ["R%d" % i for i in range(n_legs + 1)]


def level_files(levels_dir=None):
    """The plan files in play order, from the level list."""
    d = levels_dir or LEVELS_DIR
    listing = d / "levels.json"
    try:
        names = json.loads(listing.read_text())["levels"]
        if not isinstance(names, list) or not all(isinstance(n, str) for n in names) or not names:
            raise ValueError("\"levels\" must be a non-empty list of plan file names")
    except (OSError, ValueError, KeyError, TypeError) as e:
        raise PlanError("%s: %s" % (listing, e))
    return [d / n for n in names]


def load_levels(levels_dir=None):
    return [read_plan(p) for p in level_files(levels_dir)]


def build_route(legs, w):
    """Centre points of the route, the road tiles and the drivable rectangles."""
    pts = [(0.0, 0.0)]
    heads = []
    x, z = 0.0, 0.0
    for h, length in legs:
        hx, hz = HEADINGS[h]
        x, z = x + hx * length, z + hz * length
        pts.append((x, z))
        heads.append(h)
    return pts, heads


def leg_point(pts, heads, leg, s, d=0.0):
    """World x, z of a point `s` metres along leg `leg`, `d` metres to its right."""
    (x0, z0) = pts[leg]
    hx, hz = HEADINGS[heads[leg]]
    rx, rz = right_of(heads[leg])
    return x0 + hx * s + rx * d, z0 + hz * s + rz * d


def check_on_leg(index, ob, legs, leg, s_last):
    """Obstacles stay on their own straight, clear of the junctions."""
    length = legs[leg][1]
    if not (0 <= s_last <= length - 5):
        raise ValueError("level %d: obstacle %r runs off leg %d (%g m long)" % (index + 1, ob, leg, length))


def turn_side(h1, h2):
    """+1 for a right turn from heading h1 to h2, -1 for a left turn."""
    rx, rz = right_of(h1)
    hx, hz = HEADINGS[h2]
    return 1 if rx * hx + rz * hz > 0 else -1


class RoadGraph:
    """The level's roads as a graph: the route's nodes R0..Rn and the plan's
    own, joined by the route's legs (split where a node stands on one) and the
    plan's streets. Every edge is straight and runs N-S or E-W; it has a width,
    a number of lanes and, when one-way, its direction from `a` to `b`."""

    def __init__(self, index, plan, pts, heads, w):
        self.index = index
        roads = plan.get("roads") or {"nodes": {}, "streets": [], "traffic": []}
        self.nodes = {}
        self.rings = {}  # node name: (island radius, ring width)
        for i, (x, z) in enumerate(pts):
            self.nodes["R%d" % i] = (x, z)
        on_leg = {i: [] for i in range(len(heads))}
        for name, n in roads["nodes"].items():
            if "leg" in n:
                length = plan["legs"][n["leg"]][1]
                if not 0 < n["at"] < length:
                    raise PlanError("level %d: node %s: \"at\" %g is not inside leg %d (%g m)" % (
                        index + 1, name, n["at"], n["leg"], length))
                self.nodes[name] = leg_point(pts, heads, n["leg"], n["at"])
                on_leg[n["leg"]].append((n["at"], name))
            elif "x" in n:
                self.nodes[name] = (float(n["x"]), float(n["z"]))
            if "roundabout" in n:
                self.rings[name] = n["roundabout"]
        self.edges = []
        for i, h in enumerate(heads):
            lanes, oneway = plan["lanes"][i] if plan.get("lanes") else (2, False)
            chain = ["R%d" % i] + [nm for _, nm in sorted(on_leg[i])] + ["R%d" % (i + 1)]
            for a, b in zip(chain, chain[1:]):
                self.edges.append({"a": a, "b": b, "width": w, "lanes": lanes, "oneway": oneway, "leg": i})
        for st in roads["streets"]:
            (ax, az), (bx, bz) = self.nodes[st["from"]], self.nodes[st["to"]]
            if abs(ax - bx) > 1e-6 and abs(az - bz) > 1e-6 or (ax, az) == (bx, bz):
                raise PlanError("level %d: %s: a street runs straight N-S or E-W between two places (%s to %s)" % (
                    index + 1, st["where"], st["from"], st["to"]))
            self.edges.append({"a": st["from"], "b": st["to"], "width": st["width"], "lanes": st["lanes"],
                               "oneway": st["oneway"], "leg": None})
        for e in self.edges:
            (ax, az), (bx, bz) = self.nodes[e["a"]], self.nodes[e["b"]]
            length = math.hypot(bx - ax, bz - az)
            e["dir"] = ((bx - ax) / length, (bz - az) / length)
            e["length"] = length
        self.traffic = roads["traffic"]

    def ring_outer(self, name):
        island, ring = self.rings[name]
        return island + ring

    def plaza(self, name):
        (x, z), r = self.nodes[name], self.ring_outer(name)
        return Rect(x - r, x + r, z - r, z + r)

    def street_rects(self):
        """The streets' drivable rectangles: each reaches half its width past
        both ends, so two streets meeting at a corner make a square."""
        out = []
        for e in self.edges:
            if e["leg"] is not None:
                continue
            (ax, az), (bx, bz) = self.nodes[e["a"]], self.nodes[e["b"]]
            dx, dz = e["dir"]
            h = e["width"] / 2
            ax, az, bx, bz = ax - dx * h, az - dz * h, bx + dx * h, bz + dz * h
            if abs(dx) > 0.5:
                out.append((e, Rect(ax, bx, az - h, az + h)))
            else:
                out.append((e, Rect(ax - h, ax + h, az, bz)))
        return out

    def openings(self):
        """Where the route's own kerbs and lines stop: the streets and the
        roundabouts' squares."""
        return [r for _, r in self.street_rects()] + [self.plaza(n) for n in self.rings]

    def edge_between(self, a, b):
        """The edges from node a to node b along one straight line (a leg with
        nodes on it is several edges), each with the direction driven: +1 from
        its `a` to its `b`, -1 the other way."""
        (ax, az), (bx, bz) = self.nodes[a], self.nodes[b]
        length = math.hypot(bx - ax, bz - az)
        if length < 1e-6:
            return None
        d = ((bx - ax) / length, (bz - az) / length)
        out, at = [], a
        while at != b:
            for e in self.edges:
                for sense, start, end in ((1, e["a"], e["b"]), (-1, e["b"], e["a"])):
                    if start == at and abs(e["dir"][0] * sense - d[0]) < 1e-6 and abs(e["dir"][1] * sense - d[1]) < 1e-6:
                        out.append((e, sense))
                        at = end
                        break
                else:
                    continue
                break
            else:
                return None
            if len(out) > len(self.edges):
                return None
        return out, d

    def lane_offset(self, e):
        """How far right of an edge's middle a car drives: in its own half on a
        two-way road, on the middle of a one-way lane, the right one of two."""
        if e["oneway"] and e["lanes"] < 2:
            return 0.0
        return e["width"] / 4

    def loop_points(self, loop, where):
        """The waypoints of a car driving round `loop` (node names, closed)."""
        legs = []
        n = len(loop)
        for k in range(n):
            a, b = loop[k], loop[(k + 1) % n]
            found = self.edge_between(a, b)
            if found is None:
                raise PlanError("level %d: %s: no road runs straight from %s to %s" % (self.index + 1, where, a, b))
            chain, d = found
            for e, sense in chain:
                if e["oneway"] and sense < 0:
                    raise PlanError("level %d: %s: %s to %s drives against a one-way road" % (
                        self.index + 1, where, a, b))
            legs.append((d, self.lane_offset(chain[0][0])))
        pts = []
        for k in range(n):
            name = loop[k]
            cx, cz = self.nodes[name]
            d_in, o_in = legs[k - 1]
            d_out, o_out = legs[k]
            r_in, r_out = (d_in[1], -d_in[0]), (d_out[1], -d_out[0])
            if name in self.rings:
                island, ring = self.rings[name]
                rl = island + ring / 2
                a_in = math.atan2(-d_in[1] * math.sqrt(rl * rl - o_in * o_in) + r_in[1] * o_in,
                                  -d_in[0] * math.sqrt(rl * rl - o_in * o_in) + r_in[0] * o_in)
                a_out = math.atan2(d_out[1] * math.sqrt(rl * rl - o_out * o_out) + r_out[1] * o_out,
                                   d_out[0] * math.sqrt(rl * rl - o_out * o_out) + r_out[0] * o_out)
                # Round the island anticlockwise seen from above, keeping it on the left.
                while a_out <= a_in + 0.2:
                    a_out += 2 * math.pi
                steps = max(2, int(math.ceil((a_out - a_in) / math.radians(30))))
                for j in range(steps + 1):
                    a = a_in + (a_out - a_in) * j / steps
                    pts.append((cx + rl * math.cos(a), cz + rl * math.sin(a)))
            elif abs(d_in[0] * d_out[0] + d_in[1] * d_out[1]) > 0.5:
                if d_in[0] * d_out[0] + d_in[1] * d_out[1] < 0:
                    raise PlanError("level %d: %s: a car cannot turn back at %s" % (self.index + 1, where, name))
                pts.append((cx + r_out[0] * o_out, cz + r_out[1] * o_out))
            else:
                pts.append((cx + r_in[0] * o_in + r_out[0] * o_out, cz + r_in[1] * o_in + r_out[1] * o_out))
        return [(round(x, 3), round(z, 3)) for x, z in pts]


def cut_segment(p0, p1, rects, eps=1e-6):
    """The parts of an axis-aligned segment outside the inside of `rects`."""
    (x0, z0), (x1, z1) = p0, p1
    vertical = abs(x1 - x0) < eps
    lo, hi = (min(z0, z1), max(z0, z1)) if vertical else (min(x0, x1), max(x0, x1))
    cuts = []
    for r in rects:
        if vertical and r.x0 + eps < x0 < r.x1 - eps:
            cuts.append((r.z0, r.z1))
        elif not vertical and r.z0 + eps < z0 < r.z1 - eps:
            cuts.append((r.x0, r.x1))
    parts = [(lo, hi)]
    for c0, c1 in cuts:
        nxt = []
        for a, b in parts:
            if c1 <= a or c0 >= b:
                nxt.append((a, b))
                continue
            if c0 > a:
                nxt.append((a, c0))
            if c1 < b:
                nxt.append((c1, b))
        parts = nxt
    out = []
    for a, b in parts:
        if b - a < 0.5:
            continue
        out.append(((x0, a), (x0, b)) if vertical else ((a, z0), (b, z0)))
    return out


def cut_strips(strips, rects):
    """Strips (as `strip` makes them) with what lies inside `rects` taken out."""
    out = []
    for st in strips:
        extra = st[4:]
        if abs(st[0] - st[2]) > 1e-6 and abs(st[1] - st[3]) > 1e-6:
            out.append(st)  # a slant (a chamfer's kerb) is never cut
            continue
        for (a, b) in cut_segment((st[0], st[1]), (st[2], st[3]), rects):
            out.append([num(a[0]), num(a[1]), num(b[0]), num(b[1])] + list(extra))
    return out


def make_level(index, plan, kept=()):
    """The level's template. `kept` are children carried over from the file
    as it stands (see kept_children): they are the designers', not the tool's."""
    w = plan["w"]
    legs = plan["legs"]
    bay_w, bay_l = plan["bay"]
    pts, heads = build_route(legs, w)
    assert heads[-1] == "N", "a route ends heading north, into its lot"
    graph = RoadGraph(index, plan, pts, heads, w)
    road_rects = []  # drivable area (before the verge)
    asphalt = []     # strips of the road surface
    paint = []       # painted lines
    dashes = []      # the dashed centre line
    # The road starts a little behind the spawn marker.
    start_back = 12.0
    for i, (h, length) in enumerate(legs):
        (ax, az), (bx, bz) = pts[i], pts[i + 1]
        hx, hz = HEADINGS[h]
        a_ext = start_back if i == 0 else w / 2
        b_ext = w / 2 if i < len(legs) - 1 else 0.0
        ax2, az2 = ax - hx * a_ext, az - hz * a_ext
        bx2, bz2 = bx + hx * b_ext, bz + hz * b_ext
        if h in ("N", "S"):
            r = Rect(ax2 - w / 2, ax2 + w / 2, az2, bz2)
        else:
            r = Rect(ax2, bx2, az2 - w / 2, az2 + w / 2)
        road_rects.append(r)
        # Legs alternate their height a little so crossing ends do not flicker.
        asphalt.append(strip((ax2, az2), (bx2, bz2), w, 0.02 + 0.002 * (i % 2)))
        # Painted edge lines between the junctions, a dashed centre line.
        s0 = -a_ext if i == 0 else w / 2
        s1 = length - (w / 2 if i < len(legs) - 1 else 0.0)
        rx, rz = right_of(h)
        for side in (-1, 1):
            d = side * (w / 2 - 0.4)
            paint.append(strip((ax + hx * s0 + rx * d, az + hz * s0 + rz * d),
                               (ax + hx * s1 + rx * d, az + hz * s1 + rz * d), 0.18))
        # Dashes of 3 m every 9 m from 2 m into the leg, the last one ending
        # at least 1 m before its end.
        first = s0 + 2.0
        count = int(math.floor((s1 - 1.0 - 3.0 - first) / 9.0)) + 1 if s1 - 1.0 - 3.0 >= first else 0
        if count > 0:
            last = first + (count - 1) * 9.0 + 3.0
            dashes.append(strip((ax + hx * first, az + hz * first), (ax + hx * last, az + hz * last)))
    # Junction squares and an inner fillet at each turn, so a 12 m bus can
    # make the corner.
    fillets = []
    for i in range(1, len(legs)):
        cx, cz = pts[i]
        h1, h2 = HEADINGS[heads[i - 1]], HEADINGS[heads[i]]
        asphalt.append(strip((cx - w / 2, cz), (cx + w / 2, cz), w, 0.026))
        if "R%d" % i in graph.rings:
            continue  # a roundabout's square takes the corner
        ix, iz = cx - h1[0] * w / 2 + h2[0] * w / 2, cz - h1[1] * w / 2 + h2[1] * w / 2
        f = CHAMFER * math.sqrt(2)
        fillets.append(Rect(ix - f / 2, ix + f / 2, iz - f / 2, iz + f / 2))
        # A square turned 45 degrees under the road: outside the road only
        # its corner shows, a chamfer across the inner corner.
        d = CHAMFER / math.sqrt(2)
        asphalt.append(strip((ix - d, iz - d), (ix + d, iz + d), CHAMFER * 2, 0.014))
    road_rects += fillets

    # ---- the lot ----
    ex, ez = pts[-1]
    n_points = 4
    n_bays = n_points + plan["parked"]
    pitch = bay_w + LINE_W
    lot_kids = []
    lot_rects = []
    bays = []  # (cx, cz, yaw_into)
    if plan["lot"] == "forward":
        approach = 30.0
        lot_w = n_bays * pitch + 8.0
        lot_x0 = ex - lot_w / 2
        lot = Rect(lot_x0, lot_x0 + lot_w, ez, ez + approach + bay_l)
        far = lot.z1
        bx0 = ex - n_bays * pitch / 2
        for b in range(n_bays):
            bays.append((bx0 + pitch * (b + 0.5), far - bay_l / 2, 0))
        hedge = Rect(lot.x0, lot.x1, far + 0.5, far + 1.7)
        lot_rects.append(lot)
    elif plan["lot"] == "reverse":
        # Bays beside the last stretch, open to the north: drive past, pull
        # over and back in. The row goes to whichever side has more room.
        aisle = 34.0
        side = 1 if ex <= 0 else -1
        row = n_bays * pitch
        if side > 0:
            bx0 = ex + w / 2 + 1.0
            lot = Rect(ex - w / 2, bx0 + row + 4.0, ez, ez + bay_l + aisle)
            hedge = Rect(bx0 - 0.5, lot.x1, ez - 1.7, ez - 0.5)
        else:
            bx0 = ex - w / 2 - 1.0 - row
            lot = Rect(bx0 - 4.0, ex + w / 2, ez, ez + bay_l + aisle)
            hedge = Rect(lot.x0, bx0 + row + 0.5, ez - 1.7, ez - 0.5)
        for b in range(n_bays):
            bays.append((bx0 + pitch * (b + 0.5), ez + bay_l / 2, 180))
        lot_rects.append(lot)
        lot_rects.append(Rect(hedge.x0, hedge.x1, hedge.z0, lot.z0))
    elif plan["lot"] == "angled":
        # Bays slanted off the aisle, `angle` degrees off the way in, on the
        # side with more room: drive up the aisle and turn in nose first.
        side = 1 if ex <= 0 else -1
        yaw = side * plan["angle"]
        a = math.radians(yaw)
        ux, uz = math.sin(a), math.cos(a)      # into the bay
        vx, vz = math.cos(a), -math.sin(a)     # across it
        pitch_z = pitch / abs(math.sin(a))
        near_x = ex + side * (w / 2 + 0.3 + abs(vx) * bay_w / 2)
        corners = []
        for b in range(n_bays):
            nx, nz = near_x, ez + 8.0 + pitch_z * b
            cx, cz = nx + ux * bay_l / 2, nz + uz * bay_l / 2
            bays.append((round(cx, 3), round(cz, 3), yaw))
            for sa in (-1, 1):
                for sb in (-1, 1):
                    corners.append((cx + ux * sa * bay_l / 2 + vx * sb * bay_w / 2,
                                    cz + uz * sa * bay_l / 2 + vz * sb * bay_w / 2))
        z1 = round(max(max(c[1] for c in corners) + 3.0, ez + 8.0 + pitch_z * n_bays + 6.0), 3)
        if side > 0:
            lot = Rect(ex - w / 2, round(max(c[0] for c in corners) + 2.0, 3), ez, z1)
        else:
            lot = Rect(round(min(c[0] for c in corners) - 2.0, 3), ex + w / 2, ez, z1)
        hedge = Rect(lot.x0, lot.x1, z1 + 0.5, z1 + 1.7)
        lot_rects.append(lot)
    elif plan["lot"] == "parallel":
        # A lane of bays end to end along the right kerb of the last
        # stretch, parked buses between the open ones: pull past, back in.
        side = 1 if ex <= 0 else -1
        lane_x = ex + side * (w / 2 + bay_w / 2)
        z0 = ez + 6.0
        for b in range(n_bays):
            bays.append((lane_x, z0 + bay_l / 2 + (bay_l + LINE_W) * b, 0))
        z1 = z0 + (bay_l + LINE_W) * n_bays + 16.0
        if side > 0:
            lot = Rect(ex - w / 2, ex + w / 2 + bay_w + 0.5, ez, z1)
        else:
            lot = Rect(ex - w / 2 - bay_w - 0.5, ex + w / 2, ez, z1)
        hedge = Rect(lot.x0, lot.x1, lot.z1 + 0.5, lot.z1 + 1.7)
        lot_rects.append(lot)
    else:
        raise PlanError("level %d: unknown lot %r" % (index + 1, plan["lot"]))
    lot_kids.append(obj("Hedge", pos=[hedge.cx, 0, hedge.cz],
                        comps=[box_collider([hedge.w, 1.4, hedge.d], center=[0, 0.7, 0])],
                        children=[box("Leaves", "hedge", [0, 0.7, 0], [hedge.w, 1.4, hedge.d], mesh="rounded_box_low")]))
    asphalt.append(strip((lot.cx, lot.z0), (lot.cx, lot.z1), lot.w, 0.03))
    # Which bays are the four parking points, and which are taken: the
    # points spread over the row, taken bays fill the gaps.
    taken = set()
    if plan["parked"]:
        step = n_bays / plan["parked"]
        for k in range(plan["parked"]):
            taken.add(int(step * k + step / 2) % n_bays)
    points = [b for b in range(n_bays) if b not in taken][:n_points]
    for cx, cz, yaw_into in bays:
        if yaw_into in (0, 180) and plan["lot"] != "parallel":
            paint += bay_outline(cx, cz, bay_w, bay_l, yaw_into)
        else:
            along_kerb = plan["lot"] == "parallel"
            paint += bay_lines(cx, cz, bay_w, bay_l, yaw_into, parallel=along_kerb,
                               kerb_side=(1 if cx > ex else -1) if along_kerb else 1)
    parked = []
    for k, b in enumerate(sorted(taken)):
        cx, cz, yaw_into = bays[b]
        # Parked buses stand nose in where one drives in, nose out where
        # one backs in.
        parked.append(parked_bus("ParkedBus%d" % k, cx, cz, yaw_into if plan["lot"] != "reverse" else yaw_into + 180))
    if parked:
        lot_kids.append(obj("ParkedBuses", children=parked))
    total = [parking_point("ParkingPoint%d" % k, bays[b][0], bays[b][1], bays[b][2], bay_w, bay_l)
             for k, b in enumerate(points)]

    # ---- obstacles ----
    rng = Rng(1000 + index)
    obstacles = []
    for n, ob in enumerate(plan["obstacles"]):
        kind = ob[0]
        if kind == "cones":
            _, leg, s0, s1, side = ob
            check_on_leg(index, ob, legs, leg, s1)
            s = s0
            k = 0
            while s <= s1:
                x, z = leg_point(pts, heads, leg, s, side * (w / 2 - 0.45))
                obstacles.append(traffic_cone("Cone%d_%d" % (n, k), x, z))
                s += 4.0
                k += 1
        elif kind == "slalom":
            _, leg, s0, count, spacing = ob
            check_on_leg(index, ob, legs, leg, s0 + (count - 1) * spacing)
            # Fences of cones from alternate kerbs. Between one fence's tip
            # and the opposite kerb line there is room for the bus plus a
            # margin that narrows with the road; the tips reach past the
            # line of a straight pass, so the bus has to weave a little.
            gap = BUS_W + 1.2 + max(0.0, w - 7.4) * 0.5
            tip = gap / 2 - 0.5
            first = w / 2 - 0.4
            count_cones = max(2, int(math.ceil((first - tip) / 0.8)) + 1)
            for k in range(count):
                side = -1 if k % 2 == 0 else 1
                s = s0 + k * spacing
                for j in range(count_cones):
                    d = side * (first - (first - tip) * j / (count_cones - 1))
                    x, z = leg_point(pts, heads, leg, s, d)
                    obstacles.append(traffic_cone("Slalom%d_%d_%d" % (n, k, j), x, z))
        elif kind == "gate":
            _, leg, s, gap = ob
            check_on_leg(index, ob, legs, leg, s)
            assert gap >= BUS_W + 1.8, "level %d: gate %r is too narrow for the bus" % (index + 1, ob)
            reach = (w - gap) / 2
            for side in (-1, 1):
                d = side * (w / 2 - reach / 2 + 0.3)
                x, z = leg_point(pts, heads, leg, s, d)
                obstacles.append(barrier("Gate%d%s" % (n, "L" if side < 0 else "R"), x, z, YAW[heads[leg]],
                                         length=reach + 0.6))
        elif kind == "barrier":
            _, leg, s, side, length = ob
            check_on_leg(index, ob, legs, leg, s)
            assert w - (length - 0.3) >= BUS_W + 2.2, "level %d: barrier %r leaves too little road" % (index + 1, ob)
            d = side * (w / 2 - length / 2 + 0.3)
            x, z = leg_point(pts, heads, leg, s, d)
            obstacles.append(barrier("Barrier%d" % n, x, z, YAW[heads[leg]], length=length))
        elif kind == "car":
            _, leg, s, side = ob
            check_on_leg(index, ob, legs, leg, s)
            d = side * (w / 2 - 1.3)
            x, z = leg_point(pts, heads, leg, s, d)
            obstacles.append(parked_car("Car%d" % n, x, z, YAW[heads[leg]] + (180 if rng.next() < 0.5 else 0),
                                        int(rng.next() * 5)))
        elif kind == "buses":
            # Buses parked nose to tail along a kerb: the narrow lane of a depot.
            _, leg, s0, s1, side = ob
            check_on_leg(index, ob, legs, leg, s1)
            assert w - (BUS_W + 0.6) >= BUS_W + 2.2, "level %d: buses %r leave too little road" % (index + 1, ob)
            d = side * (w / 2 - BUS_W / 2 - 0.3)
            s = s0
            k = 0
            while s <= s1:
                x, z = leg_point(pts, heads, leg, s, d)
                obstacles.append(parked_bus("Bus%d_%d" % (n, k), x, z, YAW[heads[leg]]))
                s += BUS_LEN + 1.5
                k += 1
        else:
            raise ValueError("level %d: unknown obstacle %r" % (index + 1, kind))

    # ---- checkpoints: gates across the road, driven through in order ----
    checkpoints = []
    stop_lines = []  # a stop's yellow kerb line and the ends of its place, painted on the road
    for n, cp in enumerate(plan.get("checkpoints", [])):
        if cp[0] == "stop":
            _, leg, s, side, wait, passengers = cp
            check_on_leg(index, cp, legs, leg, s + BUS_FRONT)
            kerb_d = side * (w / 2 - 0.3)
            inner_d = side * (w / 2 - 0.3 - BUS_W - 0.9)
            a, b = s + BUS_REAR - 1.5, s + BUS_FRONT + 1.5
            stop_lines.append(strip(leg_point(pts, heads, leg, a, kerb_d), leg_point(pts, heads, leg, b, kerb_d), 0.3))
            for t in (a, b):
                stop_lines.append(strip(leg_point(pts, heads, leg, t, kerb_d), leg_point(pts, heads, leg, t, inner_d),
                                        0.25))
            x, z = leg_point(pts, heads, leg, s, side * (w / 2 - BUS_W / 2 - 0.4))
            checkpoints.append(bus_stop_gate("BusStop%d" % n, "Level%02d/CheckPoints/BusStop%d" % (index + 1, n),
                                             x, z, YAW[heads[leg]], side, wait, passengers))
            continue
        leg, s = cp
        check_on_leg(index, ("checkpoint", leg, s), legs, leg, s)
        x, z = leg_point(pts, heads, leg, s)
        checkpoints.append(checkpoint_gate("CheckPoint%d" % n, x, z, YAW[heads[leg]], w))

    # ---- kerbs along the road edges ----
    # Each leg's two edges run between the junctions; the inner edge of a
    # turn stops where the chamfer begins, the outer edges of the junction
    # square get their own kerbs.
    kerbs = []
    for i, (h, length) in enumerate(legs):
        hx, hz = HEADINGS[h]
        rx, rz = right_of(h)
        (ax, az), (bx, bz) = pts[i], pts[i + 1]
        s0 = -start_back if i == 0 else w / 2
        s1 = length - w / 2 if i < len(legs) - 1 else length
        for side in (-1, 1):
            a, b = s0, s1
            if i > 0 and turn_side(heads[i - 1], h) == side:
                a += CHAMFER
            if i < len(legs) - 1 and turn_side(h, heads[i + 1]) == side:
                b -= CHAMFER
            d = side * w / 2
            k = kerb_strips(ax + hx * a + rx * d, az + hz * a + rz * d, ax + hx * b + rx * d, az + hz * b + rz * d)
            if k:
                kerbs.append(k)
    for i in range(1, len(legs)):
        cx, cz = pts[i]
        h1, h2 = HEADINGS[heads[i - 1]], HEADINGS[heads[i]]
        if "R%d" % i in graph.rings:
            continue
        # The outer corner of the junction, and the two edges that meet there.
        ox, oz = cx + h1[0] * w / 2 - h2[0] * w / 2, cz + h1[1] * w / 2 - h2[1] * w / 2
        for ex_, ez_ in ((ox + h2[0] * w, oz + h2[1] * w), (ox - h1[0] * w, oz - h1[1] * w)):
            k = kerb_strips(ox, oz, ex_, ez_)
            if k:
                kerbs.append(k)
        # The chamfer's own kerb, on the diagonal.
        ix, iz = cx - h1[0] * w / 2 + h2[0] * w / 2, cz - h1[1] * w / 2 + h2[1] * w / 2
        kerbs.append(kerb_strips(ix - h1[0] * CHAMFER, iz - h1[1] * CHAMFER, ix + h2[0] * CHAMFER, iz + h2[1] * CHAMFER))
    # ---- the rest of the road graph: streets, roundabouts, lanes, traffic ----
    streets = graph.street_rects()
    openings = graph.openings()
    if openings:
        kerbs = cut_strips(kerbs, openings)
        paint = cut_strips(paint, openings)
        dashes = cut_strips(dashes, openings)
    street_rects = [r for _, r in streets]
    plazas = [graph.plaza(n) for n in graph.rings]
    for k, (e, r) in enumerate(streets):
        others = road_rects + lot_rects + plazas + [q for j, q in enumerate(street_rects) if j != k]
        dx, dz = e["dir"]
        if abs(dx) > 0.5:
            asphalt.append(strip((r.x0, r.cz), (r.x1, r.cz), e["width"], 0.018))
            sides = [((r.x0, z), (r.x1, z)) for z in (r.z0, r.z1)]
            caps = [((x, r.z0), (x, r.z1)) for x in (r.x0, r.x1)]
            lines = [((r.x0, z), (r.x1, z)) for z in (r.z0 + 0.4, r.z1 - 0.4)]
            middle = ((r.x0, r.cz), (r.x1, r.cz))
        else:
            asphalt.append(strip((r.cx, r.z0), (r.cx, r.z1), e["width"], 0.018))
            sides = [((x, r.z0), (x, r.z1)) for x in (r.x0, r.x1)]
            caps = [((r.x0, z), (r.x1, z)) for z in (r.z0, r.z1)]
            lines = [((x, r.z0), (x, r.z1)) for x in (r.x0 + 0.4, r.x1 - 0.4)]
            middle = ((r.cx, r.z0), (r.cx, r.z1))
        for a, b in sides + caps:
            kerbs += cut_strips([strip(a, b)], others)
        for a, b in lines:
            paint += cut_strips([strip(a, b, 0.18)], others)
        if not e["oneway"] or e["lanes"] > 1:
            dashes += cut_strips([strip(*middle)], others)
    islands = []
    for k, name in enumerate(graph.rings):
        island, ring = graph.rings[name]
        r = graph.plaza(name)
        asphalt.append(strip((r.cx, r.z0), (r.cx, r.z1), r.w, 0.022))
        for a, b in (((r.x0, r.z0), (r.x1, r.z0)), ((r.x0, r.z1), (r.x1, r.z1)),
                     ((r.x0, r.z0), (r.x0, r.z1)), ((r.x1, r.z0), (r.x1, r.z1))):
            kerbs += cut_strips([strip(a, b)], road_rects + street_rects)
        block = round(island * math.sqrt(2), 3)  # its corners on the grass's edge
        islands.append(obj("Island%d" % k, pos=[r.cx, 0, r.cz], children=[
            cylinder("Kerb", "kerb_white", [0, 0.08, 0], 2 * island + 0.6, 0.16, shadows=False),
            cylinder("Grass", "hedge", [0, 0.2, 0], 2 * island, 0.4),
            # The solid island: two squares, one turned 45 degrees, inside the grass.
            obj("Block", comps=[box_collider([block, 0.8, block], center=[0, 0.4, 0])]),
            obj("BlockTurned", rot=[0, 45, 0], comps=[box_collider([block, 0.8, block], center=[0, 0.4, 0])]),
        ]))
    lanes = []
    arrows = []
    for k, e in enumerate(graph.edges):
        if not e["oneway"]:
            continue
        (ax, az), (bx, bz) = graph.nodes[e["a"]], graph.nodes[e["b"]]
        yaw = num(math.degrees(math.atan2(e["dir"][0], e["dir"][1])))
        lanes.append(obj("OneWay%d" % k, pos=[num((ax + bx) / 2), 0, num((az + bz) / 2)], rot=[0, yaw, 0],
                         scale=[num(e["width"]), 1, num(e["length"])]))
        off = graph.lane_offset(e)
        rx, rz = e["dir"][1], -e["dir"][0]
        t = 10.0
        while t < e["length"] - 8.0:
            x, z = ax + e["dir"][0] * t + rx * off, az + e["dir"][1] * t + rz * off
            arrows.append(prefab(PROPS + "route_arrow.json", "OneWayArrow%d" % len(arrows),
                                 pos=[num(x), 0.04, num(z)], rot=[0, yaw, 0]))
            t += 14.0
    for k, name in enumerate(graph.rings):
        island, ring = graph.rings[name]
        cx, cz = graph.nodes[name]
        lanes.append(obj("Ring%d" % k, pos=[cx, 0, cz], scale=[num(island + ring), 1, num(island + ring)]))
        rl = island + ring / 2
        for j in range(4):
            a = math.radians(45 + 90 * j)
            # Anticlockwise seen from above: the way round is (-sin, cos).
            yaw = num(math.degrees(math.atan2(-math.sin(a), math.cos(a))))
            arrows.append(prefab(PROPS + "route_arrow.json", "RingArrow%d_%d" % (k, j),
                                 pos=[num(cx + rl * math.cos(a)), 0.04, num(cz + rl * math.sin(a))], rot=[0, yaw, 0]))
    cars = []
    routes = []
    for t_i, t in enumerate(graph.traffic):
        loop = graph.loop_points(t["loop"], t["where"])
        seg = [math.hypot(loop[(j + 1) % len(loop)][0] - loop[j][0], loop[(j + 1) % len(loop)][1] - loop[j][1])
               for j in range(len(loop))]
        loop_len = sum(seg)
        for c in range(t["cars"]):
            at = (t["start"] + loop_len * c / t["cars"]) % loop_len
            j = 0
            while at > seg[j]:
                at -= seg[j]
                j += 1
            (x0, z0), (x1, z1) = loop[j], loop[(j + 1) % len(loop)]
            f = at / seg[j] if seg[j] > 0 else 0.0
            x, z = x0 + (x1 - x0) * f, z0 + (z1 - z0) * f
            yaw = num(math.degrees(math.atan2(x1 - x0, z1 - z0)))
            order = [loop[(j + 1 + m) % len(loop)] for m in range(len(loop))]
            rname = "Route%d_%d" % (t_i, c)
            routes.append(obj(rname, children=[obj("P%d" % m, pos=[q[0], 0.0, q[1]]) for m, q in enumerate(order)]))
            kind = t["kinds"][c % len(t["kinds"])]
            colour = MAT["car"][(3 * t_i + c) % len(MAT["car"])]
            over = {"TraficAI.Points": "Level%02d/Cars/Routes/%s" % (index + 1, rname), "TraficAI.wayPoints": len(order),
                    "Body/MeshRenderer.material": colour, "Roof/MeshRenderer.material": colour}
            if kind != "van":
                over["Pillar/MeshRenderer.material"] = colour
            cars.append(prefab("templates/world/car_%s.json" % kind, "Car%d_%d" % (t_i, c),
                               pos=[num(x), 0.05, num(z)], rot=[0, yaw, 0], overrides=over))

    # Start line and a bus stop at the spawn.
    paint.append(strip((-(w - 0.6) / 2, 6.5), ((w - 0.6) / 2, 6.5), 0.4, 0.04))
    start = prefab(PROPS + "bus_stop.json", "BusStop", pos=[-(w / 2 + 2.6), 0, -2])

    # ---- water beside the route, inside the fail zone ----
    water = []
    if plan.get("water"):
        # A canal along the first straight, ending where anything drivable
        # would meet it.
        side = plan["water"]
        r0 = road_rects[0]
        wx = (r0.x1 + VERGE + 10.0) if side > 0 else (r0.x0 - VERGE - 10.0)
        cz0, cz1 = r0.z0, r0.z1
        canal = Rect(wx - 8.0, wx + 8.0, cz0, cz1)
        for r in road_rects[1:] + lot_rects:
            g = r.inflate(VERGE + 1.0)
            if g.x0 < canal.x1 and g.x1 > canal.x0 and g.z1 > canal.z0:
                cz1 = min(cz1, g.z0)
        if cz1 - cz0 > 20:
            cl = cz1 - cz0
            water.append(obj("Canal", children=[
                flat("Water", "water", [wx, 0.02, (cz0 + cz1) / 2], 14.0, cl),
                flat("BankNear", "concrete", [wx - side * 7.3, 0.08, (cz0 + cz1) / 2], 0.6, cl, height=0.16),
                flat("BankFar", "concrete", [wx + side * 7.3, 0.08, (cz0 + cz1) / 2], 0.6, cl, height=0.16),
            ]))

    # ---- fail zones: everything around that is not road, lot or verge ----
    drivable = [r.inflate(VERGE) for r in road_rects + lot_rects + street_rects + plazas]
    allr = road_rects + lot_rects + street_rects + plazas
    bounds = Rect(min(r.x0 for r in allr) - 14, max(r.x1 for r in allr) + 14,
                  min(r.z0 for r in allr) - 14, max(r.z1 for r in allr) + 14)
    x0, x1, z0, z1 = PLAY_AREA
    assert x0 <= bounds.x0 and bounds.x1 <= x1 and z0 <= bounds.z0 and bounds.z1 <= z1, \
        "level %d leaves the play area: %r" % (index + 1, (bounds.x0, bounds.x1, bounds.z0, bounds.z1))
    go = []
    for k, c in enumerate(fail_cells(drivable, bounds)):
        go.append(prefab(PROPS + "fail_zone.json", "FailZone%d" % k, pos=[c.cx, 0, c.cz], scale=[c.w, 1, c.d]))

    # ---- life pickup: never where the bus stands at the start ----
    lleg, ls = plan["life"]
    lx, lz = leg_point(pts, heads, lleg, ls, 0)
    hx, hz = HEADINGS[heads[lleg]]
    half = (LIFE_HALF[0] * abs(hz) + LIFE_HALF[1] * abs(hx), LIFE_HALF[0] * abs(hx) + LIFE_HALF[1] * abs(hz))
    if abs(lx) < half[0] + BUS_W / 2 + 1.0 and BUS_REAR - half[1] - 1.0 < lz < BUS_FRONT + half[1] + 1.0:
        raise ValueError("level %d: the life pickup at %r lies where the bus starts" % (index + 1, plan["life"]))
    life = life_pickup("LifePickup", lx, lz, heads[lleg])

    # A guide shown by CP at the start: arrows on the road through the route.
    guide = []
    g = 0
    for i, (h, length) in enumerate(legs):
        s = 8.0
        while s < length - 6:
            x, z = leg_point(pts, heads, i, s, 0)
            guide.append(prefab(PROPS + "route_arrow.json", "Arrow%d" % g, pos=[x, 0.05, z], rot=[0, YAW[h], 0]))
            g += 1
            s += 16.0

    road = obj("Road", children=[
        strip_mesh("Asphalt", "asphalt", asphalt, w, 0.01),
        strip_mesh("Lines", "paint_white", paint, 0.15, 0.02, y=0.035),
        strip_mesh("CentreLine", "paint_white", dashes, 0.15, 0.02, y=0.035, dash=3.0, gap=6.0),
    ] + ([strip_mesh("StopLines", "paint_yellow", stop_lines, 0.3, 0.02, y=0.037)] if stop_lines else []))
    kerb = obj("Kerbs", children=[
        strip_mesh("Kerb", "kerb_white", kerbs, 0.3, 0.1),
        strip_mesh("Stones", "kerb_red", kerbs, 0.31, 0.104, dash=KERB_STONE, gap=KERB_STONE),
    ])
    children = [
        obj("PlayerPos", tag="PlayerPos", pos=[0, 0.05, 0]),
        road,
        kerb,
        start,
        obj("Lot", children=lot_kids),
        obj("TotalParkings", children=total),
        obj("Obstacles", children=obstacles),
        life,
        obj("FailZones", children=go),
        obj("CheckPoints", children=checkpoints),
        obj("RouteGuide", active=False, children=guide),
        obj("CP", comps=[dict({"type": "CP", "CheckPoints": "Level%02d/CheckPoints" % (index + 1),
                               "FinishiParking": "Level%02d/RouteGuide" % (index + 1)},
                              **({"timeLimit": plan["timeLimit"]} if plan.get("timeLimit") else {}))]),
    ]
    if water:
        children.insert(4, water[0])
    if islands:
        children.append(obj("Roundabouts", children=islands))
    if lanes:
        # Where the traffic goes one way (the autopilot keeps to it too): a
        # one-way stretch is an object along it, scaled [width, 1, length]; a
        # roundabout is one at its middle scaled [radius, 1, radius], driven
        # round anticlockwise seen from above.
        children.append(obj("Lanes", children=lanes))
    if arrows:
        children.append(obj("LaneArrows", children=arrows))
    if cars:
        children.append(obj("Cars", children=[obj("Routes", children=routes)] + cars))
    # What the tool made is marked derived: it is written again from the plan.
    for c in children:
        c["derived"] = True
    names = {c["name"] for c in children}
    for k in kept:
        if k.get("name") in names:
            raise PlanError("level %d: the designer's child %r has the name of a derived one; rename it (or mark it "
                            "\"derived\": true to let the tool replace it)" % (index + 1, k.get("name")))
        children.append(k)
    return {"object": obj("Level%02d" % (index + 1), comps=[star_limits(index, plan)], children=children)}


def star_limits(index, plan):
    """The level's StarLimits, {three stars, two stars} each: a plan's own
    "stars" wins; else a steady 4 m/s along the route, 5 s a turn and the time
    a park takes (longer in reverse), twice that for two stars (neither past
    the time limit); no hit for three stars and one for two (two on the first
    five levels); a straighter park asked for as the levels go on."""
    given = plan.get("stars") or {}
    length = sum(l for _, l in plan["legs"])
    turns = len(plan["legs"]) - 1
    park = 25 if plan["lot"] in ("reverse", "parallel") else 15
    stops = sum(cp[4] + 10 for cp in plan.get("checkpoints", []) if cp[0] == "stop")  # pull in, wait, pull out
    t3 = 5 * math.ceil((length / 4.0 + 5 * turns + park + stops) / 5)
    # Never past a hard time limit: the level is lost there.
    limit = plan.get("timeLimit") or 2 * t3
    return {"type": "StarLimits",
            "seconds": given.get("seconds", [min(t3, limit), min(2 * t3, limit)]),
            "hits": given.get("hits", [0, 2 if index < 5 else 1]),
            "precision": given.get("precision", [70, 40] if index < 10 else [75, 45] if index < 20 else [80, 50])}


# ----------------------------------------------------------------------------
# The gameplay scene: controller, HUD, sounds, light, input and ads objects.

REF_W, REF_H = 1920, 1080


GP_PATH = "GameController"


def call(method, arg=None, target=GP_PATH, component="GamePlay"):
    b = {"target": target, "component": component, "method": method}
    if arg is not None:
        b["arg"] = arg
    return b


def gear_call(method):
    if GEAR_COMPONENT is None:
        return None
    return [call(method, target="DashboardGear", component=GEAR_COMPONENT)]


def button(on_click=None, interactable=True):
    c = {"type": "Button"}
    if not interactable:
        c["interactable"] = False
    if on_click:
        c["onClick"] = on_click
    return c


def label(name, s, anchor=(0.5, 0.5), pos=(0, 0), size=(400, 60), font=40, color="#ffffff", align=1, bold=True):
    return ui(name, anchor, pos, size, comps=[text(s, font, color, align, bold)])


def device_hint(o, touch, keyboard, controller):
    """The label names the controls of the device in hand (DeviceHint): the
    touch text, or the keys or controller buttons bound now ("{gear}")."""
    o["components"].append({"type": "DeviceHint", "touch": touch, "keyboard": keyboard, "controller": controller})
    return o


def key_badge(action):
    """A small key cap in a HUD button's lower right corner naming the key
    bound to its action ("C" on the camera button), shown while the keyboard
    is the device in use (DeviceHint hides it, backing and all, otherwise)."""
    return device_hint(ui("KeyHint", anchor=(1, 0), pivot=(1, 0), pos=(6, -6), size=(64, 46),
                          comps=[image("rounded_white", color="#0f1a2be6", ray=False),
                                 text("", 28, "#ffffff", 1, True)]),
                       "", "{%s}" % action, "")


def with_key_badge(o, action):
    o.setdefault("children", []).append(key_badge(action))
    return o


def icon_button(name, sprite, icon, on_click, anchor=(0.5, 0.5), pos=(0, 0), size=(150, 150), icon_size=None,
                caption=None, active=True, interactable=True, icon_color=None):
    kids = []
    if icon:
        isz = icon_size or (size[0] * 0.55, size[1] * 0.55)
        kids.append(ui("Icon", size=isz, pos=(0, 6 if caption is None else 16),
                       comps=[image(icon, color=icon_color, ray=False, aspect=True)]))
    if caption:
        kids.append(ui("Caption", anchor=(0.5, 0), pos=(0, 34), size=(size[0] - 10, 40),
                       comps=[text(caption, 26, "#ffffff", 1, True)]))
    return ui(name, anchor, pos, size, active=active, comps=[image(sprite), button(on_click, interactable)],
              children=kids)


def text_button(name, sprite, caption, on_click, anchor=(0.5, 0.5), pos=(0, 0), size=(300, 110), font=40):
    return ui(name, anchor, pos, size, comps=[image(sprite), button(on_click)],
              children=[ui("Label", size=(size[0] - 20, size[1] - 20), pos=(0, 4), comps=[text(caption, font)])])


def slider(name, lo, hi, value, on_change, pos, caption, icon=None):
    kids = [ui("Caption", anchor=(0, 0.5), pos=(-20, 0), size=(300, 60), pivot=(1, 0.5),
               comps=[text(caption, 32, "#ffffff", 2, True)])]
    return ui(name, pos=pos, size=(520, 56), comps=[
        {"type": "Slider", "minValue": lo, "maxValue": hi, "value": value, "onValueChanged": on_change,
         "fillColor": "#3fbf3f", "backgroundColor": "#0f1a2bcc", "handleColor": "#ffffff"}], children=kids)


def dim_backdrop(name="Backdrop", alpha="b3"):
    return ui(name, anchor=(0, 0), anchor_max=(1, 1), size=(0, 0), comps=[image("white", color="#0a1220" + alpha)])


def panel(name, title, body_children, size=(1100, 720), title_color="#ffd23f", backdrop=True, active=False,
          anchor=(0.5, 0.5), pos=(0, 0), backdrop_alpha="b3", comps=None):
    kids = []
    if backdrop:
        kids.append(dim_backdrop(alpha=backdrop_alpha))
    card_kids = [ui("Title", anchor=(0.5, 1), pos=(0, -70), size=(size[0] - 80, 90),
                    comps=[text(title, 64, title_color, 1, True)])] + body_children
    kids.append(ui("Card", anchor=anchor, pos=pos, size=size, comps=[image("panel_dark")], children=card_kids))
    return ui(name, anchor=(0, 0), anchor_max=(1, 1), size=(0, 0), active=active, comps=comps, children=kids)


def close_button(panel_path):
    """The panels' close (X) in the card's top right corner, as on the menus."""
    return icon_button("Close", "circle_red", "icon_close", [call("Hide", target=panel_path, component="ActiveSwitch")],
                       anchor=(1, 1), pos=(-70, -70), size=(104, 104))


def hud():
    H = "Canvas"
    kids = []
    # 0. The cabin overlay of the dashboard view: pillars and the roof edge.
    # (The cabin itself is the bus's dashboard model; this only shades the
    # top edge so the buttons there read against the roof lining.)
    kids.append(ui("Dashboard", anchor=(0, 0), anchor_max=(1, 1), size=(0, 0), active=False, children=[
        ui("RoofShade", anchor=(0, 1), anchor_max=(1, 1), pivot=(0.5, 1), size=(0, 170),
           comps=[image("glow", color="#00000080", ray=False)]),
    ]))
    # 1. Mirrors: the set (its first child) shows in the dashboard view while
    # reversing. The mirror images themselves are the dashboard's 3D mirrors,
    # so the set points the driver at them.
    kids.append(ui("Mirrors", anchor=(0, 0), anchor_max=(1, 1), size=(0, 0), children=[
        ui("MirrorSet", anchor=(0.5, 1), pos=(0, -355), size=(760, 74), active=False,
           comps=[image("button_orange", ray=False)], children=[
            ui("ArrowL", anchor=(0, 0.5), pos=(52, 4), size=(54, 54), comps=[image("page_left", ray=False, aspect=True)]),
            ui("ArrowR", anchor=(1, 0.5), pos=(-52, 4), size=(54, 54), comps=[image("page_right", ray=False, aspect=True)]),
            ui("Label", pos=(0, 4), size=(600, 60), comps=[text("CHECK YOUR MIRRORS", 34)]),
        ])]))
    # 2. CamToggle: its first child is the driver's-view badge, low in the
    # middle over the speedometer: the top middle holds the route's status.
    kids.append(ui("CamToggle", anchor=(0.5, 0), pos=(0, 215), size=(360, 60), children=[
        ui("DriverView", size=(360, 60), active=False, comps=[image("button_gray", color="#ffffffcc", ray=False)],
           children=[ui("Label", size=(330, 50), comps=[text("DRIVER VIEW", 30, "#1d3250", 1, True, False)])]),
    ]))
    # 3. Driving controls: both sets are active in the file; the start step
    # hides the set the stored layout does not use.
    def control_set(suffix, wheel_on_left):
        """One set of the five controls: the steering (wheel, or the two
        arrows in its place) on one side, the pedals on the other, the brake
        always left of the gas."""
        s = suffix
        if wheel_on_left:
            wheel_x, left_x, right_x, brake_x, gas_x = 260, 140, 380, 1920 - 370, 1920 - 150
        else:
            wheel_x, left_x, right_x, brake_x, gas_x = 1920 - 260, 1920 - 380, 1920 - 140, 150, 370
        wheel_name = "Steering Wheel" + (" UI2" if s else "")

        def corner(x, y):
            # Controls keep to their screen corner on any width.
            return dict(anchor=(0, 0), pos=(x, y)) if x < REF_W / 2 else dict(anchor=(1, 0), pos=(x - REF_W, y))

        return [
            ui("Gas" + s, size=(190, 300), comps=[image("pedal_gas", aspect=True), button()], **corner(gas_x, 190)),
            ui("Brake" + s, size=(190, 240),
               comps=[image("pedal_brake", aspect=True), button()] + ([{"type": BRAKE_HELPER}] if BRAKE_HELPER else []),
               **corner(brake_x, 160)),
            ui("Left" + s, size=(210, 210), comps=[image("circle_white", color="#0f1a2b73"), button()],
               children=[ui("Icon", size=(150, 150), comps=[image("arrow_left", ray=False, aspect=True)])],
               **corner(left_x, 150)),
            ui("Right" + s, size=(210, 210), comps=[image("circle_white", color="#0f1a2b73"), button()],
               children=[ui("Icon", size=(150, 150), comps=[image("arrow_right", ray=False, aspect=True)])],
               **corner(right_x, 150)),
            ui(wheel_name, size=(400, 400),
               comps=[image("steering_wheel", aspect=True)] + ([{"type": WHEEL_WIDGET}] if WHEEL_WIDGET else []),
               **corner(wheel_x, 250)),
        ]

    kids.append(ui("Controls", anchor=(0, 0), anchor_max=(1, 1), size=(0, 0),
                   children=control_set("", True) + control_set("UI2", False)))
    # 4. Gears: drive and reverse buttons on the right, the indicator at the top.
    kids.append(ui("Gears", anchor=(1, 0.5), pos=(-110, 90), size=(170, 320), children=[
        with_key_badge(ui("Gear_D", anchor=(0.5, 1), pos=(0, -75), size=(150, 150),
                          comps=[image("gear_d_on", aspect=True), button(gear_call("ChangeGearKiv_D"))]), "gear"),
        ui("Gear_R", anchor=(0.5, 0), pos=(0, 75), size=(150, 150),
           comps=[image("gear_r_off", aspect=True), button(gear_call("ChangeGearKiv_R"))]),
    ]))
    # 5. The top bar, shown by the start step (`publics`).
    lifes = []
    for i in range(3):
        lifes.append(ui("Life%d" % (i + 1), anchor=(0, 0.5), pos=(40 + i * 78, 0), size=(70, 70),
                        comps=[image("icon_heart", aspect=True), button(interactable=(i == 0))]))
    kids.append(ui("TopBar", anchor=(0, 1), anchor_max=(1, 1), pivot=(0.5, 1), size=(0, 150), active=False, children=[
        icon_button("Pause", "circle_blue", "icon_pause", [call("PauseBtn")], anchor=(0, 0.5), pos=(95, 0),
                    size=(130, 130)),
        with_key_badge(icon_button("Camera", "circle_orange", "icon_camera", [call("CameraToggle")], anchor=(0, 0.5),
                                   pos=(235, 0), size=(130, 130)), "camera"),
        ui("Lifes", anchor=(0, 0.5), pos=(460, 0), size=(260, 80),
           comps=[image("rounded_white", color="#0f1a2b99", ray=False)], children=lifes),
    ]))
    # 6. The parking gauge and the gear indicator, in the top right corner:
    # the middle of the top edge is where a banner shows.
    kids.append(ui("ParkingGauge", anchor=(1, 1), pos=(-350, -75), size=(440, 84),
                   comps=[image("rounded_white", color="#0f1a2bb3", ray=False)], children=[
        ui("Letter", anchor=(0, 0.5), pos=(44, 0), size=(64, 64), comps=[image("circle_blue", ray=False)],
           children=[ui("P", size=(60, 60), comps=[text("P", 42, "#ffffff", 1, True)])]),
        ui("Track", anchor=(0, 0.5), pos=(90, 0), pivot=(0, 0.5), size=(320, 40),
           comps=[image("rounded_white", color="#ffffff33", ray=False)]),
        ui("ParkingImage", anchor=(0, 0.5), pos=(90, 0), pivot=(0, 0.5), size=(320, 40),
           comps=[image("rounded_white", color="#5ee35e", fill=1, fill_amount=0, ray=False)]),
        ui("D", anchor=(1, 0.5), pos=(60, 0), size=(76, 76), comps=[image("circle_green", ray=False)],
           children=[ui("Letter", size=(60, 60), comps=[text("D", 40)])]),
        ui("R", anchor=(1, 0.5), pos=(60, 0), size=(76, 76), active=False, comps=[image("circle_red", ray=False)],
           children=[ui("Letter", size=(60, 60), comps=[text("R", 40)])]),
    ]))
    # 6b. A checkpoint route's gates passed and time left (CP shows it on such levels).
    kids.append(ui("RouteStatus", anchor=(0.5, 1), pos=(0, -150), size=(620, 56), active=False,
                   comps=[image("rounded_white", color="#0f1a2bb3", ray=False)], children=[
        label("Label", "GATES 0 / 0   TIME 0:00", size=(600, 50), font=32, color="#ffd23f")]))
    # 6c. The speedometer, bottom centre, between the two sides' controls.
    kids.append(ui("Speedometer", anchor=(0.5, 0), pos=(0, 80), size=(260, 110),
                   comps=[image("rounded_white", color="#0f1a2bb3", ray=False),
                          {"type": "Speedometer", "Value": H + "/Speedometer/Value"}], children=[
        label("Value", "0", (0, 0.5), (85, 2), (150, 90), 64, "#ffffff", 2),
        label("Unit", "km/h", (1, 0.5), (-50, -8), (96, 50), 30, "#c9d6e3", 0, False),
    ]))
    # 6d. The guide: an arrow from the bus to the next gate or the open bay,
    # with the distance, under the gauge (GuideArrow turns and hides it).
    kids.append(ui("Guide", anchor=(1, 1), pos=(-350, -178), size=(250, 96),
                   comps=[{"type": "GuideArrow", "pointer": H + "/Guide/Pointer", "arrow": H + "/Guide/Pointer/Arrow",
                           "distance": H + "/Guide/Pointer/Distance"}], children=[
        ui("Pointer", size=(250, 96), comps=[image("rounded_white", color="#0f1a2bb3", ray=False)], children=[
            ui("Arrow", anchor=(0, 0.5), pos=(56, 0), size=(80, 80),
               comps=[image("arrow_guide", color="#ffd23f", ray=False, aspect=True)]),
            label("Distance", "0 m", anchor=(0, 0.5), pos=(170, 2), size=(150, 60), font=36)])]))
    # 7. Tutorial: a small card that leaves the road in view; its button runs
    # the hints and puts the card away; after the hints have run twice the
    # card no longer shows.
    kids.append(ui("TutorialImage", anchor=(0.5, 1), pos=(0, -255), size=(860, 120), active=False,
                   comps=[image("panel_dark", ray=False), {"type": "ActiveSwitch"}], children=[
        ui("Hand", anchor=(0, 0.5), pos=(70, 0), size=(80, 80), comps=[image("icon_hand", ray=False, aspect=True)]),
        label("Text", "First time? Take the tour!", (0, 0.5), (375, 0), (500, 70), 30, "#ffffff", 1),
        text_button("Go", "button_green", "SHOW ME",
                    [call("tutorialstart"), call("Hide", target=H + "/TutorialImage", component="ActiveSwitch")],
                    anchor=(1, 0.5), pos=(-125, 2),
                    size=(210, 90), font=32),
    ]))
    kids.append(ui("SwipeHand", anchor=(0.5, 0), pos=(0, 330), size=(980, 250), active=False,
                   comps=[image("panel_dark", ray=False)], children=[
        ui("Hand", anchor=(0, 0.5), pos=(90, 0), size=(120, 120), comps=[image("icon_hand", ray=False, aspect=True)]),
        device_hint(label("Line1", "Turn the wheel to steer, hold the pedals to go.", (0.5, 0.5), (60, 55),
              (780, 56), 30, "#ffffff", 1, False), 'Turn the wheel to steer, hold the pedals to go.', '{left} / {right} steer, {gas} drives, {brake} brakes.', 'Steer with the stick, {gas} drives, {brake} brakes.'),
        device_hint(label("Line2", "Press D to drive forward and R to reverse.", (0.5, 0.5), (60, 0), (780, 56), 30,
              "#ffffff", 1, False), 'Press D to drive forward and R to reverse.', 'Press {gear} to switch between drive and reverse.', 'Press {gear} to switch between drive and reverse.'),
        label("Line3", "Park inside the yellow bay and hold still!", (0.5, 0.5), (60, -55), (780, 56), 32,
              "#ffd23f", 1, True),
    ]))
    kids.append(ui("CameraHand", anchor=(0, 1), pos=(250, -235), size=(120, 120), active=False,
                   comps=[image("icon_hand", aspect=True, ray=False)], children=[
        device_hint(label("Hint", "Tap to change the view", (0, 0.5), (290, -10), (460, 56), 32, "#ffffff", 1), 'Tap to change the view', 'Press {camera} to change the view', 'Press {camera} to change the view')]))
    # 8. Panels.
    settings = [
        label("SteeringLabel", "STEERING", (0.5, 1), (-330, -185), (260, 50), 32, "#ffffff", 2),
        ui("UIButtons", anchor=(0.5, 1), pos=(-100, -185), size=(180, 100),
           comps=[image("button_gray"), button([call("ChangeController", 1)])], children=[
            ui("L", pos=(-32, 6), size=(56, 56), comps=[image("arrow_left", ray=False, aspect=True)]),
            ui("R", pos=(32, 6), size=(56, 56), comps=[image("arrow_right", ray=False, aspect=True)])]),
        ui("SteeringButton", anchor=(0.5, 1), pos=(100, -185), size=(180, 100),
           comps=[image("button_green"), button([call("ChangeController", 0)])], children=[
            ui("Icon", pos=(0, 6), size=(70, 70), comps=[image("steering_wheel", ray=False, aspect=True)])]),
        label("ShadowLabel", "SHADOWS", (0.5, 1), (-330, -300), (260, 50), 32, "#ffffff", 2),
        ui("ShadowON", anchor=(0.5, 1), pos=(-100, -300), size=(180, 100),
           comps=[image("button_green"), button([call("shadowsON_Btn")])], children=[
            ui("Icon", pos=(0, 6), size=(64, 64), comps=[image("icon_shadow_on", ray=False, aspect=True)])]),
        ui("ShadowOFF", anchor=(0.5, 1), pos=(100, -300), size=(180, 100),
           comps=[image("button_gray"), button([call("shadowsOFF_Btn")])], children=[
            ui("Icon", pos=(0, 6), size=(64, 64), comps=[image("icon_shadow_off", ray=False, aspect=True)])]),
        slider("SteeringMoveValue", STEER_SLIDER[0], STEER_SLIDER[1], STEER_SLIDER[0], [call("SteeringMoveSpeed")],
               (60, 10), STEER_CAPTION),
        slider("AudioSlider", 0, 1, 1, [call("AudioSliderValue")], (60, -75), "VOLUME"),
        slider("cmeraSlider", 40, 80, 60, [call("_mainCamera_FOV")], (60, -160), "VIEW"),
    ]
    pause_buttons = [
        icon_button("Resume", "button_green", "icon_play", [call("ResumeBtn")], anchor=(0.5, 0), pos=(-330, 90),
                    size=(190, 130), caption="RESUME"),
        icon_button("Restart", "button_orange", "icon_restart", [call("Restartbtn")], anchor=(0.5, 0),
                    pos=(-110, 90), size=(190, 130), caption="RESTART"),
        icon_button("Levels", "button_purple", "icon_levels", [call("Levelsbtn")], anchor=(0.5, 0), pos=(110, 90),
                    size=(190, 130), caption="LEVELS"),
        icon_button("Home", "button_blue", "icon_home", [call("Homesbtn")], anchor=(0.5, 0), pos=(330, 90),
                    size=(190, 130), caption="HOME"),
    ]
    kids.append(panel("PausePanel", "PAUSED", settings + pause_buttons, size=(1100, 860)))
    stars = [ui("Star%d" % i, anchor=(0.5, 0.5), pos=((i - 1) * 150, 70 + (20 if i == 1 else 0)),
                size=(140, 140) if i == 1 else (120, 120), comps=[image("icon_star", aspect=True, ray=False)])
             for i in range(3)]
    complete_buttons = [
        icon_button("Next", "button_green", "icon_next", [call("NextBtn")], anchor=(0.5, 0), pos=(0, 230),
                    size=(300, 140), caption="NEXT"),
        icon_button("Restart", "button_orange", "icon_restart", [call("Restartbtn")], anchor=(0.5, 0),
                    pos=(-360, 80), size=(170, 120)),
        icon_button("Levels", "button_purple", "icon_levels", [call("Levelsbtn")], anchor=(0.5, 0), pos=(-180, 80),
                    size=(170, 120)),
        icon_button("Home", "button_blue", "icon_home", [call("Homesbtn")], anchor=(0.5, 0), pos=(0, 80),
                    size=(170, 120)),
        icon_button("BodyShop", "button_yellow", "icon_bus", [call("BodyShopbtn")], anchor=(0.5, 0), pos=(270, 80),
                    size=(300, 120), caption="PAINT SHOP", icon_size=(60, 60)),
    ]
    # What the run earned and what the next star asks (LevelScore fills both).
    score_lines = [
        label("Result", "", (0.5, 0.5), (0, -25), (900, 50), 34, "#ffffff", 1, True),
        label("NextStar", "", (0.5, 0.5), (0, -92), (900, 76), 28, "#ffd23f", 1, False),
    ]
    kids.append(panel("GameComplete", "WELL PARKED!", stars + score_lines + complete_buttons, size=(1000, 880),
                      title_color="#7cf06b"))
    # The failed panel: the reason, then the two ways on side by side and the
    # two ways out, each row centred under the title.
    over_buttons = [
        label("Why", "Keep on the road and touch nothing!", (0.5, 0.5), (0, 90), (800, 60), 36, "#ffffff", 1, False),
        icon_button("Restart", "button_green", "icon_restart", [call("Restartbtn")], anchor=(0.5, 0),
                    pos=(-145, 230), size=(260, 140), caption="RETRY"),
        icon_button("Skip", "button_orange", "icon_video", [call("ShowRewardedVideo")], anchor=(0.5, 0),
                    pos=(145, 230), size=(260, 140), caption="SKIP LEVEL"),
        icon_button("Levels", "button_purple", "icon_levels", [call("Levelsbtn")], anchor=(0.5, 0), pos=(-100, 80),
                    size=(170, 120)),
        icon_button("Home", "button_blue", "icon_home", [call("Homesbtn")], anchor=(0.5, 0), pos=(100, 80),
                    size=(170, 120)),
    ]
    kids.append(panel("GameOver", "LEVEL FAILED", over_buttons, size=(1000, 640), title_color="#ff6b6b"))
    # Bad level data: what happened, and the way back to choose a level.
    kids.append(panel("LevelErrorPanel", "LEVEL NOT AVAILABLE", [
        label("Why", "This level could not be loaded.", (0.5, 0.5), (0, 60), (820, 60), 36, "#ffffff", 1, False),
        label("Next", "Please choose another one.", (0.5, 0.5), (0, 5), (820, 50), 30, "#c9d6e3", 1, False),
        icon_button("Levels", "button_purple", "icon_levels", [call("Levelsbtn")], anchor=(0.5, 0), pos=(0, 100),
                    size=(300, 140), caption="LEVELS"),
    ], size=(1000, 560), title_color="#ff6b6b", backdrop_alpha="ff"))  # the HUD has nothing to show
    kids.append(panel("VideoPanel", "SKIP THIS LEVEL?", [
        label("Offer", "Watch a short video and go on to the next level.", (0.5, 0.5), (0, 40), (760, 100), 34,
              "#ffffff", 1, False),
        icon_button("Watch", "button_green", "icon_video", [call("ShowRewardedVideo")], anchor=(0.5, 0),
                    pos=(0, 90), size=(300, 140), caption="WATCH"),
        close_button(H + "/VideoPanel"),
    ], size=(1040, 560), comps=[{"type": "ActiveSwitch"}]))
    # Two banners that leave the panels under them usable; a tap on the
    # first, or its close button on the second, puts them away.
    kids.append(ui("VideoNotPanel", anchor=(0.5, 0), pos=(0, 140), size=(820, 110), active=False,
                   comps=[image("panel_dark"), {"type": "ActiveSwitch"},
                          button([call("Hide", target=H + "/VideoNotPanel", component="ActiveSwitch")])],
                   children=[
        label("Text", "No video available right now. Try again later.", size=(780, 80), font=32, bold=False)]))
    # At the foot of the screen, under the level-end panel and clear of a banner.
    kids.append(ui("rateuspanel", anchor=(0.5, 0), pos=(0, 95), size=(1000, 150), active=False,
                   comps=[image("panel_dark", ray=False), {"type": "ActiveSwitch"}], children=[
        label("Text", "Enjoying the ride? Rate us!", (0, 0.5), (330, 0), (620, 80), 36, "#ffd23f", 1),
        icon_button("Rate", "button_green", "icon_star", [call("RateUS")], anchor=(1, 0.5), pos=(-215, 0),
                    size=(230, 110), caption="RATE", icon_size=(50, 50)),
        icon_button("Close", "button_gray", "icon_close",
                    [call("Hide", target=H + "/rateuspanel", component="ActiveSwitch")], anchor=(1, 0.5),
                    pos=(-55, 0), size=(90, 90)),
    ]))
    return scene_data.keep_in_safe_area(obj(H, comps=[rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1))], children=kids))


def sound(name, clip, volume=1.0, loop=False, play_on_awake=False, enabled=True):
    c = {"type": "AudioSource", "clip": clip, "volume": volume, "loop": loop, "playOnAwake": play_on_awake}
    if not enabled:
        c["enabled"] = False
    return obj(name, comps=[c])


def level_template(index):
    return "templates/levels/level_%02d.json" % (index + 1)


def game_play_scene(level_count):
    C = "Canvas"
    P = C + "/PausePanel/Card"
    gp = {
        "type": "GamePlay",
        "SwipeHand": C + "/SwipeHand",
        "CameraHand": C + "/CameraHand",
        "TutorialImage": C + "/TutorialImage",
        "Envoirment": {"template": "templates/environment.json"},
        "publics": C + "/TopBar",
        "dashboard": C + "/Dashboard",
        "D": C + "/ParkingGauge/D",
        "R": C + "/ParkingGauge/R",
        "busMs": [mat("paint")],
        "assignMat": False,
        "race": C + "/Controls/Gas",
        "brake": C + "/Controls/Brake",
        "left": C + "/Controls/Left",
        "right": C + "/Controls/Right",
        "steering": C + "/Controls/Steering Wheel",
        "race1": C + "/Controls/GasUI2",
        "brake1": C + "/Controls/BrakeUI2",
        "left1": C + "/Controls/LeftUI2",
        "right1": C + "/Controls/RightUI2",
        "steering1": C + "/Controls/Steering Wheel UI2",
        "ParkingPoints": 0,
        "ParkingPointImages": C + "/ParkingGauge",
        "buttonD": C + "/Gears/Gear_D",
        "Gear_buttonD_on": "gear_d_on",
        "Gear_buttonD_off": "gear_d_off",
        "Gear_buttonR_on": "gear_r_on",
        "Gear_buttonR_off": "gear_r_off",
        "UIButtons": P + "/UIButtons",
        "SteeringButton": P + "/SteeringButton",
        "UI_buttonD_on": "button_green",
        "UI_buttonD_off": "button_gray",
        "Steer_buttonR_on": "button_green",
        "Steer_buttonR_off": "button_gray",
        "directionlight": "Directional Light",
        "ShadowON": P + "/ShadowON",
        "ShadowOFF": P + "/ShadowOFF",
        "ON_Shadow_on": "button_green",
        "ON_Shadow_off": "button_gray",
        "OFF_Shadow_on": "button_green",
        "OFF_Shadow_off": "button_gray",
        "dollercheck": False,
        "Player": {"template": "templates/bus.json"},
        "cmeraSlider": P + "/cmeraSlider",
        "PausePanel": C + "/PausePanel",
        "GameComplete": C + "/GameComplete",
        "GameOver": C + "/GameOver",
        "SteeringMoveValue": P + "/SteeringMoveValue",
        "HitSounds": "Audio/HitSounds",
        "CamToggle": C + "/CamToggle",
        "Lifes": C + "/TopBar/Lifes",
        "GameMap": C + "/ParkingGauge",
        "DeveloperCheck": False,
        "CurrentLevel": 0,
        "Levels": [{"template": level_template(i)} for i in range(level_count)],
        "AudioSlider": P + "/AudioSlider",
        "lifestext": P + "/Title",
        "freecashVP": C + "/VideoPanel",
        "VideoNotPanel": C + "/VideoNotPanel",
        "VideoPanel": C + "/VideoPanel",
        "VideoPanel2xCash": C + "/VideoPanel",
        "rateuspanel": C + "/rateuspanel",
        "LevelErrorPanel": C + "/LevelErrorPanel",
    }
    hits = [sound("Crash%d" % (i + 1), "crash%d" % (i + 1)) for i in range(7)]
    audio = obj("Audio", children=[
        sound("sensor", "warning", 0.8, loop=True, play_on_awake=True, enabled=False),
        sound("FinishSound", "finish"),
        sound("startsound", "start"),
        sound("life", "life"),
        sound("horon", "horn"),
        obj("HitSounds", children=hits),
    ])
    light = obj("Directional Light", pos=[0, 40, 0], rot=[48, -35, 0], comps=[
        {"type": "Light", "color": "#fff3df", "intensity": 1.15, "shadowStrength": 0.5},
    ])
    sky = obj("Sky", comps=[{"type": "RenderSettings", "ambientColor": "#7a8494", "fog": True,
                             "fogColor": "#c9d8e6", "fogStart": 120, "fogEnd": 480,
                             "skyTopColor": "#3f76c4", "skyHorizonColor": "#cfe0ee",
                             "skyGroundColor": "#6b7a55"}])
    objects = [
        # First: its creation step places the level and the bus, which the
        # creation steps of the objects below expect to find.
        obj("GameController", comps=[gp, {
            "type": "LevelScore", "stars": [C + "/GameComplete/Card/Star%d" % i for i in range(3)],
            "result": C + "/GameComplete/Card/Result", "nextStar": C + "/GameComplete/Card/NextStar"}]),
        light,
        sky,
        obj("InputManager", comps=[{"type": "OnScreenInput", "keyboard": True}]),
        # The keys and pad buttons of the HUD: Back closes the open panel, else
        # pauses; Pause pauses and resumes; Camera changes the view. The arrows
        # move the focus only inside a panel: while driving they steer.
        obj("Navigation", comps=[{
            "type": "MenuNavigation",
            "backButtons": [P + "/Resume", C + "/VideoNotPanel", C + "/VideoPanel/Card/Close", C + "/rateuspanel/Close",
                            C + "/TopBar/Pause"],
            "pauseButtons": [P + "/Resume", C + "/TopBar/Pause"],
            "cameraButtons": [C + "/TopBar/Camera"],
            "focusPanels": [C + "/PausePanel", C + "/GameComplete", C + "/GameOver", C + "/VideoPanel"],
        }]),
        obj("DashboardGear", comps=[{"type": GEAR_COMPONENT or "DashboardGear"}]),
        obj("AdsManagerKiv", comps=[{"type": "AdsManagerKiv"}]),
        obj("RewardVideo", comps=[{"type": "RewardVideo"}]),
        audio,
        hud(),
        turn_canvas(),
    ]
    return {"name": "GamePlay", "objects": objects}


# ----------------------------------------------------------------------------


# Every child of a level's root that is not marked "derived" is the
# designer's: the tool carries it over from the file as it stands, whatever
# its name, after the derived ones.
def kept_children(path):
    if not path.exists():
        return []
    try:
        level = json.loads(path.read_text())
        return [c for c in level["object"].get("children", []) if c.get("derived") is not True]
    except (ValueError, KeyError, TypeError, AttributeError) as e:
        raise PlanError("%s: cannot read the designer's children: %s" % (path, e))


def dump(data, width=118):
    """JSON with one line per object or list that fits in `width` columns,
    so a level reads as a list of things placed, one a line."""
    def enc(v, ind, used):
        # `used`: columns already taken on the first line (indent and key).
        flat = json.dumps(v, ensure_ascii=False)
        if used + len(flat) <= width or not isinstance(v, (dict, list)) or not v:
            return flat
        pad = " " * (ind + 2)
        if isinstance(v, dict):
            items = []
            for k, x in v.items():
                key = json.dumps(k, ensure_ascii=False) + ": "
                items.append(pad + key + enc(x, ind + 2, len(pad) + len(key)))
            return "{\n" + ",\n".join(items) + "\n" + " " * ind + "}"
        # Lists of numbers or short arrays (strips, positions) pack several a line.
        if all(isinstance(x, (int, float, list)) and len(json.dumps(x)) < 48 for x in v):
            lines, cur = [], ""
            for x in v:
                t = json.dumps(x)
                if cur and len(pad) + len(cur) + len(t) + 2 > width:
                    lines.append(pad + cur)
                    cur = ""
                cur = cur + ", " + t if cur else t
            lines.append(pad + cur)
            return "[\n" + ",\n".join(lines) + "\n" + " " * ind + "]"
        return "[\n" + ",\n".join(pad + enc(x, ind + 2, len(pad)) for x in v) + "\n" + " " * ind + "]"
    return enc(data, 0, 0) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--check", action="store_true", help="write nothing; exit 1 when a file would change")
    ap.add_argument("--assets", type=Path, default=ASSETS, help="the assets folder (default: the repo's)")
    ap.add_argument("--write-missing-materials", action="store_true",
                    help="also write the palette's materials that assets/materials/ lacks")
    args = ap.parse_args()
    MATERIALS_DIR[0] = args.assets / "materials"
    if args.write_missing_materials and not args.check:
        for name, m in PALETTE.items():
            f = MATERIALS_DIR[0] / (name + ".json")
            if not f.exists():
                f.parent.mkdir(parents=True, exist_ok=True)
                f.write_text(json.dumps(dict({"shader": "lit"}, **m)) + "\n")
                print("wrote materials/%s.json" % name)
    try:
        out = outputs(args.assets)
    except PlanError as e:
        print("error: %s" % e, file=sys.stderr)
        return 2
    changed = []
    for rel, text_out in out.items():
        p = args.assets / rel
        if p.exists():
            text_in = p.read_text()
            if text_in == text_out:
                continue
            # A hand edit (a designer's "Traffic" child, say) laid out another
            # way is no drift: the data is what the game loads.
            if args.check:
                try:
                    if json.loads(text_in) == json.loads(text_out):
                        continue
                except ValueError:
                    pass
        changed.append(rel)
        if not args.check:
            p.parent.mkdir(parents=True, exist_ok=True)
            p.write_text(text_out)
    report_materials(args.assets)
    for rel in changed:
        print(("would change " if args.check else "wrote ") + rel)
    if args.check and changed:
        return 1
    return 0


def report_materials(assets):
    missing = sorted(m for m in USED_MATERIALS if not (assets / "materials" / (m + ".json")).exists())
    if missing:
        print("error: materials not in assets/materials/: " + ", ".join(missing), file=sys.stderr)
    if SUBSTITUTED:
        print("note: %d materials stand in for ones not written yet: %s" % (
            len(SUBSTITUTED), ", ".join("%s->%s" % kv for kv in sorted(SUBSTITUTED.items()))), file=sys.stderr)


def outputs(assets):
    """Every file this tool writes, by its path under assets/, as text. The
    level files carry over the designers' children of the files in `assets`."""
    MATERIALS_DIR[0] = assets / "materials"
    out = {}
    out["templates/bus.json"] = bus_template()
    out["templates/explosion.json"] = explosion_template()
    out["templates/environment.json"] = environment_template()
    out[PROPS + "cone.json"] = cone_template()
    out[PROPS + "barrier.json"] = barrier_template()
    out[PROPS + "parked_car.json"] = parked_car_template()
    out[PROPS + "parked_bus.json"] = parked_bus_template()
    out[PROPS + "life_pickup.json"] = life_pickup_template()
    out[PROPS + "parking_point.json"] = parking_point_template()
    out[PROPS + "bus_stop.json"] = bus_stop_template()
    out[PROPS + "route_arrow.json"] = route_arrow_template()
    out[PROPS + "fail_zone.json"] = fail_zone_template()
    out[PROPS + "tree_round.json"] = tree_template("round")
    out[PROPS + "tree_conifer.json"] = tree_template("conifer")
    out[PROPS + "lamp_post.json"] = lamp_post_template()
    levels = load_levels()
    for i, plan in enumerate(levels):
        rel = level_template(i)
        out[rel] = make_level(i, plan, kept_children(assets / rel))
    out["scenes/game_play.json"] = game_play_scene(len(levels))
    # The build list and the menu scenes are written by tools/make_menus.py.
    files = {rel: dump(data) for rel, data in out.items()}
    docs = assets.parent / "docs" / "levels.md"
    if docs.exists():
        files["../docs/levels.md"] = with_level_table(docs.read_text(), levels, out)
    return files


TABLE_BEGIN = "<!-- the level table: written by tools/make_content.py from the plans -->"
TABLE_END = "<!-- end of the level table -->"


def level_table(levels, out):
    """One row a level: its task, the route, the bay and the room it leaves
    the 12 m bus, what stands in the way, the traffic, the star limits."""
    runs = autopilot_runs()
    rows = ["| level | task | teaches | route | road | bay (spare across / along) | in the way | traffic | checkpoints, "
            "time limit | stars: time 3/2 | hits 3/2 | park 3/2 | least room a side: on the way / in all |",
            "|---|---|---|---|---|---|---|---|---|---|---|---|---|"]
    for i, plan in enumerate(levels):
        level = out[level_template(i)]["object"]
        kids = {c.get("name"): c for c in level["children"]}
        limits = level["components"][0]
        length = sum(l for _, l in plan["legs"])
        turns = len(plan["legs"]) - 1
        bw, bl = plan["bay"]
        kinds = {}
        for ob in plan["obstacles"]:
            kinds[ob[0]] = kinds.get(ob[0], 0) + 1
        names = {"cones": "cones", "slalom": "slalom", "gate": "gate", "barrier": "barrier", "car": "parked car",
                 "buses": "bus lane"}
        way = ", ".join("%s%s" % (names[k], " x%d" % n if n > 1 else "") for k, n in kinds.items())
        if plan["parked"]:
            way += (", " if way else "") + "%d parked bus%s" % (plan["parked"], "es" if plan["parked"] > 1 else "")
        traffic = kids.get("Traffic", {}).get("children", [])
        cars = sum(1 for c in traffic if "car_" in c.get("template", ""))
        crossing = any("crossing" in c.get("template", "") for c in traffic)
        on_roads = sum(1 for c in kids.get("Cars", {}).get("children", []) if "car_" in c.get("template", ""))
        t = ", ".join(x for x in ("%d car%s" % (cars, "s" if cars > 1 else "") if cars else "",
                                   "%d car%s on its roads" % (on_roads, "s" if on_roads > 1 else "") if on_roads else "",
                                   road_features(plan),
                                   "crossing with walkers" if crossing else "") if x) or "-"
        cps = "%d, %g s" % (len(plan["checkpoints"]), plan["timeLimit"]) if plan["checkpoints"] else "-"
        lot = {"forward": "", "reverse": "", "parallel": "", "angled": " %g°" % plan.get("angle", 0)}[plan["lot"]]
        run = runs.get("%02d" % (i + 1), {})
        room = ("%.2f / %.2f m" % (run["onTheWay"], run["clearance"])) if "onTheWay" in run else "-"
        rows.append("| %d | %s%s | %s | %g m, %d turn%s | %g m | %g x %g m (%.2f / %.2f m) | %s | %s | %s | %g / %g s | "
                    "%d / %d | %d / %d %% | %s |" % (
                        i + 1, plan["task"] or plan["lot"], "" if "°" in (plan["task"] or "") else lot,
                        plan["teaches"] or "-", length, turns,
                        "" if turns == 1 else "s", plan["w"], bw, bl, bw - BUS_W, bl - BUS_LEN, way or "-", t, cps,
                        limits["seconds"][0], limits["seconds"][1], limits["hits"][0], limits["hits"][1],
                        limits["precision"][0], limits["precision"][1], room))
    return "\n".join(rows) + "\n"


AUTOPILOT_RUNS = ROOT / "tests" / "gameplay" / "autopilot" / "autopilot_levels.json"


def autopilot_runs():
    """The autopilot's recorded figures by level ("01".."30"), as its test writes them."""
    try:
        levels = json.loads(AUTOPILOT_RUNS.read_text())["levels"]
        return {k: v.get("measured", {}) for k, v in levels.items()}
    except (OSError, ValueError, KeyError, AttributeError) as e:
        raise PlanError("%s: %s" % (AUTOPILOT_RUNS, e))


def road_features(plan):
    """The road graph's junctions in a few words: "roundabout, crossroads x2"."""
    roads = plan.get("roads") or {}
    ends = {}
    for st in roads.get("streets", []):
        for n in (st["from"], st["to"]):
            ends[n] = ends.get(n, 0) + 1
    nodes = roads.get("nodes", {})
    rings = sum(1 for n in nodes.values() if "roundabout" in n)
    n_legs = len(plan["legs"])
    # Where a street meets the route: a node on a leg, or a turn of it.
    junctions = sum(1 for name, k in ends.items() if name not in nodes or "roundabout" not in nodes[name]
                    if name in route_node_names(n_legs) or "leg" in nodes.get(name, {}))
    oneway = any(st["oneway"] for st in roads.get("streets", [])) or any(o for _, o in plan.get("lanes", []))
    parts = []
    if rings:
        parts.append("roundabout" + (" x%d" % rings if rings > 1 else ""))
    if junctions:
        parts.append("junction" + (" x%d" % junctions if junctions > 1 else ""))
    if oneway:
        parts.append("one-way loop")
    return ", ".join(parts)


def with_level_table(text, levels, out):
    """docs/levels.md with its level table made again from the plans."""
    if TABLE_BEGIN not in text or TABLE_END not in text:
        raise PlanError("docs/levels.md: no level table markers (%s ... %s)" % (TABLE_BEGIN, TABLE_END))
    head, rest = text.split(TABLE_BEGIN, 1)
    _, tail = rest.split(TABLE_END, 1)
    return head + TABLE_BEGIN + "\n" + level_table(levels, out) + TABLE_END + tail


if __name__ == "__main__":
    sys.exit(main())
