// The host calls of class Nerra.Tests.Host.TestGizmos: recording forms of the gizmo line and the debugger
// break, registered in place of the player's, which draw and break nothing.

#include <mutex>
#include <vector>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Tests/ScriptHost/HostCalls.h"

namespace
{
    // Gathers gizmo lines and debugger breaks in state shared under one mutex, so that a script
    // can read back what it caused. Lines are kept only between a begin and an end call, while
    // breaks are counted whether or not a recording runs, and nothing here resets them. The table
    // at the end binds the engine's own call names to the two recorders and the test class's names
    // to the calls that start, drain and read them.
    std::mutex s_Lock;
    bool s_Recording = false;
    std::vector<float> s_Lines; // from x, y, z, to x, y, z per line
    int s_Breaks = 0;

    void Gizmos_RecordLine(const Vector3f* from, const Vector3f* to)
    {
        if (from == nullptr || to == nullptr)
            return;
        std::lock_guard<std::mutex> lock(s_Lock);
        if (!s_Recording)
            return;
        s_Lines.insert(s_Lines.end(), { from->x, from->y, from->z, to->x, to->y, to->z });
    }

    void Debug_RecordBreak()
    {
        std::lock_guard<std::mutex> lock(s_Lock);
        ++s_Breaks;
    }

    void TestGizmos_BeginRecording()
    {
        std::lock_guard<std::mutex> lock(s_Lock);
        // A begin with no end before it drops the lines gathered so far.
        s_Lines.clear();
        s_Recording = true;
    }

    MonoArray* TestGizmos_EndRecording()
    {
        std::vector<float> lines;
        {
            std::lock_guard<std::mutex> lock(s_Lock);
            s_Recording = false;
            // The swap leaves the shared vector empty and lets the managed array be allocated
            // after the lock is released.
            lines.swap(s_Lines);
        }
        MonoArray* array = CreateScriptingArray(mono_get_single_class(), int(lines.size()));
        for (size_t i = 0; i < lines.size(); ++i)
            GetScriptingArrayElement<float>(array, int(i)) = lines[i];
        return array;
    }

    // The count is a running total, so a test compares it before and after the code it runs.
    int TestGizmos_BreakCount()
    {
        std::lock_guard<std::mutex> lock(s_Lock);
        return s_Breaks;
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Gizmos::INTERNAL_CALL_DrawLine", Gizmos_RecordLine),
        NERRA_INTERNAL_CALL("NerraEngine.Debug::Break", Debug_RecordBreak),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGizmos::BeginRecording", TestGizmos_BeginRecording),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGizmos::EndRecording", TestGizmos_EndRecording),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGizmos::BreakCount", TestGizmos_BreakCount),
    };
    NERRA_INTERNAL_CALL_TABLE(kDebugDrawTable, kCalls);
}

void RegisterDebugDrawHostCalls()
{
    RegisterInternalCallTable(kDebugDrawTable);
}
