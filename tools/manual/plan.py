#!/usr/bin/python3
"""Draws the plan of the pad for the manual: the rails with the mobile
tower's four stations, the launch point, the main tower and its platforms,
the floodlights, north up as the shipped scenarios place the pad (HEADING 90:
the rails run east).

    plan.py PLAYER.md OUT.svg

The stations come from the player's guide's table of stations, the towers'
geometry from the mesh generator (tools/meshgen/towers.cpp) and the lights
from the main tower's light table (main_tower/NightLights.cpp), so the plan
shows what the add-on is.
"""
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def read(rel):
    with open(os.path.join(ROOT, rel), encoding="utf-8") as f:
        return f.read()


def main():
    guide, out = sys.argv[1:3]
    with open(guide, encoding="utf-8") as f:
        md = f.read()
    stations = re.findall(r"^\| (service position|setting rocket on launch pad|launch position|farthest position) \| (\d+) m \|$",
                          md, flags=re.M)
    if len(stations) != 4:
        sys.exit("plan: the guide's table of stations has %d rows, not 4" % len(stations))
    towers = read("tools/meshgen/towers.cpp")
    hinge = {k: (float(x), float(z)) for k, x, z in
             re.findall(r"const Hinge (kHinge\w+) = \{(-?[\d.]+), (-?[\d.]+)\};", towers)}
    core = dict((k, float(v)) for k, v in re.findall(r"(kCore[XZ][01]) = (-?[\d.]+)", towers))
    lights = [(float(x), float(z)) for x, _, z in
              re.findall(r"\{\{\{(-?[\d.]+), (-?[\d.]+), (-?[\d.]+)\}\}", read("main_tower/NightLights.cpp"))]
    if len(hinge) != 2 or len(core) != 4 or len(lights) != 6:
        sys.exit("plan: cannot read the towers' geometry")

    # Frame (x right, z forward) to the plan: with HEADING 90, forward is
    # east (right on the plan) and right is south (down).
    scale, east0, north1 = 1.9, -120.0, 112.0
    width, height = int((480 - east0) * scale), int((north1 + 118) * scale)

    def P(x, z):
        return ((z - east0) * scale, (north1 + x) * scale)

    svg = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d" '
           'font-family="DejaVu Sans, Verdana, sans-serif" font-size="13">' % (width, height, width, height),
           '<rect width="100%" height="100%" fill="#eef0e6"/>']
    # Rails.
    for x in (-18, 18):
        (a, b), (c, d) = P(x, -22), P(x, 425)
        svg.append('<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" stroke="#8a7a20" stroke-width="2.5"/>' % (a, b, c, d))
    # Stations: the mobile tower's footprint (its bogies 18 m either side of its centre).
    for i, (name, d) in enumerate(stations):
        d = float(d)
        x0, y0 = P(-20, d - 20)
        x1, y1 = P(20, d + 20)
        svg.append('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="#5a7ab0" fill-opacity="0.18" '
                   'stroke="#2c4c86" stroke-width="1.5" stroke-dasharray="5,3"/>' % (x0, y0, x1 - x0, y1 - y0))
        cx, cy = P(0, d)
        svg.append('<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" stroke="#2c4c86" stroke-width="1.5"/>'
                   % (cx, y0 - 4, cx, y1 + 4))
        # Above the rails, the first below: the main tower stands above it.
        ty = y1 + 18 if i == 0 else y0 - 8 - 16 * (i % 2)
        svg.append('<text x="%.1f" y="%.1f" text-anchor="middle" fill="#1d3566">%s, %d m</text>' % (cx, ty, name, d))
    # The main tower: its core and its platforms, closed (reaching toward the launch point).
    (a, b), (c, d) = P(core["kCoreX0"], core["kCoreZ0"]), P(core["kCoreX1"], core["kCoreZ1"])
    svg.append('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="#70747c" stroke="#333"/>'
               % (min(a, c), min(b, d), abs(c - a), abs(d - b)))
    tx, ty = P(core["kCoreX0"] - 3, (core["kCoreZ0"] + core["kCoreZ1"]) / 2)
    svg.append('<text x="%.1f" y="%.1f" text-anchor="middle" fill="#222">main tower</text>' % (tx, ty))
    for k, (x, z) in sorted(hinge.items()):
        r = (x * x + z * z) ** 0.5
        f = (r - 2.5) / r
        (a, b), (c, d) = P(x, z), P(x - x * f, z - z * f)
        svg.append('<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" stroke="#c8a000" stroke-width="4"/>' % (a, b, c, d))
    # The launch point.
    lx, ly = P(0, 0)
    svg.append('<circle cx="%.1f" cy="%.1f" r="6" fill="#d03020" stroke="#fff" stroke-width="1.5"/>' % (lx, ly))
    svg.append('<text x="%.1f" y="%.1f" fill="#a01810" font-weight="bold">launch point (the tower\'s POS)</text>'
               % (lx + 40, ly + 92))
    svg.append('<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" stroke="#a01810"/>' % (lx + 4, ly + 6, lx + 38, ly + 80))
    # Floodlights.
    for n, (x, z) in enumerate(lights, 1):
        a, b = P(x, z)
        svg.append('<circle cx="%.1f" cy="%.1f" r="5" fill="#f0d040" stroke="#333"/>' % (a, b))
        svg.append('<text x="%.1f" y="%.1f" fill="#333">light %d</text>' % (a + 8, b + 4, n))
    # North arrow and scale bar.
    svg.append('<g transform="translate(%d,40)"><line x1="0" y1="22" x2="0" y2="-12" stroke="#222" stroke-width="2"/>'
               '<path d="M0,-18 L-6,-6 L6,-6 Z" fill="#222"/><text x="0" y="38" text-anchor="middle">N</text></g>'
               % (width - 40))
    x0, y0 = width - 330, height - 48
    svg.append('<line x1="%d" y1="%d" x2="%.1f" y2="%d" stroke="#222" stroke-width="3"/>' % (x0, y0, x0 + 100 * scale, y0))
    svg.append('<text x="%d" y="%d">100 m</text>' % (x0, y0 - 8))
    svg.append('<text x="%d" y="%d" fill="#333">rails: east from the launch point (HEADING 90)</text>' % (x0, y0 + 18))
    svg.append('<text x="%d" y="%d" fill="#333">dashed: the mobile tower at each station</text>' % (x0, y0 + 34))
    svg.append("</svg>")
    with open(out, "w", encoding="utf-8", newline="\r\n") as f:
        f.write("\n".join(svg) + "\n")


if __name__ == "__main__":
    main()
