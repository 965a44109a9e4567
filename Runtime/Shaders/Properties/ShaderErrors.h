#pragma once
// The messages of one shader: an ordered set of records (errors before warnings, then by file, line,
// code and message), and the name of the shader being built that messages quote.

#include <set>
#include <string>

class ShaderErrors
{
public:
    struct ShaderError
    {
        std::string message;
        std::string messageDetails;
        std::string file;
        int code = -1;
        int line = -1;
        bool warning = false;
        bool keep = false;

        bool operator<(const ShaderError& other) const;
    };
    typedef std::set<ShaderError> ErrorSet;

    void AddError(const ShaderError& error) { m_Errors.insert(error); }
    // Drops every record not marked to keep.
    void ClearForParse();
    // Whether a record is not a warning.
    bool HasErrors() const;
    const ErrorSet& GetErrors() const { return m_Errors; }
    bool IsEmpty() const { return m_Errors.empty(); }

private:
    ErrorSet m_Errors;
};

// Inserts a record with empty details and file and code -1.
void AddShaderError(ShaderErrors& errors, const std::string& message, int line, bool warning, bool keep = false);

namespace Prismal
{
    // The declared name of the shader being parsed or built; kept after the parse.
    std::string& GetCurrentShaderName();
}
