#!/usr/bin/env python3
"""Writes Orbiter.exe's export table and its generated glue.

  orbiter-def.py [--x64] EXPORTS UNDNAME NM CXXFILT OUT.def OUT.cpp LIBRARY...

EXPORTS lists the simulator's decorated (Visual C++) names, one a line. Each
is matched with the host's own definition of the same declaration (its GNU
name, found with NM and CXXFILT in the LIBRARYs); the .def exports the
Visual C++ name as an alias of it. Two kinds need glue (OUT.cpp): Visual
C++ constructors return `this`, GCC's return nothing; and a thiscall member
returning a structure takes its result address and `this` the other way
round. --x64: the names and the host are the x64 edition's (no leading
underscore on GNU names, one calling convention): there a Visual C++
instance member returns every class, structure or union through the address
that follows `this`, whatever its size, where GCC puts the address first, or
returns a small one in RAX; such members get glue too. Every name the host does not define is bound to a trap of its own,
which names it and ends the program with exit code 3.
"""
import re
import subprocess
import sys


def run(cmd, text):
    return subprocess.run(cmd, input=text, capture_output=True, text=True, check=True).stdout


def split_params(s):
    out, depth, cur = [], 0, ''
    for ch in s:
        if ch in '(<':
            depth += 1
        elif ch in ')>':
            depth -= 1
        if ch == ',' and depth == 0:
            out.append(cur)
            cur = ''
        else:
            cur += ch
    if cur.strip():
        out.append(cur)
    return out


def norm_type(t):
    t = re.sub(r'\b(struct|class|union|enum)\s+', '', t)
    # Calling conventions: Visual C++ writes __stdcall, c++filt stdcall.
    t = re.sub(r'(\b|__)(cdecl|stdcall|thiscall|ptr32)\b', '', t)
    t = t.replace('__int64', 'long long')
    t = re.sub(r'\s+', '', t)
    # Top-level const of a by-value parameter is not part of a GNU name.
    t = re.sub(r'\*const$', '*', t)
    if t.startswith('const') and not re.search(r'[*&]', t):
        t = t[5:]
    # "X const*" and "const X*" alike.
    t = re.sub(r'^const([A-Za-z_:][A-Za-z_0-9:]*)', r'\1const', t)
    return t


def key_of(qual, params, const):
    ps = [norm_type(p) for p in split_params(params)]
    if ps == ['void']:
        ps = []
    return '%s(%s)%s' % (qual, ','.join(ps), 'const' if const else '')


def outer_parens(s):
    """The index of the '(' that opens the parameter list ending at the last ')'."""
    end = s.rstrip().rfind(')')
    depth = 0
    for i in range(end, -1, -1):
        if s[i] == ')':
            depth += 1
        elif s[i] == '(':
            depth -= 1
            if depth == 0:
                return i, end
    raise ValueError(s)


def msvc_key(dem):
    m = re.match(r'^(public|private|protected): ', dem)
    if m:
        dem = dem[m.end():]
    dem = re.sub(r'^(virtual|static) ', '', dem)
    const = bool(re.search(r'\)\s*const\s*$', dem))
    body = re.sub(r'\s*const\s*$', '', dem) if const else dem
    # Data (a class's vftable) has no parameter list.
    if ')' not in body:
        return None
    op, cl = outer_parens(body)
    head, params = body[:op], body[op + 1:cl]
    cc = re.search(r'__(thiscall|cdecl|stdcall) ', head)
    if not cc:
        return None
    qual = head[cc.end():].strip()
    ret = head[:cc.start()].strip()
    return key_of(qual, params, const), ret, cc.group(1)


def gnu_key(dem):
    const = bool(re.search(r'\)\s*const\s*$', dem))
    body = re.sub(r'\s*const\s*$', '', dem) if const else dem
    if '(' not in body:
        return None
    op, cl = outer_parens(body)
    qual, params = body[:op].strip(), body[op + 1:cl]
    return key_of(qual, params, const)


def main():
    args = sys.argv[1:]
    x64 = bool(args) and args[0] == '--x64'
    if x64:
        args = args[1:]
    exports_file, undname, nm, cxxfilt, out_def, out_cpp = args[:6]
    libs = args[6:]
    names = [l.strip() for l in open(exports_file) if l.strip() and not l.startswith('#')]
    dem = run([undname], '\n'.join(names) + '\n').split('\n')
    # llvm-undname echoes each name, then its reading, then a blank line.
    readings = {}
    i = 0
    while i < len(dem):
        if dem[i] in names and i + 1 < len(dem):
            readings[dem[i]] = dem[i + 1]
            i += 2
        else:
            i += 1

    prefix = '' if x64 else '_'
    # x86: members are __thiscall; x64: one convention, which the readings
    # call __cdecl for members and free functions alike.
    member_cc = 'cdecl' if x64 else 'thiscall'
    glue_cc = '' if x64 else '__attribute__((thiscall)) '
    gnu = {}
    for lib in libs:
        syms = []
        for line in run([nm, '-g', '--defined-only', lib], '').split('\n'):
            parts = line.split()
            if len(parts) == 3 and parts[1] in 'TtWw' and parts[2].startswith(prefix + '_Z'):
                syms.append(parts[2])
        # The i686 Windows ABI puts an underscore before every name; the
        # target's c++filt takes it off, the .def names the symbol without it.
        for sym, d in zip(syms, run([cxxfilt], '\n'.join(syms) + '\n').split('\n')):
            s = sym[len(prefix):]
            if d == sym:
                continue
            k = gnu_key(d)
            if not k:
                continue
            # A constructor has two GNU names (C1, C2) of one body.
            if k not in gnu or 'C1E' in s:
                gnu[k] = s

    lines = ['NAME Orbiter.exe', 'EXPORTS']
    glue = ['// Generated by windows/orbiter-exe/orbiter-def.py: the glue between',
            '// the simulator\'s Visual C++ exports and the host\'s GNU definitions.',
            '#include <OrbiterAPI.h>', '#include <VesselAPI.h>', '#include <new>', '',
            'extern "C" [[noreturn]] void ZelmarTrap(const char *name);', '']
    traps = 0
    aliased = wrapped = 0
    for n in names:
        r = readings.get(n)
        got = msvc_key(r) if r else None
        if got:
            k, ret, cc = got
            target = gnu.get(k)
            qual = k[:k.index('(')]
            cls, _, fn = qual.rpartition('::')
            is_ctor = cls and cls.split('::')[-1] == fn
            if target and is_ctor:
                params = split_params(r[outer_parens(r)[0] + 1:outer_parens(r)[1]])
                params = [] if [p.strip() for p in params] == ['void'] else params
                decl = ', '.join('%s a%d' % (re.sub(r'\b(struct|class|union|enum)\s+', '', p).strip(), j)
                                 for j, p in enumerate(params))
                call = ', '.join('a%d' % j for j in range(len(params)))
                w = 'zelmar_ctor_%d' % wrapped
                glue.append('extern "C" %s%s *%s(%s *self%s) { return new (self) %s(%s); }'
                            % (glue_cc, cls, w, cls, (', ' + decl) if decl else '', cls, call))
                lines.append('%s=%s' % (n, w))
                wrapped += 1
                continue
            instance = cc == member_cc and re.match(r'^(public|private|protected): (?!static )', r)
            struct_ret = instance and re.match(r'^(union|struct|class) ', ret) and '*' not in ret and '&' not in ret
            if target and struct_ret:
                rtype = re.sub(r'^(union|struct|class) ', '', ret)
                params = split_params(r[outer_parens(r)[0] + 1:outer_parens(r)[1]])
                params = [] if [p.strip() for p in params] == ['void'] else params
                decl = ''.join(', %s a%d' % (re.sub(r'\b(struct|class|union|enum)\s+', '', p).strip(), j)
                               for j, p in enumerate(params))
                call = ', '.join('a%d' % j for j in range(len(params)))
                const = 'const ' if k.endswith('const') else ''
                w = 'zelmar_sret_%d' % wrapped
                # Visual C++: `this` first (ECX; x64 RCX), the result's
                # address next (first on the stack; x64 RDX), returned too.
                glue.append('extern "C" %s%s *%s(%s%s *self, %s *out%s) '
                            '{ *out = self->%s(%s); return out; }' % (glue_cc, rtype, w, const, cls, rtype, decl, fn, call))
                lines.append('%s=%s' % (n, w))
                wrapped += 1
                continue
            if target:
                lines.append('%s=%s' % (n, target))
                aliased += 1
                continue
        w = 'zelmar_trap_%d' % traps
        glue.append('extern "C" void %s() { ZelmarTrap("%s"); }' % (w, n))
        lines.append('%s=%s' % (n, w))
        traps += 1
    open(out_def, 'w').write('\n'.join(lines) + '\n')
    open(out_cpp, 'w').write('\n'.join(glue) + '\n')
    print('Orbiter.exe exports: %d aliases, %d wrappers, %d traps' % (aliased, wrapped, traps))


if __name__ == '__main__':
    main()
