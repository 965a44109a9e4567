#include "Tests/Common/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace NerraTest
{
    TemporaryFolder::TemporaryFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/nerra-test-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary folder");
        m_Path = pattern;
    }

    TemporaryFolder::~TemporaryFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_Path, ignored);
    }

    std::string ManagedDirectory()
    {
#ifdef NERRA_MANAGED_DIR
        return NERRA_MANAGED_DIR;
#else
        return std::string();
#endif
    }
}
