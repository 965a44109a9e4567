#pragma once
// What the render loops draw: a renderer of a kind (mesh, sprite, particle system) that draws one of its
// subsets with the pass that is set, at the world matrix already given to the device.

#include <cstdint>

namespace Nerra
{
    class ChannelBindings;
}

class Renderer
{
public:
    enum Kind : uint8_t
    {
        kMeshRenderer = 1,
        kSpriteRenderer = 4,
        kParticleSystemRenderer = 8,
    };

    explicit Renderer(uint8_t kind) : m_Kind(kind) {}
    virtual ~Renderer() = default;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    uint8_t GetRendererType() const { return m_Kind; }
    virtual void Render(int subsetIndex, const Nerra::ChannelBindings& channels) = 0;
    // The particle renderer's render mode; 4 draws each such renderer alone. Other kinds answer 0.
    virtual int GetRenderMode() const { return 0; }

private:
    uint8_t m_Kind;
};
