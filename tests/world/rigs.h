// The platform rigs of the two towers, as the tower modules build them: the
// reference data the world tests check the generated meshes and the rotation
// chains against.
#ifndef ZELMAR_TESTS_WORLD_RIGS_H
#define ZELMAR_TESTS_WORLD_RIGS_H

#include "world/Animation.h"

#include <vector>

namespace rigs {

// One rotation of the mobile tower: the mesh group it turns, the point and axis it turns about,
// the full angle, and the part of the animation, s0 to s1, in which it turns. MobileComponents
// copies these fields one to one, apart from the angle's unit and the parent's numbering.
struct Row {
    unsigned group;
    VECTOR3 ref, axis;
    double degrees;
    double s0, s1;
    int parentRow;  // 1-based row number, 0 = none
};

// Main tower: one component per platform (groups first..last).
struct Platform {
    // Both ends belong to the range: 868 is followed by 869 and 919 by 920, so the three platforms
    // adjoin without sharing a group.
    unsigned first, last;
    VECTOR3 ref;
    double degrees;
};
// The first two platforms swing about the same point by the same angle and differ just in their
// groups; the third has its own pivot and a wider swing.
inline std::vector<Platform> MainPlatforms() {
    return {{821, 868, _V(-11.535, 0, -6.631), 92.5},
            {869, 919, _V(-11.535, 0, -6.631), 92.5},
            {920, 952, _V(-17.471, 0, -19.161), 128.0}};
}

// Mobile tower, rows 1 to 46.
inline std::vector<Row> MobileRows() {
    // L and R are opposite directions of the y axis, so that a pair of platforms mirrored in x,
    // such as groups 46 and 179, turn by the same positive angle to opposite sides.
    const VECTOR3 L = _V(0, -1, 0), R = _V(0, 1, 0), X = _V(1, 0, 0);
    // The order is part of the data, since parentRow counts positions in this list: a row inserted
    // or moved shifts the parents of the rows after it. Rows 1 to 10 stand alone. From row 11 on
    // they come in threes, each a chain: row 13 hangs on row 12, which hangs on row 11. Their
    // state ranges overlap: 0 to 0.5 for the last link, 0.5 to 1 for the middle one, 0.75 to 1 for
    // the first.
    return {
        {46, _V(-2.18, 0, 57.177), L, 90, 0, 1, 0},      {179, _V(2.18, 0, 57.177), R, 90, 0, 1, 0},
        {57, _V(-5.229, 0, 52.154), L, 55, 0, 1, 0},     {190, _V(5.229, 0, 52.154), R, 55, 0, 1, 0},
        {56, _V(-5.228, 0, 46.185), L, 90, 0, 1, 0},     {189, _V(5.228, 0, 46.185), R, 90, 0, 1, 0},
        {133, _V(-6.937, 0, 40.222), L, 90, 0, 1, 0},    {266, _V(6.937, 0, 40.222), R, 90, 0, 1, 0},
        {96, _V(-7.92, 0, 37.236), L, 85, 0, 1, 0},      {229, _V(7.92, 0, 37.236), R, 85, 0, 1, 0},
        {338, _V(-9.044, 0, 31.277), L, 90, 0.75, 1, 0}, {337, _V(-5.618, 0, 31.203), R, 180, 0.5, 1, 11},
        {336, _V(0, -5.677, 31.277), X, 180, 0, 0.5, 12}, {458, _V(9.044, 0, 31.277), R, 90, 0.75, 1, 0},
        {457, _V(5.618, 0, 31.203), L, 180, 0.5, 1, 14}, {456, _V(0, -5.677, 31.277), X, 180, 0, 0.5, 15},
        {326, _V(-9.044, 0, 25.306), L, 90, 0.75, 1, 0}, {325, _V(-5.618, 0, 25.231), R, 180, 0.5, 1, 17},
        {324, _V(0, -5.677, 25.306), X, 180, 0, 0.5, 18}, {443, _V(9.044, 0, 25.306), R, 90, 0.75, 1, 0},
        {442, _V(5.618, 0, 25.231), L, 180, 0.5, 1, 20}, {441, _V(0, -5.677, 25.306), X, 180, 0, 0.5, 21},
        {329, _V(-9.044, 0, 19.352), L, 90, 0.75, 1, 0}, {328, _V(-5.618, 0, 19.28), R, 177, 0.5, 1, 23},
        {327, _V(0, -5.677, 19.352), X, 177, 0, 0.5, 24}, {446, _V(9.044, 0, 19.352), R, 90, 0.75, 1, 0},
        {445, _V(5.618, 0, 19.28), L, 177, 0.5, 1, 26},  {444, _V(0, -5.677, 19.352), X, 177, 0, 0.5, 27},
        {274, _V(-9.544, 0, 14.834), L, 90, 0.75, 1, 0}, {273, _V(-5.618, 0, 14.762), R, 178, 0.5, 1, 29},
        {272, _V(0, -5.677, 14.834), X, 178, 0, 0.5, 30}, {449, _V(9.544, 0, 14.834), R, 90, 0.75, 1, 0},
        {448, _V(5.618, 0, 14.762), L, 178, 0.5, 1, 32}, {447, _V(0, -5.677, 14.834), X, 178, 0, 0.5, 33},
        {332, _V(-9.544, 0, 10.394), L, 90, 0.75, 1, 0}, {331, _V(-5.618, 0, 10.323), R, 178, 0.5, 1, 35},
        {330, _V(0, -5.677, 10.394), X, 178, 0, 0.5, 36}, {452, _V(9.544, 0, 10.394), R, 90, 0.75, 1, 0},
        {451, _V(5.618, 0, 10.323), L, 178, 0.5, 1, 38}, {450, _V(0, -5.677, 10.394), X, 178, 0, 0.5, 39},
        {335, _V(-9.544, 0, 7.416), L, 90, 0.75, 1, 0},  {334, _V(-5.618, 0, 7.344), R, 178, 0.5, 1, 41},
        {333, _V(0, -5.677, 7.416), X, 178, 0, 0.5, 42}, {455, _V(9.544, 0, 7.416), R, 90, 0.75, 1, 0},
        {454, _V(5.618, 0, 7.344), L, 178, 0.5, 1, 44},  {453, _V(0, -5.677, 7.416), X, 178, 0, 0.5, 45},
    };
}

// The rows as the host's rotation components (angles rounded to single
// precision, as the modules store them).
inline std::vector<host::world::RotationComponent> MobileComponents() {
    std::vector<host::world::RotationComponent> c;
    for (const Row &r : MobileRows()) {
        host::world::RotationComponent rc;
        rc.mesh = 0;
        rc.groups = {r.group};
        rc.ref = r.ref;
        rc.axis = r.axis;
        // The product is formed in double precision and rounded once: 90 degrees becomes pi/2 to
        // the nearest float.
        rc.angle = static_cast<float>(r.degrees * 0.017453292519943295);
        rc.state0 = r.s0;
        rc.state1 = r.s1;
        // Turns the 1-based row into an index into the returned vector: row 12 has parentRow 11
        // and gets parent 10, where row 11 lands. A row without a parent gets -1.
        rc.parent = r.parentRow - 1;
        c.push_back(rc);
    }
    return c;
}

}  // namespace rigs

#endif
