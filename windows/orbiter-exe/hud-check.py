#!/usr/bin/env python3
"""Checks the hud listings of one script run both ways: the Linux hostsim
(the stand-in's recording surface) and Orbiter.exe under Wine (the shipped
DLLs drawing into a real memory device context).

  hud-check.py LINUX_OUT WINDOWS_OUT

Each file is the run's standard output with JSON listings; the hud ones
(those with "dispatch") are taken in order. For each pair:
- what both builds report alike (which callback drew, the pad's texts, the
  state restored, the fonts left, the MFD modes before and after) is equal;
- the pixels the Windows run finds in its bitmap are the text the Linux run
  says was drawn: none when nothing was, else mostly in the text's colour,
  within its rows (top-aligned, the font's height) and centred on its x;
- drawings of one surface size and colour leave the same pixels, whichever
  callback made them (the hint is the same through the HDC and the pad).
The run must draw through both callbacks and switch the MFDs off once
through each, or the check has nothing to say and fails.
"""
import json
import sys

SHARED = ('vessel', 'width', 'height', 'color', 'dispatch', 'deviceContext', 'restored', 'sketchpad',
          'sketchpadRestored', 'leakedFonts', 'mfds')
# The hint's ink may start a pixel below the cell's top and its centre fall
# a pixel off x, by the glyphs' own extents.
CENTRE_SLACK = 2


def listings(path):
    out = []
    for line in open(path, encoding='latin-1'):
        line = line.strip()
        if line.startswith('{'):
            j = json.loads(line)
            if 'dispatch' in j:
                out.append(j)
    return out


def hex_of(colorref):
    return '%02X%02X%02X' % (colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF)


def texts_of(linux):
    """(text, x, y, height, colour, centred-top) of everything the Linux run drew."""
    got = []
    for t in linux.get('drawn', []):
        got.append((t['text'], t['x'], t['y'], t['font']['height'], t['color'], t['align'] == 6))
    for t in linux.get('sketchpad', []):
        got.append((t['text'], t['x'], t['y'], (t['font'] or {}).get('height', 0), hex_of(t['color']),
                    t['halign'] == 1 and t['valign'] == 0))
    return [g for g in got if g[0]]


def main():
    linux, windows = listings(sys.argv[1]), listings(sys.argv[2])
    faults = []
    if len(linux) != len(windows):
        faults.append('%d hud listings in the Linux run, %d in the Windows run' % (len(linux), len(windows)))
    inks = {}
    seen = set()
    for i, (l, w) in enumerate(zip(linux, windows)):
        where = 'hud listing %d (%dx%d %s%s)' % (i + 1, l['width'], l['height'], l['color'],
                                                 '' if l['deviceContext'] else ' --no-dc')
        for k in SHARED:
            if l.get(k) != w.get(k):
                faults.append('%s: "%s" is %s in the Linux run, %s in the Windows run'
                              % (where, k, json.dumps(l.get(k)), json.dumps(w.get(k))))
        ink = w['ink']
        texts = texts_of(l)
        if not texts:
            if ink['pixels']:
                faults.append('%s: nothing drawn, but %d pixels in the bitmap' % (where, ink['pixels']))
            continue
        if len(texts) != 1 or not texts[0][5]:
            faults.append('%s: the check knows one centred, top-aligned text, not %s' % (where, texts))
            continue
        text, x, y, h, colour, _ = texts[0]
        box = ink['box']
        if not ink['pixels']:
            faults.append('%s: "%s" drawn, but no pixel in the bitmap' % (where, text))
            continue
        if ink['colors'][0]['color'] != colour:
            faults.append('%s: the ink is mostly %s, the text is %s' % (where, ink['colors'][0]['color'], colour))
        if box['top'] < y or box['bottom'] > y + h:
            faults.append('%s: the ink spans rows %d to %d, the text %d to %d'
                          % (where, box['top'], box['bottom'], y, y + h))
        if abs(box['left'] + box['right'] - 2 * x) > 2 * CENTRE_SLACK:
            faults.append('%s: the ink spans columns %d to %d, not centred on %d'
                          % (where, box['left'], box['right'], x))
        path = 'hdc' if w['dispatch'].get('hdc') else 'sketchpad'
        seen.add(path)
        if w['mfds']['before'] != w['mfds']['after']:
            seen.add(path + ' switch')
        key = (w['width'], w['height'], w['color'])
        if key in inks and inks[key][1] != ink:
            faults.append('%s: other pixels than the %s drawing of the same surface and colour'
                          % (where, inks[key][0]))
        inks.setdefault(key, (path, ink))
    for need in ('hdc', 'sketchpad', 'hdc switch', 'sketchpad switch'):
        if need not in seen:
            faults.append('the run never drew the hint through the %s' % need.replace(' switch', ' with the MFD switch'))
    for f in faults:
        print('FAIL ' + f)
    print('hud-check: %d listings, %d faults' % (min(len(linux), len(windows)), len(faults)))
    return 1 if faults else 0


sys.exit(main())
