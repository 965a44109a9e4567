#pragma once
// Leaves a ribbon behind a moving game object: the positions it passed, each kept for a lifetime, drawn
// as a camera-facing strip coloured from a five-colour table and tapering from the head to the tail.
// It may destroy its game object once the trail has died out.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Filters/LineBuilder.h"
#include "Runtime/Renderers/Renderer.h"

#include <list>

// The five colours from the head (0) to the tail (4).
struct TrailColors
{
    static constexpr int kCount = 5;
    ColorRGBA32 colors[kCount];

    static const char* GetTypeString() { return "Gradient"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[kCount] = {"m_Color[0]", "m_Color[1]", "m_Color[2]", "m_Color[3]", "m_Color[4]"};
        for (int i = 0; i < kCount; ++i)
            TransferLineColor(transfer, colors[i], kNames[i]);
    }
};

class TrailRenderer : public Renderer
{
public:
    static constexpr int kClassID = ClassID::TrailRenderer;

    explicit TrailRenderer(MemoryLabel label);
    ~TrailRenderer() override;

    int GetClassID() const override { return kClassID; }
    // Lifetime 5 s, minimum vertex distance 0.1, colours opaque white to transparent white, no points.
    void Reset() override;
    void UpdateTransformInfo() override;
    // Runs every frame from the renderer update list: expires old points, records the new position and
    // destroys the game object when asked to and the trail has died out.
    void UpdateSceneRegistration() override;
    void Render(int subsetIndex, const Nerra::ChannelBindings& channels) override;

    // The transform-changed handler.
    static void InitializeClass();
    static void CleanupClass() {}
    void OnTransformChanged(MessageData& data);

    float GetTime() const { return m_Time; }
    void SetTime(float seconds) { m_Time = seconds; }
    float GetStartWidth() const { return m_Parameters.startWidth; }
    void SetStartWidth(float width) { m_Parameters.startWidth = width; }
    float GetEndWidth() const { return m_Parameters.endWidth; }
    void SetEndWidth(float width) { m_Parameters.endWidth = width; }
    float GetMinVertexDistance() const { return m_MinVertexDistance; }
    void SetMinVertexDistance(float distance) { m_MinVertexDistance = distance; }
    bool GetAutodestruct() const { return m_Autodestruct; }
    void SetAutodestruct(bool value) { m_Autodestruct = value; }
    const ColorRGBA32& GetColor(int index) const { return m_Colors.colors[index]; }
    void SetColor(int index, const ColorRGBA32& color) { m_Colors.colors[index] = color; }

    typedef std::list<Vector3f, STLAllocator<Vector3f, kMemRendererId>> PositionList;
    typedef std::list<float, STLAllocator<float, kMemRendererId>> TimeList;
    // Newest first.
    const PositionList& GetPositions() const { return m_Positions; }
    const TimeList& GetTimes() const { return m_Times; }
    const MinMaxAABB& GetTrailBounds() const { return m_TrailBounds; }
    bool HasMoved() const { return m_Moved; }
    bool HadPoints() const { return m_HadPoints; }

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
        transfer.Transfer(m_Time, "m_Time", kHideInEditorMask);
        transfer.Transfer(m_Parameters.startWidth, "m_StartWidth", kHideInEditorMask);
        transfer.Transfer(m_Parameters.endWidth, "m_EndWidth", kHideInEditorMask);
        transfer.Transfer(m_Colors, "m_Colors", kHideInEditorMask);
        transfer.Transfer(m_MinVertexDistance, "m_MinVertexDistance");
        transfer.Transfer(m_Autodestruct, "m_Autodestruct");
        if constexpr (TransferFunction::IsReading())
        {
            if (!m_Autodestruct)
                m_HadPoints = false;
        }
    }

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    static constexpr uint32_t kHideInEditorMask = 0x800;

    void ClearPoints();

    bool m_Moved = false;
    bool m_HadPoints = false;
    PositionList m_Positions;
    TimeList m_Times;
    MinMaxAABB m_TrailBounds = MinMaxAABB(Vector3f::zero(), Vector3f::zero());
    TrailColors m_Colors;
    LineParameters m_Parameters;
    float m_Time = 0.0f;
    float m_MinVertexDistance = 0.0f;
    bool m_Autodestruct = false;
};
