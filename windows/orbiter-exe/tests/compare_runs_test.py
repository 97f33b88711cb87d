#!/usr/bin/env python3
"""Tests of compare-runs.py, the comparison of the Linux and Windows runs.

Each test lays out runs as scripts/windows-runs.sh does (CASE/linux and
CASE/windows, each with trace.jsonl, saved.scn, log.txt, rc) and runs the
comparison with the project's own rules page (docs/windows-runs.md). Every
rule must match somewhere in a comparison, so each test compares its case
next to a base case in which each rule matches once.
"""
import copy
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.join(HERE, '..', 'compare-runs.py')
RULES_MD = os.path.join(HERE, '..', '..', '..', 'docs', 'windows-runs.md')
# Win32 functions the DLLs import: those Orbiter.exe traces, and GetProcAddress, which neither build traces.
IMPORTS = ['CheckDlgButton', 'GetDlgItem', 'GetModuleFileNameA', 'GetProcAddress', 'GetWindowTextA', 'MessageBeep',
           'SendDlgItemMessageA', 'SendMessageA', 'SetTextColor', 'SetWindowTextA', 'TextOutA', 'VerQueryValueA']
WM_SETFONT, WM_COMMAND = 0x30, 0x111


def rec(call, args, ret=0, t=0.0, vessel='Pad39A'):
    return {'t': t, 'vessel': vessel, 'call': call, 'args': args, 'ret': ret}


# The records of a run as both builds trace them.
COMMON = [
    rec('InitLib', ['ZelmarGRVKtower.so'], vessel=None),
    rec('oapiOpenFile', ['Vessels/Zelmar/ZELMAR project.cfg', 0, 1], 'Config/Vessels/Zelmar/ZELMAR project.cfg'),
    rec('GetSurfaceNormal', [], [0.25, -0.5, 0.8], t=1.0),
]
SAVED = 'BEGIN_SHIP\nPad39A:ZelmarGRVKtower1\n  STATUS Landed Earth\n  POS -80.6041 28.6083\nEND\n'
LOG = 'Module Modules/ZelmarGRVKtower.so .......... [Build 200818, API 160828]\nFinished\n'


def to_windows(trace):
    """A Linux trace as the Windows run writes it: DLL names, backslashes."""
    out = json.loads(json.dumps(trace).replace('.so', '.dll'))
    for r in out:
        r['args'] = [a.replace('/', '\\') if isinstance(a, str) and a.startswith('Vessels') else a for a in r['args']]
    return out


def crlf(text):
    return text.replace('\n', '\r\n')


def dialog_pair(msg):
    """What the control dialog's procedure traces for a message it does not handle."""
    return [rec('oapiGetDialogContext', ['dialog:166'], 1), rec('oapiDefDialogProc', ['dialog:166', msg, 0, 0])]


def base_case():
    """One case in which each rule matches once, and which passes."""
    common = copy.deepcopy(COMMON)
    linux = common
    windows = to_windows(common[:2]) + dialog_pair(WM_SETFONT) + to_windows(common[2:])
    # The last bits of the host's own trigonometry.
    windows[-1]['ret'] = [0.25, -0.5, 0.8 * (1 + 2e-16)]
    return {'linux': {'trace': linux, 'saved': SAVED, 'log': LOG, 'rc': 0},
            'windows': {'trace': windows, 'saved': crlf(SAVED), 'log': crlf(LOG.replace('.so', '.dll')), 'rc': 0}}


def plain_case():
    """Equal runs that no rule has anything to do with."""
    return {'linux': {'trace': copy.deepcopy(COMMON), 'saved': SAVED, 'log': LOG, 'rc': 0},
            'windows': {'trace': copy.deepcopy(COMMON), 'saved': SAVED, 'log': LOG, 'rc': 0}}


def write_case(top, name, case):
    for side, run in case.items():
        d = os.path.join(top, name, side)
        os.makedirs(d)
        with open(os.path.join(d, 'rc'), 'w') as f:
            f.write('%d\n' % run['rc'])
        # newline='' writes the texts' line ends as they are.
        if run.get('saved') is not None:
            with open(os.path.join(d, 'saved.scn'), 'w', newline='') as f:
                f.write(run['saved'])
        if run.get('log') is not None:
            with open(os.path.join(d, 'log.txt'), 'w', newline='') as f:
                f.write(run['log'])
        with open(os.path.join(d, 'trace.jsonl'), 'w', newline='') as f:
            end = '\r\n' if side == 'windows' else '\n'
            f.write(''.join(json.dumps(r) + end for r in run['trace']))
    return os.path.join(top, name)


class Comparison(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp()
        self.imports = os.path.join(self.work, 'imports.txt')
        with open(self.imports, 'w') as f:
            f.write('\n'.join(IMPORTS) + '\n')

    def tearDown(self):
        shutil.rmtree(self.work)

    def compare(self, cases, rules_md=RULES_MD, imports=None):
        """Runs the comparison on {name: case}; returns its exit code and output."""
        top = tempfile.mkdtemp(dir=self.work)
        dirs = [write_case(top, n, c) for n, c in cases.items()]
        if imports is not None:
            with open(self.imports, 'w') as f:
                f.write('\n'.join(imports) + '\n')
        r = subprocess.run([sys.executable, TOOL, rules_md, self.imports] + dirs, capture_output=True, text=True)
        self.assertEqual(r.stderr, '')
        return r.returncode, r.stdout

    def verdict(self, out, name):
        """The case's own lines of the output: its verdict and its problems."""
        lines = out.split('\n')
        start = next(i for i, l in enumerate(lines) if re.match(r'^(ok|FAIL) %s\b' % re.escape(name), l))
        end = start + 1
        while end < len(lines) and lines[end].startswith('  '):
            end += 1
        return '\n'.join(lines[start:end])

    def check_table(self, table):
        """Each row: a name, how it changes the plain case, and None (the
        runs count as equal) or a text the failure must show."""
        for name, change, failure in table:
            with self.subTest(name):
                case = plain_case()
                change(case['linux'], case['windows'])
                rc, out = self.compare({'base': base_case(), name: case})
                got = self.verdict(out, name)
                if failure is None:
                    self.assertEqual(rc, 0, out)
                    self.assertTrue(got.startswith('ok %s' % name), out)
                else:
                    self.assertEqual(rc, 1, out)
                    self.assertTrue(got.startswith('FAIL %s' % name), out)
                    self.assertIn(failure, got)
                    self.assertIn('1 failed', out)

    def test_base_case_passes_with_each_rule_once(self):
        rc, out = self.compare({'base': base_case()})
        self.assertEqual(rc, 0, out)
        self.assertIn('ok base (3 trace records, save and log equal)', out)
        self.assertIn('rule messages-only-real-user32-sends: 2 records', out)
        self.assertIn('rule host-maths-last-bits: 1 records', out)
        self.assertIn('1 cases, 3 trace records compared, 0 failed', out)

    def test_only_line_ends_module_names_and_separators_are_made_alike(self):
        def setw(part, text):
            return lambda l, w: w.__setitem__(part, text)
        self.check_table([
            ('crlf-save', setw('saved', crlf(SAVED)), None),
            ('cr-log', setw('log', LOG.replace('\n', '\r')), None),
            ('dll-backslash-log', setw('log', LOG.replace('Modules/ZelmarGRVKtower.so', 'Modules\\ZelmarGRVKtower.dll')),
             None),
            ('windows-trace', lambda l, w: w.__setitem__('trace', to_windows(l['trace'])), None),
            # The length of a module's path follows its file name.
            ('module-path-length', lambda l, w: [
                t['trace'].insert(1, rec('GetModuleFileNameA', [m, 'Modules/' + m, 260], len('Modules/' + m), vessel=None))
                for t, m in ((l, 'ZelmarGRVKtower.so'), (w, 'ZelmarGRVKtower.dll'))], None),
            ('module-path-other-length', lambda l, w: [
                t['trace'].insert(1, rec('GetModuleFileNameA', [m, 'Modules/' + m, 260], n, vessel=None))
                for t, m, n in ((l, 'ZelmarGRVKtower.so', 26), (w, 'ZelmarGRVKtower.dll', 26))],
             'trace differs at record 2 of 4/4'),
            ('number-written-otherwise', setw('saved', SAVED.replace('28.6083', '28.60830')),
             "saved.scn differs from line 4: '  POS -80.6041 28.6083' vs '  POS -80.6041 28.60830'"),
            ('blank-at-line-end', setw('saved', SAVED.replace('Earth\n', 'Earth \n')), 'saved.scn differs from line 3'),
            ('no-last-line-end', setw('saved', SAVED[:-1]), 'saved.scn differs from line 6'),
            ('extra-empty-line', setw('log', LOG + '\n'), "log.txt differs from line 4: None vs ''"),
            ('letter-case', setw('log', LOG.replace('ZelmarGRVKtower.so', 'zelmargrvktower.dll')),
             'log.txt differs from line 1'),
            ('other-ending', setw('log', LOG.replace('.so', '.exe')), 'log.txt differs from line 1'),
            ('dll-inside-a-word', setw('log', LOG.replace('.so ', '.dllx ')), 'log.txt differs from line 1'),
            ('trace-text', lambda l, w: w['trace'][1]['args'].__setitem__(0, 'Vessels/Zelmar/ZELMAR Project.cfg'),
             'trace differs at record 2 of 3/3'),
        ])

    def test_each_rule_takes_in_its_difference_and_no_other(self):
        def add(side, records, at=1):
            return lambda l, w: (l if side == 'linux' else w)['trace'].__setitem__(slice(at, at), records)

        def ret(side, value):
            return lambda l, w: (l if side == 'linux' else w)['trace'][2].__setitem__('ret', value)
        self.check_table([
            # The DLLs' Win32 calls, which both builds trace, are compared
            # as the host API's are: no rule takes in a difference of theirs.
            ('gdi-call-both-ways', lambda l, w: [t['trace'].insert(1, rec('SetTextColor', ['hud', 9868950], 16777215))
                                                 for t in (l, w)], None),
            ('gdi-call-only-in-linux', add('linux', [rec('SetTextColor', ['hud', 9868950], 16777215)]),
             'trace differs at record 2 of 4/3'),
            ('call-on-another-window-only-in-linux', add('linux', [rec('CheckDlgButton', ['window:3', 1001, 1], 1)]),
             'trace differs at record 2 of 4/3'),
            ('dialog-call-both-ways', lambda l, w: [t['trace'].insert(1, rec('CheckDlgButton', ['dialog:166', 1001, 1], 1))
                                                    for t in (l, w)], None),
            ('dialog-call-only-in-linux', add('linux', [rec('CheckDlgButton', ['dialog:166', 1001, 1], 1)]),
             'trace differs at record 2 of 4/3'),
            ('control-call-only-in-linux', add('linux', [rec('SetWindowTextA', ['dialog:166/1019', '5.0'], 1)]),
             'trace differs at record 2 of 4/3'),
            ('page-call-only-in-linux', add('linux', [rec('GetDlgItem', ['page:174', 1014], 'page:174/1014')]),
             'trace differs at record 2 of 4/3'),
            ('page-control-call-only-in-linux', add('linux', [rec('GetWindowTextA', ['page:174/1014', '6.0', 16], 3)]),
             'trace differs at record 2 of 4/3'),
            # And these wherever they are made.
            ('version-call-only-in-linux', add('linux', [rec('VerQueryValueA', ['block', '\\', None, 52], 1)]),
             'trace differs at record 2 of 4/3'),
            ('beep-only-in-linux', add('linux', [rec('MessageBeep', [4294967295], 1)]), 'trace differs at record 2 of 4/3'),
            ('editor-call-only-in-linux',
             add('linux', [rec('SendMessageA', ['editor', 1024, 2, {'ResId': 174, 'btnlabel': 'Main tower'}], 1)]),
             'trace differs at record 2 of 4/3'),
            ('dialog-call-other-result', lambda l, w: [t['trace'].insert(1, rec('IsDlgButtonChecked', ['dialog:166', 1023], r))
                                                       for t, r in ((l, 0), (w, 1))], 'trace differs at record 2 of 4/4'),
            ('other-call-in-linux', add('linux', [rec('GetDlgItem', ['dialog:166', 1001], 1)]),
             'trace differs at record 2 of 4/3'),
            ('imported-win32-in-windows', add('windows', [rec('TextOutA', ['hdc', 1, 2, 'x', 1], 1)]),
             'trace differs at record 2 of 3/4'),
            # The messages only real user32 sends, handed on by the procedure: Windows only.
            ('real-only-message', add('windows', dialog_pair(0x82)), None),
            ('two-real-only-messages', add('windows', dialog_pair(0x86) + dialog_pair(0x06)), None),
            ('other-message', add('windows', dialog_pair(WM_COMMAND)), 'trace differs at record 2 of 3/5'),
            ('real-only-message-in-linux', add('linux', dialog_pair(WM_SETFONT)), 'trace differs at record 2 of 5/3'),
            ('lone-default-call', add('windows', dialog_pair(WM_SETFONT)[1:]), 'trace differs at record 2 of 3/4'),
            # The last bits of the host's maths: relative 1e-12, absolute below 1.
            ('last-bits', ret('windows', [0.25, -0.5, 0.8 + 5e-13]), None),
            ('last-bits-near-zero', ret('windows', [0.25, -0.5 + 4e-13, 0.8]), None),
            ('last-bits-large', ret('windows', [0.25, -0.5, 4e6 * (1 + 5e-13)]), 'trace differs at record 3'),
            ('more-than-last-bits', ret('windows', [0.25, -0.5, 0.8 + 1e-10]), 'trace differs at record 3 of 3/3'),
            ('near-number-other-text', lambda l, w: w['trace'][2].update(ret=[0.25, -0.5, 0.8 + 1e-13], call='X'),
             'trace differs at record 3 of 3/3'),
            ('number-for-text', ret('windows', [0.25, -0.5, '0.8']), 'trace differs at record 3 of 3/3'),
            ('last-bits-in-save', lambda l, w: w.__setitem__('saved', SAVED.replace('28.6083', '28.608300000000001')),
             'saved.scn differs from line 4'),
        ])

    def test_real_differences_fail(self):
        def setw(part, value):
            return lambda l, w: w.__setitem__(part, value)
        self.check_table([
            ('exit-code', setw('rc', 3), 'exit code 0 (Linux) vs 3 (Windows)'),
            ('no-save', setw('saved', None), 'saved.scn: only the Linux run wrote one'),
            ('log-line', setw('log', LOG.replace('Finished', 'Trap ?GetSize@VESSEL@@QBENXZ')),
             "log.txt differs from line 2: 'Finished' vs 'Trap ?GetSize@VESSEL@@QBENXZ'"),
            ('trace-value', lambda l, w: w['trace'][1].__setitem__('ret', 'Config/Vessels/Zelmar/other.cfg'),
             'trace differs at record 2 of 3/3'),
            ('trace-shorter', lambda l, w: w['trace'].pop(), 'trace differs at record 3 of 3/2'),
            ('trace-vessel', lambda l, w: w['trace'][2].__setitem__('vessel', 'Pad39A_t2'),
             'trace differs at record 3 of 3/3'),
        ])

    def test_a_rule_that_matches_nothing_fails(self):
        rc, out = self.compare({'plain': plain_case()})
        self.assertEqual(rc, 1, out)
        self.assertIn('ok plain', out)
        for rule in ('messages-only-real-user32-sends', 'host-maths-last-bits'):
            self.assertIn('FAIL rule %s matched nothing' % rule, out)
        self.assertIn('1 cases, 3 trace records compared, 2 failed', out)

    def test_an_import_orbiter_exe_does_not_trace_fails(self):
        rc, out = self.compare({'base': base_case()}, imports=IMPORTS + ['GetDC', 'BitBlt'])
        self.assertEqual(rc, 1, out)
        self.assertIn('FAIL the DLLs import BitBlt, GetDC, which Orbiter.exe does not trace', out)

    def test_the_rules_page_and_the_comparison_name_the_same_rules(self):
        page = open(RULES_MD).read()
        names = re.findall(r'^### `([a-z0-9-]+)`', page, re.M)
        self.assertEqual(len(names), 2)
        for name in names:
            with self.subTest(missing=name):
                cut = os.path.join(self.work, 'cut.md')
                with open(cut, 'w') as f:
                    f.write(re.sub(r'^### `%s`' % name, '### %s, gone' % name, page, flags=re.M))
                rc, out = self.compare({'base': base_case()}, cut)
                self.assertEqual(rc, 1, out)
                self.assertIn('FAIL rule %s is not documented in %s' % (name, cut), out)
        extra = os.path.join(self.work, 'extra.md')
        with open(extra, 'w') as f:
            f.write(page + '\n### `numbers-of-the-c-library`\nmsvcrt reads numbers otherwise.\n')
        rc, out = self.compare({'base': base_case()}, extra)
        self.assertEqual(rc, 1, out)
        self.assertIn('FAIL %s documents rule numbers-of-the-c-library, which the comparison does not know' % extra,
                      out)


if __name__ == '__main__':
    unittest.main()
