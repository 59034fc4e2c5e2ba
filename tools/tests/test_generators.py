"""The rules of the content generators: a plan is read with errors naming its
file and field, a level file keeps every child the tool did not derive, and
drift is named by the first JSON path where it differs."""

import json
import math
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))

import make_all  # noqa: E402
import make_content  # noqa: E402

PLAN = {
    "task": "nose-in bay",
    "route": {"width": 10.0, "legs": [{"heading": "N", "length": 40}, {"heading": "E", "length": 30},
                                      {"heading": "N", "length": 30}]},
    "lot": {"facing": "forward", "bay": {"width": 4.4, "length": 15.0}, "parkedBuses": 1},
    "obstacles": [{"kind": "cones", "leg": 0, "from": 6, "to": 20, "side": "left"},
                  {"kind": "gate", "leg": 2, "at": 12, "width": 6.5}],
    "life": {"leg": 1, "at": 14},
}


class Plans(unittest.TestCase):
    def write(self, d, plan):
        (d / "level_a.json").write_text(json.dumps(plan))
        (d / "levels.json").write_text(json.dumps({"levels": ["level_a.json"]}))

    def test_a_plan_reads_into_the_level_it_describes(self):
        with tempfile.TemporaryDirectory() as t:
            d = Path(t)
            self.write(d, PLAN)
            (plan,) = make_content.load_levels(d)
            self.assertEqual(plan["legs"], [("N", 40), ("E", 30), ("N", 30)])
            self.assertEqual(plan["obstacles"][0], ("cones", 0, 6, 20, -1))
            level = make_content.make_level(0, plan)["object"]
            limits = level["components"][0]
            self.assertEqual(limits["type"], "StarLimits")
            # 100 m at 4 m/s, two turns, a forward park: 25 + 10 + 15, rounded up to 5 s.
            self.assertEqual(limits["seconds"], [50, 100])

    def test_faults_name_the_file_and_the_field(self):
        cases = [
            (("route", "legs", 1, "heading"), "NE", "$.route.legs[1].heading"),
            (("route", "width"), "wide", "$.route.width: expected a number"),
            (("lot", "facing"), "sideways", "$.lot.facing"),
            (("obstacles", 0, "kind"), "pothole", "$.obstacles[0].kind: unknown obstacle"),
            (("obstacles", 0, "side"), "up", "$.obstacles[0].side"),
            (("life",), None, "missing \"life\""),
        ]
        for keys, value, message in cases:
            with self.subTest(message), tempfile.TemporaryDirectory() as t:
                plan = json.loads(json.dumps(PLAN))
                o = plan
                for k in keys[:-1]:
                    o = o[k]
                if value is None:
                    del o[keys[-1]]
                else:
                    o[keys[-1]] = value
                self.write(Path(t), plan)
                with self.assertRaises(make_content.PlanError) as e:
                    make_content.load_levels(Path(t))
                self.assertIn("level_a.json", str(e.exception))
                self.assertIn(message, str(e.exception))

    def test_an_empty_or_broken_level_list_is_an_error(self):
        for text in ('{"levels": []}', '{"level": ["a.json"]}', "not json"):
            with self.subTest(text), tempfile.TemporaryDirectory() as t:
                (Path(t) / "levels.json").write_text(text)
                with self.assertRaises(make_content.PlanError):
                    make_content.level_files(Path(t))


# A roundabout on the route's first turn, and a block of streets beside it
# that one loop of cars drives round, through the roundabout.
ROADS = {
    "nodes": {"R1": {"roundabout": {"island": 5, "ring": 10}},
              "A": {"x": -35, "z": 40}, "B": {"x": -35, "z": 70}, "C": {"x": 0, "z": 70}},
    "streets": [{"from": "R1", "to": "C"}, {"from": "C", "to": "B"}, {"from": "B", "to": "A"},
                {"from": "A", "to": "R1"}],
}


class RoadGraph(unittest.TestCase):
    def level(self, roads=ROADS, traffic=None, legs=None):
        plan = json.loads(json.dumps(PLAN))
        plan["obstacles"] = []
        plan["roads"] = json.loads(json.dumps(roads))
        plan["traffic"] = traffic if traffic is not None else [{"loop": ["R1", "C", "B", "A"], "cars": 2}]
        if legs:
            plan["route"]["legs"] = legs
        return make_content.make_level(0, make_content.read_plan_dict(plan))["object"]

    def test_cars_keep_right_and_go_round_a_roundabout_anticlockwise(self):
        kids = {c["name"]: c for c in self.level()["children"]}
        routes = kids["Cars"]["children"][0]["children"]
        self.assertEqual(len(routes), 2)
        pts = [(q["position"][0], q["position"][2]) for q in routes[0]["children"]]
        # North up the street from the roundabout at x = 0: in the right-hand (east) half.
        north = [p for p in pts if 45 < p[1] < 66 and abs(p[0]) < 5]
        self.assertTrue(north and all(p[0] > 0 for p in north), pts)
        # Round the island (centre 0, 40): the angle of the ring points only grows.
        ring = [p for p in pts if math.hypot(p[0], p[1] - 40) < 12]
        angles = [math.atan2(p[1] - 40, p[0]) for p in ring]
        turns = sum(((b - a + math.pi) % (2 * math.pi)) - math.pi for a, b in zip(angles, angles[1:]))
        self.assertGreater(turns, math.pi)  # in from the west arm, out by the north one: three quarters round
        self.assertIn("Roundabouts", kids)
        self.assertEqual(kids["Lanes"]["children"][0]["name"], "Ring0")

    def test_the_routes_kerbs_open_where_a_street_meets_it(self):
        legs = [{"heading": "N", "length": 40}, {"heading": "E", "length": 30}, {"heading": "N", "length": 30}]
        roads = {"nodes": {"J": {"leg": 0, "at": 20}, "W": {"x": -30, "z": 20}}, "streets": [{"from": "J", "to": "W"}]}
        kids = {c["name"]: c for c in self.level(roads, [], legs)["children"]}
        kerbs = kids["Kerbs"]["children"][0]["components"][1]["strips"]
        # The route's west kerb (x = -5) has a gap across the street's 8 m.
        west = [k for k in kerbs if k[0] == -5 and k[2] == -5]
        self.assertTrue(west)
        self.assertFalse(any(min(k[1], k[3]) < 20 < max(k[1], k[3]) for k in west), west)

    def test_faults_name_the_level_and_what_is_wrong(self):
        one_way = json.loads(json.dumps(ROADS))
        one_way["streets"][0]["oneway"] = True
        one_way["streets"][0]["from"], one_way["streets"][0]["to"] = "C", "R1"
        cases = [
            ({"nodes": {"D": {"x": 10, "z": 90}}, "streets": [{"from": "R1", "to": "D"}]}, [], "straight N-S or E-W"),
            (ROADS, [{"loop": ["R1", "B", "A"]}], "no road runs straight from R1 to B"),
            (one_way, None, "against a one-way road"),
            ({"nodes": {"Q": {"leg": 9, "at": 3}}}, [], "$.roads.nodes.Q.leg"),
            (ROADS, [{"loop": ["R1", "C", "Z"]}], "no node \"Z\""),
        ]
        for roads, traffic, message in cases:
            with self.subTest(message):
                with self.assertRaises(make_content.PlanError) as e:
                    self.level(roads, traffic)
                self.assertIn(message, str(e.exception))


class StopKerbLine(unittest.TestCase):
    def test_a_stop_gets_a_yellow_line_along_its_kerb_the_length_of_its_place(self):
        plan = json.loads(json.dumps(PLAN))
        plan["checkpoints"] = [{"kind": "stop", "leg": 0, "at": 20, "side": "right"}]
        level = make_content.make_level(0, make_content.read_plan_dict(plan))["object"]
        road = {c["name"]: c for c in next(c for c in level["children"] if c["name"] == "Road")["children"]}
        lines = road["StopLines"]["components"][1]["strips"]
        along = lines[0]
        self.assertEqual(along[0], along[2])  # along the leg heading north
        self.assertAlmostEqual(along[0], 10.0 / 2 - 0.3)  # on the right kerb of a 10 m road
        # From behind the bus's tail to past its nose as it stands on the mark.
        self.assertLess(along[1], 20 + make_content.BUS_REAR)
        self.assertGreater(along[3], 20 + make_content.BUS_FRONT)
        self.assertEqual(len(lines), 3)  # and a line across at each end


class DesignersChildren(unittest.TestCase):
    def regenerate(self, level_file):
        with tempfile.TemporaryDirectory() as t:
            d = Path(t)
            (d / "level_a.json").write_text(json.dumps(PLAN))
            (d / "levels.json").write_text(json.dumps({"levels": ["level_a.json"]}))
            (plan,) = make_content.load_levels(d)
        path = Path(tempfile.mkdtemp()) / "level_01.json"
        path.write_text(json.dumps(level_file))
        return make_content.make_level(0, plan, make_content.kept_children(path))["object"]["children"]

    def test_every_child_not_derived_survives_whatever_its_name_and_derived_ones_are_made_again(self):
        first = make_content.make_level(0, make_content.read_plan_dict(PLAN))["object"]
        self.assertTrue(all(c.get("derived") is True for c in first["children"]))
        moved = json.loads(json.dumps(first))
        moved["children"][0]["position"] = [5, 0, 5]  # a derived child edited by hand is put back
        moved["children"].append({"name": "Decor", "children": [{"name": "Bench", "position": [3, 0, 1]}]})
        moved["children"].append({"name": "Traffic"})
        children = self.regenerate({"object": moved})
        self.assertEqual(children[0], first["children"][0])
        self.assertEqual([c["name"] for c in children[-2:]], ["Decor", "Traffic"])
        self.assertEqual(children[-2]["children"][0]["position"], [3, 0, 1])

    def test_a_designers_child_named_like_a_derived_one_is_an_error(self):
        with self.assertRaises(make_content.PlanError) as e:
            self.regenerate({"object": {"name": "Level01", "children": [{"name": "Road"}]}})
        self.assertIn("'Road'", str(e.exception))


class Drift(unittest.TestCase):
    def test_the_first_differing_path_and_both_values(self):
        cases = [
            ({"a": [1, {"b": 2}]}, {"a": [1, {"b": 3}]}, ("$.a[1].b", 2, 3)),
            ({"a": [1, 2]}, {"a": [1]}, ("$.a[1]", 2, "(absent)")),
            ({"a": 1}, {"a": 1, "new key": 2}, ('$["new key"]', "(absent)", 2)),
            ({"a": 1}, {"a": 1.0}, None),
            ({"a": True}, {"a": 1}, ("$.a", True, 1)),
            ({"a": [1, 2]}, {"a": [1, 2]}, None),
        ]
        for have, want, expected in cases:
            with self.subTest(have=have, want=want):
                self.assertEqual(make_all.first_difference(have, want), expected)

    def test_layout_alone_is_no_drift(self):
        with tempfile.TemporaryDirectory() as t:
            p = Path(t) / "x.json"
            p.write_text('{"a":  [1,2]}')
            self.assertIsNone(make_all.drift("x.json", p, b'{\n "a": [1, 2]\n}\n'))
            self.assertEqual(make_all.drift("y.json", Path(t) / "y.json", b"{}"), "missing")
            self.assertIn("$.a[0]", make_all.drift("x.json", p, b'{"a": [0, 2]}'))


if __name__ == "__main__":
    unittest.main()
