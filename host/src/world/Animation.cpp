/*
 * Works out how far each rotation component has turned at an animation state and where that leaves
 * its mesh points. EvaluateRotations makes one pass in index order, scales each full turn by
 * ComponentFraction, composes it with the parent's finished pose and has AxisAngle restate the
 * result as a single turn. Nothing is kept between calls.
 */
#include "world/Animation.h"

#include <algorithm>
#include <cmath>

namespace host {
namespace world {

double ComponentFraction(double state, double s0, double s1) {
    if (std::isnan(state)) return 0.0;
    // Tested first, so with s0 = s1 = 0.5 a state of 0.5 gives 0 and 0.6 gives 1.
    if (state <= s0) return 0.0;
    if (state >= s1) return 1.0;
    // Here s0 < state < s1, so the range is not empty.
    return (state - s0) / (s1 - s0);
}

VECTOR3 ApplyPose(const ComponentPose &pose, const VECTOR3 &p) {
    return mul(pose.rot, p - pose.ref) + pose.refMoved;
}

void AxisAngle(const MATRIX3 &m, VECTOR3 &axis, double &angle, const VECTOR3 *fallback) {
    // Rounding can push the cosine just outside [-1, 1], where acos would return NaN.
    double c = std::max(-1.0, std::min(1.0, (m.m11 + m.m22 + m.m33 - 1.0) / 2.0));
    angle = std::acos(c);
    VECTOR3 w = _V(m.m32 - m.m23, m.m13 - m.m31, m.m21 - m.m12);  // 2 sin(angle) * axis
    double lw = length(w);
    if (angle < 1e-9) {
        angle = 0.0;
        axis = fallback ? *fallback : _V(0, 0, 0);
        return;
    }
    if (lw > 1e-6) {
        axis = w / lw;
        return;
    }
    // Half turn: m = 2 u u^T - I, so (m + I) / 2 = u u^T; take its strongest column.
    VECTOR3 cols[3] = {_V(m.m11 + 1.0, m.m21, m.m31), _V(m.m12, m.m22 + 1.0, m.m32),
                       _V(m.m13, m.m23, m.m33 + 1.0)};
    int k = 0;
    for (int i = 1; i < 3; ++i)
        if (length2(cols[i]) > length2(cols[k])) k = i;
    axis = unit(cols[k]);
    // A column fixes the axis only up to sign; what remains of w decides it, or the fallback when
    // w is practically zero.
    if (dotp(axis, w) < 0.0) axis = -axis;
    if (fallback && dotp(axis, *fallback) < 0.0 && lw <= 1e-12) axis = -axis;
}

std::vector<ComponentPose> EvaluateRotations(const std::vector<RotationComponent> &components, double state) {
    std::vector<ComponentPose> poses(components.size());
    for (size_t i = 0; i < components.size(); ++i) {
        const RotationComponent &c = components[i];
        double f = ComponentFraction(state, c.state0, c.state1);
        double la = length(c.axis);
        VECTOR3 ownAxis = la > 0.0 ? c.axis / la : _V(0, 0, 0);
        // An angle of 1.2 at fraction 0.5 turns by 0.6 rad.
        MATRIX3 own = (la > 0.0 && std::isfinite(la)) ? rotm(ownAxis, c.angle * f) : identity();

        ComponentPose &p = poses[i];
        p.ref = c.ref;
        VECTOR3 carriedAxis = ownAxis;
        // A smaller parent index means poses[c.parent] is already complete, its own ancestors
        // included.
        if (c.parent >= 0 && static_cast<size_t>(c.parent) < i) {
            const ComponentPose &pp = poses[c.parent];
            p.rot = mul(pp.rot, own);
            // The component's own rotation pivots on ref, so only the parent moves that point.
            p.refMoved = ApplyPose(pp, c.ref);
            carriedAxis = mul(pp.rot, ownAxis);
        } else {
            p.rot = own;
            p.refMoved = c.ref;
        }
        AxisAngle(p.rot, p.axis, p.angle, &carriedAxis);
    }
    return poses;
}

}  // namespace world
}  // namespace host
