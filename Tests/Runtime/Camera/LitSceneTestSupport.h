#pragma once
// The lit test scene of the render loop tests: a cube turned 45 degrees about y with a "Lit" material, a
// sun shining along -x, a green point light before its -z face and a half-transparent blue quad, seen by an
// orthographic camera at z = -10 over x and y in [-2, 2] on a 32 x 32 target, and the pixels it must show;
// and a scene of one renderer of each kind before the same camera.

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Graphics/LightAttenuation.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Meshes/Mesh.h"

namespace NerraTest
{
    // A shader of one pass drawing a colour property, blended by alpha, at a queue.
    inline std::string FlatShader(const char* name, const char* queue, bool blended)
    {
        const std::string stages = "#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
                                   "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
                                   "#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nvoid main() { gl_FragColor = _Color; }\n#endif\n";
        const std::string stages3 = "#ifdef VERTEX\nin vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
                                    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
                                    "#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nout lowp vec4 color;\n"
                                    "void main() { color = _Color; }\n#endif\n";
        return std::string("Shader \"") + name + "\" {\nProperties { _Color (\"Color\", Color) = (1,1,1,1) }\n" +
               "SubShader { Tags { \"Queue\"=\"" + queue + "\" \"RenderType\"=\"Opaque\" }\n" +
               "Pass { Cull Off " + (blended ? "ZWrite Off Blend SrcAlpha OneMinusSrcAlpha " : "") +
               "Program \"vp\" {\nSubProgram \"gles \" { \"!!GLES\n" + stages + "\" }\n" +
               "SubProgram \"gles3 \" { \"!!GLES3#version 300 es\n" + stages3 + "\" }\n} } }\nFallback Off\n}\n";
    }

    // A cube of side 1 around the origin, 24 vertices with face normals and texture coordinates.
    inline void FillCubeMesh(Mesh& mesh)
    {
        std::vector<Vector3f> positions, normals;
        std::vector<Vector2f> uvs;
        std::vector<uint32_t> indices;
        const Vector3f axes[6] = { { 1, 0, 0 }, { -1, 0, 0 }, { 0, 1, 0 }, { 0, -1, 0 }, { 0, 0, 1 }, { 0, 0, -1 } };
        for (const Vector3f& n : axes)
        {
            // Two axes across the face, wound so that the face is front-facing from outside.
            const Vector3f u = std::fabs(n.y) > 0.5f ? Vector3f(1, 0, 0) : Vector3f(0, 1, 0);
            const Vector3f v = Cross(n, u);
            const uint32_t base = uint32_t(positions.size());
            const Vector3f corners[4] = { n * 0.5f - u * 0.5f - v * 0.5f, n * 0.5f + u * 0.5f - v * 0.5f,
                n * 0.5f + u * 0.5f + v * 0.5f, n * 0.5f - u * 0.5f + v * 0.5f };
            for (int i = 0; i < 4; ++i)
            {
                positions.push_back(corners[i]);
                normals.push_back(n);
                uvs.push_back(Vector2f(float(i == 1 || i == 2), float(i >= 2)));
            }
            for (uint32_t i : { 0u, 1u, 2u, 0u, 2u, 3u })
                indices.push_back(base + i);
        }
        mesh.SetVertices(positions.data(), positions.size());
        mesh.SetNormals(normals.data(), normals.size());
        mesh.SetUv(0, uvs.data(), uvs.size());
        mesh.SetSubMeshCount(1);
        mesh.SetIndices(indices.data(), indices.size(), 0, 0, 0);
        mesh.RecalculateBounds();
    }

    // A unit quad in the xy plane.
    inline void FillQuadMesh(Mesh& mesh)
    {
        const Vector3f corners[4] = { { -0.5f, -0.5f, 0 }, { 0.5f, -0.5f, 0 }, { 0.5f, 0.5f, 0 }, { -0.5f, 0.5f, 0 } };
        const Vector3f normals[4] = { { 0, 0, -1 }, { 0, 0, -1 }, { 0, 0, -1 }, { 0, 0, -1 } };
        const uint32_t indices[6] = { 0, 2, 1, 0, 3, 2 };
        mesh.SetVertices(corners, 4);
        mesh.SetNormals(normals, 4);
        mesh.SetSubMeshCount(1);
        mesh.SetIndices(indices, 6, 0, 0, 0);
        mesh.RecalculateBounds();
    }

    namespace LitScene
    {
        inline constexpr int kSize = 32;
        inline const ColorRGBAf kAlbedo(0.8f, 0.6f, 0.4f, 1.0f);
        inline constexpr float kAmbient = 0.25f;
        // Turned 45 degrees about y: its -z face looks towards (-1, 0, -1), its +x face towards (1, 0, -1); the
        // edge between them runs down x = 0. Scaled by 2.
        inline Quaternionf CubeRotation()
        {
            return Quaternionf(0, std::sin(3.14159265f / 8.0f), 0, std::cos(3.14159265f / 8.0f));
        }
        inline constexpr float kCubeScale = 2.0f;
        // Shining along -x: the light is towards +x.
        inline Quaternionf SunRotation() { return Quaternionf(0, -std::sqrt(0.5f), 0, std::sqrt(0.5f)); }
        inline const Vector3f kSunPosition(0, 5, 0);
        inline constexpr float kSunIntensity = 0.5f;
        inline const Vector3f kLampPosition(-2.0f, 0.0f, -2.5f);
        inline constexpr float kLampRange = 3.0f;
        inline const ColorRGBAf kLampColor(0, 1, 0, 1);
        inline const Vector3f kGlassPosition(0.75f, 0, -5);
        inline const ColorRGBAf kGlassColor(0, 0, 1, 0.5f);

        // The orthographic camera sees x and y in [-2, 2]: 8 pixels a unit.
        inline float PixelCentre(int pixel) { return (float(pixel) + 0.5f) / 8.0f - 2.0f; }
        inline int ToByte(float value) { return int(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); }

        // Checks the scene's pixels: expect(x, y, r, g, b, what, tolerance).
        using PixelCheck = std::function<void(int, int, int, int, int, const char*, int)>;
        inline void ExpectPixels(const PixelCheck& expect)
        {
            const float h = std::sqrt(0.5f);
            const ColorRGBAf& albedo = kAlbedo;
            const float ambient = kAmbient;
            const float sun = kSunIntensity * h;   // intensity x n.l on the +x face
            // The +x face: ambient and the sun.
            expect(26, 16, ToByte(albedo.r * (ambient + sun)), ToByte(albedo.g * (ambient + sun)),
                ToByte(albedo.b * (ambient + sun)), "lit face", 3);
            // The -z face: ambient and the point light's additive pass (green), per pixel.
            for (int x : { 6, 10, 14 })
            {
                const Vector3f p(PixelCentre(x), PixelCentre(16), -PixelCentre(x) - 2.0f * h);
                const Vector3f towards = kLampPosition - p;
                const float d2 = SqrMagnitude(towards) / (kLampRange * kLampRange);
                const float diffuse = std::max(0.0f, Dot(Vector3f(-h, 0, -h), Normalize(towards)));
                const float added = albedo.g * diffuse * LightAttenuationCurve(d2);
                expect(x, 16, ToByte(albedo.r * ambient), ToByte(albedo.g * ambient + added), ToByte(albedo.b * ambient),
                    "unlit face with the point light", 4);
            }
            // The quad over the lit face: half its blue over the face.
            expect(22, 16, ToByte(0.5f * albedo.r * (ambient + sun)), ToByte(0.5f * albedo.g * (ambient + sun)),
                ToByte(0.5f + 0.5f * albedo.b * (ambient + sun)), "blended quad", 3);
            // Outside the cube: the background.
            expect(1, 1, 0, 0, 0, "background", 3);
        }
    }

    // One renderer of each kind before the lit scene's camera on a black background: a red quad mesh, a
    // yellow line, a white sprite, a white two-bone bar with its second bone turned up, a green trail from its
    // start to its end and a blue static batch of two quads; and the pixels each must show.
    namespace MixedScene
    {
        inline const Vector3f kBoxPosition(0, -1, 0);
        inline const Vector3f kBoxScale(2, 1, 1);
        inline const Vector3f kLineStart(-1.5f, 1.5f, 0);
        inline const Vector3f kLineEnd(1.5f, 1.5f, 0);
        inline constexpr float kLineWidth = 0.5f;
        inline const Vector3f kSpritePosition(1.25f, 0.25f, 0);
        inline const Vector3f kBarPosition(-1.75f, 0.5f, 0);
        inline const Vector3f kTrailStart(-1.75f, -1.75f, 0);
        inline const Vector3f kTrailEnd(1.75f, -1.75f, 0);
        inline constexpr float kTrailWidth = 0.25f;
        inline const Vector3f kBatchPosition(0, 0, 3);

        inline void ExpectPixels(const LitScene::PixelCheck& expect)
        {
            // The bar's first half spans x in [-1.75, -1.25], y in [0.375, 0.625]; the turned half stands in x
            // [-1.375, -1.125] up to y 1; straight it would have reached x -0.75.
            expect(4, 20, 255, 255, 255, "the bar's first half", 3);
            expect(6, 23, 255, 255, 255, "the bar's turned half", 3);
            expect(9, 20, 0, 0, 0, "where the unskinned bar would end", 3);
            // The trail spans x in [-1.75, 1.75] at y in [-1.875, -1.625]: rows 1 and 2.
            expect(16, 1, 0, 255, 0, "the trail", 3);
            expect(24, 2, 0, 255, 0, "the trail near its head", 3);
            expect(16, 0, 0, 0, 0, "below the trail", 3);
            expect(16, 3, 0, 0, 0, "above the trail", 3);
            // The batch's quads: columns 10 to 13 and 18 to 21 (the sprite covers 20 and 21), rows 14 to 17.
            expect(12, 16, 0, 0, 255, "the batch's first quad", 3);
            expect(19, 15, 0, 0, 255, "the batch's second quad", 3);
            expect(16, 16, 0, 0, 0, "between the batch's quads", 3);
            // The sprite spans x in [0.5, 2], y in [-0.5, 1]: columns 20 to 31, rows 12 to 23.
            expect(26, 18, 255, 255, 255, "the sprite", 3);
            expect(18, 18, 0, 0, 0, "left of the sprite", 3);
            // The line spans x in [-1.5, 1.5] at y in [1.25, 1.75]: columns 4 to 27, rows 26 to 29.
            expect(16, 28, 255, 255, 0, "the line's middle", 3);
            expect(5, 27, 255, 255, 0, "near its start", 3);
            expect(16, 24, 0, 0, 0, "below it", 3);
            expect(30, 28, 0, 0, 0, "past its end", 3);
            // The quad spans x in [-1, 1], y in [-1.5, -0.5]: columns 8 to 23, rows 4 to 11.
            expect(16, 8, 255, 0, 0, "the mesh", 3);
            expect(4, 8, 0, 0, 0, "beside the mesh", 3);
        }
    }
}
