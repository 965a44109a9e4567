#pragma once
// Local stand-in for the capture classes the camera texture uses: cameras a test describes (name,
// position, frame-rate ranges, the presets a session with them accepts, the frames they draw), device
// inputs, video data outputs whose sample-buffer delegate runs on a dispatch queue, and sessions that
// deliver frames from a thread of their own while running.

#include "Kits/AVFoundation/AVFoundation.h"
#include "Kits/Foundation/DispatchQueue.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Kit
{
    // 'BGRA': 32-bit pixels, bytes blue, green, red, alpha.
    constexpr uint32_t kCVPixelFormatType_32BGRA = 1111970369;

    inline CMTime CMTimeMake(int64_t value, int32_t timescale) { return {value, timescale, timescale != 0}; }

    // A frame's pixels. Rows are bytesPerRow apart, which may be more than width x 4 (as a camera's
    // buffers are); the base address is only handed out between lock and unlock.
    class CVPixelBuffer
    {
    public:
        CVPixelBuffer(int width, int height, size_t bytesPerRow);
        ~CVPixelBuffer();
        CVPixelBuffer(const CVPixelBuffer&) = delete;
        CVPixelBuffer& operator=(const CVPixelBuffer&) = delete;

        int width() const { return m_Width; }
        int height() const { return m_Height; }
        size_t bytesPerRow() const { return m_BytesPerRow; }
        uint32_t pixelFormatType() const { return kCVPixelFormatType_32BGRA; }
        void lockBaseAddress();
        void unlockBaseAddress();
        // Null unless locked.
        const uint8_t* baseAddress() const { return m_Locks > 0 ? m_Pixels.data() : nullptr; }
        // For the frame's source while it draws.
        uint8_t* pixels() { return m_Pixels.data(); }

    private:
        int m_Width;
        int m_Height;
        size_t m_BytesPerRow;
        int m_Locks = 0;
        std::vector<uint8_t> m_Pixels;
    };
    typedef std::shared_ptr<CVPixelBuffer> CVPixelBufferRef;
    // Pixel buffers whose base address is locked right now, in the whole process: a copy out of a frame
    // is in progress while this is above 0.
    int CVPixelBuffersLockedNow();

    struct CMSampleBuffer
    {
        CVPixelBufferRef imageBuffer;
        CMTime presentationTime;
    };
    inline CVPixelBuffer* CMSampleBufferGetImageBuffer(const CMSampleBuffer& sample) { return sample.imageBuffer.get(); }

    struct AVFrameRateRange
    {
        double minFrameRate = 0;
        double maxFrameRate = 0;
        CMTime minFrameDuration;   // 1 / maxFrameRate
        CMTime maxFrameDuration;   // 1 / minFrameRate
    };
    // A range of whole rates, with its durations.
    AVFrameRateRange MakeFrameRateRange(int minRate, int maxRate);

    struct AVCaptureDeviceFormat
    {
        std::vector<AVFrameRateRange> videoSupportedFrameRateRanges;
    };

    enum AVCaptureDevicePosition
    {
        AVCaptureDevicePositionUnspecified = 0,
        AVCaptureDevicePositionBack = 1,
        AVCaptureDevicePositionFront = 2,
    };

    extern const char* const AVCaptureSessionPresetHigh;
    extern const char* const AVCaptureSessionPresetLow;
    extern const char* const AVCaptureSessionPresetMedium;
    extern const char* const AVCaptureSessionPreset640x480;
    extern const char* const AVCaptureSessionPreset1280x720;
    extern const char* const AVCaptureSessionPreset1920x1080;
    // The frame size a preset captures; false for an unknown preset.
    bool GetPresetFrameSize(const std::string& preset, int& width, int& height);

    // Draws frame number frameIndex into the buffer (of the buffer's size).
    typedef std::function<void(uint64_t frameIndex, CVPixelBuffer& buffer)> CaptureFrameDrawer;
    // The default drawer: a pattern that moves one pixel to the right per frame.
    void DrawMovingTestPattern(uint64_t frameIndex, CVPixelBuffer& buffer);
    // Its B, G, R, A bytes at (x, y), row 0 the top row.
    void MovingTestPatternPixel(uint64_t frameIndex, int x, int y, uint8_t bgra[4]);

    // A camera. Tests fill the public description before a session uses it; the frame size and the
    // drawer may also change while a session runs.
    class AVCaptureDevice
    {
    public:
        std::string localizedName;
        int position = AVCaptureDevicePositionBack;
        AVCaptureDeviceFormat activeFormat;
        // The presets a session with this camera as input accepts (all known ones by default).
        std::vector<std::string> acceptedPresets;
        bool respondsToSetActiveVideoMinFrameDuration = true;
        bool respondsToActiveVideoMaxFrameDuration = true;
        bool inputFails = false;
        bool lockFails = false;

        AVCaptureDevice();
        bool lockForConfiguration();
        void unlockForConfiguration();
        bool isLockedForConfiguration() const { return m_ConfigurationLocked; }
        // Both only while locked for configuration; they count the calls.
        void setActiveVideoMinFrameDuration(CMTime duration);
        void setActiveVideoMaxFrameDuration(CMTime duration);
        CMTime activeVideoMinFrameDuration() const;
        CMTime activeVideoMaxFrameDuration() const;
        int minFrameDurationSets() const { return m_MinDurationSets; }

        // 0 x 0: frames have the size of the session's preset.
        void setFrameSize(int width, int height);
        void getFrameSize(int& width, int& height) const;
        void setFrameDrawer(CaptureFrameDrawer drawer);
        CaptureFrameDrawer frameDrawer() const;

    private:
        mutable std::mutex m_Lock;
        bool m_ConfigurationLocked = false;
        CMTime m_MinDuration{0, 0, false};
        CMTime m_MaxDuration{0, 0, false};
        int m_MinDurationSets = 0;
        int m_FrameWidth = 0;
        int m_FrameHeight = 0;
        CaptureFrameDrawer m_Drawer;
    };
    typedef std::shared_ptr<AVCaptureDevice> AVCaptureDeviceRef;

    // The machine's cameras, as a test describes them.
    struct CaptureDeviceLibrary
    {
        // False: the system has no capture device class at all.
        bool captureDeviceClassAvailable = true;
        std::vector<AVCaptureDeviceRef> devices;
        void reset()
        {
            captureDeviceClassAvailable = true;
            devices.clear();
        }
    };
    CaptureDeviceLibrary& GetCaptureDeviceLibrary();
    // devicesWithMediaType: with the video media type: the library's cameras, in order.
    std::vector<AVCaptureDeviceRef> AVCaptureDevicesWithMediaTypeVideo();

    class AVCaptureDeviceInput
    {
    public:
        // None when the camera cannot be opened (error then says why).
        static std::shared_ptr<AVCaptureDeviceInput> deviceInputWithDevice(const AVCaptureDeviceRef& device,
                                                                            std::string* error);
        const AVCaptureDeviceRef& device() const { return m_Device; }

    private:
        AVCaptureDeviceRef m_Device;
    };
    typedef std::shared_ptr<AVCaptureDeviceInput> AVCaptureDeviceInputRef;


    class AVCaptureVideoDataOutputSampleBufferDelegate
    {
    public:
        virtual void captureOutputDidOutputSampleBuffer(const CMSampleBuffer& sample) = 0;

    protected:
        ~AVCaptureVideoDataOutputSampleBufferDelegate() = default;
    };

    class AVCaptureVideoDataOutput : public std::enable_shared_from_this<AVCaptureVideoDataOutput>
    {
    public:
        static std::shared_ptr<AVCaptureVideoDataOutput> Create();

        void setAlwaysDiscardsLateVideoFrames(bool discard) { m_DiscardLate = discard; }
        bool alwaysDiscardsLateVideoFrames() const { return m_DiscardLate; }
        void setMinFrameDuration(CMTime duration) { m_MinFrameDuration = duration; }
        CMTime minFrameDuration() const { return m_MinFrameDuration; }
        // The kCVPixelBufferPixelFormatTypeKey of the video settings.
        void setVideoSettingsPixelFormat(uint32_t format) { m_PixelFormat = format; }
        uint32_t videoSettingsPixelFormat() const { return m_PixelFormat; }
        // The queue is retained. Clearing the delegate waits for a delegate call in progress, so once it
        // returns the old delegate is not called again.
        void setSampleBufferDelegate(AVCaptureVideoDataOutputSampleBufferDelegate* delegate, DispatchQueueRef queue);
        const DispatchQueueRef& sampleBufferCallbackQueue() const { return m_Queue; }

        // The session hands each captured frame here; with late frames discarded, a frame that finds the
        // previous one still waiting on the queue is dropped.
        void deliver(CMSampleBuffer sample);
        uint64_t framesDropped() const { return m_Dropped; }

    private:
        AVCaptureVideoDataOutput() = default;
        void Invoke(const CMSampleBuffer& sample);

        // Held for each delegate call (the delegate may clear itself from inside one).
        std::recursive_mutex m_CallLock;
        // Guards the delegate and the queue; never held across a call.
        std::mutex m_StateLock;
        AVCaptureVideoDataOutputSampleBufferDelegate* m_Delegate = nullptr;
        DispatchQueueRef m_Queue;
        std::atomic<int> m_Waiting{0};
        std::atomic<uint64_t> m_Dropped{0};
        bool m_DiscardLate = false;
        CMTime m_MinFrameDuration{0, 0, false};
        uint32_t m_PixelFormat = 0;
    };
    typedef std::shared_ptr<AVCaptureVideoDataOutput> AVCaptureVideoDataOutputRef;

    class AVCaptureSession
    {
    public:
        AVCaptureSession();
        ~AVCaptureSession();
        AVCaptureSession(const AVCaptureSession&) = delete;
        AVCaptureSession& operator=(const AVCaptureSession&) = delete;

        void addInput(AVCaptureDeviceInputRef input);
        void removeInput(const AVCaptureDeviceInputRef& input);
        void addOutput(AVCaptureVideoDataOutputRef output);
        void removeOutput(const AVCaptureVideoDataOutputRef& output);
        // YES when the input's camera accepts the preset.
        bool canSetSessionPreset(const std::string& preset) const;
        void setSessionPreset(const std::string& preset);
        std::string sessionPreset() const;

        // Frames come at the camera's active frame duration (else the output's minimum, else 30 a second).
        void startRunning();
        void stopRunning();
        bool isRunning() const { return m_Running; }
        uint64_t framesCaptured() const { return m_Captured; }

    private:
        void Capture();

        mutable std::mutex m_Lock;
        std::condition_variable m_Wake;
        AVCaptureDeviceInputRef m_Input;
        AVCaptureVideoDataOutputRef m_Output;
        std::string m_Preset;
        std::atomic<bool> m_Running{false};
        std::atomic<uint64_t> m_Captured{0};
        std::thread m_Thread;
    };
}
