#pragma once
// The engine's navigation mesh: tiles initialised from a navigation-mesh data container, 32-bit polygon
// flags, polygon queries reported through a callback. Every read of outside bytes is bounds-checked.

#include <cstddef>
#include <cstdint>

typedef uint32_t dtStatus;
typedef uint32_t dtPolyRef;
typedef uint32_t dtTileRef;

static const dtStatus DT_FAILURE = 0x80000000u;
static const dtStatus DT_SUCCESS = 0x40000000u;
static const dtStatus DT_IN_PROGRESS = 0x20000000u;
static const dtStatus DT_STATUS_DETAIL_MASK = 0x0ffffffu;
static const dtStatus DT_WRONG_MAGIC = 1u << 0;
static const dtStatus DT_WRONG_VERSION = 1u << 1;
static const dtStatus DT_OUT_OF_MEMORY = 1u << 2;
static const dtStatus DT_INVALID_PARAM = 1u << 3;
static const dtStatus DT_PARTIAL_RESULT = 1u << 6;

inline bool dtStatusInProgress(dtStatus status) { return (status & DT_IN_PROGRESS) != 0; }

inline bool dtStatusSucceed(dtStatus status) { return (status & DT_SUCCESS) != 0; }
inline bool dtStatusFailed(dtStatus status) { return (status & DT_FAILURE) != 0; }
inline bool dtStatusDetail(dtStatus status, dtStatus detail) { return (status & detail) != 0; }

static const int DT_NAVMESH_MAGIC = 'D' << 24 | 'N' << 16 | 'A' << 8 | 'V';
static const int DT_NAVMESH_VERSION = 13;
static const int DT_NAVMESH_SET_MAGIC = 'M' << 24 | 'S' << 16 | 'E' << 8 | 'T';
static const int DT_NAVMESH_SET_VERSION = 1;

static const int DT_VERTS_PER_POLYGON = 6;
static const unsigned short DT_EXT_LINK = 0x8000;
static const uint32_t DT_NULL_LINK = 0xffffffffu;
static const int DT_MAX_AREAS = 32;
// Header flag: the tile's detail meshes are a height mesh.
static const int DT_TILE_HEIGHT_MESH = 1;
// addTile flag: the mesh frees the data with the tile.
static const int DT_TILE_FREE_DATA = 1;
// Off-mesh connection direction flag: both ways.
static const unsigned char DT_OFFMESH_CON_BIDIR = 1;
// Dynamic off-mesh connections' references have this bit set: slot in bits 0-15, generation in bits 16-30.
// Tile salts stay below it.
static const dtPolyRef DT_DYNAMIC_CONNECTION_BIT = 0x80000000u;
// Polygons a query hands to its callback at most per call.
static const int DT_QUERY_BATCH = 32;

enum dtPolyTypes
{
    DT_POLYTYPE_GROUND = 0,
    DT_POLYTYPE_OFFMESH_CONNECTION = 1,
};

struct dtPoly
{
    uint32_t firstLink;
    unsigned short verts[DT_VERTS_PER_POLYGON];
    unsigned short neis[DT_VERTS_PER_POLYGON];
    uint32_t flags;
    unsigned char vertCount;
    // Bits 0-5 the layer, bits 6-7 the type.
    unsigned char areaAndtype;
    unsigned short padding;

    unsigned char getArea() const { return areaAndtype & 0x3f; }
    unsigned char getType() const { return areaAndtype >> 6; }
};

struct dtPolyDetail
{
    uint32_t vertBase;
    uint32_t triBase;
    unsigned short vertCount;
    unsigned short triCount;
};

struct dtLink
{
    dtPolyRef ref;
    uint32_t next;
    unsigned char edge;
    unsigned char side;
    unsigned char bmin;
    unsigned char bmax;
};

struct dtBVNode
{
    unsigned short bmin[3];
    unsigned short bmax[3];
    int i;
};

struct dtOffMeshConnection
{
    float pos[6];
    float rad;
    // -1: the filter's layer cost.
    float cost;
    unsigned short poly;
    unsigned char flags;
    unsigned char side;
    uint32_t userId;
};

struct dtMeshHeader
{
    int magic;
    int version;
    int x;
    int y;
    int layer;
    int userId;
    int polyCount;
    int vertCount;
    int maxLinkCount;
    int detailMeshCount;
    int detailVertCount;
    int detailTriCount;
    int bvNodeCount;
    int offMeshConCount;
    int offMeshBase;
    int flags;
    float walkableHeight;
    float walkableRadius;
    float walkableClimb;
    float bmin[3];
    float bmax[3];
    float bvQuantFactor;
};

struct dtNavMeshSetHeader
{
    int magic;
    int version;
    int tileCount;
    float orig[3];
    float tileWidth;
    float tileHeight;
    int maxTiles;
    int maxPolys;
};

static_assert(sizeof(dtPoly) == 36 && sizeof(dtLink) == 12 && sizeof(dtPolyDetail) == 12 && sizeof(dtBVNode) == 16);
static_assert(sizeof(dtOffMeshConnection) == 40 && sizeof(dtMeshHeader) == 104 && sizeof(dtNavMeshSetHeader) == 40);

struct dtMeshTile
{
    uint32_t salt;
    uint32_t linksFreeList;
    dtMeshHeader* header;
    dtPoly* polys;
    float* verts;
    dtLink* links;
    dtPolyDetail* detailMeshes;
    float* detailVerts;
    unsigned short* detailTris;
    dtBVNode* bvTree;
    dtOffMeshConnection* offMeshCons;
    unsigned char* data;
    int dataSize;
    int flags;
};

// Receives the polygons a query finds, at most DT_QUERY_BATCH per call.
class dtQueryCallback
{
public:
    virtual ~dtQueryCallback() {}
    virtual void process(const dtMeshTile* tile, dtPolyRef* refs, const dtPoly** polys, int count) = 0;
};

// Keeps the polygon whose closest point is strictly nearer than the best so far.
class dtFindNearestPolyQuery : public dtQueryCallback
{
public:
    dtFindNearestPolyQuery(const class dtNavMesh& mesh, const float* center);
    void process(const dtMeshTile* tile, dtPolyRef* refs, const dtPoly** polys, int count) override;
    dtPolyRef nearestRef() const { return m_nearestRef; }
    const float* nearestPoint() const { return m_nearestPoint; }
    float nearestDistanceSqr() const { return m_nearestDistanceSqr; }

private:
    const dtNavMesh& m_mesh;
    const float* m_center;
    float m_nearestDistanceSqr;
    dtPolyRef m_nearestRef;
    float m_nearestPoint[3];
};

class dtNavMesh
{
public:
    dtNavMesh();
    ~dtNavMesh();
    dtNavMesh(const dtNavMesh&) = delete;
    dtNavMesh& operator=(const dtNavMesh&) = delete;

    // Initialises from a data container: one slot per record, each record's tile from a private copy.
    dtStatus init(const unsigned char* data, size_t dataSize);

    // Adds tile data; with DT_TILE_FREE_DATA the mesh frees it. A non-zero lastRef names the slot it takes.
    dtStatus addTile(unsigned char* data, int dataSize, int flags, dtTileRef lastRef, dtTileRef* result);
    // Removes the tile; hands back its data when the mesh does not own it.
    dtStatus removeTile(dtTileRef ref, unsigned char** data, int* dataSize);

    int getMaxTiles() const { return m_maxTiles; }
    // Polygons a tile may hold: as many as the polygon bits of a reference can name.
    int getMaxPolysPerTile() const { return int(1u << m_polyBits); }
    int getTileCount() const;
    const dtMeshTile* getTile(int index) const;
    dtMeshTile* getTile(int index);
    dtTileRef getTileRef(const dtMeshTile* tile) const;
    const dtMeshTile* getTileAt(int x, int y, int layer) const;
    const dtNavMeshSetHeader& getParams() const { return m_params; }

    dtPolyRef encodePolyId(uint32_t salt, uint32_t tile, uint32_t poly) const;
    void decodePolyId(dtPolyRef ref, uint32_t& salt, uint32_t& tile, uint32_t& poly) const;
    dtStatus getTileAndPolyByRef(dtPolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const;
    void getTileAndPolyByRefUnsafe(dtPolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const;
    bool isValidPolyRef(dtPolyRef ref) const;
    dtPolyRef getPolyRefBase(const dtMeshTile* tile) const;

    // The end points of an off-mesh connection in travel order when entered from prevRef: the end whose
    // ground polygon is prevRef comes first. Fails when polyRef is no connection or prevRef is not linked to it.
    dtStatus getOffMeshConnectionPolyEndPoints(dtPolyRef prevRef, dtPolyRef polyRef, float* startPos,
                                               float* endPos) const;
    // Whether the mesh still links from to the next polygon to; ordinary polygons answer true, a step onto or
    // off an off-mesh connection needs the link between the two.
    bool arePolysLinked(dtPolyRef from, dtPolyRef to) const;

    // Dynamic off-mesh connections between two points, each landing on the nearest ground polygon within the
    // connection's radius (the mesh's walkable radius). 0 when an end lands nowhere or memory runs out.
    dtPolyRef addOffMeshConnection(const float* start, const float* end, uint32_t ownerID, bool bidirectional,
                                   unsigned char layer);
    dtStatus removeOffMeshConnection(dtPolyRef ref);
    void removeAllOffMeshConnections();
    static bool isDynamicConnectionRef(dtPolyRef ref) { return (ref & DT_DYNAMIC_CONNECTION_BIT) != 0; }
    int getDynamicConnectionCount() const;
    // The connection's index among the static connections of its tile; -1 for anything else.
    int getStaticOffMeshConnectionIndex(dtPolyRef ref) const;
    // The record of a static or dynamic connection; null for anything else.
    const dtOffMeshConnection* getOffMeshConnectionByRef(dtPolyRef ref) const;
    // The owner instance id of a dynamic connection; 0 for anything else.
    uint32_t getDynamicConnectionOwner(dtPolyRef ref) const;
    // Each change counts as a change of the mesh.
    dtStatus setConnectionOwner(dtPolyRef ref, uint32_t ownerID);
    dtStatus setConnectionCost(dtPolyRef ref, float cost);
    dtStatus setConnectionActive(dtPolyRef ref, bool active);

    // Changes whenever off-mesh connections or their costs change; never 0.
    uint32_t getChangeCounter() const { return m_changeCounter; }
    void incrementChangeCounter()
    {
        if (++m_changeCounter == 0)
            m_changeCounter = 1;
    }

    // Polygons of the tile whose bounds overlap the box, handed to the callback.
    void queryPolygonsInTile(const dtMeshTile* tile, const float* qmin, const float* qmax,
                             dtQueryCallback& callback) const;
    // The nearest polygon of the tile to the centre within the extents; 0 when none.
    dtPolyRef findNearestPolyInTile(const dtMeshTile* tile, const float* center, const float* extents,
                                    float* nearestPt) const;
    // The closest point on the polygon to pos; posOverPoly tells whether pos lies over it.
    void closestPointOnPoly(dtPolyRef ref, const float* pos, float* closest, bool* posOverPoly) const;
    // The height of the first detail triangle of the polygon that contains pos horizontally.
    bool getPolyDetailHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const;

private:
    void connectIntLinks(dtMeshTile* tile);
    void connectExtLinks(dtMeshTile* tile, dtMeshTile* target, int side);
    void unconnectLinks(dtMeshTile* tile, dtMeshTile* target);
    void connectOffMeshLinks(dtMeshTile* tile, dtMeshTile* target);
    uint32_t allocLink(dtMeshTile* tile);
    void addLink(dtMeshTile* tile, dtPoly& poly, dtPolyRef ref, unsigned char edge, unsigned char side,
                 unsigned char bmin, unsigned char bmax);

    bool growDynamicConnections();
    void releaseDynamicConnection(int slot);
    void removeLinkTo(dtPolyRef ground, dtPolyRef target);
    dtOffMeshConnection* findConnection(dtPolyRef ref, dtPoly** poly);

    dtNavMeshSetHeader m_params;
    // The dynamic connections as one tile of their own outside the grid: slot i has polygon i, vertices 2i and
    // 2i + 1, links 2i (the start) and 2i + 1 (the end) and record i.
    dtMeshTile m_dynamicTile;
    dtMeshHeader m_dynamicHeader;
    unsigned short* m_dynamicGenerations;
    dtPolyRef* m_dynamicGround;  // the start and end ground polygons of each slot
    int m_dynamicCapacity;
    int m_maxTiles;
    uint32_t m_saltBits;
    uint32_t m_tileBits;
    uint32_t m_polyBits;
    dtMeshTile* m_tiles;
    uint32_t m_changeCounter;
};

// Puts the baked tile of the container's record slot back into that slot: the slot's tile is removed, then a
// copy of the record's data (which the mesh frees) is added under the slot's next salt. A slot beyond the
// container's records or an empty record fails and leaves the slot empty.
dtStatus RestoreTile(dtNavMesh* mesh, const unsigned char* data, size_t dataSize, int slot);

// The tile and polygon bits of a reference for the maximum tile and polygon counts.
void dtCalcRefBits(int maxTiles, int maxPolys, uint32_t& tileBits, uint32_t& polyBits);

dtNavMesh* dtAllocNavMesh();
void dtFreeNavMesh(dtNavMesh* mesh);

// Engine-memory allocation with 16-byte alignment.
void* dtAlloc(size_t size);
void dtFree(void* ptr);

// True when pos lies over the triangle horizontally (barycentric tolerance 1e-4); h is its height there.
bool dtClosestHeightPointTriangle(const float* p, const float* a, const float* b, const float* c, float& h);
// The detail triangle's three vertices.
void dtGetDetailTriVerts(const dtMeshTile* tile, const dtPoly* poly, const dtPolyDetail* detail, int triangle,
                         const float* v[3]);
