#pragma once
// The global manager that maps shader names to the shaders of the player data, and the table of old
// built-in shader names.

#include <map>
#include <string>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"

class Shader;

struct NameToObjectMap
{
    typedef std::map<PPtr<Shader>, std::string> ObjectToName;
    typedef std::multimap<std::string, PPtr<Shader>> NameToObject;

    ObjectToName m_ObjectToName;
    // Rebuilt from m_ObjectToName after every read or remap; never stored.
    NameToObject m_NameToObject;

    void RebuildNameIndex();

    static const char* GetTypeString() { return "NameToObjectMap"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ObjectToName, "m_ObjectToName");
        if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemapPPtrTransfer())
            RebuildNameIndex();
    }
};

class ScriptMapper : public GlobalGameManager
{
public:
    static constexpr int kClassID = ClassID::ScriptMapper;

    explicit ScriptMapper(MemoryLabel label) : GlobalGameManager(label) {}

    int GetClassID() const override { return kClassID; }
    bool UnusedBooleanQuery() const override { return true; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

    // The last visible shader of that exact name; a hidden one only when it came first. Null when none resolves.
    Shader* FindShaderInMap(const std::string& name) const;
    // FindShaderInMap, then again with the current name of an old built-in name.
    Shader* FindShader(const std::string& name) const;

    NameToObjectMap& GetShaders() { return m_Shaders; }

private:
    NameToObjectMap m_Shaders;
};

// The manager in ManagerContext slot 4; null when none is loaded.
ScriptMapper* GetScriptMapper();
// The current name of an old built-in shader name, or null.
const char* GetNewShaderName(const std::string& name);
