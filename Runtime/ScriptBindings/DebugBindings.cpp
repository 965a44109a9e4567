// NerraEngine.Debug: script messages to the central log.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    // Level 0 a script message, 1 a warning, anything else an error; the context's id is not resolved.
    void Debug_Internal_Log(int level, MonoString* message, MonoObject* context)
    {
        const int mode = level == 0 ? (kFromScript | kScriptingLog)
                                    : level == 1 ? (kFromScript | kWarning) : (kFromScript | kScriptingError);
        const std::string text = ScriptingStringToCpp(message);
        ReportMessage(text.c_str(), 0, "Runtime/ExportGenerated/iPhonePlayer-armv7Generated/NerraEngineDebug", 49,
            mode, ManagedWrapperGetInstanceID(context));
    }

    // This player draws no debug lines and has no debugger to break into.
    void Debug_INTERNAL_CALL_DrawLine(const Vector3f*, const Vector3f*, const ColorRGBAf*, float, MonoBoolean) {}
    void Debug_Break() {}

    MonoBoolean Debug_get_isDebugBuild()
    {
        const BuildSettings* settings = GetBuildSettings();
        return settings != nullptr && settings->isDebugBuild;
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Debug::INTERNAL_CALL_DrawLine", Debug_INTERNAL_CALL_DrawLine),
        NERRA_INTERNAL_CALL("NerraEngine.Debug::Break", Debug_Break),
        NERRA_INTERNAL_CALL("NerraEngine.Debug::Internal_Log", Debug_Internal_Log),
        NERRA_INTERNAL_CALL("NerraEngine.Debug::get_isDebugBuild", Debug_get_isDebugBuild),
    };
}

NERRA_INTERNAL_CALL_TABLE(kDebugBindings, kCalls);
