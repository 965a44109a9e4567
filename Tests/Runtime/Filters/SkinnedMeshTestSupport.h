#pragma once
// A two-bone bar mesh for skinned renderer tests, and a shader that draws it white.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Meshes/Mesh.h"

#include <cstdint>
#include <string>

namespace NerraTest
{
    // A horizontal bar from x 0 to 1, 0.25 high: the left and middle vertices follow bone 0 (at the origin),
    // the right end bone 1 (at x 0.5).
    inline const Vector3f kBar[6] = {{0, -0.125f, 0}, {0, 0.125f, 0}, {0.5f, -0.125f, 0},
                                     {0.5f, 0.125f, 0}, {1, -0.125f, 0}, {1, 0.125f, 0}};
    inline const uint16_t kBarTriangles[12] = {0, 2, 3, 0, 3, 1, 2, 4, 5, 2, 5, 3};

    inline void MakeBarMesh(Mesh& mesh, int rightBone = 1)
    {
        mesh.SetVertices(kBar, 6);
        mesh.SetIndices(kBarTriangles, 12, 0, kMeshTopologyTriangles, Mesh::kIndices16Bit);
        Nerra::BoneInfluence skin[6];
        for (int v = 0; v < 6; ++v)
            skin[v] = {{1, 0, 0, 0}, {v >= 4 ? rightBone : 0, 0, 0, 0}};
        mesh.SetBoneWeights(skin, 6);
        Matrix4x4f poses[2];
        poses[0].SetIdentity();
        poses[1].SetTranslate(Vector3f(-0.5f, 0, 0));
        mesh.SetBindPoses(poses, 2);
        mesh.RecalculateBounds();
    }

    // Draws white where the vertices fall, the positions taken as clip coordinates.
    inline std::string WhiteShader()
    {
        return "Shader \"Test/White\" {\nSubShader { Pass { Cull Off ZTest Always ZWrite Off Program \"vp\" {\n"
               "SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
               "void main() { gl_Position = vec4(_glesVertex.xyz, 1.0); }\n#endif\n"
               "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n\" }\n"
               "SubProgram \"gles3 \" { \"!!GLES3#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\n"
               "void main() { gl_Position = vec4(_glesVertex.xyz, 1.0); }\n#endif\n"
               "#ifdef FRAGMENT\nout lowp vec4 color;\nvoid main() { color = vec4(1.0); }\n#endif\n\" }\n"
               "} } }\nFallback Off\n}\n";
    }

    // Bone 1 turned a quarter about z: the right end stands up from (0.5, 0) to y 0.5.
    inline Quaternionf QuarterTurn() { return AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.5707963f); }
}
