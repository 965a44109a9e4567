// NerraEngine.AssetBundleCreateRequest: the bundle a request made, and its compatibility check.

#include "Runtime/Misc/AssetBundleCreateRequest.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/ScriptBindings/BindingSupport.h"

namespace
{
    // The bundle's wrapper (loading the bundle when needed); null when the request names none, or an
    // object that is not an asset bundle.
    MonoObject* AssetBundleCreateRequest_get_assetBundle(MonoObject* self)
    {
        auto* request = HandleObjectToNativeOrRaise<AssetBundleCreateRequest>(self);
        if (request == nullptr)
            return nullptr;
        MonoObject* wrapper = InstanceIDToManagedWrapper(request->GetAssetBundleInstanceID());
        MonoClass* bundleClass = GetMonoManager().GetEngineClass("AssetBundle", true);
        if (wrapper == nullptr || bundleClass == nullptr ||
            !ScriptingClassIsSubclassOf(GetScriptingObjectClass(wrapper), bundleClass))
            return nullptr;
        return wrapper;
    }

    void AssetBundleCreateRequest_DisableCompatibilityChecks(MonoObject* self)
    {
        if (auto* request = HandleObjectToNativeOrRaise<AssetBundleCreateRequest>(self))
            request->DisableCompatibilityChecks();
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.AssetBundleCreateRequest::get_assetBundle",
            AssetBundleCreateRequest_get_assetBundle),
        NERRA_INTERNAL_CALL("NerraEngine.AssetBundleCreateRequest::DisableCompatibilityChecks",
            AssetBundleCreateRequest_DisableCompatibilityChecks),
    };
}

NERRA_INTERNAL_CALL_TABLE(kAssetBundleCreateRequestBindings, kCalls);
