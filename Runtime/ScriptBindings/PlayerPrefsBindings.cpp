// NerraEngine.PlayerPrefs: the player's values by key. The store replaces "@" in keys by "_" and
// reads a value of another kind as the default.

#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/ScriptBindings/BindingSupport.h"

namespace
{
    // Hands the script-side preference calls on to the PlayerPrefs store, turning managed strings
    // into C++ ones on the way in and a stored string into a managed one on the way out. Nothing
    // is kept here between calls. The setters pass the store's success flag back as 1 or 0, so a
    // refused write reaches the caller as a result. Scripts reach these functions through the
    // names in kCalls, which the exported table hands to the registration code.
    MonoBoolean PlayerPrefs_TrySetInt(MonoString* key, int value)
    {
        return PlayerPrefs::SetInt(ScriptingStringToCpp(key), value) ? 1 : 0;
    }

    MonoBoolean PlayerPrefs_TrySetFloat(MonoString* key, float value)
    {
        return PlayerPrefs::SetFloat(ScriptingStringToCpp(key), value) ? 1 : 0;
    }

    // The doubled "Set" is also in the name kCalls registers. Mono finds an internal call by that
    // string, so the managed declaration must spell it the same way.
    MonoBoolean PlayerPrefs_TrySetSetString(MonoString* key, MonoString* value)
    {
        return PlayerPrefs::SetString(ScriptingStringToCpp(key), ScriptingStringToCpp(value)) ? 1 : 0;
    }

    // The result alone cannot tell a stored value equal to defaultValue from the default itself;
    // HasKey asks about the key.
    int PlayerPrefs_GetInt(MonoString* key, int defaultValue)
    {
        return PlayerPrefs::GetInt(ScriptingStringToCpp(key), defaultValue);
    }

    float PlayerPrefs_GetFloat(MonoString* key, float defaultValue)
    {
        return PlayerPrefs::GetFloat(ScriptingStringToCpp(key), defaultValue);
    }

    // A null default reads as "".
    MonoString* PlayerPrefs_GetString(MonoString* key, MonoString* defaultValue)
    {
        return StdStringToScriptingString(
            PlayerPrefs::GetString(ScriptingStringToCpp(key), ScriptingStringToCpp(defaultValue)));
    }

    MonoBoolean PlayerPrefs_HasKey(MonoString* key)
    {
        return PlayerPrefs::HasKey(ScriptingStringToCpp(key)) ? 1 : 0;
    }

    void PlayerPrefs_DeleteKey(MonoString* key)
    {
        PlayerPrefs::DeleteKey(ScriptingStringToCpp(key));
    }

    void PlayerPrefs_Save()
    {
        PlayerPrefs::Save();
    }

    // Mono gets bare function pointers, so parameter and return types must agree with the managed
    // declarations.
    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.PlayerPrefs::TrySetInt", PlayerPrefs_TrySetInt),
        NERRA_INTERNAL_CALL("NerraEngine.PlayerPrefs::TrySetFloat", PlayerPrefs_TrySetFloat),
        NERRA_INTERNAL_CALL("NerraEngine.PlayerPrefs::TrySetSetString", PlayerPrefs_TrySetSetString),
        NERRA_INTERNAL_CALL("NerraEngine.PlayerPrefs::GetInt", PlayerPrefs_GetInt),
        NERRA_INTERNAL_CALL("NerraEngine.PlayerPrefs::GetFloat", PlayerPrefs_GetFloat),
        NERRA_INTERNAL_CALL("NerraEngine.PlayerPrefs::GetString", PlayerPrefs_GetString),
        NERRA_INTERNAL_CALL("NerraEngine.PlayerPrefs::HasKey", PlayerPrefs_HasKey),
        NERRA_INTERNAL_CALL("NerraEngine.PlayerPrefs::DeleteKey", PlayerPrefs_DeleteKey),
        NERRA_INTERNAL_CALL("NerraEngine.PlayerPrefs::Save", PlayerPrefs_Save),
    };
}

NERRA_INTERNAL_CALL_TABLE(kPlayerPrefsBindings, kCalls);
