#!/usr/bin/env python3
"""Tests of msvc-slots.py, the check that a class Orbiter.exe hands to the
DLLs has the Visual C++ vtable of the simulator's class it stands for.

A pad in miniature, built with MinGW g++ as Orbiter.exe's sources are, is
checked against a slot table in miniature: declared in the table's order it
passes; each way its slots can drift from the table fails, with the words
that name the slot.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from mingw_tools import mingw

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.join(HERE, '..', 'msvc-slots.py')

TABLE = """\
# a slot table in the form of windows/tests/abi/orbiter-2016-abi.txt
size oapi::Pad 8
slot oapi::Pad 0 ~Pad() [scalar deleting]
slot oapi::Pad 1 SetColour(DWORD)
slot oapi::Pad 2 SetFont(oapi::Font *) const
slot oapi::Pad 3 Lines(const oapi::IV *, const int *, const int)
"""

SLOTS = [
    'virtual void *Delete(unsigned flags) { if (flags & 1) delete this; return this; }',
    'virtual DWORD SetColour(DWORD c) { return c; }',
    'virtual oapi::Font *SetFont(oapi::Font *f) const { return f; }',
    'virtual void Lines(const oapi::IV *, const int *, const int) {}',
]

SOURCE = """\
typedef unsigned long DWORD;
namespace oapi { struct Font; struct IV { long x, y; }; }
namespace {
class MiniPad final {
public:
%s
    void *surf = nullptr;
};
}  // namespace
void *MakePad() { return new MiniPad; }
"""


class MsvcSlots(unittest.TestCase):
    # How the slots are changed, and the words of the fault.
    DRIFTS = [
        ('two slots swapped', [SLOTS[0], SLOTS[2], SLOTS[1], SLOTS[3]], 'slot 1 is SetFont'),
        ('a parameter of another type', [SLOTS[0], 'virtual DWORD SetColour(int c) { return c; }'] + SLOTS[2:],
         'slot 1 is SetColour(int)'),
        ('const dropped', SLOTS[:2] + ['virtual oapi::Font *SetFont(oapi::Font *f) { return f; }', SLOTS[3]],
         'slot 2 is SetFont(oapi::Font*), oapi::Pad has SetFont(oapi::Font*) const'),
        ('a parameter missing', SLOTS[:3] + ['virtual void Lines(const oapi::IV *, const int *) {}'],
         'slot 3 is Lines(oapi::IVconst*, intconst*)'),
        ('the destructor slot without its flags', ['virtual void *Delete() { return this; }'] + SLOTS[1:],
         'slot 0 is Delete(), oapi::Pad has (unsigned int)'),
        # GCC gives a virtual destructor two slots, Visual C++ one.
        ('a virtual destructor', ['virtual ~MiniPad() {}'] + SLOTS[1:], 'MiniPad has 5 slots, oapi::Pad 4'),
        ('a slot more', SLOTS + ['virtual void More() {}'], 'MiniPad has 5 slots, oapi::Pad 4'),
    ]

    @classmethod
    def setUpClass(cls):
        cls.gxx, cls.nm, cls.cxxfilt = mingw('i686-w64-mingw32')
        cls.work = tempfile.mkdtemp()
        cls.table = os.path.join(cls.work, 'abi.txt')
        with open(cls.table, 'w') as f:
            f.write(TABLE)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def check(self, slots, name):
        src = os.path.join(self.work, name + '.cpp')
        obj = os.path.join(self.work, name + '.o')
        dump = os.path.join(self.work, name + '.class')
        with open(src, 'w') as f:
            f.write(SOURCE % '\n'.join('    ' + s for s in slots))
        subprocess.run([self.gxx, '-std=c++17', '-c', src, '-o', obj, '-fdump-lang-class=' + dump], check=True)
        r = subprocess.run([sys.executable, TOOL, self.table, dump, self.nm, self.cxxfilt, obj, 'MiniPad=oapi::Pad'],
                           capture_output=True, text=True)
        return r.returncode, r.stdout + r.stderr

    def test_the_table_order_passes(self):
        rc, out = self.check(SLOTS, 'sound')
        self.assertEqual(rc, 0, out)
        self.assertIn('4 slots as Visual C++ lays them out', out)

    def test_each_drift_fails(self):
        for i, (what, slots, words) in enumerate(self.DRIFTS):
            with self.subTest(what=what):
                rc, out = self.check(slots, 'drift%d' % i)
                self.assertEqual(rc, 1, out)
                self.assertIn(words, out)

    def test_a_class_unknown_to_the_table_or_the_dump_fails(self):
        self.check(SLOTS, 'sound')
        for pair, words in (('MiniPad=oapi::Other', 'the table has no slots of oapi::Other'),
                            ('OtherPad=oapi::Pad', 'the class dump has no vtable of OtherPad')):
            with self.subTest(pair=pair):
                r = subprocess.run([sys.executable, TOOL, self.table, os.path.join(self.work, 'sound.class'), self.nm,
                                    self.cxxfilt, os.path.join(self.work, 'sound.o'), pair],
                                   capture_output=True, text=True)
                self.assertEqual(r.returncode, 1)
                self.assertIn(words, r.stderr)


if __name__ == '__main__':
    unittest.main()
