/*
 * Orders, filters and tests a shader's messages; the set holds equivalent records once, so the
 * comparison also decides which messages count as duplicates.
 */
#include "Runtime/Shaders/Properties/ShaderErrors.h"

#include <tuple>

bool ShaderErrors::ShaderError::operator<(const ShaderError& other) const
{
    // keep and messageDetails are not compared, so a repeat that differs only there is dropped and
    // the first record stays.
    return std::tie(warning, file, line, code, message) <
           std::tie(other.warning, other.file, other.line, other.code, other.message);
}

void AddShaderError(ShaderErrors& errors, const std::string& message, int line, bool warning, bool keep)
{
    ShaderErrors::ShaderError error;
    error.message = message;
    error.line = line;
    error.warning = warning;
    error.keep = keep;
    errors.AddError(error);
}

void ShaderErrors::ClearForParse()
{
    // Erasing invalidates the iterator, so the loop continues from the one erase returns.
    for (ErrorSet::iterator it = m_Errors.begin(); it != m_Errors.end();)
        it = it->keep ? std::next(it) : m_Errors.erase(it);
}

bool ShaderErrors::HasErrors() const
{
    for (const ShaderError& error : m_Errors)
        if (!error.warning)
            return true;
    return false;
}

namespace Prismal
{
    std::string& GetCurrentShaderName()
    {
        static std::string name;
        return name;
    }
}
