#pragma once
// Screenshots: a request is recorded and captured when the shell prepares the presentation; a super
// size of 2 or more renders the frame again in jittered tiles. A writer thread encodes and stores the PNG.

#include <cstdint>
#include <string>

// path = the Documents folder (made when missing) joined with fileName; replaces a request not yet
// captured. superSize is clamped to 0..16.
void QueueScreenshot(const std::string& fileName, int superSize);
// The same with a full path.
void QueueScreenshotAtPath(const std::string& path, int superSize);
bool IsScreenshotQueued();
void CaptureScreenshotIfQueued();
// The path of the last request taken for capture (stored or not); empty before the first. A request replaced
// before its frame was captured never shows here.
const std::string& GetLastCapturedScreenshotPath();
// Waits until the writer thread has ended.
void WaitForScreenshotWriter();
// Screenshots that could not be captured or stored since the process started; a shot still being
// written counts once the writer is done.
int GetScreenshotFailureCount();

// The frame read-back (x, y, width, height, RGBA pixels, bottom row first) and the immediate-mode GUI
// repaint between tiles. By default the read-back asks the graphics device (false without one) and there
// is no repaint.
struct ScreenshotCalls
{
    bool (*readFrame)(int x, int y, int width, int height, uint8_t* rgba) = nullptr;
    void (*repaintGUI)() = nullptr;
};
void SetScreenshotCalls(const ScreenshotCalls& calls);
const ScreenshotCalls& GetScreenshotCalls();
