// The two tower meshes of the add-on, as plain geometry.
#ifndef ZELMAR_MESHGEN_TOWERS_H
#define ZELMAR_MESHGEN_TOWERS_H

#include "world/Mesh.h"

namespace meshgen {

// The main service tower (vessel frame: y up, the pad at y = -6): groups 0 to
// 820 the lattice structure, 821-868 / 869-919 / 920-952 the decks of
// platforms 1 / 2 / 3, each platform modelled closed, reaching from its
// vertical hinge toward the pad's centre line (the launch point, x = z = 0);
// from 953 on the masts of the six floodlights, three groups each (footing,
// mast, cross-arm), light 1's first.
host::world::MeshData BuildMainTower();

// The mobile service tower (vessel frame: z up, the rails along y, the
// ground at z = -6): 459 groups; the 46 groups that its platform rig turns
// are decks with one edge on their hinge line, modelled closed (horizontal,
// reaching toward the centre line); all other groups are structure.
host::world::MeshData BuildMobileTower();

}  // namespace meshgen

#endif
