/*
 * Turns a text description of tiles, polygons and links into the binary tile data that Detour
 * uses. Parse fills a Description, BakeContainer packs it by running BakeTile on each tile and
 * placing the results behind a common header, and BakeInto hands that container to a NavMesh
 * together with the heightmaps. AddQuadGrid is a shortcut for filling a Tile from code instead of
 * text. Failures come back as false with a message in error, and baking stops at the first one.
 */
#include "Tools/NavMeshBaker/NavMeshBaker.h"

#include <cmath>
#include <cstring>
#include <sstream>

#include "Runtime/Navigation/Detour/DetourNavMesh.h"
#include "Runtime/Navigation/NavMesh.h"

namespace NavMeshBaker
{
    namespace
    {
        // Tolerance in the description's own length units, shared by vertex merging, the tile
        // bounds check and the border test.
        const float kEpsilon = 1e-4f;

        // Twice the signed area of the triangle on the xz plane; y plays no part. The points
        // (0,0), (0,1), (1,1), given as x and z, yield 1, and the reverse order yields -1, so the
        // sign tells the winding.
        float Area2D(const Vector3f& a, const Vector3f& b, const Vector3f& c)
        {
            return (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
        }

        // Height is compared too, so points stacked above each other on different floors stay
        // separate vertices.
        bool Same(const Vector3f& a, const Vector3f& b)
        {
            return std::fabs(a.x - b.x) < kEpsilon && std::fabs(a.y - b.y) < kEpsilon && std::fabs(a.z - b.z) < kEpsilon;
        }

        // Copies the value's bytes as they lie in memory, so T must be trivially copyable and the
        // output has this machine's byte order and padding. memcpy is used because the write
        // position need not be aligned for T.
        template<class T>
        void Append(std::vector<uint8_t>& out, const T& value)
        {
            const size_t at = out.size();
            out.resize(at + sizeof(T));
            std::memcpy(&out[at], &value, sizeof(T));
        }

        bool ReadVector(std::istringstream& in, Vector3f& v)
        {
            return bool(in >> v.x >> v.y >> v.z);
        }

        // One tile's finished blob. polyCount includes the polygons made for links, because
        // BakeContainer sizes the polygon part of references from it.
        struct BakedTile
        {
            std::vector<uint8_t> bytes;
            int polyCount = 0;
        };

        // Checks and collects the ground polygons, joins their edges, adds detail triangles,
        // appends the links and finally serialises everything. The order matters: ground polygons
        // must take the first indices, since the header describes them by count alone.
        bool BakeTile(const Description& d, const Tile& t, BakedTile& out, std::string& error)
        {
            // Tile indices step from the grid origin: with origin 0 and width 10, x index 2 covers
            // 20 to 30. The tile's y index runs along the world's z axis.
            const float minX = d.origin.x + float(t.x) * d.tileWidth, maxX = minX + d.tileWidth;
            const float minZ = d.origin.z + float(t.y) * d.tileHeight, maxZ = minZ + d.tileHeight;
            std::vector<Vector3f> verts;
            std::vector<dtPoly> polys;
            // Returns the index of an equal vertex already stored, or adds a new one. This merging
            // is what lets the neighbour search below compare indices instead of positions.
            auto vertexIndex = [&](const Vector3f& p) {
                for (size_t i = 0; i < verts.size(); ++i)
                    if (Same(verts[i], p))
                        return (unsigned short)i;
                verts.push_back(p);
                return (unsigned short)(verts.size() - 1);
            };
            const std::string where = "tile " + std::to_string(t.x) + " " + std::to_string(t.y);
            for (size_t pi = 0; pi < t.polygons.size(); ++pi)
            {
                const Polygon& poly = t.polygons[pi];
                const std::string which = where + ", polygon " + std::to_string(pi);
                const size_t n = poly.points.size();
                if (n > size_t(DT_VERTS_PER_POLYGON))
                {
                    error = which + ": more than 6 vertices";
                    return false;
                }
                if (n < 3)
                {
                    error = which + ": fewer than 3 vertices";
                    return false;
                }
                for (const Vector3f& p : poly.points)
                    if (p.x < minX - kEpsilon || p.x > maxX + kEpsilon || p.z < minZ - kEpsilon || p.z > maxZ + kEpsilon)
                    {
                        error = which + ": vertex outside the tile";
                        return false;
                    }
                // Each corner, with the points before and after it, must turn the positive way of
                // Area2D. Corners in a straight line have area 0 and are refused, and so is a
                // convex polygon listed in the opposite winding.
                for (size_t k = 0; k < n; ++k)
                    if (Area2D(poly.points[(k + n - 1) % n], poly.points[k], poly.points[(k + 1) % n]) <= 0)
                    {
                        error = which + ": not convex";
                        return false;
                    }
                // The layer shares a byte with the polygon type and has six bits there, hence the
                // limit of 63.
                if (poly.layer < 0 || poly.layer > 63)
                {
                    error = which + ": layer outside 0 to 63";
                    return false;
                }
                dtPoly p{};
                p.vertCount = (unsigned char)n;
                p.areaAndtype = (unsigned char)(poly.layer & 0x3f);
                // Layer 5 sets bit 5, giving 0x20. Layers from 32 up get no flag bit, since
                // shifting a 32-bit value that far is undefined.
                p.flags = poly.layer < 32 ? (1u << poly.layer) : 0u;
                for (size_t k = 0; k < n; ++k)
                    p.verts[k] = vertexIndex(poly.points[k]);
                polys.push_back(p);
            }
            // Neighbours: an edge two polygons share, or an edge on the tile border.
            for (size_t a = 0; a < polys.size(); ++a)
            {
                dtPoly& pa = polys[a];
                for (int j = 0; j < pa.vertCount; ++j)
                {
                    const unsigned short va = pa.verts[j], vb = pa.verts[(j + 1) % pa.vertCount];
                    // The search ends once a neighbour is found, as zero means that the edge is
                    // still open.
                    for (size_t b = 0; b < polys.size() && pa.neis[j] == 0; ++b)
                    {
                        if (b == a)
                            continue;
                        const dtPoly& pb = polys[b];
                        // Both polygons wind the same way, so they run along a shared edge in
                        // opposite directions: 4 to 7 in one is 7 to 4 in the other. The index is
                        // stored plus one to keep zero free, so polygon 0 is written as 1.
                        for (int k = 0; k < pb.vertCount; ++k)
                            if (pb.verts[k] == vb && pb.verts[(k + 1) % pb.vertCount] == va)
                                pa.neis[j] = (unsigned short)(b + 1);
                    }
                    // A shared edge takes precedence over the border, even where it lies on the
                    // border line.
                    if (pa.neis[j] != 0)
                        continue;
                    const Vector3f& p0 = verts[va];
                    const Vector3f& p1 = verts[vb];
                    // Both ends must lie on the line; an edge that only touches the border with
                    // one corner stays closed.
                    auto on = [](float a0, float a1, float line) {
                        return std::fabs(a0 - line) < kEpsilon && std::fabs(a1 - line) < kEpsilon;
                    };
                    // Detour numbers the sides in eighths of a turn, so the four straight ones are
                    // 0 for +x, 2 for +z, 4 for -x and 6 for -z. DT_EXT_LINK marks the value as a
                    // side instead of a polygon index.
                    if (on(p0.x, p1.x, maxX))
                        pa.neis[j] = DT_EXT_LINK | 0;
                    else if (on(p0.z, p1.z, maxZ))
                        pa.neis[j] = DT_EXT_LINK | 2;
                    else if (on(p0.x, p1.x, minX))
                        pa.neis[j] = DT_EXT_LINK | 4;
                    else if (on(p0.z, p1.z, minZ))
                        pa.neis[j] = DT_EXT_LINK | 6;
                }
            }
            // Taken before links are appended, because this number later serves as both the detail
            // mesh count and the index of the first link polygon.
            const int groundCount = int(polys.size());
            const int groundVerts = int(verts.size());
            // Fan detail triangles; a height mesh copies the polygon's points into detail vertices.
            std::vector<dtPolyDetail> details;
            std::vector<Vector3f> detailVerts;
            std::vector<unsigned short> detailTris;
            for (const dtPoly& p : polys)
            {
                dtPolyDetail detail{};
                detail.vertBase = uint32_t(detailVerts.size());
                // Each triangle takes four entries, three corners and a flags value, so the base
                // is counted in groups of four.
                detail.triBase = uint32_t(detailTris.size() / 4);
                const int n = p.vertCount;
                if (t.heightMesh)
                {
                    for (int k = 0; k < n; ++k)
                        detailVerts.push_back(verts[p.verts[k]]);
                    detail.vertCount = (unsigned short)n;
                }
                // In a detail triangle, indices below the polygon's vertex count mean its own
                // vertices and higher ones mean detail vertices. Shifting by n therefore points at
                // the copies: a quad's first triangle is 0, 1, 2 without a height mesh and 4, 5, 6
                // with one.
                const unsigned short shift = t.heightMesh ? (unsigned short)n : 0;
                // Fans out from corner 0, which is valid because the polygon was proved convex. A
                // quad gives 0, 1, 2 and 0, 2, 3.
                for (int k = 1; k + 1 < n; ++k)
                {
                    // Two bits per triangle edge, set where that edge is also an edge of the
                    // polygon. The middle edge always is, the first only in the first triangle and
                    // the last only in the final one. A quad's triangles get 5 and 20, a lone
                    // triangle gets 21.
                    const unsigned short flags = (unsigned short)((k == 1 ? 1 : 0) | (1 << 2) | (k + 1 == n - 1 ? 1 << 4 : 0));
                    detailTris.push_back((unsigned short)(shift + 0));
                    detailTris.push_back((unsigned short)(shift + k));
                    detailTris.push_back((unsigned short)(shift + k + 1));
                    detailTris.push_back(flags);
                }
                detail.triCount = (unsigned short)(n - 2);
                details.push_back(detail);
            }
            // Off-mesh connections after the ground polygons; their end points after the ground vertices.
            std::vector<dtOffMeshConnection> cons;
            for (const Link& link : t.links)
            {
                if (link.layer < 0 || link.layer > 63)
                {
                    error = where + ": link layer outside 0 to 63";
                    return false;
                }
                dtPoly p{};
                p.vertCount = 2;
                // The end points bypass vertexIndex, so a connection never shares a vertex with
                // the ground even at the same position.
                p.verts[0] = (unsigned short)verts.size();
                verts.push_back(link.start);
                p.verts[1] = (unsigned short)verts.size();
                verts.push_back(link.end);
                // The type goes into the two bits above the six layer bits.
                p.areaAndtype = (unsigned char)((link.layer & 0x3f) | (DT_POLYTYPE_OFFMESH_CONNECTION << 6));
                p.flags = link.layer < 32 ? (1u << link.layer) : 0u;
                dtOffMeshConnection con{};
                const float pos[6] = {link.start.x, link.start.y, link.start.z, link.end.x, link.end.y, link.end.z};
                std::memcpy(con.pos, pos, sizeof(pos));
                con.rad = link.radius;
                con.cost = link.cost;
                // Read before the push below, so it is the index this polygon is about to get.
                con.poly = (unsigned short)polys.size();
                con.flags = link.bothWays ? DT_OFFMESH_CON_BIDIR : 0;
                con.side = 0xff;
                polys.push_back(p);
                cons.push_back(con);
            }
            (void)groundVerts;

            dtMeshHeader h{};
            h.magic = DT_NAVMESH_MAGIC;
            h.version = DT_NAVMESH_VERSION;
            h.x = t.x;
            h.y = t.y;
            h.layer = t.layer;
            h.polyCount = int(polys.size());
            h.vertCount = int(verts.size());
            // Counts the two vertices of each connection as well. Two triangles and one link make
            // 8, so the link capacity becomes 8 * 2 + 4 + 4 = 24.
            int edges = 0;
            for (const dtPoly& p : polys)
                edges += p.vertCount;
            // Border edges can meet several polygons; each connection adds up to four links.
            h.maxLinkCount = edges * 2 + int(cons.size()) * 4 + 4;
            // Only ground polygons have a detail entry; connections have none, so this is smaller
            // than polyCount when there are links.
            h.detailMeshCount = groundCount;
            h.detailVertCount = int(detailVerts.size());
            h.detailTriCount = int(detailTris.size() / 4);
            h.bvNodeCount = 0;
            h.offMeshConCount = int(cons.size());
            h.offMeshBase = groundCount;
            h.flags = t.heightMesh ? DT_TILE_HEIGHT_MESH : 0;
            h.walkableHeight = d.walkableHeight;
            h.walkableRadius = d.walkableRadius;
            h.walkableClimb = d.walkableClimb;
            // The height range covers link end points too. The first vertex replaces these zeros,
            // which remain only for a tile without vertices.
            float minY = 0, maxY = 0;
            for (size_t i = 0; i < verts.size(); ++i)
            {
                minY = i == 0 || verts[i].y < minY ? verts[i].y : minY;
                maxY = i == 0 || verts[i].y > maxY ? verts[i].y : maxY;
            }
            // In x and z these are the limits of the whole tile, however little of it the polygons
            // cover.
            const float bmin[3] = {minX, minY, minZ};
            const float bmax[3] = {maxX, maxY, maxZ};
            std::memcpy(h.bmin, bmin, sizeof(bmin));
            std::memcpy(h.bmax, bmax, sizeof(bmax));
            h.bvQuantFactor = 0;

            // The sections carry no offsets of their own, so a reader finds them from the header's
            // counts. Their order and element sizes must therefore stay in step with those counts.
            std::vector<uint8_t>& b = out.bytes;
            Append(b, h);
            for (const Vector3f& v : verts)
                Append(b, v);
            for (const dtPoly& p : polys)
                Append(b, p);
            // Room for links in zeroed bytes; no link is worked out here.
            b.resize(b.size() + size_t(h.maxLinkCount) * sizeof(dtLink), 0);
            for (const dtPolyDetail& detail : details)
                Append(b, detail);
            for (const Vector3f& v : detailVerts)
                Append(b, v);
            for (unsigned short s : detailTris)
                Append(b, s);
            for (const dtOffMeshConnection& con : cons)
                Append(b, con);
            out.polyCount = h.polyCount;
            return true;
        }
    }

    // Reads one statement a line, skipping lines that are blank or hold only a comment. The order
    // is free, except that poly and link belong to the latest tile. On failure, out keeps what was
    // read up to then, so callers should use it only when the result is true.
    bool Parse(const std::string& text, Description& out, std::string& error)
    {
        out = Description();
        std::istringstream lines(text);
        std::string line;
        int number = 0;
        // Captures the line counter by reference, so the message names the line being read. It
        // returns false so that a caller can return its result directly.
        auto fail = [&](const std::string& what) {
            error = "line " + std::to_string(number) + ": " + what;
            return false;
        };
        while (std::getline(lines, line))
        {
            ++number;
            const size_t hash = line.find('#');
            if (hash != std::string::npos)
                line.erase(hash);
            std::istringstream in(line);
            std::string word;
            if (!(in >> word))
                continue;
            if (word == "grid")
            {
                if (!ReadVector(in, out.origin) || !(in >> out.tileWidth >> out.tileHeight) || out.tileWidth <= 0 ||
                    out.tileHeight <= 0)
                    return fail("grid needs an origin and two positive tile sizes");
            }
            else if (word == "agent")
            {
                if (!(in >> out.walkableHeight >> out.walkableRadius >> out.walkableClimb))
                    return fail("agent needs height, radius and climb");
            }
            else if (word == "maxpolys")
            {
                if (!(in >> out.maxPolys) || out.maxPolys < 1)
                    return fail("maxpolys needs a positive count");
            }
            else if (word == "tile")
            {
                Tile tile;
                if (!(in >> tile.x >> tile.y))
                    return fail("tile needs x and y");
                std::string option;
                while (in >> option)
                {
                    // When no number follows, the condition fails and control drops to the error
                    // branch, so "layer x" is refused with the option's name.
                    if (option == "layer" && (in >> tile.layer))
                        continue;
                    if (option == "heightmesh")
                        tile.heightMesh = true;
                    else
                        return fail("unknown tile option '" + option + "'");
                }
                out.tiles.push_back(tile);
            }
            else if (word == "poly")
            {
                if (out.tiles.empty())
                    return fail("poly before any tile");
                Polygon poly;
                if (!(in >> poly.layer))
                    return fail("poly needs a layer");
                std::vector<float> numbers;
                float number;
                while (in >> number)
                    numbers.push_back(number);
                // The loop stops at the end of the line or at a word that is no number, and only
                // the first sets eof. So "0 0 1 x" fails here, as does a count such as 7. Whether
                // there are enough points for a polygon is left to BakeTile.
                if (!in.eof() || numbers.size() % 3 != 0)
                    return fail("poly points are three numbers each");
                for (size_t i = 0; i < numbers.size(); i += 3)
                    poly.points.push_back(Vector3f(numbers[i], numbers[i + 1], numbers[i + 2]));
                out.tiles.back().polygons.push_back(poly);
            }
            else if (word == "link")
            {
                if (out.tiles.empty())
                    return fail("link before any tile");
                Link link;
                if (!ReadVector(in, link.start) || !ReadVector(in, link.end))
                    return fail("link needs two points");
                std::string option;
                while (in >> option)
                {
                    // Options may come in any order, and a repeated one overrides the earlier
                    // value. As with tiles, a missing number ends in the error branch.
                    if (option == "radius" && (in >> link.radius))
                        continue;
                    if (option == "cost" && (in >> link.cost))
                        continue;
                    if (option == "layer" && (in >> link.layer))
                        continue;
                    if (option == "oneway")
                        link.bothWays = false;
                    else
                        return fail("unknown link option '" + option + "'");
                }
                out.tiles.back().links.push_back(link);
            }
            else if (word == "heightmap")
            {
                Heightmap heightmap;
                if (!ReadVector(in, heightmap.position) || !(in >> heightmap.terrainInstanceID))
                    return fail("heightmap needs a position and an instance id");
                out.heightmaps.push_back(heightmap);
            }
            else
                return fail("unknown statement '" + word + "'");
        }
        return true;
    }

    // Bakes all tiles before writing anything, because the set header and the tile references
    // depend on the largest polygon count. The container is cleared only after that, so a failed
    // bake leaves its old content alone.
    bool BakeContainer(const Description& description, std::vector<uint8_t>& container, std::string& error)
    {
        std::vector<BakedTile> tiles(description.tiles.size());
        // The description's count is a lower bound, at least 1, and rises to that of the fullest
        // tile: 10 asked for and a tile with 25 gives 25.
        int maxPolys = description.maxPolys > 1 ? description.maxPolys : 1;
        for (size_t i = 0; i < tiles.size(); ++i)
        {
            if (!BakeTile(description, description.tiles[i], tiles[i], error))
                return false;
            maxPolys = tiles[i].polyCount > maxPolys ? tiles[i].polyCount : maxPolys;
        }
        dtNavMeshSetHeader header{};
        header.magic = DT_NAVMESH_SET_MAGIC;
        header.version = DT_NAVMESH_SET_VERSION;
        header.tileCount = int(tiles.size());
        header.orig[0] = description.origin.x;
        header.orig[1] = description.origin.y;
        header.orig[2] = description.origin.z;
        header.tileWidth = description.tileWidth;
        header.tileHeight = description.tileHeight;
        // An empty description still declares room for one tile.
        header.maxTiles = int(tiles.size()) > 0 ? int(tiles.size()) : 1;
        header.maxPolys = maxPolys;
        uint32_t tileBits, polyBits;
        // Yields the widths of the tile and polygon fields, which the references below are
        // composed from.
        dtCalcRefBits(header.maxTiles, header.maxPolys, tileBits, polyBits);
        container.clear();
        Append(container, header);
        for (size_t i = 0; i < tiles.size(); ++i)
        {
            // Salt 1 in slot i.
            const int32_t ref = int32_t((1u << (tileBits + polyBits)) | (uint32_t(i) << polyBits));
            // The reference and the byte size precede each blob, so a reader can step from tile to
            // tile. With 2 tile bits and 3 polygon bits, slot 2 gets 32 | 16 = 48, its polygon
            // part being zero.
            Append(container, ref);
            Append(container, int32_t(tiles[i].bytes.size()));
            container.insert(container.end(), tiles[i].bytes.begin(), tiles[i].bytes.end());
        }
        return true;
    }

    // Touches the mesh only after the container was built, so a failed bake leaves it as it was.
    bool BakeInto(const Description& description, NavMesh& mesh, std::string& error)
    {
        std::vector<uint8_t> container;
        if (!BakeContainer(description, container, error))
            return false;
        mesh.SetData(container.data(), container.size());
        // The description's heightmaps replace those the mesh had, so baking again does not pile
        // them up.
        mesh.GetHeightmaps().clear();
        for (const Heightmap& heightmap : description.heightmaps)
        {
            HeightmapData data;
            data.position = heightmap.position;
            data.terrainData = PPtr<Object>(heightmap.terrainInstanceID);
            mesh.GetHeightmaps().push_back(data);
        }
        return true;
    }

    // Adds one square polygon per whole cell, all at height y. A remainder narrower than a cell
    // stays uncovered: from 0 to 10 with cell 4, squares start at 0 and 4 only. The optional keep
    // is asked with the cell's lowest corner, and null keeps every cell.
    void AddQuadGrid(Tile& tile, int x0, int z0, int x1, int z1, int cell, float y, bool (*keep)(int x, int z))
    {
        // A step of zero or less would never bring the loops to their end.
        if (cell <= 0)
            return;
        for (int z = z0; z + cell <= z1; z += cell)
            for (int x = x0; x + cell <= x1; x += cell)
            {
                if (keep != nullptr && !keep(x, z))
                    continue;
                Polygon p;
                // Listed in the winding that BakeTile demands, with a positive Area2D at every
                // corner.
                p.points = {Vector3f(float(x), y, float(z)), Vector3f(float(x), y, float(z + cell)),
                            Vector3f(float(x + cell), y, float(z + cell)), Vector3f(float(x + cell), y, float(z))};
                tile.polygons.push_back(p);
            }
    }
}
