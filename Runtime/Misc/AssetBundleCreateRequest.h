#pragma once
// The request that makes an asset bundle from memory: done when the bundle is made; it names the
// bundle by instance id (0 until made) and whether the bundle's build is checked before it is taken.

#include "Runtime/Misc/AsyncOperation.h"

class AssetBundleCreateRequest : public AsyncOperation
{
public:
    explicit AssetBundleCreateRequest(int bundleInstanceID = 0) : m_BundleInstanceID(bundleInstanceID) {}

    bool IsDone() override { return true; }
    float GetProgress() override { return 1.0f; }

    int GetAssetBundleInstanceID() const { return m_BundleInstanceID; }
    bool GetCompatibilityChecks() const { return m_CompatibilityChecks; }
    void DisableCompatibilityChecks() { m_CompatibilityChecks = false; }

private:
    int m_BundleInstanceID;
    bool m_CompatibilityChecks = true;
};
