// The fixture's engine library: takes the platform's call and class, and two things the shell has that
// the platform folder does not declare.
#include "Runtime/Platform/Declared.h"

namespace Nerra
{
    int ShellOnlyHelper();
    class ShellOnlyGlue
    {
    public:
        static int Poke();
    };

    int EngineWork()
    {
        return DeclaredPlatformCall(1) + DeclaredPlatformService::Answer() + ShellOnlyHelper() + ShellOnlyGlue::Poke();
    }
}
