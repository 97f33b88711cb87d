"""The cross tools the tests of Orbiter.exe's build tools run, found on the
PATH as the build finds them (scripts/lib/packages.sh installs them)."""
import shutil


def tool(*names):
    """The first of names installed; a RuntimeError naming them all when none is."""
    for n in names:
        p = shutil.which(n)
        if p:
            return p
    raise RuntimeError('none of %s is installed (scripts/lib/packages.sh, BUILD_PACKAGES)' % ', '.join(names))


def mingw(target):
    """MinGW's g++ (the posix-threads one first, then win32, then the plain
    name), nm and c++filt for target (i686-w64-mingw32, x86_64-w64-mingw32)."""
    return (tool(target + '-g++-posix', target + '-g++-win32', target + '-g++'), tool(target + '-nm'),
            tool(target + '-c++filt'))
