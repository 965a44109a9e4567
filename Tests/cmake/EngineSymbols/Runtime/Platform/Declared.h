#pragma once
// The fixture's platform folder: one call and one class the engine may take from the shell.

namespace Nerra
{
    int DeclaredPlatformCall(int value);

    class DeclaredPlatformService
    {
    public:
        static int Answer();
    };
}
