// NerraEngine.Debug: script messages to the central log.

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

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Debug::Internal_Log", Debug_Internal_Log),
    };
}

NERRA_INTERNAL_CALL_TABLE(kDebugBindings, kCalls);
