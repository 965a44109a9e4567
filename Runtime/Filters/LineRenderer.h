#pragma once
// Draws a stored polyline as a ribbon that faces the drawing camera, its width and colour changing
// linearly from the first point to the last. The points are world positions or local to the transform.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Filters/LineBuilder.h"
#include "Runtime/Renderers/Renderer.h"

class Camera;
class MaterialPropertyBlock;

namespace Nerra
{
    // The camera registry's current camera, the one drawing; null when it does not resolve.
    Camera* GetDrawingCamera();
    // Builds the ribbon of the world-space points for the camera into a dynamic-buffer strip chunk (the
    // box grown by the points) and draws it at the camera-to-world matrix; false, nothing drawn, when the
    // chunk is refused.
    bool DrawLineStrip(LineParameters& parameters, const Vector3f* points, int count, Camera& camera,
                       MinMaxAABB& bounds, const MaterialPropertyBlock* properties, const ChannelBindings& channels);
}

class LineRenderer : public Renderer
{
public:
    static constexpr int kClassID = ClassID::LineRenderer;

    explicit LineRenderer(MemoryLabel label);
    ~LineRenderer() override;

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;
    // The two-point line (0, 0, 0) to (0, 0, 1) in world space, opaque white, renderable.
    void Reset() override;
    void UpdateTransformInfo() override;
    void UpdateSceneRegistration() override;
    void Render(int subsetIndex, const Nerra::ChannelBindings& channels) override;

    // The accepted old name of the world-space flag.
    static void InitializeClass();
    static void CleanupClass() {}

    void SetWidth(float startWidth, float endWidth);
    float GetStartWidth() const { return m_Parameters.startWidth; }
    float GetEndWidth() const { return m_Parameters.endWidth; }
    void SetColors(const ColorRGBA32& start, const ColorRGBA32& end);
    const ColorRGBA32& GetStartColor() const { return m_Parameters.color1; }
    const ColorRGBA32& GetEndColor() const { return m_Parameters.color2; }
    // Back on the update list with its bounds changed.
    void SetUseWorldSpace(bool value);
    bool GetUseWorldSpace() const { return m_UseWorldSpace; }
    // Renderable with two points or more.
    void SetPositions(const Vector3f* points, int count);
    const dynamic_array<Vector3f>& GetPositions() const { return m_Positions; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Renderer::Transfer(transfer);
        if constexpr (TransferFunction::IsRemapPPtrTransfer())
        {
            // Nothing below holds references.
            transfer.PushMetaFlag(kHideInEditorMask);
            transfer.PopMetaFlag();
            return;
        }
        transfer.Transfer(m_Positions, "m_Positions", kHideInEditorMask);
        transfer.Transfer(m_Parameters, "m_Parameters", kHideInEditorMask);
        transfer.Transfer(m_UseWorldSpace, "m_UseWorldSpace");
    }

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    static constexpr uint32_t kHideInEditorMask = 0x800;

    dynamic_array<Vector3f> m_Positions;
    LineParameters m_Parameters;
    bool m_UseWorldSpace = false;
};
