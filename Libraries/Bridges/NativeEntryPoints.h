#pragma once
// The native entry points a bridge offers scripts: each bridge lists its functions by the name scripts
// import them under; the shell checks at start-up that the executable exports every one.

#include <cstddef>

namespace Bridges
{
    struct NativeEntryPoint
    {
        const char* name;
        const void* function;
    };

    struct NativeEntryPointTable
    {
        const char* bridge;
        const NativeEntryPoint* entries;
        size_t count;
    };

    // The store purchase bridge's seven functions.
    const NativeEntryPointTable& PurchaseBridgeEntryPoints();
    // The ad bridges' eight and five, the analytics bridge's twelve.
    const NativeEntryPointTable& ChartboostBridgeEntryPoints();
    const NativeEntryPointTable& InmobiBridgeEntryPoints();
    const NativeEntryPointTable& FlurryBridgeEntryPoints();
    // The device utility bridge's nine.
    const NativeEntryPointTable& DeviceUtilityBridgeEntryPoints();
    // The notification bridge's one.
    const NativeEntryPointTable& NotificationBridgeEntryPoints();
    // The social session bridge's seventeen.
    const NativeEntryPointTable& SocialSessionBridgeEntryPoints();
}
