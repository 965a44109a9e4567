#pragma once
// The platform code scripts read from Application.platform: the iPhone player's unless a host sets another.

constexpr int kIPhonePlayerPlatform = 8;
void SetReportedRuntimePlatform(int platform);
int GetReportedRuntimePlatform();
