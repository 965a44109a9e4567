#pragma once
// Polygon tessellation with libtess2's interface: contours in, polygons of at most polySize vertices out.
// Built over GLU's tessellator (triangles), whose triangles are merged into convex polygons. Only what the
// engine uses is offered: two-coordinate vertices and the TESS_POLYGONS output.

typedef float TESSreal;
typedef int TESSindex;
typedef struct TESStesselator TESStesselator;
typedef struct TESSalloc TESSalloc;

#define TESS_UNDEF (~(TESSindex)0)

enum TessWindingRule
{
    TESS_WINDING_ODD,
    TESS_WINDING_NONZERO,
    TESS_WINDING_POSITIVE,
    TESS_WINDING_NEGATIVE,
    TESS_WINDING_ABS_GEQ_TWO,
};

enum TessElementType
{
    TESS_POLYGONS,
    TESS_CONNECTED_POLYGONS,
    TESS_BOUNDARY_CONTOURS,
};

// The allocator is not used (the default heap serves); pass null.
TESStesselator* tessNewTess(TESSalloc* alloc);
void tessDeleteTess(TESStesselator* tess);
// count vertices of size coordinates (2 or 3; only x and y are used), stride bytes apart.
void tessAddContour(TESStesselator* tess, int size, const void* pointer, int stride, int count);
// 1 on success. Only TESS_POLYGONS with vertexSize 2 is supported; anything else answers 0. The output is
// counter-clockwise polygons of 3 to polySize vertices.
int tessTesselate(TESStesselator* tess, int windingRule, int elementType, int polySize, int vertexSize,
    const TESSreal* normal);
int tessGetVertexCount(TESStesselator* tess);
const TESSreal* tessGetVertices(TESStesselator* tess);
// Each element is polySize indices into the vertices, padded with TESS_UNDEF.
int tessGetElementCount(TESStesselator* tess);
const TESSindex* tessGetElements(TESStesselator* tess);
