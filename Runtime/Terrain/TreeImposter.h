#pragma once
// The pictures distant trees are drawn with: every run-time tree prototype rendered side by side into one render
// texture, 256 pixels high, each into its own rectangle (a share of the width by its aspect, capped at 1), seen
// from the current camera's orientation through a hidden, disabled orthographic camera. Pictures are redrawn
// when the camera has turned by 0.1 degree or more, when the texture was lost and after a colour-space change.
// Without render textures, or without prototypes, the imposter stays disabled with no texture and no camera.

#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Terrain/TerrainData.h"

class Camera;
class RenderTexture;

class TreeImposter
{
public:
    explicit TreeImposter(TreeDatabase* database);
    // Destroys the camera's game object and deletes the texture.
    ~TreeImposter();
    TreeImposter(const TreeImposter&) = delete;
    TreeImposter& operator=(const TreeImposter&) = delete;

    // Brings the pictures up to date for the camera about to render; true when the texture was made again (the
    // caller binds the new one). Leaves the registry's current camera as it found it.
    bool Update(Camera& camera);
    // Draws one prototype into its rectangle; nothing without billboard materials or a mesh.
    void RenderPrototype(const Rectf& rectangle, TreeDatabase::Prototype& prototype);
    // From the last redraw's pitch: a = 1 - cos(pitch), b = max(0.1, smoothstep of (|pitch| - 40) / 50 degrees).
    void GetViewParameters(float& a, float& b) const;

    // Hide flags 4, colour format 0, depth format 1, sRGB in linear colour space, mipmapped with bias -1; the devices rebuild
    // the chain each time the imposter camera's target is left.
    static RenderTexture* CreateImposterTexture(int width, int height);
    // The layout of the pictures: the texture width (a power of two up to 2048, 0 without prototypes) and one
    // normalised rectangle per aspect, inset by one texel on both sides.
    static int ComputeLayout(const std::vector<float>& aspects, std::vector<Rectf>& rectangles);

    bool IsEnabled() const { return m_Enabled; }
    RenderTexture* GetTexture() const;
    Camera* GetCamera() const;
    const std::vector<Rectf>& GetRectangles() const { return m_Rectangles; }
    // The imposter camera's camera-to-world matrix of the last redraw.
    const Matrix4x4f& GetCameraToWorldMatrix() const { return m_CameraToWorld; }
    float GetLastRotationX() const { return m_LastRotationX; }
    float GetLastRotationY() const { return m_LastRotationY; }

private:
    TreeDatabase* m_Database;
    std::vector<Rectf> m_Rectangles;
    // Held by reference: the objects may be destroyed from elsewhere (an unload), which leaves them null.
    PPtr<Camera> m_Camera;
    PPtr<RenderTexture> m_Texture;
    bool m_Enabled = false;
    float m_LastRotationX;
    float m_LastRotationY;
    int m_CellHeight = 256;
    int m_MaxWidth = 2048;
    Matrix4x4f m_CameraToWorld = Matrix4x4f::Identity();
};
