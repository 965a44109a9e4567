/*
 * Runs the immediate-mode GUI over the listed behaviours, one pass for each queued event that is
 * not a mouse move and one for the repaint. A pass copies the event into the shared GUI state,
 * moves the keyboard state in, collects the behaviours and gives those using layout a layout call.
 * It then sorts these by depth and sends them the real event. Control returns through the same
 * state: the keyboard pointers move back out and the mouse-used flag is kept. Each way out of a
 * pass must move the keyboard state out again, because its pointers have a single owner at a time.
 */
#include "Runtime/IMGUI/GUIManager.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Input/InputEventQueue.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Scripting/ScriptingHost.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/MemoryPoolAllocator.h"

namespace
{
    GUIManager* s_Manager = nullptr;
    constexpr int kTabKey = 9;
    constexpr int kBackTabKey = 25;
    constexpr int kShiftModifier = 1 << 0;
}

// One behaviour of the pass, in the list sorted by depth.
struct GUIManager::LayerEntry
{
    // Sorting works on the next links alone; the previous links are stale until SortLayers
    // rebuilds them, and the repaint walk depends on them.
    LayerEntry* previous = nullptr;
    LayerEntry* next = nullptr;
    int depth = 0;
    // An ID instead of a pointer, because a script may destroy the behaviour between its layout
    // call and the real event.
    int instanceID = 0;
};

// Allocation in DoGUIEvent and release in ReleaseLayers both ask here, so a block returns to the
// pool it came from.
MemoryPool& GUIManager::GetLayerEntryPool()
{
    return GetSharedNodeMemoryPool<int(sizeof(LayerEntry))>();
}

GUIManager::GUIManager() = default;

// The parked keyboard pointers belong to the manager between passes and are deleted here. The list
// nodes belong to others, so they are only unlinked.
GUIManager::~GUIManager()
{
    ReleaseLayers();
    delete m_KeyboardState.windows;
    delete m_KeyboardState.namedControls;
    while (!m_Scripts.empty())
        BehaviourList::unlink(*m_Scripts.first());
}

void GUIManager::AddGUIScript(BehaviourListNode& node)
{
    // Unlinking first means a node that is already listed moves to the end instead of being linked
    // twice.
    BehaviourList::unlink(node);
    m_Scripts.push_back(node);
}

void GUIManager::RecordInputEventTime(const InputEvent& event)
{
    if (event.type != kGUIMouseDown && event.type != kGUIMouseUp && event.type != kGUIKeyDown)
        return;
    if (TimeManager* time = GetTimeManagerPtr())
        m_LastInputEventTime = float(time->GetRealtimeSinceStartup());
}

void GUIManager::SendQueuedEvents()
{
    InputEventQueue& queue = GetInputEventQueue();
    // Taken before mouse moves are dropped: with a press followed by a move, only the press gets a
    // pass, but the repaint uses the move's mouse position.
    if (queue.Size() != 0)
        m_LastEvent = queue.At(queue.Size() - 1);
    for (size_t i = 0; i < queue.Size(); ++i)
    {
        if (queue.At(i).type == kGUIMouseMove)
            continue;
        // The pass works on a copy, so it does not depend on the queue's storage while scripts
        // run.
        InputEvent event = queue.At(i);
        RecordInputEventTime(event);
        DoGUIEvent(event, true);
    }
}

void GUIManager::Repaint()
{
    // Cleared ahead of the pass, so a text field that wants input has to set the flag again.
    if (InputManager* input = GetInputManagerPtr())
        input->SetTextFieldInput(false);
    InputEvent event = m_LastEvent;
    event.type = kGUIRepaint;
    DoGUIEvent(event, false);
}

// Hands ownership of the windows and control names to the GUI state. The state's old objects are
// deleted first, and the manager's pointers are cleared so that nothing is deleted twice.
void GUIManager::MoveKeyboardStateIn()
{
    GUIState& state = GetGUIState();
    state.keyboardControl = m_KeyboardState.keyboardControl;
    state.showKeyboardFocus = m_KeyboardState.showKeyboardFocus ? 1 : 0;
    delete state.windows;
    state.windows = m_KeyboardState.windows;
    delete state.namedControls;
    state.namedControls = m_KeyboardState.namedControls;
    m_KeyboardState.windows = nullptr;
    m_KeyboardState.namedControls = nullptr;
}

// The reverse move. It overwrites the manager's pointers without deleting them, which relies on
// MoveKeyboardStateIn having left them null.
void GUIManager::MoveKeyboardStateOut()
{
    GUIState& state = GetGUIState();
    m_KeyboardState.keyboardControl = state.keyboardControl;
    m_KeyboardState.showKeyboardFocus = state.showKeyboardFocus != 0;
    m_KeyboardState.windows = state.windows;
    m_KeyboardState.namedControls = state.namedControls;
    state.windows = nullptr;
    state.namedControls = nullptr;
}

void GUIManager::ReleaseLayers()
{
    MemoryPool& pool = GetLayerEntryPool();
    while (m_Layers != nullptr)
    {
        // Read before the entry is destroyed. The destructor is called by hand because the entry
        // was built by placement new in pool memory.
        LayerEntry* next = m_Layers->next;
        m_Layers->~LayerEntry();
        pool.Deallocate(m_Layers);
        m_Layers = next;
    }
    m_LayerCount = 0;
}

namespace
{
    // Merges two sorted lists by relinking their entries. Depths 1, 3 in a and 1, 2 in b give a's
    // 1, b's 1, then 2 and 3.
    template<class Entry>
    Entry* MergeByDepth(Entry* a, Entry* b)
    {
        Entry head;
        Entry* tail = &head;
        while (a != nullptr && b != nullptr)
        {
            // Equal depths keep their order: a first.
            Entry*& smaller = b->depth < a->depth ? b : a;
            tail->next = smaller;
            tail = smaller;
            // The name refers to a or b itself, so this advances the list the entry was taken
            // from.
            smaller = smaller->next;
        }
        tail->next = a != nullptr ? a : b;
        return head.next;
    }

    // The count must match the list's length. With 5 entries half is 2, so middle stops at the
    // second entry and the lists sorted are 2 and 3 long.
    template<class Entry>
    Entry* MergeSortByDepth(Entry* list, size_t count)
    {
        if (count < 2)
            return list;
        const size_t half = count / 2;
        Entry* middle = list;
        for (size_t i = 1; i < half; ++i)
            middle = middle->next;
        Entry* second = middle->next;
        // Cut before the recursion, so the first half ends in null and the merge stops there.
        middle->next = nullptr;
        return MergeByDepth(MergeSortByDepth(list, half), MergeSortByDepth(second, count - half));
    }
}

void GUIManager::SortLayers()
{
    m_Layers = MergeSortByDepth(m_Layers, m_LayerCount);
    LayerEntry* previous = nullptr;
    for (LayerEntry* entry = m_Layers; entry != nullptr; entry = entry->next)
    {
        entry->previous = previous;
        previous = entry;
    }
}

// The cast is unchecked, so the ID must be a behaviour's. One that is still loaded but no longer
// added to its manager also gives null.
Behaviour* GUIManager::LiveBehaviour(int instanceID)
{
    Object* object = Object::FindLoadedObject(instanceID);
    Behaviour* behaviour = static_cast<Behaviour*>(object);
    return behaviour != nullptr && behaviour->IsAddedToManager() ? behaviour : nullptr;
}

void GUIManager::DoGUIEvent(InputEvent& sourceEvent, bool input)
{
    GUIState& state = GetGUIState();
    state.SetEvent(sourceEvent);
    // Bound only after SetEvent, which can switch the state to another event record.
    InputEvent& event = *state.event;
    MoveKeyboardStateIn();

    const ScriptingHost* host = GetScriptingHost();
    // Behaviours join the list only under a script host; no authorisation dialog exists here.
    if (m_Scripts.empty() || host == nullptr)
    {
        m_MouseUsed = false;
        MoveKeyboardStateOut();
        return;
    }
    // The cursor is never locked here: the mouse position stays.

    int tabDirection = 0;
    // Noted before scripts run, since they may change the event. Either key code counts as Tab;
    // shift alone decides the direction.
    if (event.type == kGUIKeyDown && (event.keyCode == kTabKey || event.keyCode == kBackTabKey))
        tabDirection = (event.modifiers & kShiftModifier) ? -1 : 1;
    const int savedType = event.type;

    // Collection over a detaching walk: a behaviour removed while the walk runs leaves both lists.
    size_t listed = 0;
    for (const BehaviourListNode* node = m_Scripts.first(); node != m_Scripts.end(); node = node->next)
        ++listed;
    if (m_Collected.capacity() < listed)
        m_Collected.reserve(listed);
    m_Collected.clear();
    bool eventUsed = false;
    {
        BehaviourList pass;
        // Each node returns to the member list before its behaviour runs. If A and B are listed
        // and A adds C during its call, the order becomes A, C, B, and C is first visited in the
        // next pass.
        pass.swap(m_Scripts);
        while (!pass.empty())
        {
            BehaviourListNode* node = pass.first();
            BehaviourList::unlink(*node);
            m_Scripts.push_back(*node);
            Behaviour& behaviour = *node->behaviour;
            // Layout users are only noted here. The others get the real event at once, ahead of
            // every layer, until one of them reports it used.
            if (host->behaviourUsesGUILayout(behaviour))
                m_Collected.push_back(behaviour.GetInstanceID());
            else if (!eventUsed)
                eventUsed = host->callOnGUI(behaviour, 0, 0);
        }
    }

    // Asked once, so the paired window calls of this pass agree even if a script opens or closes a
    // modal window meanwhile.
    const bool hasModalWindow = state.HasModalWindow();
    ReleaseLayers();
    if (!m_Collected.empty())
    {
        event.type = kGUILayout;
        BeginWindows(true, !hasModalWindow);
        MemoryPool& pool = GetLayerEntryPool();
        LayerEntry* tail = nullptr;
        for (int instanceID : m_Collected)
        {
            Behaviour* behaviour = LiveBehaviour(instanceID);
            if (behaviour == nullptr)
                continue;
            host->callOnGUI(*behaviour, 1, 0);
            void* memory = pool.Allocate();
            if (memory == nullptr)
                continue;
            LayerEntry* entry = new (memory) LayerEntry;
            // The depth is read straight after the call, while the state still holds what this
            // behaviour left there.
            entry->depth = state.depth;
            entry->instanceID = instanceID;
            entry->previous = tail;
            (tail != nullptr ? tail->next : m_Layers) = entry;
            tail = entry;
            ++m_LayerCount;
        }
        GUIClip::Begin(state.clip, event);
        EndWindows(!hasModalWindow);
        GUIClip::End(state.clip, event);
        SortLayers();
        // The layers must now see the real event instead of the layout type set above.
        event.type = savedType;
    }

    if (input)
    {
        state.mouseUsed = m_MouseUsed ? 1 : 0;
        bool used = eventUsed;
        bool windowsRun = false;
        LayerEntry* back = m_Layers;
        while (back != nullptr && back->next != nullptr)
            back = back->next;
        for (LayerEntry* entry = m_Layers; entry != nullptr && !used; entry = entry->next)
        {
            bool windowsHere = false;
            // Windows take their turn with the first entry of depth above 0, or with the last
            // entry if there is none. Depths -1, 0, 2 put them at 2; a modal window puts them at
            // the front entry.
            if (!windowsRun && (hasModalWindow || entry->depth > 0 || entry == back))
            {
                BeginWindows(true, !hasModalWindow);
                windowsRun = windowsHere = true;
            }
            if (Behaviour* behaviour = LiveBehaviour(entry->instanceID))
                used = host->callOnGUI(*behaviour, 1, 0);
            if (windowsHere)
                EndWindows(!hasModalWindow);
        }
        // A press that nothing used takes the keyboard focus away.
        if (savedType == kGUIMouseDown && !used)
            state.keyboardControl = 0;
        // Once set, the flag survives later input passes: a used press followed by an unused
        // release still counts as used, until the repaint clears it.
        if (savedType == kGUIMouseDown || savedType == kGUIMouseUp)
            state.mouseUsed = state.mouseUsed || used ? 1 : 0;
        eventUsed = used;
    }
    else
    {
        state.mouseUsed = 0;
        m_MouseUsed = false;
        BeginWindows(false, !hasModalWindow);
        LayerEntry* back = m_Layers;
        while (back != nullptr && back->next != nullptr)
            back = back->next;
        bool windowsDrawn = false;
        for (LayerEntry* entry = back; entry != nullptr; entry = entry->previous)
        {
            if (Behaviour* behaviour = LiveBehaviour(entry->instanceID))
                host->callOnGUI(*behaviour, 1, 0);
            // Windows are drawn over depths of 1 and more and under the rest. With depths 0, 1, 5
            // the walk draws 5, then 1, then the windows, then 0.
            if (!windowsDrawn && (entry->previous == nullptr || entry->previous->depth < 1))
            {
                GUIClip::Begin(state.clip, event);
                EndWindows(!hasModalWindow);
                GUIClip::End(state.clip, event);
                windowsDrawn = true;
            }
        }
        // Drawn after every layer, so a modal window covers even those in front of the other
        // windows.
        if (hasModalWindow)
        {
            GUIClip::Begin(state.clip, event);
            RepaintModalWindow();
            GUIClip::End(state.clip, event);
        }
    }

    // Runs after the pass because GetControlID gathers the tab order while the key event is
    // handled. A focused window keeps Tab within its own controls; otherwise the layers are
    // searched in depth order.
    if (tabDirection != 0 && !eventUsed && m_Layers != nullptr)
    {
        std::vector<ObjectGUIState*> lists;
        if (GUIWindow* focused = FindFocusedWindow())
            lists.push_back(focused->objectGUIState);
        else
            for (LayerEntry* entry = m_Layers; entry != nullptr; entry = entry->next)
                if (Behaviour* behaviour = LiveBehaviour(entry->instanceID))
                    if (ObjectGUIState* ids = host->behaviourGUIState(*behaviour))
                        lists.push_back(ids);
        state.keyboardControl = NextKeyboardControl(lists, tabDirection > 0);
    }

    ReleaseWindowHandles();
    MoveKeyboardStateOut();
    // The next input pass starts from this value.
    m_MouseUsed = state.mouseUsed != 0;
}

void InitGUIManager()
{
    if (s_Manager == nullptr)
        s_Manager = new GUIManager;
    InitGUIState();
}

void CleanupGUIManager()
{
    // The state goes first. Between passes its keyboard pointers are null, so only the manager
    // deletes the parked ones.
    CleanupGUIState();
    delete s_Manager;
    s_Manager = nullptr;
}

GUIManager& GetGUIManager()
{
    // Only the engine's start-up makes it: a use outside its life is a fault of the caller.
    if (s_Manager == nullptr)
    {
        FatalErrorString("The GUI manager was asked for outside its life (before InitGUIManager or after "
                         "CleanupGUIManager)");
        std::abort();
    }
    return *s_Manager;
}

GUIManager* GetGUIManagerPtr() { return s_Manager; }
