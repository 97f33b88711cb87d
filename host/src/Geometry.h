// Small rotation helpers of the host: the scenario's Euler convention and
// orthonormal frames.
#ifndef ZELMAR_HOST_GEOMETRY_H
#define ZELMAR_HOST_GEOMETRY_H

#include <OrbiterAPI.h>

namespace host {

inline MATRIX3 Transpose(const MATRIX3 &m) {
    return _M(m.m11, m.m21, m.m31, m.m12, m.m22, m.m32, m.m13, m.m23, m.m33);
}

// AROT (a, b, c) [rad] -> rotation R = Rx(a) Ry(b) Rz(c) in the host's form.
inline MATRIX3 EulerToMatrix(const VECTOR3 &e) {
    double ca = std::cos(e.x), sa = std::sin(e.x), cb = std::cos(e.y), sb = std::sin(e.y);
    double cg = std::cos(e.z), sg = std::sin(e.z);
    MATRIX3 rx = _M(1, 0, 0, 0, ca, sa, 0, -sa, ca);
    MATRIX3 ry = _M(cb, 0, -sb, 0, 1, 0, sb, 0, cb);
    MATRIX3 rz = _M(cg, sg, 0, -sg, cg, 0, 0, 0, 1);
    return mul(mul(rx, ry), rz);
}

inline VECTOR3 MatrixToEuler(const MATRIX3 &m) {
    double s = m.m13 > 1 ? 1 : (m.m13 < -1 ? -1 : m.m13);
    return _V(std::atan2(m.m23, m.m33), -std::asin(s), std::atan2(m.m12, m.m11));
}

// The matrix whose columns are a, b, c.
inline MATRIX3 Columns(const VECTOR3 &a, const VECTOR3 &b, const VECTOR3 &c) {
    return _M(a.x, b.x, c.x, a.y, b.y, c.y, a.z, b.z, c.z);
}

inline VECTOR3 Column(const MATRIX3 &m, int i) {
    return i == 0 ? _V(m.m11, m.m21, m.m31) : i == 1 ? _V(m.m12, m.m22, m.m32) : _V(m.m13, m.m23, m.m33);
}

// Rotation taking unit vector a onto unit vector b (the shortest turn).
inline MATRIX3 RotationBetween(const VECTOR3 &a, const VECTOR3 &b) {
    VECTOR3 ax = crossp(a, b);
    double s = length(ax), c = dotp(a, b);
    if (s < 1e-12) {
        if (c > 0) return identity();
        // Half turn about any axis normal to a.
        VECTOR3 n = std::fabs(a.x) < 0.9 ? _V(1, 0, 0) : _V(0, 1, 0);
        n = unit(crossp(a, n));
        return rotm(n, PI);
    }
    return rotm(ax / s, std::atan2(s, c));
}

}  // namespace host

#endif
