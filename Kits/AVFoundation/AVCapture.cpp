/*
 * Runs a simulated camera from frame source to delegate. While a session runs, its own thread asks
 * the input's device for size, rate and drawer, fills a new pixel buffer and hands it to the
 * output, which queues it for the delegate on a dispatch queue. Session, device and output each
 * guard their state with their own mutex, and drawers and delegates are called with those state
 * mutexes released. An input and an output must both be attached before frames flow, but either
 * may be swapped while the session runs.
 */
#include "Kits/AVFoundation/AVCapture.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace Kit
{
    const char* const AVCaptureSessionPresetHigh = "AVCaptureSessionPresetHigh";
    const char* const AVCaptureSessionPresetLow = "AVCaptureSessionPresetLow";
    const char* const AVCaptureSessionPresetMedium = "AVCaptureSessionPresetMedium";
    const char* const AVCaptureSessionPreset640x480 = "AVCaptureSessionPreset640x480";
    const char* const AVCaptureSessionPreset1280x720 = "AVCaptureSessionPreset1280x720";
    const char* const AVCaptureSessionPreset1920x1080 = "AVCaptureSessionPreset1920x1080";

    namespace
    {
        // Sums lock calls over all buffers, so one buffer locked twice counts as 2.
        std::atomic<int> s_LockedBuffers{0};

        struct PresetSize
        {
            const char* const* preset;
            int width, height;
        };
        // The default list of accepted presets follows this order.
        const PresetSize kPresetSizes[] = {
            {&AVCaptureSessionPresetLow, 192, 144},
            {&AVCaptureSessionPresetMedium, 480, 360},
            {&AVCaptureSessionPreset640x480, 640, 480},
            {&AVCaptureSessionPreset1280x720, 1280, 720},
            {&AVCaptureSessionPreset1920x1080, 1920, 1080},
            {&AVCaptureSessionPresetHigh, 1280, 720},
        };

        // Camera buffers keep their rows 64-byte aligned.
        size_t AlignedRowBytes(int width) { return (size_t(width) * 4 + 63) & ~size_t(63); }

        // Gives 0 for an unset or invalid time, which Capture takes as "no duration chosen".
        double Seconds(const CMTime& time) { return time.valid && time.timescale > 0 ? time.seconds() : 0; }
    }

    // Negative sizes become 0 and a stride too short for the width is raised to width x 4. The
    // pixel store is sized from the members set before it, so m_Pixels must stay declared after
    // them.
    CVPixelBuffer::CVPixelBuffer(int width, int height, size_t bytesPerRow)
        : m_Width(std::max(width, 0)), m_Height(std::max(height, 0)),
          m_BytesPerRow(std::max(bytesPerRow, size_t(m_Width) * 4)), m_Pixels(m_BytesPerRow * size_t(m_Height))
    {
    }

    // Gives back locks still held, so a buffer dropped while locked does not leave the
    // process-wide count raised.
    CVPixelBuffer::~CVPixelBuffer()
    {
        if (m_Locks > 0)
            s_LockedBuffers -= m_Locks;
    }

    void CVPixelBuffer::lockBaseAddress()
    {
        ++m_Locks;
        ++s_LockedBuffers;
    }

    void CVPixelBuffer::unlockBaseAddress()
    {
        // An unlock without a matching lock is ignored, which keeps both counts from going
        // negative.
        if (m_Locks == 0)
            return;
        --m_Locks;
        --s_LockedBuffers;
    }

    int CVPixelBuffersLockedNow() { return s_LockedBuffers; }

    // Rates and durations swap ends: 2 to 30 frames a second gives a shortest duration of 1/30 s
    // and a longest of 1/2 s. A rate of 0 gives an invalid duration.
    AVFrameRateRange MakeFrameRateRange(int minRate, int maxRate)
    {
        AVFrameRateRange range;
        range.minFrameRate = minRate;
        range.maxFrameRate = maxRate;
        range.minFrameDuration = CMTimeMake(1, maxRate);
        range.maxFrameDuration = CMTimeMake(1, minRate);
        return range;
    }

    // Compares the preset's text, not its pointer. On false, width and height keep what they held.
    bool GetPresetFrameSize(const std::string& preset, int& width, int& height)
    {
        for (const PresetSize& size : kPresetSizes)
        {
            if (preset == *size.preset)
            {
                width = size.width;
                height = size.height;
                return true;
            }
        }
        return false;
    }

    void MovingTestPatternPixel(uint64_t frameIndex, int x, int y, uint8_t bgra[4])
    {
        // Column and frame number only enter as a sum, so a pixel equals its right neighbour of
        // the frame before. Frame 3 at (10, 16) has shifted 13: blue 91, green 80, and red 255
        // because 13/8 + 16/8 = 3 is odd.
        const uint32_t shifted = uint32_t(x) + uint32_t(frameIndex);
        bgra[0] = uint8_t(shifted * 7);
        bgra[1] = uint8_t(y * 5);
        bgra[2] = uint8_t((shifted / 8 + uint32_t(y) / 8) % 2 ? 255 : 0);
        bgra[3] = 255;
    }

    void DrawMovingTestPattern(uint64_t frameIndex, CVPixelBuffer& buffer)
    {
        for (int y = 0; y < buffer.height(); ++y)
        {
            // Steps by the stride, not the width; padding at a row's end keeps the zeros it was
            // created with.
            uint8_t* row = buffer.pixels() + size_t(y) * buffer.bytesPerRow();
            for (int x = 0; x < buffer.width(); ++x)
                MovingTestPatternPixel(frameIndex, x, y, row + size_t(x) * 4);
        }
    }

    // Cameras

    AVCaptureDevice::AVCaptureDevice()
    {
        for (const PresetSize& size : kPresetSizes)
            acceptedPresets.push_back(*size.preset);
        activeFormat.videoSupportedFrameRateRanges.push_back(MakeFrameRateRange(2, 30));
    }

    // Sets a flag that the duration setters check; the mutex itself is released on return. The
    // flag has no owner, so a second call also succeeds.
    bool AVCaptureDevice::lockForConfiguration()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (lockFails)
            return false;
        m_ConfigurationLocked = true;
        return true;
    }

    void AVCaptureDevice::unlockForConfiguration()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_ConfigurationLocked = false;
    }

    // Ignored without the configuration lock, and then not counted either.
    void AVCaptureDevice::setActiveVideoMinFrameDuration(CMTime duration)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (!m_ConfigurationLocked)
            return;
        m_MinDuration = duration;
        ++m_MinDurationSets;
    }

    void AVCaptureDevice::setActiveVideoMaxFrameDuration(CMTime duration)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_ConfigurationLocked)
            m_MaxDuration = duration;
    }

    CMTime AVCaptureDevice::activeVideoMinFrameDuration() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_MinDuration;
    }

    CMTime AVCaptureDevice::activeVideoMaxFrameDuration() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_MaxDuration;
    }

    // Negative values become 0. One zero side is enough for Capture to use the preset's size
    // instead.
    void AVCaptureDevice::setFrameSize(int width, int height)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_FrameWidth = std::max(width, 0);
        m_FrameHeight = std::max(height, 0);
    }

    void AVCaptureDevice::getFrameSize(int& width, int& height) const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        width = m_FrameWidth;
        height = m_FrameHeight;
    }

    void AVCaptureDevice::setFrameDrawer(CaptureFrameDrawer drawer)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Drawer = std::move(drawer);
    }

    CaptureFrameDrawer AVCaptureDevice::frameDrawer() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Returns a copy, so the drawer runs without the device's mutex and may call the device.
        // Setting an empty drawer brings the default pattern back.
        return m_Drawer ? m_Drawer : CaptureFrameDrawer(&DrawMovingTestPattern);
    }

    CaptureDeviceLibrary& GetCaptureDeviceLibrary()
    {
        static CaptureDeviceLibrary library;
        return library;
    }

    std::vector<AVCaptureDeviceRef> AVCaptureDevicesWithMediaTypeVideo() { return GetCaptureDeviceLibrary().devices; }

    std::shared_ptr<AVCaptureDeviceInput> AVCaptureDeviceInput::deviceInputWithDevice(const AVCaptureDeviceRef& device,
                                                                                      std::string* error)
    {
        // The null test must come first, as the message below also has to cope with no device.
        if (device == nullptr || device->inputFails)
        {
            if (error)
                *error = "Cannot use " + (device ? device->localizedName : std::string("a missing device"));
            return nullptr;
        }
        std::shared_ptr<AVCaptureDeviceInput> input(new AVCaptureDeviceInput());
        input->m_Device = device;
        return input;
    }

    // Outputs

    std::shared_ptr<AVCaptureVideoDataOutput> AVCaptureVideoDataOutput::Create()
    {
        // The constructor is private, which rules out make_shared. Shared ownership is required,
        // because deliver takes a weak reference to the output.
        return std::shared_ptr<AVCaptureVideoDataOutput>(new AVCaptureVideoDataOutput());
    }

    void AVCaptureVideoDataOutput::setSampleBufferDelegate(AVCaptureVideoDataOutputSampleBufferDelegate* delegate,
                                                           DispatchQueueRef queue)
    {
        // The old queue goes after the locks: releasing the last reference waits for its thread, whose
        // queued frames take the call lock.
        DispatchQueueRef old;
        {
            // Call lock first, then state lock, the same order as Invoke; reversing it here could
            // deadlock with a frame being delivered.
            std::lock_guard<std::recursive_mutex> calls(m_CallLock);
            std::lock_guard<std::mutex> lock(m_StateLock);
            m_Delegate = delegate;
            old = std::exchange(m_Queue, std::move(queue));
        }
    }

    void AVCaptureVideoDataOutput::deliver(CMSampleBuffer sample)
    {
        DispatchQueueRef queue;
        {
            std::lock_guard<std::mutex> lock(m_StateLock);
            // Frames without a receiver vanish here and do not count as dropped.
            if (m_Delegate == nullptr || m_Queue == nullptr)
                return;
            queue = m_Queue;
        }
        // Only frames not yet started count as waiting. With one in the delegate and one queued,
        // the next is dropped.
        if (m_DiscardLate && m_Waiting > 0)
        {
            ++m_Dropped;
            return;
        }
        ++m_Waiting;
        // A weak reference keeps queued frames from prolonging the output's life; if it is gone,
        // the frame is released without a call.
        std::weak_ptr<AVCaptureVideoDataOutput> self = weak_from_this();
        queue->async([self, sample = std::move(sample)] {
            if (std::shared_ptr<AVCaptureVideoDataOutput> output = self.lock())
            {
                --output->m_Waiting;
                output->Invoke(sample);
            }
        });
    }

    void AVCaptureVideoDataOutput::Invoke(const CMSampleBuffer& sample)
    {
        std::lock_guard<std::recursive_mutex> calls(m_CallLock);
        AVCaptureVideoDataOutputSampleBufferDelegate* delegate;
        {
            std::lock_guard<std::mutex> lock(m_StateLock);
            // Looked up when the frame runs, not when it was queued, so a frame already waiting
            // goes to the current delegate, or nowhere once cleared. The state lock ends before
            // the call because the delegate may call setSampleBufferDelegate, which takes it
            // again.
            delegate = m_Delegate;
        }
        if (delegate)
            delegate->captureOutputDidOutputSampleBuffer(sample);
    }

    // Sessions

    AVCaptureSession::AVCaptureSession() : m_Preset(AVCaptureSessionPresetHigh) {}

    // Joins the capture thread before the members it uses are destroyed.
    AVCaptureSession::~AVCaptureSession() { stopRunning(); }

    void AVCaptureSession::addInput(AVCaptureDeviceInputRef input)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // There is one slot, so a second input replaces the first. Capture picks it up at its next
        // frame.
        m_Input = std::move(input);
    }

    void AVCaptureSession::removeInput(const AVCaptureDeviceInputRef& input)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Input == input)
            m_Input.reset();
    }

    void AVCaptureSession::addOutput(AVCaptureVideoDataOutputRef output)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Output = std::move(output);
    }

    void AVCaptureSession::removeOutput(const AVCaptureVideoDataOutputRef& output)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Output == output)
            m_Output.reset();
    }

    bool AVCaptureSession::canSetSessionPreset(const std::string& preset) const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Input == nullptr)
            return false;
        const std::vector<std::string>& accepted = m_Input->device()->acceptedPresets;
        return std::find(accepted.begin(), accepted.end(), preset) != accepted.end();
    }

    // Stored without checking the camera's list; a name with no known size makes Capture use the
    // high preset's size.
    void AVCaptureSession::setSessionPreset(const std::string& preset)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Preset = preset;
    }

    std::string AVCaptureSession::sessionPreset() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Preset;
    }

    void AVCaptureSession::startRunning()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Running)
            return;
        m_Running = true;
        // The new thread blocks on m_Lock until this function returns, so m_Thread is set before
        // the first frame.
        m_Thread = std::thread([this] { Capture(); });
    }

    // The thread is taken out under the lock but joined outside it, since Capture needs m_Lock to
    // leave its wait. A frame drawer must not call this, as it would join its own thread. Frames
    // already queued may still reach the delegate afterwards.
    void AVCaptureSession::stopRunning()
    {
        std::thread thread;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Running = false;
            thread.swap(m_Thread);
        }
        m_Wake.notify_all();
        if (thread.joinable())
            thread.join();
    }

    void AVCaptureSession::Capture()
    {
        pthread_setname_np(pthread_self(), "captureSession");
        // Numbering and timestamps start again at each run, while m_Captured carries on.
        uint64_t frameIndex = 0;
        std::unique_lock<std::mutex> lock(m_Lock);
        while (m_Running)
        {
            // Local references keep both alive while the lock is released below, even if they are
            // removed meanwhile.
            AVCaptureDeviceInputRef input = m_Input;
            AVCaptureVideoDataOutputRef output = m_Output;
            double interval = 1.0 / 30.0;
            if (input && output)
            {
                const AVCaptureDeviceRef& device = input->device();
                int width = 0, height = 0;
                device->getFrameSize(width, height);
                if ((width == 0 || height == 0) && !GetPresetFrameSize(m_Preset, width, height))
                    GetPresetFrameSize(AVCaptureSessionPresetHigh, width, height);
                if (const double active = Seconds(device->activeVideoMinFrameDuration()); active > 0)
                    interval = active;
                else if (const double minimum = Seconds(output->minFrameDuration()); minimum > 0)
                    interval = minimum;
                // Drawing and delivery run unlocked, so the session's other methods need not wait
                // for a frame.
                lock.unlock();
                CMSampleBuffer sample;
                // A width of 100 needs 400 bytes, rounded up to a 448-byte stride.
                sample.imageBuffer = std::make_shared<CVPixelBuffer>(width, height, AlignedRowBytes(width));
                // Time is computed from the frame number, not a clock: frame 15 at 1/30 s is 0.5
                // s, or 300 ticks of 1/600 s.
                sample.presentationTime = CMTimeMakeWithSeconds(double(frameIndex) * interval, 600);
                device->frameDrawer()(frameIndex, *sample.imageBuffer);
                ++frameIndex;
                ++m_Captured;
                output->deliver(std::move(sample));
                lock.lock();
            }
            // The wait follows the work, so the real period is the interval plus the drawing time.
            // The condition is tested before sleeping, so a stop made during drawing is not
            // missed.
            m_Wake.wait_for(lock, std::chrono::duration<double>(interval), [this] { return !m_Running; });
        }
    }
}
