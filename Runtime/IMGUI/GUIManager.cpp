#include "Runtime/IMGUI/GUIManager.h"

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Scripting/ScriptingHost.h"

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
        // Script behaviours join the list only under a script host.
        used = GetScriptingHost()->callOnGUI(*node->behaviour, skinMode) || used;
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
