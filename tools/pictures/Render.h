// Pictures of the vessels as the simulator would show their meshes: every
// mesh group placed by the current animation states (the transforms that
// Host::Pose reports), flat-shaded in the light of the Sun at that moment,
// standing on the ground plane.
//
// A Scene is gathered once from the host (a vessel and every vessel attached
// below it, in the first vessel's frame: x right, y up, z forward, left-handed
// as the simulator's frames are) and can then be drawn from any camera by a
// z-buffered software rasteriser.
#ifndef ZELMAR_PICTURES_RENDER_H
#define ZELMAR_PICTURES_RENDER_H

#include "Image.h"

#include <OrbiterAPI.h>

#include <optional>
#include <string>
#include <vector>

namespace hostsim {
class Host;
}

namespace pictures {

struct Triangle {
    VECTOR3 p[3];
    double r, g, b;  // the material's diffuse colour
    int item;        // index into Scene::items: which vessel, mesh and group
};

// What a triangle belongs to.
struct SceneItem {
    std::string vessel;
    int mesh = 0, group = 0;
    std::string label;
};

struct LightMark {
    VECTOR3 position, direction;  // in the scene's frame
    bool active = false;
};

struct Scene {
    std::string frameVessel;
    std::vector<Triangle> triangles;
    std::vector<SceneItem> items;
    std::vector<LightMark> lights;
    double groundY = 0.0;       // the ground plane, y = groundY
    VECTOR3 sun = {{0, 1, 0}};  // towards the Sun, unit
    double sunElevationDeg = 90.0;
    VECTOR3 boxMin = {{0, 0, 0}}, boxMax = {{0, 0, 0}};  // of the triangles
    // What the named views frame: the box of what stands above the ground.
    VECTOR3 fitMin = {{0, 0, 0}}, fitMax = {{0, 0, 0}};

    // Index of the item, or -1.
    int FindItem(const std::string &vessel, int mesh, int group) const;
};

// The vessel (any letter case) and the vessels attached below it, at this
// moment, drawn from the meshes as the host loaded them (Host::MeshOf: no
// file is read here). Throws PictureError for an unknown vessel.
Scene GatherScene(hostsim::Host &host, const std::string &vessel);

// Where the camera looks from.
struct View {
    enum class Kind { Side, Front, Top, Iso, Camera };
    Kind kind = Kind::Iso;
    // Camera: position and direction in the scene's frame; the picture is a
    // perspective one with a vertical field of view of fovDeg. Triangles that
    // reach closer than 0.1 m to the camera's plane, or behind it, are left out.
    VECTOR3 position = {{0, 0, 0}}, direction = {{0, 0, 1}};
    double fovDeg = 50.0;

    // "side" (from the right, +x, looking along -x: the rails run to the
    // right), "front" (from +z), "top" (from above, the rails running to
    // the right; it frames what lies on the ground too, the rails to the
    // farthest station), "iso" (from above front right), or
    // "X,Y,Z:DX,DY,DZ" for a camera. Nothing for any other text.
    static std::optional<View> Parse(const std::string &text);
};

struct RenderOptions {
    int width = 1200, height = 800;
    int supersample = 2;     // samples per pixel along each axis
    // Pixel rows drawn at a time (0 or less: the whole picture at once); a
    // band's samples stay in the processor's cache while it is drawn. The
    // picture is the same for any.
    int bandRows = 8;
    bool lightMarks = true;  // floodlights as marks, lit ones with their beams
    // Brightness of everything lit (meshes and ground; not the sky), as a
    // camera's exposure: 1 as the light gives it, 2 twice as bright.
    double exposure = 1.0;
    // A caption in the picture's top left corner; none when empty.
    std::string label;
    // When > 0: a rocket-sized marker, a white column this many metres tall
    // (a fifteenth of that across), standing on the ground at the first
    // vessel's x = z = 0, where the main tower's launch point is.
    double rocketHeight = 0.0;
};

// The render command's extra arguments "exposure=E" (0.1 to 10),
// "label=TEXT" (underscores become blanks) and "rocket=H" (1 to 200 m) into
// options; false for any other text, or a value out of its range.
bool ParseRenderOption(const std::string &text, RenderOptions &options);

struct Rendering {
    Image image;
    // Per pixel, the item seen at the pixel's centre sample (-1: ground or sky).
    std::vector<int> items;
};

// The ortho views fit the scene's box into the picture with a margin.
Rendering Render(const Scene &scene, const View &view, const RenderOptions &options);

// "WxH" (each 16 to 8192), or nothing.
std::optional<std::pair<int, int>> ParseSize(const std::string &text);

}  // namespace pictures

#endif
