#include "PlatformRig.h"

namespace {
const double DEG_TO_RAD = 0.017453292519943295;
const VECTOR3 LEFT = {{0, -1, 0}};   // axis of the left parts (negative x)
const VECTOR3 RIGHT = {{0, 1, 0}};   // axis of the right parts
const VECTOR3 ACROSS = {{1, 0, 0}};  // axis of the third rows of the chains
}  // namespace

// clang-format off
const RigRow PLATFORM_RIG[RIG_ROWS] = {
    // group  reference point             axis    angle  range        parent
    // Hinged parts: mirror pairs, left then right.
    {  46, {{-2.18,  0,      57.177}}, LEFT,    90, 0,    1,    0},  //  1
    { 179, {{ 2.18,  0,      57.177}}, RIGHT,   90, 0,    1,    0},  //  2
    {  57, {{-5.229, 0,      52.154}}, LEFT,    55, 0,    1,    0},  //  3
    { 190, {{ 5.229, 0,      52.154}}, RIGHT,   55, 0,    1,    0},  //  4
    {  56, {{-5.228, 0,      46.185}}, LEFT,    90, 0,    1,    0},  //  5
    { 189, {{ 5.228, 0,      46.185}}, RIGHT,   90, 0,    1,    0},  //  6
    { 133, {{-6.937, 0,      40.222}}, LEFT,    90, 0,    1,    0},  //  7
    { 266, {{ 6.937, 0,      40.222}}, RIGHT,   90, 0,    1,    0},  //  8
    {  96, {{-7.92,  0,      37.236}}, LEFT,    85, 0,    1,    0},  //  9
    { 229, {{ 7.92,  0,      37.236}}, RIGHT,   85, 0,    1,    0},  // 10
    // Folding chains: root, second, third; left chain then right chain.
    { 338, {{-9.044, 0,      31.277}}, LEFT,    90, 0.75, 1,    0},  // 11
    { 337, {{-5.618, 0,      31.203}}, RIGHT,  180, 0.5,  1,   11},  // 12
    { 336, {{ 0,    -5.677,  31.277}}, ACROSS, 180, 0,    0.5, 12},  // 13
    { 458, {{ 9.044, 0,      31.277}}, RIGHT,   90, 0.75, 1,    0},  // 14
    { 457, {{ 5.618, 0,      31.203}}, LEFT,   180, 0.5,  1,   14},  // 15
    { 456, {{ 0,    -5.677,  31.277}}, ACROSS, 180, 0,    0.5, 15},  // 16
    { 326, {{-9.044, 0,      25.306}}, LEFT,    90, 0.75, 1,    0},  // 17
    { 325, {{-5.618, 0,      25.231}}, RIGHT,  180, 0.5,  1,   17},  // 18
    { 324, {{ 0,    -5.677,  25.306}}, ACROSS, 180, 0,    0.5, 18},  // 19
    { 443, {{ 9.044, 0,      25.306}}, RIGHT,   90, 0.75, 1,    0},  // 20
    { 442, {{ 5.618, 0,      25.231}}, LEFT,   180, 0.5,  1,   20},  // 21
    { 441, {{ 0,    -5.677,  25.306}}, ACROSS, 180, 0,    0.5, 21},  // 22
    { 329, {{-9.044, 0,      19.352}}, LEFT,    90, 0.75, 1,    0},  // 23
    { 328, {{-5.618, 0,      19.28 }}, RIGHT,  177, 0.5,  1,   23},  // 24
    { 327, {{ 0,    -5.677,  19.352}}, ACROSS, 177, 0,    0.5, 24},  // 25
    { 446, {{ 9.044, 0,      19.352}}, RIGHT,   90, 0.75, 1,    0},  // 26
    { 445, {{ 5.618, 0,      19.28 }}, LEFT,   177, 0.5,  1,   26},  // 27
    { 444, {{ 0,    -5.677,  19.352}}, ACROSS, 177, 0,    0.5, 27},  // 28
    { 274, {{-9.544, 0,      14.834}}, LEFT,    90, 0.75, 1,    0},  // 29
    { 273, {{-5.618, 0,      14.762}}, RIGHT,  178, 0.5,  1,   29},  // 30
    { 272, {{ 0,    -5.677,  14.834}}, ACROSS, 178, 0,    0.5, 30},  // 31
    { 449, {{ 9.544, 0,      14.834}}, RIGHT,   90, 0.75, 1,    0},  // 32
    { 448, {{ 5.618, 0,      14.762}}, LEFT,   178, 0.5,  1,   32},  // 33
    { 447, {{ 0,    -5.677,  14.834}}, ACROSS, 178, 0,    0.5, 33},  // 34
    { 332, {{-9.544, 0,      10.394}}, LEFT,    90, 0.75, 1,    0},  // 35
    { 331, {{-5.618, 0,      10.323}}, RIGHT,  178, 0.5,  1,   35},  // 36
    { 330, {{ 0,    -5.677,  10.394}}, ACROSS, 178, 0,    0.5, 36},  // 37
    { 452, {{ 9.544, 0,      10.394}}, RIGHT,   90, 0.75, 1,    0},  // 38
    { 451, {{ 5.618, 0,      10.323}}, LEFT,   178, 0.5,  1,   38},  // 39
    { 450, {{ 0,    -5.677,  10.394}}, ACROSS, 178, 0,    0.5, 39},  // 40
    { 335, {{-9.544, 0,       7.416}}, LEFT,    90, 0.75, 1,    0},  // 41
    { 334, {{-5.618, 0,       7.344}}, RIGHT,  178, 0.5,  1,   41},  // 42
    { 333, {{ 0,    -5.677,   7.416}}, ACROSS, 178, 0,    0.5, 42},  // 43
    { 455, {{ 9.544, 0,       7.416}}, RIGHT,   90, 0.75, 1,    0},  // 44
    { 454, {{ 5.618, 0,       7.344}}, LEFT,   178, 0.5,  1,   44},  // 45
    { 453, {{ 0,    -5.677,   7.416}}, ACROSS, 178, 0,    0.5, 45},  // 46
};
// clang-format on

void BuildPlatformRig(const VESSEL &vessel, UINT anim, MGROUP_ROTATE *parts[RIG_ROWS]) {
    // Each row's handle, for its children further down the table; none
    // outlives this call.
    ANIMATIONCOMPONENT_HANDLE handles[RIG_ROWS] = {};
    for (int k = 0; k < RIG_ROWS; ++k) {
        const RigRow &row = PLATFORM_RIG[k];
        // The SDK takes the group list as non-const; the host only reads it.
        parts[k] = new MGROUP_ROTATE(0, const_cast<UINT *>(&row.group), 1, row.ref, row.axis,
                                     static_cast<float>(row.angleDeg * DEG_TO_RAD));
        ANIMATIONCOMPONENT_HANDLE parent = row.parent ? handles[row.parent - 1] : 0;
        handles[k] = vessel.AddAnimationComponent(anim, row.state0, row.state1, parts[k], parent);
    }
}

void FreePlatformRig(MGROUP_ROTATE *parts[RIG_ROWS]) {
    for (int k = 0; k < RIG_ROWS; ++k) {
        // Deleted as the very type that was allocated; the SDK's transforms
        // simply have no virtual destructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"
        delete parts[k];
#pragma GCC diagnostic pop
        parts[k] = 0;
    }
}
