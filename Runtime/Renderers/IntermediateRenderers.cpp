#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Renderers/SceneNode.h"

void IntermediateRenderers::Add(BaseRenderer* renderer, int layer)
{
    SceneNode node;
    node.renderer = renderer;
    node.layer = layer;
    m_Nodes.push_back(node);
    m_Bounds.push_back(renderer->GetWorldAABB());
}

void IntermediateRenderers::Clear(size_t keep)
{
    // Detached first: a destructor that queues another draw must not see a half-cleared list.
    for (size_t i = m_Nodes.size(); i-- > keep;)
    {
        BaseRenderer* renderer = m_Nodes[i].renderer;
        m_Nodes[i].renderer = nullptr;
        delete renderer;
    }
    if (keep < m_Nodes.size())
    {
        m_Nodes.resize_uninitialized(keep);
        m_Bounds.resize_uninitialized(keep);
    }
}
