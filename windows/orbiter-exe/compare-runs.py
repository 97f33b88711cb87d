#!/usr/bin/env python3
"""Compares runs of the Linux hostsim (.so modules) with runs of Orbiter.exe
under Wine (the release zip's DLLs).

  compare-runs.py RULES.md IMPORTS CASE_DIR...

Each CASE_DIR holds linux/ and windows/, each with trace.jsonl, saved.scn,
log.txt and rc (the exit code). Before comparing, line ends, module file
names (.so / .dll) and path separators are made alike; nothing else is
changed but by the rules that RULES.md names (docs/windows-runs.md), each
of which must match at least once over all cases, or the comparison fails
(a rule that matches nothing is a rule nobody needs any more). IMPORTS
lists the Win32 functions the DLLs import (one a line): each must be one
that Orbiter.exe traces as the stand-in does.
"""
import json
import os
import re
import sys

RULES = {}


def rule(name):
    def add(f):
        RULES[name] = f
        return f
    return add


# The Win32 functions the DLLs import that Orbiter.exe traces as the
# stand-in does, through wrappers in the DLLs' import slots
# (host/src/platform/windows/ImportTrace.cpp): the window calls on the
# host's own windows (the dialogs it opened, the scenario editor, its pages,
# their controls), the others wherever they are made. The DLLs import
# GetProcAddress too, which neither build traces.
TRACED_WIN32 = {'SendDlgItemMessageA', 'SendMessageA', 'SetWindowTextA', 'GetWindowTextA', 'IsDlgButtonChecked',
                'CheckDlgButton', 'GetDlgItem', 'GetModuleFileNameA', 'lstrcpynA', 'GetFileVersionInfoSizeA',
                'GetFileVersionInfoA', 'VerQueryValueA', 'MessageBeep', 'GetTextColor', 'SetTextColor',
                'GetTextAlign', 'SetTextAlign', 'CreateFontA', 'SelectObject', 'DeleteObject', 'TextOutA'}
UNTRACED_WIN32 = {'GetProcAddress'}


# Messages real user32 sends a dialog that the stand-in's dialog manager
# never sends: WM_SETFONT (before WM_INITDIALOG), WM_NCDESTROY (after
# WM_DESTROY), and those of a window becoming the active one as a click
# gives a control the focus (WM_ACTIVATE, WM_ACTIVATEAPP, WM_NCACTIVATE,
# WM_QUERYNEWPALETTE, WM_CHANGEUISTATE, WM_UPDATEUISTATE, WM_QUERYUISTATE).
REAL_ONLY_MESSAGES = {0x30, 0x82, 0x06, 0x1C, 0x86, 0x30F, 0x127, 0x128, 0x129}


@rule('messages-only-real-user32-sends')
def real_only_messages(linux, windows):
    """A dialog procedure that does not handle a message asks for its
    context, then hands the message to oapiDefDialogProc: for the messages
    only real user32 sends, those two records are only in the Windows run."""
    t = windows['trace']
    kept, n, i = [], 0, 0
    while i < len(t):
        r = t[i]
        if (r.get('call') == 'oapiGetDialogContext' and i + 1 < len(t)
                and t[i + 1].get('call') == 'oapiDefDialogProc'
                and t[i + 1]['args'][1] in REAL_ONLY_MESSAGES):
            n += 2
            i += 2
            continue
        kept.append(r)
        i += 1
    return n, linux, dict(windows, trace=kept)


def close(a, b):
    if isinstance(a, float) and isinstance(b, float):
        return a == b or abs(a - b) <= 1e-12 * max(1.0, abs(a), abs(b))
    if isinstance(a, list) and isinstance(b, list):
        return len(a) == len(b) and all(close(x, y) for x, y in zip(a, b))
    if isinstance(a, dict) and isinstance(b, dict):
        return a.keys() == b.keys() and all(close(a[k], b[k]) for k in a)
    return a == b


@rule('host-maths-last-bits')
def host_maths(linux, windows):
    """The host's own trigonometry (MinGW's C library against glibc's)
    differs in the last bits: a trace record whose numbers differ by no more
    than 1e-12 (relative, absolute below 1) counts as equal."""
    n = 0
    lt, wt = list(linux['trace']), list(windows['trace'])
    for i in range(min(len(lt), len(wt))):
        if lt[i] != wt[i] and close(lt[i], wt[i]):
            wt[i] = lt[i]
            n += 1
    return n, linux, dict(windows, trace=wt)


def norm_text(s):
    s = s.replace('\r\n', '\n').replace('\r', '\n')
    s = s.replace('\\', '/')
    s = re.sub(r'\.(so|dll)\b', '.module', s)
    return s


def norm_json(v):
    if isinstance(v, str):
        return norm_text(v)
    if isinstance(v, list):
        return [norm_json(x) for x in v]
    if isinstance(v, dict):
        return {k: norm_json(x) for k, x in v.items()}
    return v


def load(d):
    out = {'rc': open(os.path.join(d, 'rc')).read().strip()}
    for name in ('saved.scn', 'log.txt'):
        p = os.path.join(d, name)
        out[name] = norm_text(open(p, encoding='latin-1').read()) if os.path.exists(p) else None
    p = os.path.join(d, 'trace.jsonl')
    out['trace'] = []
    if os.path.exists(p):
        for line in open(p, encoding='latin-1'):
            if line.strip():
                out['trace'].append(norm_record(json.loads(line)))
    return out


def norm_record(r):
    n = norm_json(r)
    # GetModuleFileNameA returns the length of the path it traces: with the
    # module's file name made alike, so is the length.
    if r.get('call') == 'GetModuleFileNameA' and len(r.get('args', [])) > 1 and isinstance(r['args'][1], str) \
            and r.get('ret') == len(r['args'][1]):
        n['ret'] = len(n['args'][1])
    return n


def main():
    rules_md, imports = sys.argv[1], sys.argv[2]
    # A Win32 function the DLLs import and Orbiter.exe does not trace would
    # leave its records in the Linux trace alone: the comparison could not
    # tell whether the DLLs call it as the .so modules do.
    untraced = sorted({l.strip() for l in open(imports) if l.strip()} - TRACED_WIN32 - UNTRACED_WIN32)
    if untraced:
        print('FAIL the DLLs import %s, which Orbiter.exe does not trace (windows/orbiter-exe/compare-runs.py, '
              'host/src/platform/windows/ImportTrace.cpp)' % ', '.join(untraced))
        return 1
    documented = set(re.findall(r'^### `([a-z0-9-]+)`', open(rules_md).read(), re.M))
    for name in RULES:
        if name not in documented:
            print('FAIL rule %s is not documented in %s' % (name, rules_md))
            return 1
    for name in documented - set(RULES):
        print('FAIL %s documents rule %s, which the comparison does not know' % (rules_md, name))
        return 1
    used = dict.fromkeys(RULES, 0)
    failures = 0
    records = 0
    for case in sys.argv[3:]:
        name = os.path.basename(case.rstrip('/'))
        linux, windows = load(os.path.join(case, 'linux')), load(os.path.join(case, 'windows'))
        for r, f in RULES.items():
            n, linux, windows = f(linux, windows)
            used[r] += n
        problems = []
        if linux['rc'] != windows['rc']:
            problems.append('exit code %s (Linux) vs %s (Windows)' % (linux['rc'], windows['rc']))
        for part in ('saved.scn', 'log.txt'):
            if (linux[part] is None) != (windows[part] is None):
                problems.append('%s: only the %s run wrote one' % (part, 'Linux' if windows[part] is None else 'Windows'))
            elif linux[part] != windows[part]:
                a, b = (linux[part] or '').split('\n'), (windows[part] or '').split('\n')
                at = next((i for i in range(max(len(a), len(b))) if i >= len(a) or i >= len(b) or a[i] != b[i]), 0)
                problems.append('%s differs from line %d: %r vs %r' % (
                    part, at + 1, a[at] if at < len(a) else None, b[at] if at < len(b) else None))
        lt, wt = linux['trace'], windows['trace']
        records += len(lt)
        if lt != wt:
            at = next((i for i in range(max(len(lt), len(wt))) if i >= len(lt) or i >= len(wt) or lt[i] != wt[i]))
            problems.append('trace differs at record %d of %d/%d:\n    Linux:   %s\n    Windows: %s' % (
                at + 1, len(lt), len(wt), json.dumps(lt[at]) if at < len(lt) else None,
                json.dumps(wt[at]) if at < len(wt) else None))
        if problems:
            failures += 1
            print('FAIL %s' % name)
            for p in problems:
                print('  ' + p)
        else:
            print('ok %s (%d trace records, save and log equal)' % (name, len(lt)))
    for r, n in used.items():
        if n == 0:
            print('FAIL rule %s matched nothing: remove it from the comparison and %s' % (r, rules_md))
            failures += 1
        else:
            print('rule %s: %d records' % (r, n))
    print('%d cases, %d trace records compared, %d failed' % (len(sys.argv) - 3, records, failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
