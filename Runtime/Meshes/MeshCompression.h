#pragma once
// The quantised geometry of a mesh saved with a compression level (1 low, 2 medium, 3 high).

#include "Runtime/Meshes/PackedBitVector.h"

class Mesh;

struct CompressedMesh
{
    PackedBitVector m_Vertices;      // x, y, z per vertex
    PackedBitVector m_UV;            // TexCoord0 pairs, then TexCoord1 pairs when present
    PackedBitVector m_BindPoses;     // 16 floats per bind pose; read when present, never written
    PackedBitVector m_Normals;       // x, y per vertex
    PackedBitVector m_Tangents;      // x, y per vertex
    PackedIntVector m_Weights;       // skin weights in 31sts, a variable count per vertex
    PackedIntVector m_NormalSigns;   // normal z above 0
    PackedIntVector m_TangentSigns;  // tangent z above 0, then w above 0
    PackedIntVector m_BoneIndices;
    PackedIntVector m_Triangles;     // the 16-bit index buffer
    PackedIntVector m_Colors;        // 32-bit colour words

    static const char* GetTypeString() { return "CompressedMesh"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Vertices, "m_Vertices");
        transfer.Transfer(m_UV, "m_UV");
        transfer.Transfer(m_BindPoses, "m_BindPoses");
        transfer.Transfer(m_Normals, "m_Normals");
        transfer.Transfer(m_Tangents, "m_Tangents");
        transfer.Transfer(m_Weights, "m_Weights");
        transfer.Transfer(m_NormalSigns, "m_NormalSigns");
        transfer.Transfer(m_TangentSigns, "m_TangentSigns");
        transfer.Transfer(m_BoneIndices, "m_BoneIndices");
        transfer.Transfer(m_Triangles, "m_Triangles");
        transfer.Transfer(m_Colors, "m_Colors");
    }
};

// Bits per position, per UV before the range adjustment, and per normal or tangent component.
struct MeshCompressionBits
{
    int vertices;
    int uv;
    int normals;
};
MeshCompressionBits GetMeshCompressionBits(int level);

// Fills every vector from the mesh's CPU data.
void CompressMesh(CompressedMesh& compressed, Mesh& mesh, int level);
// Rebuilds the mesh's index buffer, vertices, bind poses and skin. Vectors whose bytes are short, and
// channels whose vectors are short for the vertex count, are left out with an error naming the mesh.
void DecompressMesh(const CompressedMesh& compressed, Mesh& mesh);
