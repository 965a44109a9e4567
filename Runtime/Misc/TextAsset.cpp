#include "Runtime/Misc/TextAsset.h"

#include <cstring>

#include "Runtime/Utilities/StringUtilities.h"

#include "Runtime/BaseClasses/ObjectTransfers.h"

template<class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        // Each string aligns to 4 bytes after its characters.
        transfer.Transfer(m_Script, "m_Script", kHideInEditorMask);
        transfer.Transfer(m_PathName, "m_PathName", kHideInEditorMask);
    }
}

NERRA_IMPLEMENT_OBJECT_TRANSFERS(TextAsset, "TextAsset")

// Subclasses in other libraries (shaders) transfer their base through these.
template void TextAsset::Transfer(TypeTreeTransfer&);
template void TextAsset::Transfer(BinaryReadTransfer&);
template void TextAsset::Transfer(BinaryWriteTransfer&);
template void TextAsset::Transfer(PPtrRemapTransfer&);

bool TextAsset::SetScript(const std::string& text, bool containsBinaryData)
{
    m_Script = text;
    // The text up to its first zero byte must make a managed string.
    if (containsBinaryData || IsValidUTF8(text.c_str(), std::strlen(text.c_str())))
        return true;
    std::string kept;
    kept.reserve(text.size());
    for (char c : text)
    {
        if (static_cast<unsigned char>(c) < 127)
            kept += c;
    }
    m_Script = kept;
    return true;
}

const std::string& TextAsset::GetScriptClassName() const
{
    static const std::string empty;
    return empty;
}
