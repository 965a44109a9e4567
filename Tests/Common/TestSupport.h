#pragma once
// Helpers shared by the native tests.

#include <string>

namespace NerraTest
{
    // A fresh empty folder below the test's temporary directory; removed with its contents on destruction.
    class TemporaryFolder
    {
    public:
        TemporaryFolder();
        ~TemporaryFolder();
        TemporaryFolder(const TemporaryFolder&) = delete;
        TemporaryFolder& operator=(const TemporaryFolder&) = delete;

        const std::string& Path() const { return m_Path; }
        std::string Join(const std::string& name) const { return m_Path + "/" + name; }

    private:
        std::string m_Path;
    };

    // Folder of the assemblies the build compiled.
    std::string ManagedDirectory();
}
