#pragma once
// A camera: its normalised viewport, its projection (implicit from the field of view and aspect, or set
// explicitly) and its membership of the render manager's camera list while enabled and active.

#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"

class RenderTexture;

// A pass of a camera's image effects: the owner's callback gets the rendered image and the target.
struct ImageFilter
{
    typedef void (*Callback)(Nerra::Component& owner, RenderTexture* source, RenderTexture* destination);
    Nerra::Component* owner = nullptr;
    Callback callback = nullptr;
    bool transformsToLDR = false;
    bool afterOpaque = false;
};

class Camera : public Behaviour
{
public:
    static constexpr int kClassID = ClassID::Camera;

    explicit Camera(MemoryLabel label);

    int GetClassID() const override { return kClassID; }
    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    void SetNormalizedViewportRect(const Rectf& rect) { m_NormalizedViewPortRect = rect; }
    // The normalised rectangle over the render manager's window, in pixels.
    Rectf GetScreenViewportRect() const;

    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool orthographic) { m_Orthographic = orthographic; }
    float GetFieldOfView() const { return m_FieldOfView; }
    void SetFieldOfView(float degrees) { m_FieldOfView = degrees; }
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float size) { m_OrthographicSize = size; }

    // The explicit projection when one is set, else the one computed from the settings.
    Matrix4x4f GetProjectionMatrix() const;
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    bool IsImplicitProjectionMatrix() const { return m_ImplicitProjectionMatrix; }
    // Returns to the implicit projection and world-to-camera matrices.
    void ResetProjectionMatrix() { m_ImplicitProjectionMatrix = true; }
    void ResetWorldToCameraMatrix() { m_ImplicitWorldToCameraMatrix = true; }
    // The explicit matrix when one is set, else the inverse of the camera's transform with z negated
    // (cameras look down their forward axis, views down negative z).
    Matrix4x4f GetWorldToCameraMatrix() const;
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);

    // The image effects, in the order they were added; removal matches owner and callback.
    void AddImageFilter(const ImageFilter& filter);
    void RemoveImageFilter(const ImageFilter& filter);
    const std::vector<ImageFilter>& GetImageFilters() const { return m_ImageFilters; }

    // Where the camera draws: a render texture's surfaces (made on demand), or the device's back buffer
    // for null.
    void SetTargetTexture(RenderTexture* texture);
    RenderTexture* GetTargetTexture() const;
    // (0, 0, target width, height) when drawing into a texture, else the screen viewport rectangle.
    Rectf GetRenderRectangle() const;
    // High dynamic range: grabs and temporary targets take the device's HDR format.
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    // Draws into count (1 to 4) colour surfaces and a depth surface, such as a display's buffers.
    void SetTargetBuffers(int count, Nerra::RenderSurfaceBase* const* color, Nerra::RenderSurfaceBase* depth);
    static constexpr int kMaxTargetColorSurfaces = 4;
    int GetTargetColorSurfaceCount() const { return m_TargetColorSurfaceCount; }
    Nerra::RenderSurfaceBase* GetTargetColorSurface(int index) const { return m_TargetColorSurfaces[index]; }
    Nerra::RenderSurfaceBase* GetTargetDepthSurface() const { return m_TargetDepthSurface; }
    // Whether one of its colour surfaces is color or its depth surface is depth.
    bool DrawsIntoSurfaces(const Nerra::RenderSurfaceBase* color, const Nerra::RenderSurfaceBase* depth) const;

    // Renders this camera through the render hook (none until the render pipeline exists); the camera is
    // the registry's current camera meanwhile.
    void Render();
    typedef void (*RenderHook)(Camera& camera);
    static void SetRenderHook(RenderHook hook);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Behaviour::Transfer(transfer);
        if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        {
            transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
            transfer.Transfer(m_NearClip, "near clip plane");
            transfer.Transfer(m_FarClip, "far clip plane");
            transfer.Transfer(m_FieldOfView, "field of view");
            transfer.Transfer(m_Orthographic, "orthographic");
            transfer.Align();
            transfer.Transfer(m_OrthographicSize, "orthographic size");
        }
    }

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    Rectf m_NormalizedViewPortRect;
    float m_NearClip;
    float m_FarClip;
    float m_FieldOfView;
    float m_OrthographicSize;
    bool m_Orthographic;
    bool m_ImplicitProjectionMatrix;
    bool m_ImplicitWorldToCameraMatrix;
    Matrix4x4f m_ProjectionMatrix;
    Matrix4x4f m_WorldToCameraMatrix;
    std::vector<ImageFilter> m_ImageFilters;
    Nerra::RenderSurfaceBase* m_TargetColorSurfaces[kMaxTargetColorSurfaces] = {};
    int m_TargetColorSurfaceCount = 1;
    Nerra::RenderSurfaceBase* m_TargetDepthSurface = nullptr;
    int m_TargetTexture = 0;   // instance id
    bool m_HDR = false;
};

// Draws lens flares for its camera; requires a Camera.
class FlareLayer : public Behaviour
{
public:
    static constexpr int kClassID = ClassID::FlareLayer;

    explicit FlareLayer(MemoryLabel label) : Behaviour(label) {}
    int GetClassID() const override { return kClassID; }
    void AddToManager() override {}
    void RemoveFromManager() override {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { Behaviour::Transfer(transfer); }

    NERRA_DECLARE_OBJECT_TRANSFERS
};
