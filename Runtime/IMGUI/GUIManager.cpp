#include "Runtime/IMGUI/GUIManager.h"

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Mono/MonoBehaviour.h"

namespace
{
    GUIManager* s_Manager = nullptr;
}

void GUIManager::AddGUIScript(BehaviourListNode& node)
{
    BehaviourList::unlink(node);
    m_Scripts.push_back(node);
}

bool GUIManager::DoGUIPass(int skinMode)
{
    bool used = false;
    BehaviourList pass;
    pass.swap(m_Scripts);
    while (!pass.empty())
    {
        BehaviourListNode* node = pass.first();
        BehaviourList::unlink(*node);
        m_Scripts.push_back(*node);
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(node->behaviour);
        used = behaviour->DoGUI(behaviour->GetUseGUILayout() ? 1 : 0, skinMode) || used;
    }
    return used;
}

void InitGUIManager()
{
    if (s_Manager == nullptr)
        s_Manager = new GUIManager;
    InitGUIState();
}

void CleanupGUIManager()
{
    delete s_Manager;
    s_Manager = nullptr;
    CleanupGUIState();
}

GUIManager& GetGUIManager()
{
    if (s_Manager == nullptr)
        s_Manager = new GUIManager;
    return *s_Manager;
}
