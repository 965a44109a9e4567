/*
 * Builds runtime shaders from shader text and decides what a shader draws with when it has none of
 * its own. Parse frees the old runtime shader, builds a new one for the current device and falls
 * back to one shared error runtime shader, which is recognised everywhere by comparing pointers
 * and is not owned by the shaders using it. FindShadowPasses has to follow each Parse, because the
 * cached passes point into the runtime shader. Text that arrives before a graphics device exists
 * is marked as waiting and built by a later lookup on the main thread.
 */
#include "Runtime/Shaders/Shader.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Prismal/RuntimeShader.h"
#include "Runtime/Shaders/Prismal/ShaderBuilder.h"
#include "Runtime/Shaders/Properties/ShaderErrors.h"
#include "Runtime/Shaders/Prismal/ShaderTag.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
    Shader* s_ErrorShader = nullptr;
    Prismal::RuntimeShader* s_ErrorRuntimeShader = nullptr;

    // Holds instance ids, not pointers, so a shader destroyed while queued is simply not found
    // later.
    std::vector<int>& PendingUnloads()
    {
        static std::vector<int> pending;
        return pending;
    }
}

void (*Shader::s_AfterLoadAll)() = nullptr;

Shader::Shader(MemoryLabel label) : TextAsset(label)
{
    // Runs for each shader constructed while no shared error runtime shader exists, which is again
    // the case after CleanupErrorShader.
    if (s_ErrorRuntimeShader == nullptr)
        Prismal::InitializeGlobals();
    m_RuntimeShader = s_ErrorRuntimeShader;
}

Object* Shader::Produce(MemoryLabel label, int mode)
{
    Shader* shader = static_cast<Shader*>(ProduceObjectOfClass<Shader>(label, mode));
    if (shader != nullptr && mode != kCreateObjectFromNonMainThread)
        shader->FindShadowPasses();
    return shader;
}

Shader::~Shader()
{
    FreeOwnRuntimeShader();
    // Only the object is forgotten. The shared runtime shader stays until CleanupErrorShader,
    // since other shaders may still draw with it.
    if (s_ErrorShader == this)
        s_ErrorShader = nullptr;
}

void Shader::FreeOwnRuntimeShader()
{
    // Cleared at once (its shadow passes too), so a lookup made while this shader is rebuilt never reaches the
    // freed one.
    if (m_RuntimeShader != s_ErrorRuntimeShader)
        delete m_RuntimeShader;
    m_RuntimeShader = nullptr;
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
}

template<class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
    TextAsset::Transfer(transfer);
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    // A remap pass is concerned only with object references, so it ends before the baked flag.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else if constexpr (TransferFunction::IsWriting())
    {
        // A written shader always counts as baked.
        bool baked = true;
        transfer.Transfer(baked, "m_ShaderIsBaked");
        transfer.Align();
    }
    else
    {
        transfer.Transfer(m_ShaderIsBaked, "m_ShaderIsBaked");
        // The padding after the flag matches the writing branch; both must change together or the
        // data that follows is read from the wrong place.
        transfer.Align();
    }
}

NERRA_IMPLEMENT_OBJECT_TRANSFERS(Shader, "Shader")

bool Shader::ReleaseNativeResources()
{
    // The shared error runtime shader is left alone because other shaders may be drawing with it.
    if (m_RuntimeShader != nullptr && m_RuntimeShader != s_ErrorRuntimeShader)
        m_RuntimeShader->UnloadGpuResources();
    return true;
}

void Shader::AwakeAfterLoad(int awakeMode)
{
    TextAsset::AwakeAfterLoad(awakeMode);
    Parse(m_Script);
    FindShadowPasses();
}

void Shader::PostLoadPrepare()
{
    // A shader that already has its own runtime shader keeps it. One still on the constructor's
    // fallback is marked as waiting, so a lookup before AwakeAfterLoad builds from the text
    // instead of returning the error shader.
    if (m_RuntimeShader != s_ErrorRuntimeShader)
        return;
    FreeOwnRuntimeShader();
    m_NeedsParse = true;
}

bool Shader::SetScriptText(const std::string& text)
{
    // The text is stored first so that, if Parse has to wait for a device, EnsureParsed later
    // builds from this same text.
    SetScript(text);
    Parse(text);
    FindShadowPasses();
    return IsSupported();
}

void Shader::Parse(const std::string& text)
{
    FreeOwnRuntimeShader();
    // Without a graphics device there is no platform to build for: the text waits for its first use.
    m_NeedsParse = !Nerra::IsGfxDevice();
    if (m_NeedsParse)
        return;
    // An error shader found before the device existed gets its runtime shader now, so a failed build below
    // falls back to it rather than to nothing.
    if (s_ErrorShader != nullptr && s_ErrorShader != this && s_ErrorRuntimeShader == nullptr)
        GetErrorShader();

    // The build works on resolved shaders and only appends to the list it is given.
    Prismal::ShaderList shaders;
    shaders.reserve(m_Dependencies.size());
    for (const PPtr<Shader>& dependency : m_Dependencies)
        shaders.push_back(dependency);
    // Marks where the build's additions start: with 2 dependencies and 1 appended, known is 2 and
    // only index 2 is added to m_Dependencies below.
    const size_t known = shaders.size();
    Prismal::ParserShader* tree = nullptr;
    ShaderErrors errors;
    const int platform = int(Nerra::GetGfxDevice().GetRenderer());
    Prismal::RuntimeShader* runtime =
        Prismal::ParseAndBuildShader(text.data(), text.size(), shaders, m_ShaderIsBaked, tree, errors, platform, this);
    // The parse tree serves only the build; it is still null, and the delete harmless, if none was
    // made.
    delete tree;
    for (size_t i = known; i < shaders.size(); ++i)
        m_Dependencies.push_back(PPtr<Shader>(shaders[i]));

    // The name is left in a global by the build, so it is copied before another shader's build can
    // overwrite it.
    m_ShaderName = Prismal::GetCurrentShaderName();

    // Without fixed function, an active subshader may be left with shadow passes only and would
    // draw nothing visible. It then borrows the first pass of the error shader. The index is
    // checked first because GetActiveSubShader relies on it.
    if (runtime != nullptr && s_ErrorRuntimeShader != nullptr && !Nerra::GetGraphicsCaps().hasFixedFunction &&
        runtime->m_ActiveSubShader >= 0 && runtime->m_ActiveSubShader < runtime->GetSubShaderCount() &&
        runtime->GetActiveSubShader().m_OnlyShadowPassesLeft && s_ErrorRuntimeShader->GetSubShaderCount() > 0 &&
        s_ErrorRuntimeShader->GetActiveSubShader().GetPassCount() > 0)
    {
        PrintConsole("WARNING: Shader ");
        PrintConsole("Unsupported: '%s' - Inserting default pass.\n", m_ShaderName.c_str());
        Prismal::Pass* pass = s_ErrorRuntimeShader->GetActiveSubShader().GetPass(0);
        // The pass now sits in two subshaders, so it needs a reference for each; otherwise
        // deleting one runtime shader could free a pass the other still uses.
        pass->Retain();
        Prismal::AddSubShaderPass(runtime->GetActiveSubShader(), pass);
    }
    if (runtime != nullptr && runtime->m_SubShaders.empty())
    {
        PrintConsole("ERROR: Shader ");
        PrintConsole("%s - Has No SubShaders - Setting to default shader.\n", m_ShaderName.c_str());
        char message[256];
        // A long shader name is cut so that the message fits 255 characters and its terminator.
        std::snprintf(message, sizeof(message), "No valid subshaders in '%s'.shader", m_ShaderName.c_str());
        ErrorStringObject(message, GetInstanceID());
        delete runtime;
        runtime = s_ErrorRuntimeShader;
    }
    else if (runtime == nullptr)
    {
        PrintConsole("WARNING: Shader ");
        PrintConsole("Unsupported: '%s' - Setting to default shader.\n", m_ShaderName.c_str());
        // This can be null when no error runtime shader has been built yet, so users of
        // m_RuntimeShader have to allow for null.
        runtime = s_ErrorRuntimeShader;
    }
    m_RuntimeShader = runtime;
}

void Shader::FindShadowPasses()
{
    if (m_RuntimeShader == nullptr)
    {
        m_ShadowCasterPass = nullptr;
        m_ShadowCollectorPass = nullptr;
        return;
    }
    // Also reached by shaders on the shared error runtime shader, so PostLoad can run many times
    // on the same object.
    m_RuntimeShader->PostLoad();
    m_ShadowCasterPass = FindPassByLightMode(m_RuntimeShader, Prismal::kLightModeShadowCaster);
    m_ShadowCollectorPass = FindPassByLightMode(m_RuntimeShader, Prismal::kLightModeShadowCollector);
}

Prismal::Pass* Shader::FindPassByLightMode(const Prismal::RuntimeShader* runtime, int lightMode)
{
    // Searches all subshaders in order, not just the active one; a negative index means this one
    // has no such pass.
    for (const Prismal::SubShader* subShader : runtime->m_SubShaders)
    {
        const int index = Prismal::FindPassByLightMode(*subShader, lightMode);
        if (index >= 0)
            return subShader->GetPass(index);
    }
    return nullptr;
}

void Shader::EnsureParsed()
{
    if (!m_NeedsParse)
        return;
    // Taken by value, since Parse overwrites the global. Restoring it lets a build that triggered
    // this one midway go on with its own name.
    const std::string saved = Prismal::GetCurrentShaderName();
    // Parse resets m_NeedsParse before it builds, so a lookup of this shader during the build does
    // not start a second one.
    Parse(m_Script);
    FindShadowPasses();
    Prismal::GetCurrentShaderName() = saved;
}

void Shader::ParseIfDeviceCame() const
{
    // Building is not a visible change of the shader: the text it comes from is already there. Only the main
    // thread builds (a loading thread's shader waits for its integration).
    if (m_NeedsParse && Nerra::IsGfxDevice() && Thread::CurrentThreadIsMainThread())
        const_cast<Shader*>(this)->EnsureParsed();
}

Prismal::RuntimeShader* Shader::GetRuntimeShader() const
{
    ParseIfDeviceCame();
    return m_RuntimeShader;
}

const std::string& Shader::GetShaderName() const
{
    ParseIfDeviceCame();
    return m_ShaderName;
}

bool Shader::IsSupported() const { return GetRuntimeShader() != s_ErrorRuntimeShader; }

Prismal::PropertySheet* Shader::MakePropertySheet() const { return GetRuntimeShader()->CreatePropertySheet(); }

int Shader::GetActiveSubShaderIndex() const
{
    const Prismal::RuntimeShader* runtime = GetRuntimeShader();
    return runtime ? runtime->m_ActiveSubShader : -1;
}

int Shader::FindSubShaderWithTag(int tag, int value) const
{
    // This call may build a waiting shader, which is why the loop can then read m_RuntimeShader
    // directly.
    if (GetRuntimeShader() == nullptr)
        return -1;
    for (int i = 0; i < m_RuntimeShader->GetSubShaderCount(); ++i)
    {
        const Prismal::TagMap& tags = m_RuntimeShader->GetSubShader(i).m_Tags;
        const auto found = tags.find(tag);
        if (found != tags.end() && found->second == value)
            return i;
    }
    return -1;
}

Prismal::Pass* Shader::GetShadowCasterPass(int subShaderIndex) const
{
    const Prismal::SubShader& subShader = m_RuntimeShader->GetSubShader(subShaderIndex);
    if (!subShader.m_CastsShadows)
        return nullptr;
    // -1 means the subshader names no caster of its own and takes the one found across the whole
    // shader; 2 would mean its own pass 2.
    if (subShader.m_ShadowCasterPass == -1)
        return m_ShadowCasterPass;
    return subShader.GetPass(subShader.m_ShadowCasterPass);
}

Prismal::Pass* Shader::GetShadowCollectorPass(int subShaderIndex) const
{
    const Prismal::SubShader& subShader = m_RuntimeShader->GetSubShader(subShaderIndex);
    // Same fallback as for the caster, but without a check of whether the subshader casts shadows.
    if (subShader.m_ShadowCollectorPass == -1)
        return m_ShadowCollectorPass;
    return subShader.GetPass(subShader.m_ShadowCollectorPass);
}

Shader* Shader::GetDependency(const std::string& name)
{
    const Prismal::RuntimeShader* runtime = GetRuntimeShader();
    if (runtime == nullptr)
        return nullptr;
    const std::string* shaderName = runtime->GetDependency(name);
    if (shaderName == nullptr || shaderName->empty())
        return nullptr;
    Prismal::ShaderList shaders;
    for (const PPtr<Shader>& dependency : m_Dependencies)
        shaders.push_back(dependency);
    const size_t known = shaders.size();
    Shader* found = Prismal::FindShaderForDependency(*shaderName, shaders, m_ShaderIsBaked);
    // Shaders newly found by the search are kept as dependencies, so the next request already has
    // them in its list.
    for (size_t i = known; i < shaders.size(); ++i)
        m_Dependencies.push_back(PPtr<Shader>(shaders[i]));
    return found;
}

const Prismal::PassState* Shader::GetFirstPassState() const
{
    const Prismal::RuntimeShader* runtime = GetRuntimeShader();
    if (runtime == nullptr || runtime->m_ActiveSubShader < 0 ||
        runtime->m_ActiveSubShader >= runtime->GetSubShaderCount())
        return nullptr;
    const Prismal::SubShader& subShader = runtime->GetActiveSubShader();
    return subShader.GetPassCount() > 0 ? &subShader.GetPass(0)->m_State : nullptr;
}

Shader* Shader::GetErrorShader()
{
    if (s_ErrorShader == nullptr)
    {
        Object* object = GetBuiltinResources().GetResource(kClassID, kErrorShaderName);
        // Nothing is recorded on a failure, so the next call tries the lookup again.
        if (object == nullptr)
            return nullptr;
        s_ErrorShader = static_cast<Shader*>(object);
    }
    // Without a device its parse waits (the runtime shader stays null); it is built at the first ask on one.
    // Once shared, FreeOwnRuntimeShader leaves it to CleanupErrorShader.
    if (s_ErrorRuntimeShader == nullptr)
    {
        s_ErrorShader->EnsureParsed();
        s_ErrorRuntimeShader = s_ErrorShader->m_RuntimeShader;
    }
    return s_ErrorShader;
}

Prismal::RuntimeShader* Shader::GetSharedErrorRuntimeShader() { return s_ErrorRuntimeShader; }

void Shader::InitializeShaders() { GetErrorShader(); }

void Shader::CleanupErrorShader()
{
    // No live shader may keep pointing at the freed one (the error shader among them).
    std::vector<Object*> shaders;
    Object::FindAllDerivedObjectPointers(kClassID, &shaders, false);
    for (Object* object : shaders)
    {
        Shader* shader = static_cast<Shader*>(object);
        if (s_ErrorRuntimeShader != nullptr && shader->m_RuntimeShader == s_ErrorRuntimeShader)
            shader->m_RuntimeShader = nullptr;
    }
    // Deleted only after the loop has cleared every pointer to it; the globals go last.
    delete s_ErrorRuntimeShader;
    s_ErrorRuntimeShader = nullptr;
    s_ErrorShader = nullptr;
    Prismal::CleanupGlobals();
}

void Shader::QueueForUnload(const Shader& shader) { PendingUnloads().push_back(shader.GetInstanceID()); }

const std::vector<int>& Shader::GetPendingUnloads() { return PendingUnloads(); }

void Shader::ClearPendingUnloads() { PendingUnloads().clear(); }

Shader* Shader::DropOwnRuntimeShaderOf(int instanceID)
{
    // The id may by now belong to no object or to one of another class; both give null here.
    Shader* shader = dynamic_cast<Shader*>(Object::FindLoadedObject(instanceID));
    if (shader == nullptr || shader->m_RuntimeShader == s_ErrorRuntimeShader)
        return nullptr;
    shader->FreeOwnRuntimeShader();
    return shader;
}

void Shader::ProcessPendingUnloads()
{
    std::vector<int>& pending = PendingUnloads();
    for (int instanceID : pending)
    {
        // m_NeedsParse is not set here, so no lookup rebuilds the shader on account of the unload.
        // An id queued twice is harmless: the second time the shader no longer has its own runtime
        // shader.
        if (Shader* shader = DropOwnRuntimeShaderOf(instanceID))
            shader->m_RuntimeShader = s_ErrorRuntimeShader;
    }
    // Swapping with an empty vector releases the storage, which clear() would keep.
    std::vector<int>().swap(pending);
}

void Shader::UnloadAll(std::vector<int>& shaders)
{
    shaders.clear();
    // The list takes every shader, including those on the error runtime shader, so LoadAll gives
    // unsupported ones another chance on the new device state.
    Object::FindAllDerivedObjects(kClassID, &shaders, false);
    for (int instanceID : shaders)
    {
        if (Shader* shader = DropOwnRuntimeShaderOf(instanceID))
            shader->m_NeedsParse = true;
    }
}

void Shader::LoadAll(const std::vector<int>& shaders)
{
    for (int instanceID : shaders)
    {
        Shader* shader = static_cast<Shader*>(Object::FindLoadedObject(instanceID));
        // Parsing the error shader again would give it a separate runtime shader, no longer the
        // shared one the others are compared with.
        if (shader == nullptr || shader == s_ErrorShader)
            continue;
        shader->Parse(shader->m_Script);
        shader->FindShadowPasses();
    }
    if (s_AfterLoadAll != nullptr)
        s_AfterLoadAll();
}

void Shader::InitializeClass() { Nerra::GetGfxResourceReloadHooks().reloadAllShaders = &Shader::ReloadAll; }

void Shader::CleanupClass()
{
    Nerra::GetGfxResourceReloadHooks().reloadAllShaders = nullptr;
    std::vector<int>().swap(PendingUnloads());
}

void Shader::ReloadAll()
{
    std::vector<int> shaders;
    UnloadAll(shaders);
    LoadAll(shaders);
}
