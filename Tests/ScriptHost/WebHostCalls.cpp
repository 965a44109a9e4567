// The host calls of the web, image, log and build-settings tests: a loopback HTTP server with routes
// set by the test, the main run loop turned until a request is done, images encoded for serving, a
// texture's pixels read natively, and the log's reports with their mode and instance id.

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <mono/metadata/object.h>

#include "Classes/RunLoop.h"
#include "Kits/Foundation/DispatchQueue.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Web/WWW.h"
#include "Tests/Common/ImageFileFixtures.h"
#include "Tests/Common/LoopbackHttpServer.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/ScriptHost/HostCalls.h"

namespace
{
    // How a gated route's response ended.
    enum GateOutcome
    {
        // Also what Web_GateOutcome answers for a path without a route and for a gated route that
        // has not been requested yet.
        kGateWaiting = 0,
        // The client closed its end before the gate was seen open, so the second half was not
        // sent.
        kGateClientClosed = 1,
        kGateBodySent = 2,
        // Neither the gate nor the client moved before the handler's loop ran out; the second half
        // stays unsent.
        kGateTimedOut = -1,
    };

    // What the server answers for one target. SetRoute fills in status, body and gated before the
    // route is stored; after that the test sets open and the handler sets outcome, both under
    // s_RouteMutex.
    struct Route
    {
        int status = 200;
        std::string body;
        // Gated: the head and the first half of the body go out, the rest once the test opens the gate.
        bool gated = false;
        bool open = false;
        int outcome = kGateWaiting;
    };

    // Guards s_Routes, which script calls change while the server's handler reads it. It is not
    // recursive, so code that holds it must not call a function here that locks it again.
    std::mutex s_RouteMutex;
    std::map<std::string, Route> s_Routes;
    std::unique_ptr<NerraTest::LoopbackHttpServer> s_Server;

    // Sends a head that promises the whole body but only the first half of the bytes, which keeps
    // the client in mid-download until the test acts. It then polls for the open gate or the
    // client's close and leaves the result for Web_GateOutcome.
    void RespondThroughGate(const std::string& target, const std::string& body, NerraTest::HttpResponder& responder)
    {
        // Rounds down: a body of 5 bytes goes out as 2 and then 3, and a body of 1 byte waits
        // wholly behind the gate.
        const size_t half = body.size() / 2;
        responder.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                       "\r\nConnection: close\r\n\r\n" + body.substr(0, half));
        // Stands unless the loop breaks out; it makes at most 10000 / 20 = 500 turns.
        int outcome = kGateTimedOut;
        for (int waited = 0; waited < 10000; waited += 20)
        {
            {
                // Held only while the flag is read. Web_OpenGate needs the same mutex and could
                // not open the gate if the lock also covered the wait below.
                std::lock_guard<std::mutex> lock(s_RouteMutex);
                if (s_Routes[target].open)
                {
                    outcome = kGateBodySent;
                    break;
                }
            }
            if (responder.WaitForPeerClose(20))
            {
                outcome = kGateClientClosed;
                break;
            }
        }
        // The send runs without the lock, so a slow client does not hold up script calls. The
        // outcome is stored afterwards, so a test that reads kGateBodySent knows that this Send
        // has returned.
        if (outcome == kGateBodySent)
            responder.Send(body.substr(half));
        std::lock_guard<std::mutex> lock(s_RouteMutex);
        s_Routes[target].outcome = outcome;
    }

    // Creates the server on first use, so any call that needs a URL or the request log starts it.
    // After StopWebHostServer the next use creates a new one, which still answers from the routes
    // left in s_Routes.
    NerraTest::LoopbackHttpServer& Server()
    {
        if (!s_Server)
        {
            s_Server = std::make_unique<NerraTest::LoopbackHttpServer>(
                [](const NerraTest::HttpRequest& request, NerraTest::HttpResponder& responder) {
                    // Stays as it is when the target has no entry, which gives a 404 with this
                    // text as the body.
                    Route route{404, "no such route"};
                    {
                        // The route is copied so that the lock ends before the answer is sent.
                        // RespondThroughGate takes the same mutex and would deadlock if it were
                        // still held here.
                        std::lock_guard<std::mutex> lock(s_RouteMutex);
                        auto found = s_Routes.find(request.target);
                        if (found != s_Routes.end())
                            route = found->second;
                    }
                    if (route.gated)
                        RespondThroughGate(request.target, route.body, responder);
                    else
                        responder.Respond(route.status, route.status == 200 ? "OK" : "Not Found", route.body);
                });
        }
        return *s_Server;
    }

    // Serves body with the status at path from now on (through the gate when gated); answers the URL.
    MonoString* SetRoute(MonoString* path, int status, MonoArray* body, bool gated)
    {
        const std::string target = ScriptingStringToCpp(path);
        // A fresh Route each time: setting a path again also closes its gate and puts its outcome
        // back to kGateWaiting.
        Route route;
        route.status = status;
        route.gated = gated;
        // A null or empty array leaves the body empty; an empty array has no element 0 whose
        // address could be taken.
        if (body != nullptr && GetScriptingArrayLength(body) > 0)
            route.body.assign(static_cast<const char*>(ScriptingArrayElementPtr(body, 1, 0)),
                              size_t(GetScriptingArrayLength(body)));
        {
            // The route is stored before the URL is handed back, so a request made with that URL
            // finds it. The braces end the lock before Server() may have to create the server.
            std::lock_guard<std::mutex> lock(s_RouteMutex);
            s_Routes[target] = route;
        }
        return StdStringToScriptingString(Server().Url(target));
    }

    MonoString* Web_Serve(MonoString* path, int status, MonoArray* body)
    {
        return SetRoute(path, status, body, false);
    }

    // Takes no status because RespondThroughGate writes a 200 head itself.
    MonoString* Web_ServeGated(MonoString* path, MonoArray* body)
    {
        return SetRoute(path, 200, body, true);
    }

    // Call it after Web_ServeGated for the same path, since setting a route replaces the whole
    // entry and closes the gate again. Opening before the request arrives is fine: the handler
    // checks the flag before its first wait, so both halves go out at once.
    void Web_OpenGate(MonoString* path)
    {
        std::lock_guard<std::mutex> lock(s_RouteMutex);
        s_Routes[ScriptingStringToCpp(path)].open = true;
    }

    // Looks up with find, not the index operator, so that polling an unknown path does not add an
    // empty route that would be served with status 200.
    int Web_GateOutcome(MonoString* path)
    {
        std::lock_guard<std::mutex> lock(s_RouteMutex);
        auto found = s_Routes.find(ScriptingStringToCpp(path));
        return found == s_Routes.end() ? kGateWaiting : found->second.outcome;
    }

    // The last request for the path: its method, then its headers as "Name: value" in arrival order.
    MonoArray* Web_RequestHeaders(MonoString* path)
    {
        const std::string target = ScriptingStringToCpp(path);
        std::vector<std::string> lines;
        for (const NerraTest::HttpRequest& request : Server().Requests())
        {
            if (request.target != target)
                continue;
            // Assigning starts the list again at each match, so the last request wins. With no
            // match the answer is an empty array.
            lines = {request.method};
            for (const auto& header : request.headers)
                lines.push_back(header.first + ": " + header.second);
        }
        return CreateStringArray(lines);
    }

    // The body of the last request for the path. No request and a request with an empty body both
    // give an empty array.
    MonoArray* Web_RequestBody(MonoString* path)
    {
        const std::string target = ScriptingStringToCpp(path);
        std::string body;
        for (const NerraTest::HttpRequest& request : Server().Requests())
            if (request.target == target)
                body = request.body;
        return CreateByteArray(body.data(), body.size());
    }

    // Every request's target so far, in arrival order.
    MonoArray* Web_RequestTargets()
    {
        std::vector<std::string> targets;
        for (const NerraTest::HttpRequest& request : Server().Requests())
            targets.push_back(request.target);
        return CreateStringArray(targets);
    }

    // Turns the main run loop until the request is done; false after ten seconds.
    MonoBoolean Web_RunUntilDone(MonoObject* www)
    {
        // Null when the script's object holds no native request; the answer is then false at once,
        // with no wait.
        Nerra::WWW* request = static_cast<Nerra::WWW*>(GetHandleObjectAddress(www));
        if (request == nullptr)
            return 0;
        // A steady clock, so a change of the system time neither cuts the wait short nor stretches
        // it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!request->IsDone())
        {
            // Checked only after IsDone has said no, so a request that finishes in the last turn
            // still counts as done.
            if (std::chrono::steady_clock::now() > end)
                return 0;
            Nerra::NSRunLoop::currentRunLoop().runOnce();
            // Gives other threads time to work between turns instead of spinning on the run loop.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return 1;
    }

    // How many calls are still waiting on the main dispatch queue; reading the number runs none of
    // them.
    int Web_PendingMainThreadCalls()
    {
        return int(Kit::DispatchQueue::Main()->pending());
    }

    // The references a script's request has, 0 when it holds none.
    int Web_ReferenceCount(MonoObject* www)
    {
        Nerra::WWW* request = static_cast<Nerra::WWW*>(GetHandleObjectAddress(www));
        return request ? request->GetReferenceCount() : 0;
    }

    // RGBA rows, top first, as a PNG file.
    MonoArray* Image_EncodePNG(MonoArray* rgba, int width, int height)
    {
        // Four bytes a pixel: a 2 by 3 image needs 24. A shorter array gives null, and bytes
        // beyond that count are ignored.
        if (GetScriptingArrayLengthChecked(rgba) < width * height * 4)
            return nullptr;
        // No gamma chunk: the decoder corrects only files that carry one.
        NerraTest::PNGFixture png;
        png.width = width;
        png.height = height;
        png.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
        const uint8_t* pixels = static_cast<const uint8_t*>(ScriptingArrayElementPtr(rgba, 1, 0));
        png.rows.assign(pixels, pixels + size_t(width) * size_t(height) * 4);
        const std::vector<uint8_t> bytes = png.Encode();
        return bytes.empty() ? nullptr : CreateByteArray(bytes.data(), bytes.size());
    }

    // RGB rows, top first, as a JPEG file of that quality.
    MonoArray* Image_EncodeJPEG(MonoArray* rgb, int width, int height, int quality)
    {
        // Three bytes a pixel, so a 2 by 2 image needs 12; a shorter array gives null.
        if (GetScriptingArrayLengthChecked(rgb) < width * height * 3)
            return nullptr;
        const uint8_t* pixels = static_cast<const uint8_t*>(ScriptingArrayElementPtr(rgb, 1, 0));
        const std::vector<uint8_t> bytes = NerraTest::MakeJPEG(
            width, height, 3, std::vector<uint8_t>(pixels, pixels + size_t(width) * size_t(height) * 3), quality);
        return CreateByteArray(bytes.data(), bytes.size());
    }

    // Level 0 of image 0 as stored, rows bottom first.
    MonoArray* Image_TexturePixels(MonoObject* texture)
    {
        Texture2D* native = ManagedWrapperToOrRaise<Texture2D>(texture);
        if (native == nullptr || native->GetRawImageData() == nullptr)
            return nullptr;
        // The size follows from the stored format and the data's dimensions, so the copy ends with
        // the first level even where more data follows it.
        const size_t size =
            size_t(CalculateImageSize(native->GetDataWidth(), native->GetDataHeight(), native->GetTextureFormat()));
        return CreateByteArray(native->GetRawImageData(), size);
    }

    // Width, height, format, readable (1 or 0).
    MonoArray* Image_TextureState(MonoObject* texture)
    {
        Texture2D* native = ManagedWrapperToOrRaise<Texture2D>(texture);
        if (native == nullptr)
            return nullptr;
        // The script reads these by position, so the order is part of the call's contract.
        const int32_t state[] = {native->GetDataWidth(), native->GetDataHeight(), native->GetTextureFormat(),
                                 native->IsReadable() ? 1 : 0};
        MonoArray* array = CreateScriptingArray(mono_get_int32_class(), 4);
        for (int i = 0; i < 4; ++i)
            GetScriptingArrayElement<int32_t>(array, i) = state[i];
        return array;
    }

    // The largest number of bytes any allocator has had in use at once so far.
    int64_t Image_PeakAllocatorBytes()
    {
        MemoryManager& manager = GetMemoryManager();
        size_t peak = 0;
        for (int i = 0; i < manager.GetAllocatorCount(); ++i)
            if (BaseAllocator* allocator = manager.GetAllocatorAt(i))
                peak = std::max(peak, allocator->GetPeakUsedBytes());
        return int64_t(peak);
    }

    // Reports with their mode, instance id, file and line, and console prints, between the two calls.
    std::mutex s_ReportMutex;
    // Filled by RecordReport under s_ReportMutex, because reports may be logged from other
    // threads; emptied at both ends of a capture.
    std::vector<std::string> s_Reports;
    std::unique_ptr<NerraTest::LogCapture> s_Console;

    void RecordReport(std::string message, std::string&, std::string&, int, std::string& file, int& line, int mode,
                      int instanceID)
    {
        std::lock_guard<std::mutex> lock(s_ReportMutex);
        s_Reports.push_back(FormatString("report|0x%x|%d|%s|%d|", mode, instanceID, file.c_str(), line) + message);
    }

    void Log_BeginReportCapture()
    {
        // An earlier capture must end before the next one is built. With the assignment alone the
        // new one would be constructed first and the old one destroyed after it.
        s_Console.reset();
        s_Console = std::make_unique<NerraTest::LogCapture>(true);
        std::lock_guard<std::mutex> lock(s_ReportMutex);
        s_Reports.clear();
        SetLogPreprocessHook(&RecordReport);
    }

    // "report|mode|instance id|file|line|message" per report, then "console|text" per print.
    MonoArray* Log_EndReportCapture()
    {
        // The hook goes first, so that no new report is recorded once the list has been taken.
        SetLogPreprocessHook(nullptr);
        std::vector<std::string> lines;
        {
            std::lock_guard<std::mutex> lock(s_ReportMutex);
            // The swap takes the reports and leaves s_Reports empty in one step, which keeps the
            // lock short.
            lines.swap(s_Reports);
        }
        // Null when no capture was begun; the prints must be copied before the reset below
        // destroys them.
        if (s_Console)
            for (const NerraTest::LogCapture::ConsolePrint& print : s_Console->Console())
                lines.push_back("console|" + print.text);
        s_Console.reset();
        return CreateStringArray(lines);
    }

    // The development-build flag of the loaded build settings; false when there are none.
    MonoBoolean Settings_SetDebugBuild(MonoBoolean debugBuild)
    {
        BuildSettings* settings = GetBuildSettings();
        if (settings == nullptr)
            return 0;
        // The answer says whether settings were found, not what the flag was. The new value stays
        // for later tests until something sets it again.
        settings->isDebugBuild = debugBuild != 0;
        return 1;
    }

    // False both when the flag is off and when no settings are loaded.
    MonoBoolean Settings_LoadedDebugBuild()
    {
        BuildSettings* settings = GetBuildSettings();
        return settings != nullptr && settings->isDebugBuild;
    }

    // Mono binds these by name, so each string must match the script's class and method, and each
    // function's parameters must match the script's declaration.
    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestWeb::Serve", Web_Serve),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestWeb::ServeGated", Web_ServeGated),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestWeb::OpenGate", Web_OpenGate),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestWeb::GateOutcome", Web_GateOutcome),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestWeb::RequestHeaders", Web_RequestHeaders),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestWeb::RequestBody", Web_RequestBody),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestWeb::RequestTargets", Web_RequestTargets),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestWeb::RunUntilDone", Web_RunUntilDone),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestWeb::PendingMainThreadCalls", Web_PendingMainThreadCalls),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestWeb::ReferenceCount", Web_ReferenceCount),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestImages::EncodePNG", Image_EncodePNG),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestImages::EncodeJPEG", Image_EncodeJPEG),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestImages::TexturePixels", Image_TexturePixels),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestImages::TextureState", Image_TextureState),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestImages::PeakAllocatorBytes", Image_PeakAllocatorBytes),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestLog::BeginReportCapture", Log_BeginReportCapture),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestLog::EndReportCapture", Log_EndReportCapture),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestSettings::SetDebugBuild", Settings_SetDebugBuild),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestSettings::LoadedDebugBuild", Settings_LoadedDebugBuild),
    };
    NERRA_INTERNAL_CALL_TABLE(kWebHostTable, kCalls);
}

void RegisterWebHostCalls()
{
    RegisterInternalCallTable(kWebHostTable);
}

// The routes stay in s_Routes. Calling it when no server was created does nothing.
void StopWebHostServer()
{
    s_Server.reset();
}
