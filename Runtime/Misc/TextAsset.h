#pragma once
// An asset that carries a block of text or raw bytes.

#include <string>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

class TextAsset : public NamedObject
{
public:
    static constexpr int kClassID = ClassID::TextAsset;

    explicit TextAsset(MemoryLabel label) : NamedObject(label) {}

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int) override {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

public:
    // Text that is not valid UTF-8 keeps only its bytes 0 to 126, unless it is binary data.
    virtual bool SetScript(const std::string& text, bool containsBinaryData);
    virtual bool SetScript(const std::string& text) { return SetScript(text, false); }
    // The class name of a script; empty for a plain text asset.
    virtual const std::string& GetScriptClassName() const;

    const std::string& GetScript() const { return m_Script; }
    const std::string& GetPathName() const { return m_PathName; }
    void SetPathName(const std::string& path) { m_PathName = path; }

protected:
    std::string m_PathName;
    std::string m_Script;
};
