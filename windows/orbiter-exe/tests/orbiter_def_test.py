#!/usr/bin/env python3
"""Tests of orbiter-def.py, the maker of Orbiter.exe's export table.

The whole tool runs on a host library in miniature (fixtures/Gauge.cpp,
built with MinGW g++) and a short export list (fixtures/exports.txt; for the
x64 edition x86_64 MinGW and fixtures/exports-x64.txt): each
Visual C++ name must be bound to the GNU definition of the same
declaration, to glue where the two ABIs differ, or to a trap. The
declaration matching is also tried on its own, on readings of both
demanglers.
"""
import importlib.util
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from mingw_tools import mingw, tool

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.join(HERE, '..', 'orbiter-def.py')
FIXTURES = os.path.join(HERE, 'fixtures')

spec = importlib.util.spec_from_file_location('orbiter_def', TOOL)
orbiter_def = importlib.util.module_from_spec(spec)
spec.loader.exec_module(orbiter_def)


class DeclarationKeys(unittest.TestCase):
    """llvm-undname's reading of a Visual C++ name and c++filt's of a GNU
    name must give one key for one declaration, and different keys for
    different ones."""

    SAME = [
        ('public: double __thiscall VESSEL::GetSize(void) const', 'VESSEL::GetSize() const'),
        ('public: void __thiscall VESSEL::SetSize(double)', 'VESSEL::SetSize(double)'),
        # Top-level const of a parameter is not part of the GNU name.
        ('public: void __thiscall A::F(char const *const)', 'A::F(char const*)'),
        ('public: int __thiscall A::F(struct VECTOR3 const &, class B *)', 'A::F(VECTOR3 const&, B*)'),
        ('unsigned __int64 __cdecl F(__int64)', 'F(long long)'),
        ('public: static class A * __cdecl A::Make(int)', 'A::Make(int)'),
        ('public: virtual void __thiscall A::clbkF(union U *)', 'A::clbkF(U*)'),
        ('protected: __thiscall oapi::Brush::Brush(unsigned long)', 'oapi::Brush::Brush(unsigned long)'),
        ('public: void __thiscall A::F(double (__cdecl *)(double, double *)) const', 'A::F(double (*)(double, double*)) const'),
        ('void *const __cdecl F(char const *, void (__cdecl *)(void *, bool))', 'F(char const*, void (*)(void*, bool))'),
        ('void __cdecl F(class std::vector<int, class std::allocator<int>> *, int)',
         'F(std::vector<int, std::allocator<int> >*, int)'),
    ]
    DIFFERENT = [
        # const and plain members are overloads.
        ('public: double __thiscall A::F(void)', 'A::F() const'),
        ('public: void __thiscall A::F(float)', 'A::F(double)'),
        # A pointer to const is another type than a pointer.
        ('public: void __thiscall A::F(char *)', 'A::F(char const*)'),
        ('public: void __thiscall A::F(int, int)', 'A::F(int)'),
        ('public: void __thiscall A::F(int)', 'B::F(int)'),
        ('void __cdecl F(int &)', 'F(int)'),
    ]

    def test_one_declaration_one_key(self):
        for msvc, gnu in self.SAME:
            with self.subTest(msvc=msvc):
                self.assertEqual(orbiter_def.msvc_key(msvc)[0], orbiter_def.gnu_key(gnu))

    def test_other_declarations_other_keys(self):
        for msvc, gnu in self.DIFFERENT:
            with self.subTest(msvc=msvc):
                self.assertNotEqual(orbiter_def.msvc_key(msvc)[0], orbiter_def.gnu_key(gnu))

    def test_convention_and_result(self):
        self.assertEqual(orbiter_def.msvc_key('public: struct VECTOR3 __thiscall A::F(int) const')[1:],
                         ('struct VECTOR3', 'thiscall'))
        self.assertEqual(orbiter_def.msvc_key('struct VECTOR3 __cdecl F(void)')[1:], ('struct VECTOR3', 'cdecl'))
        self.assertEqual(orbiter_def.msvc_key('public: struct VECTOR3 * __thiscall A::F(void)')[1:],
                         ('struct VECTOR3 *', 'thiscall'))


class ExportTable(unittest.TestCase):
    """The tool end to end, on the miniature library."""

    # Visual C++ name -> what the .def binds it to: a GNU name (an alias of
    # the definition), 'ctor' and 'sret' (glue), or 'trap'.
    EXPECTED = {
        '??0Gauge@@QAE@N@Z': 'ctor',
        '?Scale@Gauge@@QBENXZ': '_ZNK5Gauge5ScaleEv',
        # The plain overload of a const member the library does not define.
        '?Scale@Gauge@@QAENXZ': 'trap',
        '?SetScale@Gauge@@QAEXN@Z': '_ZN5Gauge8SetScaleEd',
        # SetScale(float): only SetScale(double) is defined.
        '?SetScale@Gauge@@QAEXM@Z': 'trap',
        '?SetName@Gauge@@QAEXQBD@Z': '_ZN5Gauge7SetNameEPKc',
        '?Pointer@Gauge@@QBE?AUVec3@@XZ': 'sret',
        # However small: GCC returns it in registers, a Visual C++ member through an address.
        '?Span@Gauge@@QBE?AUPair@@XZ': 'sret',
        # A static member is a free function to both compilers.
        '?Unit@Gauge@@SA?AUPair@@XZ': '_ZN5Gauge4UnitEv',
        '?Count@Gauge@@QBEHPBUVec3@@H@Z': '_ZNK5Gauge5CountEPK4Vec3i',
        '?Near@Gauge@@QBE_NABUVec3@@@Z': '_ZNK5Gauge4NearERK4Vec3',
        '?Make@Gauge@@SAPAV1@H@Z': '_ZN5Gauge4MakeEi',
        '?Draw@Gauge@@UAEXXZ': '_ZN5Gauge4DrawEv',
        '??0Dial@ui@@QAE@PAVGauge@@@Z': 'ctor',
        # A pointer to a structure is returned in EAX by both compilers.
        '?Face@Dial@ui@@QAEPAUVec3@@XZ': '_ZN2ui4Dial4FaceEv',
        '?Origin@Dial@ui@@QAE?AUVec3@@H@Z': 'sret',
        # A free (cdecl) function returning a structure agrees in both ABIs.
        '?MakeVec@@YA?AUVec3@@NNN@Z': '_Z7MakeVecddd',
        '?Ticks@@YA_KXZ': '_Z5Ticksv',
        '?Gone@@YAXXZ': 'trap',
    }

    # The edition: MinGW's target, the export list, orbiter-def.py's options.
    MINGW = 'i686-w64-mingw32'
    EXPORTS = 'exports.txt'
    OPTIONS = []

    @classmethod
    def setUpClass(cls):
        cls.gxx, nm, cxxfilt = mingw(cls.MINGW)
        undname = tool('llvm-undname-14', 'llvm-undname')
        cls.work = tempfile.mkdtemp()
        lib = os.path.join(cls.work, 'Gauge.o')
        subprocess.run([cls.gxx, '-O1', '-c', os.path.join(FIXTURES, 'Gauge.cpp'), '-o', lib], check=True)
        cls.def_file = os.path.join(cls.work, 'Orbiter.def')
        cls.glue = os.path.join(cls.work, 'Glue.cpp')
        out = subprocess.run([sys.executable, TOOL] + cls.OPTIONS + [os.path.join(FIXTURES, cls.EXPORTS), undname, nm, cxxfilt,
                              cls.def_file, cls.glue, lib], capture_output=True, text=True, check=True)
        cls.summary = out.stdout
        lines = open(cls.def_file).read().split('\n')
        cls.head = lines[:2]
        cls.bound = dict(l.split('=', 1) for l in lines[2:] if l)
        cls.glue_text = open(cls.glue).read()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def glue_line(self, symbol):
        found = [l for l in self.glue_text.split('\n') if re.search(r'\b%s\(' % symbol, l)]
        self.assertEqual(len(found), 1, symbol)
        return found[0]

    def test_every_name_bound_as_its_declaration_asks(self):
        self.assertEqual(self.head, ['NAME Orbiter.exe', 'EXPORTS'])
        self.assertEqual(set(self.bound), set(self.EXPECTED))
        for name, want in self.EXPECTED.items():
            with self.subTest(name=name):
                got = self.bound[name]
                if want in ('ctor', 'sret', 'trap'):
                    self.assertRegex(got, r'^zelmar_%s_\d+$' % want)
                else:
                    self.assertEqual(got, want)
        kinds = [w if w in ('ctor', 'sret', 'trap') else 'alias' for w in self.EXPECTED.values()]
        self.assertIn('%d aliases, %d wrappers, %d traps' % (
            kinds.count('alias'), kinds.count('ctor') + kinds.count('sret'), kinds.count('trap')), self.summary)

    def test_glue_of_each_kind(self):
        # Constructors return `this`, as Visual C++'s do.
        self.assertIn('Gauge *%s(Gauge *self, double a0) { return new (self) Gauge(a0); }'
                      % self.bound['??0Gauge@@QAE@N@Z'], self.glue_line(self.bound['??0Gauge@@QAE@N@Z']))
        self.assertIn('ui::Dial *%s(ui::Dial *self, Gauge * a0) { return new (self) ui::Dial(a0); }'
                      % self.bound['??0Dial@ui@@QAE@PAVGauge@@@Z'],
                      self.glue_line(self.bound['??0Dial@ui@@QAE@PAVGauge@@@Z']))
        # Struct results: `this` first (ECX), then the result's address, then the arguments.
        self.assertIn('Vec3 *%s(const Gauge *self, Vec3 *out) { *out = self->Pointer(); return out; }'
                      % self.bound['?Pointer@Gauge@@QBE?AUVec3@@XZ'],
                      self.glue_line(self.bound['?Pointer@Gauge@@QBE?AUVec3@@XZ']))
        self.assertIn('Vec3 *%s(ui::Dial *self, Vec3 *out, int a0) { *out = self->Origin(a0); return out; }'
                      % self.bound['?Origin@Dial@ui@@QAE?AUVec3@@H@Z'],
                      self.glue_line(self.bound['?Origin@Dial@ui@@QAE?AUVec3@@H@Z']))
        for name in ('??0Gauge@@QAE@N@Z', '?Pointer@Gauge@@QBE?AUVec3@@XZ'):
            self.assertIn('__attribute__((thiscall))', self.glue_line(self.bound[name]))
        # Each trap names its export, and only its own.
        for name, want in self.EXPECTED.items():
            if want == 'trap':
                self.assertIn('{ ZelmarTrap("%s"); }' % name, self.glue_line(self.bound[name]))

    def test_glue_compiles_against_the_declarations(self):
        inc = os.path.join(self.work, 'include')
        os.makedirs(inc, exist_ok=True)
        # The glue includes the API headers by their names; here they are the miniature's.
        with open(os.path.join(inc, 'OrbiterAPI.h'), 'w') as f:
            f.write('#include "%s"\n' % os.path.join(FIXTURES, 'Gauge.h'))
        open(os.path.join(inc, 'VesselAPI.h'), 'w').close()
        obj = os.path.join(self.work, 'Glue.o')
        r = subprocess.run([self.gxx, '-std=c++17', '-Wall', '-Werror', '-I', inc, '-c', self.glue, '-o', obj],
                           capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, r.stderr)


class ExportTableX64(ExportTable):
    """The same on the x64 edition (x86_64 MinGW, --x64): GNU names
    without the leading underscore, one calling convention, and the result
    of a Visual C++ member at the address after `this`."""

    MINGW = 'x86_64-w64-mingw32'
    EXPORTS = 'exports-x64.txt'
    OPTIONS = ['--x64']
    EXPECTED = {
        '??0Gauge@@QEAA@N@Z': 'ctor',
        '?Scale@Gauge@@QEBANXZ': '_ZNK5Gauge5ScaleEv',
        '?Scale@Gauge@@QEAANXZ': 'trap',
        '?SetScale@Gauge@@QEAAXN@Z': '_ZN5Gauge8SetScaleEd',
        '?SetScale@Gauge@@QEAAXM@Z': 'trap',
        '?SetName@Gauge@@QEAAXQEBD@Z': '_ZN5Gauge7SetNameEPKc',
        '?Pointer@Gauge@@QEBA?AUVec3@@XZ': 'sret',
        # GCC returns the 8 bytes in RAX; Visual C++ members through RDX.
        '?Span@Gauge@@QEBA?AUPair@@XZ': 'sret',
        # Static: RAX in both.
        '?Unit@Gauge@@SA?AUPair@@XZ': '_ZN5Gauge4UnitEv',
        '?Count@Gauge@@QEBAHPEBUVec3@@H@Z': '_ZNK5Gauge5CountEPK4Vec3i',
        '?Near@Gauge@@QEBA_NAEBUVec3@@@Z': '_ZNK5Gauge4NearERK4Vec3',
        '?Make@Gauge@@SAPEAV1@H@Z': '_ZN5Gauge4MakeEi',
        '?Draw@Gauge@@UEAAXXZ': '_ZN5Gauge4DrawEv',
        '??0Dial@ui@@QEAA@PEAVGauge@@@Z': 'ctor',
        '?Face@Dial@ui@@QEAAPEAUVec3@@XZ': '_ZN2ui4Dial4FaceEv',
        '?Origin@Dial@ui@@QEAA?AUVec3@@H@Z': 'sret',
        # Free functions: the address in RCX for both (24 bytes).
        '?MakeVec@@YA?AUVec3@@NNN@Z': '_Z7MakeVecddd',
        '?Ticks@@YA_KXZ': '_Z5Ticksv',
        '?Gone@@YAXXZ': 'trap',
    }

    def test_glue_of_each_kind(self):
        self.assertIn('Gauge *%s(Gauge *self, double a0) { return new (self) Gauge(a0); }'
                      % self.bound['??0Gauge@@QEAA@N@Z'], self.glue_line(self.bound['??0Gauge@@QEAA@N@Z']))
        # `this` first (RCX), the result's address next (RDX), then the arguments.
        self.assertIn('Pair *%s(const Gauge *self, Pair *out) { *out = self->Span(); return out; }'
                      % self.bound['?Span@Gauge@@QEBA?AUPair@@XZ'],
                      self.glue_line(self.bound['?Span@Gauge@@QEBA?AUPair@@XZ']))
        self.assertIn('Vec3 *%s(ui::Dial *self, Vec3 *out, int a0) { *out = self->Origin(a0); return out; }'
                      % self.bound['?Origin@Dial@ui@@QEAA?AUVec3@@H@Z'],
                      self.glue_line(self.bound['?Origin@Dial@ui@@QEAA?AUVec3@@H@Z']))
        self.assertNotIn('thiscall', self.glue_text)


if __name__ == '__main__':
    unittest.main()
