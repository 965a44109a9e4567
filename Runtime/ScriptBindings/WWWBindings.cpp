// NerraEngine.WWW and NerraEngine.NerraLogWriter: web requests made from script arguments, their error
// text and their download as a texture; script text to the console.

#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Web/WWW.h"

namespace
{
    constexpr const char* kDisposed = "WWW class has already been disposed.";

    Nerra::WWW* RequestOrRaise(MonoObject* self)
    {
        return HandleObjectToNativeOrRaise<Nerra::WWW>(self, kDisposed);
    }

    // Headers come as name, value, name, value ...: an odd last element is ignored, a later name replaces
    // an earlier one.
    Nerra::WWWHeaders HeadersFromScript(MonoArray* pairs)
    {
        Nerra::WWWHeaders headers;
        const int length = GetScriptingArrayLengthChecked(pairs);
        for (int i = 0; i < length - 1; i += 2)
            headers[ScriptingStringToCpp(GetScriptingArrayElement<MonoString*>(pairs, i))] =
                ScriptingStringToCpp(GetScriptingArrayElement<MonoString*>(pairs, i + 1));
        return headers;
    }

    void WWW_InitWWW(MonoObject* self, MonoString* url, MonoArray* postData, MonoArray* headerPairs)
    {
        const std::string urlText = ScriptingStringToCpp(url);
        const Nerra::WWWHeaders headers = HeadersFromScript(headerPairs);
        const void* data = nullptr;
        int length = -1;
        if (postData != nullptr)
        {
            length = GetScriptingArrayLength(postData);
            data = length > 0 ? ScriptingArrayElementPtr(postData, 1, 0) : nullptr;
        }
        Nerra::WWW* request = Nerra::WWW::Create(urlText.c_str(), data, length, headers, false, 0, 0);
        if (self == nullptr)
        {
            request->Release();
            return;
        }
        SetHandleObjectAddress(self, request);
    }

    // Also the finaliser's call, on its own thread: the field is taken atomically, and a release that ends
    // the request is handed to the main thread.
    void WWW_DestroyWWW(MonoObject* self, MonoBoolean cancel)
    {
        Nerra::WWW* request = static_cast<Nerra::WWW*>(TakeHandleObjectAddress(self));
        if (request == nullptr)
            return;
        if (cancel && !request->IsDone())
            request->Cancel();
        request->ReleaseFromAnyThread();
    }

    MonoString* WWW_get_error(MonoObject* self)
    {
        Nerra::WWW* request = RequestOrRaise(self);
        if (request == nullptr)
            return nullptr;
        const char* error = request->GetError();
        return error ? CStringToScriptingString(error) : nullptr;
    }

    // The download decoded as PNG or JPEG; a request still running, or bytes that are no image, give the
    // placeholder image.
    MonoObject* WWW_GetTexture(MonoObject* self, MonoBoolean markNonReadable)
    {
        Nerra::WWW* request = RequestOrRaise(self);
        if (request == nullptr)
            return nullptr;
        Texture2D* texture = CreateTexture2DObject(kMemBaseObject, 4);
        if (texture == nullptr)
            return nullptr;
        if (request->IsDone())
            texture->LoadImage(request->GetData(), request->GetSize(), false, markNonReadable != 0);
        else
            texture->LoadImage(nullptr, 0, false, markNonReadable != 0);
        return GetOrCreateManagedWrapper(texture);
    }

    void NerraLogWriter_WriteStringToNerraLog(MonoString* text)
    {
        if (text == nullptr)
            return;
        PrintConsole("%s", ScriptingStringToCpp(text).c_str());
    }

    const InternalCallEntry kWWWCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.WWW::InitWWW", WWW_InitWWW),
        NERRA_INTERNAL_CALL("NerraEngine.WWW::DestroyWWW", WWW_DestroyWWW),
        NERRA_INTERNAL_CALL("NerraEngine.WWW::get_error", WWW_get_error),
    };

    const InternalCallEntry kLogWriterCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.NerraLogWriter::WriteStringToNerraLog", NerraLogWriter_WriteStringToNerraLog),
    };

    // Registered last of all, apart from the rest of its class.
    const InternalCallEntry kWWWTextureCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.WWW::GetTexture", WWW_GetTexture),
    };
}

NERRA_INTERNAL_CALL_TABLE(kWWWBindings, kWWWCalls);
NERRA_INTERNAL_CALL_TABLE(kNerraLogWriterBindings, kLogWriterCalls);
NERRA_INTERNAL_CALL_TABLE(kWWWTextureBindings, kWWWTextureCalls);
