// The fixture's shell library: what the fixture's engine takes from it.
#include "Runtime/Platform/Declared.h"

namespace Nerra
{
    int DeclaredPlatformCall(int value) { return value; }
    int DeclaredPlatformService::Answer() { return 2; }
    int ShellOnlyHelper() { return 3; }
    class ShellOnlyGlue
    {
    public:
        static int Poke();
    };
    int ShellOnlyGlue::Poke() { return 4; }
}
