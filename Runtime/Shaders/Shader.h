#pragma once
// A shader as the pass set-up sees it: its parsed name, its runtime shader, the process-wide error
// shader and the list of shaders to replace at the end of the frame because their programs failed.

#include <string>
#include <vector>

namespace Prismal
{
    class RuntimeShader;
    class PassState;
}

class Shader
{
public:
    explicit Shader(int instanceID) : m_InstanceID(instanceID) {}
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    int GetInstanceID() const { return m_InstanceID; }
    // The name the source declares (empty before a parse).
    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    Prismal::RuntimeShader* GetRuntimeShader() const { return m_RuntimeShader; }
    void SetRuntimeShader(Prismal::RuntimeShader* shader) { m_RuntimeShader = shader; }

    // The state of the first pass of the runtime shader's active subshader; null without one.
    const Prismal::PassState* GetFirstPassState() const;

    // The built-in error shader; null while the built-in resources cannot supply it.
    static Shader* GetErrorShader();
    // Appends the shader's instance id to the pending-unload list.
    static void QueueForUnload(const Shader& shader);
    static const std::vector<int>& GetPendingUnloads();
    static void ClearPendingUnloads();

private:
    int m_InstanceID;
    std::string m_Name;
    Prismal::RuntimeShader* m_RuntimeShader = nullptr;
};
