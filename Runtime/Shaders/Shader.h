#pragma once
// A shader asset: the shader text, the runtime shader built from it (or the shared runtime shader of the
// built-in error shader when it cannot run), its shadow passes and the shaders it depends on.

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/TextAsset.h"

namespace Prismal
{
    class Pass;
    class PassState;
    class PropertySheet;
    class RuntimeShader;
}

class Shader : public TextAsset
{
public:
    static constexpr int kClassID = ClassID::Shader;
    // The resource name of the built-in error shader.
    static constexpr const char* kErrorShaderName = "Internal-ErrorShader.shader";

    explicit Shader(MemoryLabel label);
    ~Shader() override;
    // The class factory: an object made by the loading thread (mode 1) finds no shadow passes yet.
    static Object* Produce(MemoryLabel label, int mode);

    int GetClassID() const override { return kClassID; }
    bool ReleaseNativeResources() override;
    void AwakeAfterLoad(int awakeMode) override;
    void PostLoadPrepare() override;
    // The name the last parse recorded, not the object name (a shader still waiting for its parse is built
    // first once a graphics device exists).
    const char* GetName() const override { return GetShaderName().c_str(); }
    const std::string& GetShaderName() const;
    void SetShaderName(const std::string& name) { m_ShaderName = name; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

    // A shader read while no graphics device existed is built here once one does.
    Prismal::RuntimeShader* GetRuntimeShader() const;
    void SetRuntimeShader(Prismal::RuntimeShader* shader) { m_RuntimeShader = shader; }
    std::vector<PPtr<Shader>>& GetDependencies() { return m_Dependencies; }
    bool IsBaked() const { return m_ShaderIsBaked; }
    void SetBaked(bool baked) { m_ShaderIsBaked = baked; }
    bool NeedsParse() const { return m_NeedsParse; }

    // Stores the text, parses it and finds the shadow passes; true when the result can run.
    bool SetScriptText(const std::string& text);
    void Parse(const std::string& text);
    void FindShadowPasses();
    void EnsureParsed();
    // False while the shader draws with the shared error runtime shader.
    bool IsSupported() const;

    Prismal::PropertySheet* MakePropertySheet() const;
    int GetActiveSubShaderIndex() const;
    int FindSubShaderWithTag(int tag, int value) const;
    Prismal::Pass* GetShadowCasterPass(int subShaderIndex) const;
    Prismal::Pass* GetShadowCollectorPass(int subShaderIndex) const;
    Prismal::Pass* GetShadowCasterPass() const { return m_ShadowCasterPass; }
    Prismal::Pass* GetShadowCollectorPass() const { return m_ShadowCollectorPass; }
    // The shader recorded under a named dependency of the text, or null.
    Shader* GetDependency(const std::string& name);

    // The state of the first pass of the runtime shader's active subshader; null without one.
    const Prismal::PassState* GetFirstPassState() const;

    // The first pass of any subshader whose light-mode tag names that mode (case ignored), or null.
    static Prismal::Pass* FindPassByLightMode(const Prismal::RuntimeShader* runtime, int lightMode);

    // The built-in error shader; null while the built-in resources cannot supply it. Found while no graphics
    // device exists, its runtime shader is built (and shared) at the first ask once one does.
    static Shader* GetErrorShader();
    static Prismal::RuntimeShader* GetSharedErrorRuntimeShader();
    // Looks the error shader up once at graphics start-up.
    static void InitializeShaders();
    static void CleanupErrorShader();

    // Appends the shader's instance id to the pending-unload list.
    static void QueueForUnload(const Shader& shader);
    static const std::vector<int>& GetPendingUnloads();
    static void ClearPendingUnloads();
    // Every queued shader still holding its own runtime shader falls back to the error one.
    static void ProcessPendingUnloads();

    // Drops the runtime shader of every shader that has its own (they will be parsed again).
    static void UnloadAll(std::vector<int>& shaders);
    // Parses the listed shaders again (never the error shader), then runs the after-load hook.
    static void LoadAll(const std::vector<int>& shaders);
    static void ReloadAll();
    // Sets the device's shader reload to ReloadAll; the clean-up releases the pending list's storage.
    static void InitializeClass();
    static void CleanupClass();
    // Run after LoadAll; materials set it to update their hashes.
    static void (*s_AfterLoadAll)();

private:
    void FreeOwnRuntimeShader();
    // EnsureParsed, when the parse still waits and a graphics device now exists.
    void ParseIfDeviceCame() const;
    // The live shader of that id holding its own runtime shader, which is freed (shadow passes too); else null.
    static Shader* DropOwnRuntimeShaderOf(int instanceID);

    Prismal::RuntimeShader* m_RuntimeShader = nullptr;
    Prismal::Pass* m_ShadowCasterPass = nullptr;
    Prismal::Pass* m_ShadowCollectorPass = nullptr;
    std::string m_ShaderName;
    std::vector<PPtr<Shader>> m_Dependencies;
    bool m_ShaderIsBaked = false;
    bool m_NeedsParse = false;
};
