#pragma once
// What the object model, loading, cameras, animation and IMGUI ask of the script host. The script
// runtime's library installs it when an executable links it (as the shell's library installs the
// platform); without one there are no scripts: GetScriptingHost() is null and callers act as for an
// object without a script.

#include <cstddef>

#include "Runtime/Scripting/ScriptingTypes.h"

class Object;
struct ObjectGUIState;
namespace Nerra
{
    class GameObject;
}

struct ScriptingHost
{
    static constexpr size_t kMinimumResizedFloats = 2048;

    // Handles that keep managed objects alive (0 none), and the wrappers' pointers back to native
    // objects.
    int (*newPinnedHandle)(MonoObject* object);
    void (*freeHandle)(int handle);
    MonoObject* (*handleTarget)(int handle);
    // The native pointer a wrapper of an engine object caches.
    void (*setCachedPointer)(MonoObject* wrapper, void* pointer);
    // The native address a handle-bound wrapper (an animation state's) holds.
    void (*setHandleObjectAddress)(MonoObject* wrapper, void* address);

    // Class identity.
    MonoClass* (*classOfObject)(MonoObject* object);
    const char* (*className)(MonoClass* klass);
    const char* (*classNamespace)(MonoClass* klass);
    // klass is parent or derives from it.
    bool (*isSubclassOf)(MonoClass* klass, MonoClass* parent);
    // Bytes of an instance, header included.
    size_t (*instanceSize)(MonoClass* klass);
    // The managed class of an engine class; null for none or before the classes are known.
    MonoClass* (*classOfEngineClass)(int classID);

    // A managed string of the bytes (UTF-8); null when no domain runs.
    MonoString* (*newString)(const char* text, size_t length);

    // The domain the calling thread runs managed code in, null when it is not attached.
    MonoDomain* (*attachedDomain)();
    // Attaches the calling thread to the domain (false when the attach table is full) and detaches it.
    bool (*attachThread)(MonoDomain* domain);
    void (*detachThread)();

    // A full collection of the managed heap.
    void (*collectGarbage)();

    // Calls every script method of that name on the game object's script components (argument optional);
    // true when one ran.
    bool (*sendMessage)(Object& gameObject, const char* methodName, MonoObject* argument);

    // Script behaviours (class 114) and their scripts (class 115): a behaviour's live instance and its
    // script's class (null without), a script's class, and the game object's first behaviour whose
    // instance is of the script's class or a subclass.
    MonoObject* (*behaviourInstance)(Object& behaviour);
    MonoClass* (*behaviourClass)(Object& behaviour);
    MonoClass* (*scriptClass)(Object& script);
    Object* (*findBehaviourByScript)(Nerra::GameObject& gameObject, Object& script);
    void (*callOnRenderObject)(Object& behaviour);
    // One OnGUI pass of the behaviour with the layout flag; true when it used the event.
    bool (*callOnGUI)(Object& behaviour, int layoutMode, int skinMode);
    // Whether the behaviour's OnGUI uses the GUI layout, and its GUI ids (made on first use).
    bool (*behaviourUsesGUILayout)(Object& behaviour);
    ObjectGUIState* (*behaviourGUIState)(Object& behaviour);
    // Makes the script side's master event current; it hands its record back to the GUI state.
    void (*makeMasterEventCurrent)();
    // Runs a GUI window's function through the script side (function, window id, skin, force-rect flag, width,
    // height, style); an exception that does not end the GUI on purpose is logged. False when it threw.
    bool (*callWindowDelegate)(MonoObject* function, int id, MonoObject* skin, int forceRect, float width,
        float height, MonoObject* style);
    // A font rebuilt its glyph texture: its managed object (made if needed) runs its rebuild callback; a
    // script exception is logged.
    void (*fontTextureRebuilt)(Object& font);

    // Script filters. A behaviour's audio filter DSP: made on demand when `create` (only for a script with
    // "OnAudioFilterRead" on an active object), else only one already made; null for none.
    void* (*behaviourAudioFilterDSP)(Object& behaviour, bool create);
    // Calls the behaviour's "OnAudioFilterRead" (samples, channels); false when none ran or it threw (the
    // exception is logged).
    bool (*callOnAudioFilterRead)(Object& behaviour, MonoArray* samples, int channels);
    // Runs body (context) as managed code: off the main thread the calling thread is attached with the domain
    // for the call and an unused-asset walk waits for it. False, without running it, when the attach table is
    // full.
    bool (*runManagedCode)(MonoDomain* domain, void (*body)(void* context), void* context);
    // A managed System.Single array of `length` elements, its first element, and its visible length set to
    // `length` (at most the length it was made with; nothing is allocated). Arrays whose length changes are
    // made of at least kMinimumResizedFloats elements.
    MonoArray* (*newFloatArray)(size_t length);
    float* (*floatArrayData)(MonoArray* array);
    void (*setArrayLength)(MonoArray* array, size_t length);
    // A script-made clip's managed reader and set-position callbacks (its managed object is made when it has
    // none); false when the call threw (the exception is logged).
    bool (*callClipReader)(Object& clip, MonoArray* samples);
    bool (*callClipSetPosition)(Object& clip, int position);
};

namespace ScriptingHostDetail
{
    extern const ScriptingHost* g_Host;
}

// Null until a host is installed.
inline const ScriptingHost* GetScriptingHost() { return ScriptingHostDetail::g_Host; }
void SetScriptingHost(const ScriptingHost* host);
