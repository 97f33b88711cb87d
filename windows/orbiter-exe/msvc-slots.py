#!/usr/bin/env python3
"""Checks that classes Orbiter.exe hands to the DLLs in place of the
simulator's classes have their Visual C++ vtables, and that the host's
VESSEL2..4, through whose slots it calls the DLLs' vessels, number their
slots as Visual C++ does.

  msvc-slots.py ABI CLASS_DUMP NM CXXFILT LIBRARY OURS=THEIRS...

ABI is the table of the simulator's vftable slots (windows/tests/abi/
orbiter-2016-abi.txt: "slot CLASS N NAME(PARAMS) [const]"); CLASS_DUMP is
GCC's class dump (-fdump-lang-class) of the source defining OURS, which
gives each class's slots in order (an inherited slot by the class that
defines it); NM and CXXFILT read the signatures of those functions from
LIBRARY. Each slot of THEIRS must be the same slot of
OURS, with its name, parameters and constness; a slot the table marks as
the scalar deleting destructor must be a function taking the flags
(unsigned int). OURS has no slot more than THEIRS.
"""
import re
import subprocess
import sys


# The Windows and API typedefs the table writes, as GNU names spell them.
TYPEDEFS = {'DWORD': 'unsigned long', 'UINT': 'unsigned int', 'BOOL': 'int', 'HDC': 'HDC__ *',
            'FILEHANDLE': 'void *', 'OBJHANDLE': 'void *', 'SURFHANDLE': 'void *', 'VISHANDLE': 'void *',
            'PANELHANDLE': 'void *'}


def norm_params(s):
    out = []
    for p in [p.strip() for p in s.split(',') if p.strip()]:
        p = re.sub(r'\s+', ' ', p)
        p = re.sub(r'\b(%s)\b' % '|'.join(TYPEDEFS), lambda m: TYPEDEFS[m.group(1)], p)
        p = re.sub(r'\s*([*&])\s*', r'\1', p)
        # "const X*" and "X const*" alike; a by-value parameter's own const
        # is no part of the signature.
        p = re.sub(r'^const ([A-Za-z_:][A-Za-z_0-9:]*)', r'\1 const', p)
        p = re.sub(r' const$', '', p)
        out.append(p.replace(' ', ''))
    return out if out != ['void'] else []


def split_sig(s):
    m = re.match(r'^(?:.*::)?(~?[A-Za-z_][A-Za-z_0-9]*)\((.*)\)\s*(const)?\s*(\[.*\])?$', s.strip())
    if not m:
        raise ValueError(s)
    return m.group(1), norm_params(m.group(2)), bool(m.group(3)), bool(m.group(4) and 'deleting' in m.group(4))


def main():
    abi, dump, nm, cxxfilt, lib = sys.argv[1:6]
    pairs = [a.split('=', 1) for a in sys.argv[6:]]
    theirs = {}
    for line in open(abi):
        f = line.split(None, 3)
        if len(f) == 4 and f[0] == 'slot':
            theirs.setdefault(f[1], {})[int(f[2])] = split_sig(f[3])

    # GCC's dump: "Vtable for NS::OURS", then "OFFSET (int (*)(...))NS::OURS::NAME"
    # after the offset-to-top and type-information entries.
    ours_slots = {}
    current = None
    for line in open(dump):
        m = re.match(r'^Vtable for (.*)$', line)
        if m:
            current = m.group(1).split('::')[-1]
            ours_slots[current] = []
            continue
        if current and not line.strip():
            current = None
            continue
        m = re.match(r'^\d+\s+\(int \(\*\)\(\.\.\.\)\)(.*)$', line.strip())
        if current and m and '&' not in m.group(1) and m.group(1) != '0':
            # CLASS::NAME: an inherited slot keeps the class that defines it.
            ours_slots[current].append('::'.join(m.group(1).split('::')[-2:]))

    syms = subprocess.run([nm, lib], capture_output=True, text=True, check=True).stdout.split()
    demangled = subprocess.run([cxxfilt], input='\n'.join(syms), capture_output=True, text=True,
                               check=True).stdout.split('\n')
    faults = []
    checked = 0
    for ours, their in pairs:
        want = theirs.get(their)
        got = ours_slots.get(ours)
        if not want:
            faults.append('the table has no slots of %s' % their)
            continue
        if got is None:
            faults.append('the class dump has no vtable of %s' % ours)
            continue
        sigs = {}
        for cls in sorted({g.split('::')[0] for g in got}):
            for d in demangled:
                m = re.search(r'(?:^|::)%s::(~?[A-Za-z_][A-Za-z_0-9]*\(.*)$' % re.escape(cls), d)
                if m:
                    sigs[cls + '::' + split_sig(m.group(1))[0]] = split_sig(m.group(1))
        if len(got) != len(want):
            faults.append('%s has %d slots, %s %d' % (ours, len(got), their, len(want)))
        for n in sorted(want):
            w_name, w_params, w_const, w_deleting = want[n]
            if n >= len(got):
                continue
            sig = sigs.get(got[n])
            if not sig:
                faults.append('%s slot %d: no signature of %s in the library' % (ours, n, got[n]))
                continue
            name, params, const, _ = sig
            if w_deleting:
                ok = params == ['unsignedint'] and not const
                what = '(unsigned int) for the scalar deleting destructor'
            else:
                ok = (name, params, const) == (w_name, w_params, w_const)
                what = '%s(%s)%s' % (w_name, ', '.join(w_params), ' const' if w_const else '')
            checked += 1
            if not ok:
                faults.append('%s slot %d is %s(%s)%s, %s has %s' % (ours, n, name, ', '.join(params),
                                                                    ' const' if const else '', their, what))
    for f in faults:
        print('FAIL ' + f, file=sys.stderr)
    if faults:
        return 1
    print('msvc-slots: %d slots as Visual C++ lays them out' % checked)
    return 0


sys.exit(main())
