/*
 * Wires the shell into the engine by handing over pointers to shell functions, which lets player
 * code call out to game-centre, advertisement and script-invoking code through those pointers.
 */
#include "Classes/Main/ShellServices.h"

#include "Classes/Nerra/GlesHelper.h"
#include "Classes/Services/AdBanner.h"
#include "Classes/Services/GameCenter.h"
#include "Kits/StoreKit/StoreKit.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/Platform/ShellServices.h"
#include "Runtime/Player/Player.h"

namespace Nerra
{
    void InstallShellServices()
    {
        ShellServiceCalls services;
        services.deliverGameCenterCallback = &DeliverGameCenterCallback;
        services.deliverDeferredAdEvents = &DeliverDeferredAdEvents;
        // Handed over only after both pointers are filled in; the table itself is a local that
        // ends with this function.
        SetShellServiceCalls(services);
        SetDeferredEventInvoker(&InvokeEngineStaticMethod);
        InstallShellVideoTextureCache();
        // The store keeps its unfinished transactions with the application's data.
        Kit::StoreKit::Get().SetStorageFolder(GetDocumentsPath());
    }
}
