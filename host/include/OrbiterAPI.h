// The host API: types, constants and free functions, as the simulator's SDK
// names and shapes them, implemented by the stand-in host (host/src).
//
// Module sources include this header (or Orbitersdk.h) exactly as they would
// with the real SDK; everything declared here keeps the SDK's names, types and
// parameter order, including its non-const char* parameters.
#ifndef ZELMAR_STANDIN_ORBITERAPI_H
#define ZELMAR_STANDIN_ORBITERAPI_H

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
// Windows needs symbols marked for export or import one by one, so the two sides of the library
// boundary must see different declarations of the same functions.
#define DLLEXPORT __declspec(dllexport)
#define DLLIMPORT __declspec(dllimport)
#ifdef OAPI_IMPLEMENTATION
// The host library must define OAPI_IMPLEMENTATION before including this header; without it the
// functions it defines would be declared as imported.
#define OAPIFUNC DLLEXPORT
#else
#define OAPIFUNC DLLIMPORT
#endif
#else
// The host library exports what it declares; nothing needs import marking.
#define DLLEXPORT __attribute__((visibility("default")))
#define DLLIMPORT
// Modules and host see the same marking here, so OAPI_IMPLEMENTATION makes no difference on this
// platform.
#define OAPIFUNC DLLEXPORT
#endif
// C linkage keeps the symbol name unmangled, so a function can be found by its plain name; it also
// means that two such functions cannot share a name as overloads.
#define DLLCLBK extern "C" DLLEXPORT

// ---------------------------------------------------------------------------
// Constants
const double PI = 3.14159265358979323846;
const double PI05 = 1.57079632679489661923;
// Twice pi, not pi squared; PI05 above is likewise half of pi.
const double PI2 = 6.28318530717958647693;
// Multiply degrees by RAD to get radians, and radians by DEG to get degrees: 90 * RAD is 1.5708.
const double RAD = PI / 180.0;
const double DEG = 180.0 / PI;
const double C0 = 299792458.0;
// Light travel time for one astronomical unit [s]. Multiplied by C0 [m/s] it gives AU in metres,
// about 1.495979e11.
const double TAUA = 499.004783806;
const double AU = C0 * TAUA;
const double GGRAV = 6.67259e-11;
// Acceleration at the Earth's surface [m/s^2]; the gravitational constant is GGRAV. The one-letter
// global name is easily shadowed by a local or a template parameter.
const double G = 9.81;
const double ATMP = 101.4e3;
const double ATMT = 288.15;
const double ATMD = 1.293;

// ---------------------------------------------------------------------------
// Vectors and matrices (left-handed frames, metres)
typedef union {
    // The array and the named members share storage: data[0] is x, data[1] is y, data[2] is z.
    // There is no constructor, so a local VECTOR3 holds indeterminate values until it is assigned.
    double data[3];
    struct {
        double x, y, z;
    };
} VECTOR3;

typedef union {
    double data[4];
    struct {
        double x, y, z, w;
    };
} VECTOR4;

typedef union {
    // Stored row by row: the element in row r, column c (from 1) is data[3 * (r - 1) + (c - 1)],
    // so m23 is data[5].
    double data[9];
    struct {
        double m11, m12, m13, m21, m22, m23, m31, m32, m33;
    };
} MATRIX3;

typedef union {
    // Row by row again, four to a row: m21 is data[4] and m41 is data[12].
    double data[16];
    struct {
        double m11, m12, m13, m14, m21, m22, m23, m24, m31, m32, m33, m34, m41, m42, m43, m44;
    };
} MATRIX4;

typedef struct {
    // Single precision, unlike the vectors, so double values are narrowed when stored here.
    float r, g, b, a;
} COLOUR4;

// Stands in for the constructor that VECTOR3 does not have, so that a vector can be built inside
// an expression.
inline VECTOR3 _V(double x, double y, double z) {
    VECTOR3 v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}
// The destination comes first, as in memcpy.
inline void veccpy(VECTOR3 &a, const VECTOR3 &b) { a = b; }
inline VECTOR3 operator+(const VECTOR3 &a, const VECTOR3 &b) { return _V(a.x + b.x, a.y + b.y, a.z + b.z); }
inline VECTOR3 operator-(const VECTOR3 &a, const VECTOR3 &b) { return _V(a.x - b.x, a.y - b.y, a.z - b.z); }
// The factor must stand on the right: v * 2.0 compiles, 2.0 * v does not. Products of two vectors
// are written with dotp and crossp.
inline VECTOR3 operator*(const VECTOR3 &a, const double f) { return _V(a.x * f, a.y * f, a.z * f); }
// The divisor is not checked: with IEEE doubles a zero divisor gives infinities, or NaN where the
// component is zero too.
inline VECTOR3 operator/(const VECTOR3 &a, const double f) { return _V(a.x / f, a.y / f, a.z / f); }
inline VECTOR3 &operator+=(VECTOR3 &a, const VECTOR3 &b) { a.x += b.x; a.y += b.y; a.z += b.z; return a; }
inline VECTOR3 &operator-=(VECTOR3 &a, const VECTOR3 &b) { a.x -= b.x; a.y -= b.y; a.z -= b.z; return a; }
// The factor is passed by value, so v *= v.x scales all three components by the old x although x
// is overwritten first.
inline VECTOR3 &operator*=(VECTOR3 &a, const double f) { a.x *= f; a.y *= f; a.z *= f; return a; }
inline VECTOR3 &operator/=(VECTOR3 &a, const double f) { a.x /= f; a.y /= f; a.z /= f; return a; }
inline VECTOR3 operator-(const VECTOR3 &a) { return _V(-a.x, -a.y, -a.z); }
inline double dotp(const VECTOR3 &a, const VECTOR3 &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Swapping the arguments flips the sign. (1,0,0) and (0,1,0) give (0,0,1); as the frames are
// left-handed, the direction in space follows the left-hand rule.
inline VECTOR3 crossp(const VECTOR3 &a, const VECTOR3 &b) {
    return _V(a.y * b.z - b.y * a.z, a.z * b.x - b.z * a.x, a.x * b.y - b.x * a.y);
}
inline double length(const VECTOR3 &a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
// Saves the square root when lengths are only compared; the limit must then be squared too. For
// (3,4,0) this is 25 where length gives 5.
inline double length2(const VECTOR3 &a) { return a.x * a.x + a.y * a.y + a.z * a.z; }
inline double dist(const VECTOR3 &a, const VECTOR3 &b) { return length(a - b); }
// Works in place; the length is computed once, before any component changes. A zero vector has no
// direction and turns into three NaNs, so callers must rule it out first.
inline void normalise(VECTOR3 &a) { a /= length(a); }
// Leaves its argument alone and returns the scaled copy; a zero vector gives NaNs here as well.
inline VECTOR3 unit(const VECTOR3 &a) { return a / length(a); }

// Arguments are given row by row, in the order in which the matrix is stored.
inline MATRIX3 _M(double m11, double m12, double m13, double m21, double m22, double m23, double m31,
                  double m32, double m33) {
    MATRIX3 m;
    m.m11 = m11; m.m12 = m12; m.m13 = m13;
    m.m21 = m21; m.m22 = m22; m.m23 = m23;
    m.m31 = m31; m.m32 = m32; m.m33 = m33;
    return m;
}
inline MATRIX3 identity() { return _M(1, 0, 0, 0, 1, 0, 0, 0, 1); }
// Treats b as a column vector: each result component is one row of A times b.
inline VECTOR3 mul(const MATRIX3 &A, const VECTOR3 &b) {
    return _V(A.m11 * b.x + A.m12 * b.y + A.m13 * b.z, A.m21 * b.x + A.m22 * b.y + A.m23 * b.z,
              A.m31 * b.x + A.m32 * b.y + A.m33 * b.z);
}
// Multiplies by the transpose of A without building it. For a rotation matrix the transpose is the
// inverse, so tmul(R, mul(R, v)) gives v back, up to rounding.
inline VECTOR3 tmul(const MATRIX3 &A, const VECTOR3 &b) {
    return _V(A.m11 * b.x + A.m21 * b.y + A.m31 * b.z, A.m12 * b.x + A.m22 * b.y + A.m32 * b.z,
              A.m13 * b.x + A.m23 * b.y + A.m33 * b.z);
}
// The right-hand matrix acts first: mul(mul(A, B), v) equals mul(A, mul(B, v)). The result is
// built as a new value, so A = mul(A, B) works.
inline MATRIX3 mul(const MATRIX3 &A, const MATRIX3 &B) {
    return _M(A.m11 * B.m11 + A.m12 * B.m21 + A.m13 * B.m31, A.m11 * B.m12 + A.m12 * B.m22 + A.m13 * B.m32,
              A.m11 * B.m13 + A.m12 * B.m23 + A.m13 * B.m33, A.m21 * B.m11 + A.m22 * B.m21 + A.m23 * B.m31,
              A.m21 * B.m12 + A.m22 * B.m22 + A.m23 * B.m32, A.m21 * B.m13 + A.m22 * B.m23 + A.m23 * B.m33,
              A.m31 * B.m11 + A.m32 * B.m21 + A.m33 * B.m31, A.m31 * B.m12 + A.m32 * B.m22 + A.m33 * B.m32,
              A.m31 * B.m13 + A.m32 * B.m23 + A.m33 * B.m33);
}
// Rotation matrix for a rotation of 'angle' [rad] about the unit vector 'axis'.
inline MATRIX3 rotm(const VECTOR3 &axis, double angle) {
    double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    double x = axis.x, y = axis.y, z = axis.z;
    // For axis (0,0,1) and angle PI05, c is 0 and s and t are 1, so m12 is -1, m21 is 1 and m33 is
    // 1: mul turns (1,0,0) into (0,1,0), up to rounding. With an axis that is not of length 1 the
    // t terms are off and the matrix is no longer a pure rotation.
    return _M(t * x * x + c, t * x * y - z * s, t * x * z + y * s, t * x * y + z * s, t * y * y + c,
              t * y * z - x * s, t * x * z - y * s, t * y * z + x * s, t * z * z + c);
}

// ---------------------------------------------------------------------------
// Handles
typedef void *OBJHANDLE;
// Being plain void pointers, these handles convert into each other silently: the compiler does not
// notice a mesh handle passed where a vessel handle is due.
typedef void *MESHHANDLE;
// A distinct pointer type, so a MESHHANDLE does not convert to it without a cast, while the
// reverse conversion is silent.
typedef int *DEVMESHHANDLE;
typedef void *SURFHANDLE;
typedef void *FILEHANDLE;
typedef void *ATTACHMENTHANDLE;
typedef void *ANIMATIONCOMPONENT_HANDLE;
typedef void *THRUSTER_HANDLE;
typedef void *PROPELLANT_HANDLE;
typedef void *DOCKHANDLE;
typedef void *NOTEHANDLE;

namespace oapi {
// Only pointers to these are used below, so declarations suffice; DrawAPI.h includes this header
// and then defines them. Code that calls their methods must include DrawAPI.h.
class Sketchpad;
class Font;
}

// ---------------------------------------------------------------------------
// Files
enum FileAccessMode { FILE_IN = 0, FILE_OUT = 1, FILE_APP = 2, FILE_IN_ZEROONFAIL = 3 };
enum PathRoot { ROOT = 0, CONFIG = 1, SCENARIOS = 2, TEXTURES = 3, TEXTURES2 = 4, MESHES = 5, MODULES = 6 };

// ---------------------------------------------------------------------------
// Vessel status (version 2)
typedef struct {
    // Same members as VESSELSTATUS2::FUELSPEC, yet a separate type to the compiler: an array of
    // these needs a cast before it can be assigned to the fuel pointer.
    DWORD idx;
    double level;
} FUELSPEC_ENTRY;

typedef struct {
    DWORD idx;
    double level;
} THRUSTSPEC_ENTRY;

typedef struct {
    DWORD idx;
    DWORD ridx;
    OBJHANDLE rvessel;
} DOCKINFOSPEC_ENTRY;

typedef struct {
    // Comes first because oapiCreateVesselEx takes the status as an untyped pointer: this number
    // is what tells the layout, and it must be filled in before the call.
    DWORD version;
    // A combination of the VS_ bits defined below.
    DWORD flag;
    OBJHANDLE rbody;
    OBJHANDLE base;
    int port;
    int status;
    VECTOR3 rpos;
    VECTOR3 rvel;
    VECTOR3 vrot;
    VECTOR3 arot;
    double surf_lng;
    double surf_lat;
    double surf_hdg;
    // The number of entries in the array that fuel points to; nthruster and ndockinfo count theirs
    // in the same way. Copying the record copies only the pointers, so both copies then share the
    // arrays.
    DWORD nfuel;
    struct FUELSPEC {
        DWORD idx;
        double level;
    } *fuel;
    DWORD nthruster;
    struct THRUSTSPEC {
        DWORD idx;
        double level;
    } *thruster;
    DWORD ndockinfo;
    struct DOCKINFOSPEC {
        DWORD idx;
        DWORD ridx;
        OBJHANDLE rvessel;
    } *dockinfo;
    DWORD xpdr;
} VESSELSTATUS2;

// One bit each, to be joined with |: VS_FUELRESET | VS_THRUSTRESET is 0x05.
#define VS_FUELRESET 0x00000001
#define VS_FUELLIST 0x00000002
#define VS_THRUSTRESET 0x00000004
#define VS_THRUSTLIST 0x00000008
#define VS_DOCKINFOLIST 0x00000010

// Legacy status record, for the legacy creation call only.
typedef struct {
    // This record has no version field and starts directly with a position, so it must not be
    // passed to oapiCreateVesselEx, whose void pointer would accept it without a complaint.
    VECTOR3 rpos;
    VECTOR3 rvel;
    VECTOR3 vrot;
    VECTOR3 arot;
    double fuel;
    double eng_main;
    double eng_hovr;
    OBJHANDLE rbody;
    OBJHANDLE base;
    int port;
    int status;
    VECTOR3 vdata[10];
    double fdata[10];
    DWORD flag[10];
} VESSELSTATUS;

// ---------------------------------------------------------------------------
// HUD
typedef struct {
    int W, H;
    int CX, CY;
    double Scale;
    int Markersize;
} HUDPAINTSPEC;

#define HUD_NONE 0
#define HUD_ORBIT 1
#define HUD_SURFACE 2
#define HUD_DOCKING 3

// ---------------------------------------------------------------------------
// MFDs
#define MFD_REFRESHBUTTONS -1
// Display modes. These and the display positions further down share the MFD_ prefix and
// overlapping values (MFD_NONE and MFD_LEFT are both 0), so only the parameter's meaning tells
// them apart.
#define MFD_NONE 0
#define MFD_ORBIT 1
#define MFD_SURFACE 2
#define MFD_MAP 3
#define MFD_HSI 4
#define MFD_LANDING 5
#define MFD_DOCKING 6
#define MFD_OPLANEALIGN 7
#define MFD_OSYNC 8
#define MFD_TRANSFER 9
#define MFD_COMMS 10
#define MFD_USERTYPE 64
// Counts MFD_ORBIT to MFD_COMMS, 1 to 10; MFD_NONE is not included.
#define BUILTIN_MFD_MODES 10

#define MFD_LEFT 0
#define MFD_RIGHT 1
// The user displays follow the left and right ones, so MFD_USERn has the value n + 1.
#define MFD_USER1 2
#define MFD_USER2 3
#define MFD_USER3 4
#define MFD_USER4 5
#define MFD_USER5 6
#define MFD_USER6 7
#define MFD_USER7 8
#define MFD_USER8 9
#define MFD_USER9 10
#define MFD_USER10 11
// Two fixed displays and ten user displays: one more than the highest position, so it can size an
// array indexed by position.
#define MAXMFD 12

// ---------------------------------------------------------------------------
// Dialogs
#define DLG_ALLOWMULTI 0x0001
#define DLG_CAPTIONCLOSE 0x0002
#define DLG_CAPTIONHELP 0x0004
// Has the same value as DLG_ALLOWMULTI but belongs to another set of flags; the two must not be
// mixed in one argument.
#define DLG_CB_TWOSTATE 0x0001

// ---------------------------------------------------------------------------
// Mesh visibility
#define MESHVIS_NEVER 0x00
#define MESHVIS_EXTERNAL 0x01
#define MESHVIS_COCKPIT 0x02
// MESHVIS_EXTERNAL | MESHVIS_COCKPIT. Despite the name it does not contain the MESHVIS_VC bit,
// which has to be added where it is wanted.
#define MESHVIS_ALWAYS 0x03
#define MESHVIS_VC 0x04
#define MESHVIS_EXTPASS 0x10

// ---------------------------------------------------------------------------
// Keyboard (DirectInput scan codes)
#define KEYDOWN(buf, key) (buf[key] & 0x80)
// Clears the whole byte, so a later KEYDOWN on the same buffer finds the key up.
#define RESETKEY(buf, key) (buf[key] = 0)
// KEYDOWN yields 0 or 0x80, not 0 or 1, so test the result for non-zero rather than comparing it
// with 1. The key names may be defined further down, as macros are expanded where they are used.
#define KEYMOD_LSHIFT(buf) (KEYDOWN(buf, OAPI_KEY_LSHIFT))
#define KEYMOD_RSHIFT(buf) (KEYDOWN(buf, OAPI_KEY_RSHIFT))
#define KEYMOD_SHIFT(buf) (KEYMOD_LSHIFT(buf) || KEYMOD_RSHIFT(buf))
#define KEYMOD_LCONTROL(buf) (KEYDOWN(buf, OAPI_KEY_LCONTROL))
#define KEYMOD_RCONTROL(buf) (KEYDOWN(buf, OAPI_KEY_RCONTROL))
#define KEYMOD_CONTROL(buf) (KEYMOD_LCONTROL(buf) || KEYMOD_RCONTROL(buf))
#define KEYMOD_LALT(buf) (KEYDOWN(buf, OAPI_KEY_LALT))
#define KEYMOD_RALT(buf) (KEYDOWN(buf, OAPI_KEY_RALT))
#define KEYMOD_ALT(buf) (KEYMOD_LALT(buf) || KEYMOD_RALT(buf))

// The codes number key positions, not characters, so they cannot be computed from ASCII.
#define OAPI_KEY_ESCAPE 0x01
#define OAPI_KEY_1 0x02
#define OAPI_KEY_2 0x03
#define OAPI_KEY_3 0x04
#define OAPI_KEY_4 0x05
#define OAPI_KEY_5 0x06
#define OAPI_KEY_6 0x07
#define OAPI_KEY_7 0x08
#define OAPI_KEY_8 0x09
#define OAPI_KEY_9 0x0A
// Zero follows nine, as on the keyboard: digits 1 to 9 are the digit plus 1, while 0 is 0x0B.
#define OAPI_KEY_0 0x0B
#define OAPI_KEY_MINUS 0x0C
#define OAPI_KEY_EQUALS 0x0D
#define OAPI_KEY_BACK 0x0E
#define OAPI_KEY_TAB 0x0F
// Letters run along the keyboard rows, so the code after Q is W, not R.
#define OAPI_KEY_Q 0x10
#define OAPI_KEY_W 0x11
#define OAPI_KEY_E 0x12
#define OAPI_KEY_R 0x13
#define OAPI_KEY_T 0x14
#define OAPI_KEY_Y 0x15
#define OAPI_KEY_U 0x16
#define OAPI_KEY_I 0x17
#define OAPI_KEY_O 0x18
#define OAPI_KEY_P 0x19
#define OAPI_KEY_LBRACKET 0x1A
#define OAPI_KEY_RBRACKET 0x1B
#define OAPI_KEY_RETURN 0x1C
#define OAPI_KEY_LCONTROL 0x1D
#define OAPI_KEY_A 0x1E
#define OAPI_KEY_S 0x1F
#define OAPI_KEY_D 0x20
#define OAPI_KEY_F 0x21
#define OAPI_KEY_G 0x22
#define OAPI_KEY_H 0x23
#define OAPI_KEY_J 0x24
#define OAPI_KEY_K 0x25
#define OAPI_KEY_L 0x26
#define OAPI_KEY_SEMICOLON 0x27
#define OAPI_KEY_APOSTROPHE 0x28
#define OAPI_KEY_GRAVE 0x29
#define OAPI_KEY_LSHIFT 0x2A
#define OAPI_KEY_BACKSLASH 0x2B
#define OAPI_KEY_Z 0x2C
#define OAPI_KEY_X 0x2D
#define OAPI_KEY_C 0x2E
#define OAPI_KEY_V 0x2F
#define OAPI_KEY_B 0x30
#define OAPI_KEY_N 0x31
#define OAPI_KEY_M 0x32
#define OAPI_KEY_COMMA 0x33
#define OAPI_KEY_PERIOD 0x34
#define OAPI_KEY_SLASH 0x35
#define OAPI_KEY_RSHIFT 0x36
#define OAPI_KEY_MULTIPLY 0x37
#define OAPI_KEY_LALT 0x38
#define OAPI_KEY_SPACE 0x39
#define OAPI_KEY_CAPITAL 0x3A
#define OAPI_KEY_F1 0x3B
#define OAPI_KEY_F2 0x3C
#define OAPI_KEY_F3 0x3D
#define OAPI_KEY_F4 0x3E
#define OAPI_KEY_F5 0x3F
#define OAPI_KEY_F6 0x40
#define OAPI_KEY_F7 0x41
#define OAPI_KEY_F8 0x42
#define OAPI_KEY_F9 0x43
#define OAPI_KEY_F10 0x44
#define OAPI_KEY_NUMLOCK 0x45
#define OAPI_KEY_SCROLL 0x46
// The number pad is also coded row by row from the top, with the minus and plus keys at the ends
// of the rows.
#define OAPI_KEY_NUMPAD7 0x47
#define OAPI_KEY_NUMPAD8 0x48
#define OAPI_KEY_NUMPAD9 0x49
#define OAPI_KEY_SUBTRACT 0x4A
#define OAPI_KEY_NUMPAD4 0x4B
#define OAPI_KEY_NUMPAD5 0x4C
#define OAPI_KEY_NUMPAD6 0x4D
#define OAPI_KEY_ADD 0x4E
#define OAPI_KEY_NUMPAD1 0x4F
#define OAPI_KEY_NUMPAD2 0x50
#define OAPI_KEY_NUMPAD3 0x51
#define OAPI_KEY_NUMPAD0 0x52
#define OAPI_KEY_DECIMAL 0x53
#define OAPI_KEY_OEM_102 0x56
#define OAPI_KEY_F11 0x57
#define OAPI_KEY_F12 0x58
// From here on the codes are those of a related key plus 0x80: RETURN 0x1C gives 0x9C, NUMPAD8
// 0x48 gives OAPI_KEY_UP 0xC8. A key buffer therefore needs 256 entries, and a code kept in a
// signed char would become a negative index.
#define OAPI_KEY_NUMPADENTER 0x9C
#define OAPI_KEY_RCONTROL 0x9D
#define OAPI_KEY_DIVIDE 0xB5
#define OAPI_KEY_SYSRQ 0xB7
#define OAPI_KEY_RALT 0xB8
#define OAPI_KEY_PAUSE 0xC5
#define OAPI_KEY_HOME 0xC7
#define OAPI_KEY_UP 0xC8
#define OAPI_KEY_PRIOR 0xC9
#define OAPI_KEY_LEFT 0xCB
#define OAPI_KEY_RIGHT 0xCD
#define OAPI_KEY_END 0xCF
#define OAPI_KEY_DOWN 0xD0
#define OAPI_KEY_NEXT 0xD1
#define OAPI_KEY_INSERT 0xD2
#define OAPI_KEY_DELETE 0xD3

// ---------------------------------------------------------------------------
// Light emitters. Owned by the host; a vessel keeps only the pointers that
// AddSpotLight/AddPointLight return and never deletes them.
//
// No virtual functions: the layout is the simulator's (32-bit: sizeof 136,
// PointLight 168, SpotLight 184). Position, direction and intensity are read
// through pointers, which point at the emitter's own lpos, ldir and lintens
// unless the host binds them elsewhere.
class OAPIFUNC LightEmitter {
public:
    enum TYPE { LT_NONE, LT_POINT, LT_SPOT, LT_DIRECTIONAL };
    // Bits as well: VIS_ALWAYS is VIS_EXTERNAL | VIS_COCKPIT.
    enum VISIBILITY { VIS_EXTERNAL = 1, VIS_COCKPIT = 2, VIS_ALWAYS = 3 };

    LightEmitter();
    LightEmitter(COLOUR4 diffuse, COLOUR4 specular, COLOUR4 ambient);

    const COLOUR4 &GetDiffuseColour() const { return col_diff; }
    const COLOUR4 &GetSpecularColour() const { return col_spec; }
    const COLOUR4 &GetAmbientColour() const { return col_ambi; }
    // With no virtual functions dynamic_cast is not available, so this is the means to find out
    // which derived class a LightEmitter pointer stands for.
    TYPE GetType() const { return ltype; }
    void SetVisibility(VISIBILITY vis);
    VISIBILITY GetVisibility() const { return visibility; }
    void SetPosition(const VECTOR3 &p);
    // Follows the pointer, so while pos is bound elsewhere this returns the outside position and
    // not lpos.
    VECTOR3 GetPosition() const { return *pos; }
    void SetDirection(const VECTOR3 &d);
    VECTOR3 GetDirection() const;
    void SetIntensity(double in);
    double GetIntensity() const;
    // Switches the light on or off; the host is told only when the state changes.
    void Activate(bool act);
    bool IsActive() const;

protected:
    // The order and types of the fields are the layout. In 32 bits: 16 bytes up to active with its
    // padding, 48 for the colours, 8 for intens and padding, 8 for lintens, 8 for the two pointers
    // and 48 for the vectors, 136 in all. An added or moved field breaks modules that read the
    // fields inline.
    TYPE ltype;
    VISIBILITY visibility;
    OBJHANDLE hRef;  // the owning vessel
    bool active;
    COLOUR4 col_diff;
    COLOUR4 col_spec;
    COLOUR4 col_ambi;
    // The implicit copy constructor copies this pointer as it is, so a copied emitter would go on
    // reading the intensity of the original; pos and dir behave alike.
    const double *intens;  // &lintens unless bound elsewhere
    double lintens;
    const VECTOR3 *pos;  // &lpos unless bound elsewhere
    const VECTOR3 *dir;  // &ldir unless bound elsewhere
    VECTOR3 lpos;
    VECTOR3 ldir;

    // Opens the protected fields to VESSEL. Friendship is not inherited, so range, att, umbra and
    // penumbra of the derived lights stay closed to it.
    friend class VESSEL;
};

class OAPIFUNC PointLight : public LightEmitter {
public:
    PointLight(OBJHANDLE hObj, const VECTOR3 &_pos, double _range, double att0, double att1, double att2,
               COLOUR4 diffuse, COLOUR4 specular, COLOUR4 ambient);
    double GetRange() const { return range; }
    void SetRange(double _range);
    // Points at the light's own three values; it is valid only as long as the light exists.
    const double *GetAttenuation() const { return att; }
    void SetAttenuation(double att0, double att1, double att2);

protected:
    // These two fields add 8 and 24 bytes to the base's 136, which makes the 168 of PointLight.
    double range;
    double att[3];
};

class OAPIFUNC SpotLight : public PointLight {
public:
    SpotLight(OBJHANDLE hObj, const VECTOR3 &_pos, const VECTOR3 &_dir, double _range, double att0,
              double att1, double att2, double _umbra, double _penumbra, COLOUR4 diffuse,
              COLOUR4 specular, COLOUR4 ambient);
    double GetUmbra() const { return umbra; }
    double GetPenumbra() const { return penumbra; }
    void SetAperture(double _umbra, double _penumbra);

protected:
    // Two more doubles bring 168 to the 184 of SpotLight.
    double umbra;
    double penumbra;
};

class VESSEL;

// ---------------------------------------------------------------------------
// Objects and vessels
OAPIFUNC OBJHANDLE oapiGetVesselByName(char *name);
// Indices run from 0 to oapiGetVesselCount() - 1. The count is unsigned and the index signed, so
// mind comparisons between them.
OAPIFUNC OBJHANDLE oapiGetVesselByIndex(int index);
OAPIFUNC DWORD oapiGetVesselCount();
// The non-const parameter does not accept a string literal in standard C++11 and later; callers
// pass a char array or cast.
OAPIFUNC OBJHANDLE oapiGetObjectByName(char *name);
OAPIFUNC bool oapiIsVessel(OBJHANDLE hVessel);
OAPIFUNC VESSEL *oapiGetVesselInterface(OBJHANDLE hVessel);
OAPIFUNC OBJHANDLE oapiCreateVessel(const char *name, const char *classname, const VESSELSTATUS &status);
// The status is untyped, so the compiler checks nothing: pass the address of a VESSELSTATUS2 with
// its version set.
OAPIFUNC OBJHANDLE oapiCreateVesselEx(const char *name, const char *classname, const void *status);
OAPIFUNC bool oapiDeleteVessel(OBJHANDLE hVessel, OBJHANDLE hAlternativeCameraTarget = 0);
OAPIFUNC void oapiGetObjectName(OBJHANDLE hObj, char *name, int n);
OAPIFUNC OBJHANDLE oapiGetFocusObject();
OAPIFUNC OBJHANDLE oapiSetFocusObject(OBJHANDLE hVessel);
OAPIFUNC void oapiGetGlobalPos(OBJHANDLE hObj, VECTOR3 *pos);
OAPIFUNC void oapiGetGlobalVel(OBJHANDLE hObj, VECTOR3 *vel);
OAPIFUNC void oapiGetRotationMatrix(OBJHANDLE hObj, MATRIX3 *mat);
OAPIFUNC void oapiGetRelativePos(OBJHANDLE hObj, OBJHANDLE hRef, VECTOR3 *pos);
// The inverse of oapiLocalToGlobal. The input point comes before the output in both.
OAPIFUNC void oapiGlobalToLocal(OBJHANDLE hObj, const VECTOR3 *glob, VECTOR3 *loc);
OAPIFUNC void oapiLocalToGlobal(OBJHANDLE hObj, const VECTOR3 *loc, VECTOR3 *glob);
OAPIFUNC double oapiGetSize(OBJHANDLE hObj);

// ---------------------------------------------------------------------------
// Simulation time
OAPIFUNC double oapiGetSimTime();
OAPIFUNC double oapiGetSimStep();
// In days, unlike the seconds of oapiGetSimTime: one second is 1/86400 of a day.
OAPIFUNC double oapiGetSimMJD();
OAPIFUNC double oapiGetSysMJD();

// ---------------------------------------------------------------------------
// Log
OAPIFUNC void oapiWriteLog(char *line);
// Takes a printf format, so text that may contain a percent sign has to be passed as an argument
// to "%s", not as the format.
OAPIFUNC void oapiWriteLogV(const char *format, ...);

// ---------------------------------------------------------------------------
// Scenario files
OAPIFUNC bool oapiReadScenario_nextline(FILEHANDLE scn, char *&line);
OAPIFUNC void oapiWriteScenario_string(FILEHANDLE scn, char *item, char *string);
OAPIFUNC void oapiWriteScenario_int(FILEHANDLE scn, char *item, int i);
OAPIFUNC void oapiWriteScenario_float(FILEHANDLE scn, char *item, double d);
OAPIFUNC void oapiWriteScenario_vec(FILEHANDLE scn, char *item, const VECTOR3 &vec);
OAPIFUNC void oapiWriteLine(FILEHANDLE file, char *line);

// ---------------------------------------------------------------------------
// Configuration files
OAPIFUNC FILEHANDLE oapiOpenFile(const char *fname, FileAccessMode mode, PathRoot root = ROOT);
// Pass the mode the file was opened with.
OAPIFUNC void oapiCloseFile(FILEHANDLE file, FileAccessMode mode);
// No buffer size is passed, so the caller's array must be large enough for the longest value the
// file can hold.
OAPIFUNC bool oapiReadItem_string(FILEHANDLE f, char *item, char *string);
OAPIFUNC bool oapiReadItem_float(FILEHANDLE f, char *item, double &d);
OAPIFUNC bool oapiReadItem_int(FILEHANDLE f, char *item, int &i);
OAPIFUNC bool oapiReadItem_bool(FILEHANDLE f, char *item, bool &b);
OAPIFUNC bool oapiReadItem_vec(FILEHANDLE f, char *item, VECTOR3 &vec);
OAPIFUNC void oapiWriteItem_string(FILEHANDLE f, char *item, char *string);
OAPIFUNC void oapiWriteItem_float(FILEHANDLE f, char *item, double d);
OAPIFUNC void oapiWriteItem_int(FILEHANDLE f, char *item, int i);
OAPIFUNC void oapiWriteItem_bool(FILEHANDLE f, char *item, bool b);
OAPIFUNC void oapiWriteItem_vec(FILEHANDLE f, char *item, const VECTOR3 &vec);

// ---------------------------------------------------------------------------
// Meshes
typedef void (*LoadMeshClbkFunc)(MESHHANDLE hMesh, bool firstload);
// The const applies to the returned pointer value, not to the mesh, so it protects nothing behind
// the handle.
OAPIFUNC const MESHHANDLE oapiLoadMeshGlobal(const char *fname);
OAPIFUNC const MESHHANDLE oapiLoadMeshGlobal(const char *fname, LoadMeshClbkFunc fClbk);
OAPIFUNC DWORD oapiMeshGroupCount(MESHHANDLE hMesh);

// ---------------------------------------------------------------------------
// Dialogs and MFDs
OAPIFUNC HWND oapiOpenDialog(HINSTANCE hDLLInst, int resourceId, DLGPROC msgProc, void *context = 0);
// Here flag comes before context, whereas oapiOpenDialog takes context in that place; a literal 0
// as fourth argument compiles for both.
OAPIFUNC HWND oapiOpenDialogEx(HINSTANCE hDLLInst, int resourceId, DLGPROC msgProc, DWORD flag = 0,
                               void *context = 0);
OAPIFUNC HWND oapiFindDialog(HINSTANCE hDLLInst, int resourceId);
OAPIFUNC void oapiCloseDialog(HWND hDlg);
// Gives back the context pointer passed when the dialog was opened, untyped, so the caller must
// cast it to the type it passed.
OAPIFUNC void *oapiGetDialogContext(HWND hDlg);
OAPIFUNC INT_PTR oapiDefDialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
OAPIFUNC int oapiGetMFDMode(int mfd);
// The mode comes first and the display second; both are int, so swapped arguments compile.
OAPIFUNC void oapiOpenMFD(int mode, int mfd);

// ---------------------------------------------------------------------------
// Drawing surfaces
OAPIFUNC HDC oapiGetDC(SURFHANDLE surf);
// Pairs with oapiGetDC and takes the same surface; oapiReleaseSketchpad likewise ends what
// oapiGetSketchpad began.
OAPIFUNC void oapiReleaseDC(SURFHANDLE surf, HDC hDC);
OAPIFUNC oapi::Sketchpad *oapiGetSketchpad(SURFHANDLE surf);
OAPIFUNC void oapiReleaseSketchpad(oapi::Sketchpad *skp);

// Fonts for Sketchpad::SetFont. height [pixels] of the character cell; prop:
// proportional, else fixed pitch; face a font name (the host may substitute).
// The caller releases what it creates.
enum FontStyle { FONT_NORMAL = 0, FONT_BOLD = 1, FONT_ITALIC = 2, FONT_UNDERLINE = 4 };
// The style values equal those of oapi::Font::Style. Joining two, as in FONT_BOLD | FONT_ITALIC,
// gives the int 3, which needs a cast back to FontStyle.
OAPIFUNC oapi::Font *oapiCreateFont(int height, bool prop, const char *face, FontStyle style = FONT_NORMAL,
                                    int orientation = 0);
// Fonts are given back through this call and not with delete, since the host made them. Put the
// pad's previous font back first, using the pointer SetFont returned.
OAPIFUNC void oapiReleaseFont(oapi::Font *font);

// Lives in the module (SDK glue), not in the host.
int oapiGetModuleVersion();

#endif
