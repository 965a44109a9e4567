// An object-model file that names the script host's headers, the bindings' and the script runtime's; the interface the
// engine owns, and a folder whose name only starts alike, are let through.
#include "Runtime/Scripting/ScriptingHost.h"
#include "Runtime/Monolith/Stone.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "../Mono/ScriptingUtility.h"
#include <mono/metadata/object.h>
#include "Runtime/ScriptBindings/BindingSupport.h"

int ReachesTheScriptHost() { return 0; }
