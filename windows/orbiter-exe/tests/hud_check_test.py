#!/usr/bin/env python3
"""Tests of hud-check.py, the check of the hud listings of a script run in
the Linux hostsim and in Orbiter.exe under Wine.

A run in miniature (the hint through the HDC with the MFD switch, nothing
drawn while the dialog is open, the hint through the Sketchpad after a
focus change) passes; each fault a Windows build could have, made in a copy
of it, fails with the words that name it.
"""
import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.join(HERE, '..', 'hud-check.py')

ON = {'left': {'mode': 1, 'name': 'Orbit'}, 'right': {'mode': 3, 'name': 'Map'}}
OFF = {'left': {'mode': 0, 'name': 'None'}, 'right': {'mode': 0, 'name': 'None'}}
HINT = '[Ctrl+space] - open control dialog'
PAD_FONT = {'face': 'Arial', 'height': 13, 'proportional': True, 'style': 0}


def shared(dc, hdc, pad, before, after, sketchpad=()):
    return {'vessel': 'Pad39A', 'width': 1280, 'height': 720, 'color': 'C0FFC0', 'deviceContext': dc,
            'dispatch': {'sketchpad': pad, 'hdc': hdc}, 'restored': True, 'sketchpadRestored': True,
            'leakedFonts': 0, 'mfds': {'before': before, 'after': after}, 'sketchpad': list(sketchpad)}


def ink(pixels=558, colour='709670', box=(546, 669, 735, 680)):
    return {'pixels': pixels, 'colors': [{'color': colour, 'pixels': 190}] if pixels else [],
            'box': dict(zip(('left', 'top', 'right', 'bottom'), box)) if pixels else None}


def run_pair():
    pad_text = {'x': 640, 'y': 668, 'text': HINT, 'color': 0x709670, 'halign': 1, 'valign': 0, 'font': PAD_FONT}
    hdc_text = {'x': 640, 'y': 668, 'text': HINT, 'color': '709670', 'align': 6, 'font': {'height': 13}}
    linux = [dict(shared(True, True, False, ON, OFF), drawn=[hdc_text]),
             dict(shared(True, True, False, OFF, OFF), drawn=[]),
             dict(shared(False, False, True, ON, OFF, [pad_text]), drawn=[])]
    windows = [dict(shared(True, True, False, ON, OFF), ink=ink()),
               dict(shared(True, True, False, OFF, OFF), ink=ink(0)),
               dict(shared(False, False, True, ON, OFF, [pad_text]), ink=ink())]
    # Two runs of their own, sharing no object.
    return json.loads(json.dumps(linux)), json.loads(json.dumps(windows))


def mutate(path, value):
    def change(linux, windows):
        target = windows
        for k in path[:-1]:
            target = target[k]
        target[path[-1]] = value
    return change


class HudCheck(unittest.TestCase):
    # What is changed in the Windows run, and the words of the fault.
    FAULTS = [
        ('another callback drew', mutate([2, 'dispatch'], {'sketchpad': False, 'hdc': True}), '"dispatch" is'),
        ('the MFDs not switched', mutate([0, 'mfds', 'after'], ON), '"mfds" is'),
        ('a pad text at another place', mutate([2, 'sketchpad', 0, 'y'], 600), '"sketchpad" is'),
        ('the state left changed', mutate([0, 'restored'], False), '"restored" is'),
        ('a font left', mutate([2, 'leakedFonts'], 1), '"leakedFonts" is'),
        ('pixels where nothing was drawn', mutate([1, 'ink'], ink()), 'nothing drawn, but 558 pixels'),
        ('no pixels of a drawn text', mutate([0, 'ink'], ink(0)), 'drawn, but no pixel'),
        ('pixels in another colour', mutate([0, 'ink'], ink(colour='969696')), 'the ink is mostly 969696'),
        ('pixels above the text', mutate([0, 'ink'], ink(box=(546, 660, 735, 680))), 'spans rows 660 to 680'),
        ('pixels below the text', mutate([0, 'ink'], ink(box=(546, 669, 735, 690))), 'spans rows 669 to 690'),
        ('pixels off the centre', mutate([0, 'ink'], ink(box=(556, 669, 745, 680))), 'not centred on 640'),
        ('another picture through the pad', mutate([2, 'ink'], ink(pixels=560)), 'other pixels than the hdc'),
    ]

    def check(self, linux, windows):
        work = tempfile.mkdtemp()
        paths = []
        for name, listings in (('linux', linux), ('windows', windows)):
            p = os.path.join(work, name + '.txt')
            with open(p, 'w') as f:
                # The listings among the run's other output, as hostsim prints them.
                f.write('Module Modules/ZelmarGRVKtower.module\n')
                for j in listings:
                    f.write(json.dumps(OFF) + '\n' + json.dumps(j) + '\n')
            paths.append(p)
        r = subprocess.run([sys.executable, TOOL] + paths, capture_output=True, text=True)
        return r.returncode, r.stdout

    def test_a_sound_run_passes(self):
        rc, out = self.check(*run_pair())
        self.assertEqual(rc, 0, out)
        self.assertIn('3 listings, 0 faults', out)

    def test_each_fault_fails(self):
        for what, change, words in self.FAULTS:
            with self.subTest(what=what):
                linux, windows = run_pair()
                change(linux, windows)
                rc, out = self.check(linux, windows)
                self.assertEqual(rc, 1, out)
                self.assertIn(words, out)

    def test_a_run_that_misses_a_way_fails(self):
        # Without the Sketchpad drawing the check has nothing to say of it.
        linux, windows = run_pair()
        rc, out = self.check(linux[:2], windows[:2])
        self.assertEqual(rc, 1)
        self.assertIn('never drew the hint through the sketchpad', out)
        linux, windows = run_pair()
        rc, out = self.check(linux, windows[:2])
        self.assertEqual(rc, 1)
        self.assertIn('3 hud listings in the Linux run, 2 in the Windows run', out)


if __name__ == '__main__':
    unittest.main()
