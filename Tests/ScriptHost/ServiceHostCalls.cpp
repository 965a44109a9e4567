// The host calls of class Nerra.Tests.Host.TestShell: the resource container, asset-bundle requests, and
// the shell's keyboard, movies and notifications as the shell itself drives them.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Classes/MyAppController.h"
#include "Classes/RunLoop.h"
#include "Classes/Nerra/ShellGlue.h"
#include "Classes/Services/DeviceServices.h"
#include "Classes/Services/FullScreenMovie.h"
#include "Classes/Services/Notifications.h"
#include "Classes/UI/Keyboard.h"
#include "Kits/AVFoundation/AudioSession.h"
#include "Kits/SocialNetwork/AppCall.h"
#include "Kits/UIKit/Foundation.h"
#include "Kits/UIKit/UIAlertView.h"
#include "Kits/UIKit/UIKit.h"
#include "Libraries/Bridges/AlertBridges.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/AssetBundleCreateRequest.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tests/ScriptHost/HostCalls.h"
#include "Tools/SampleData/PrefabText/PrefabText.h"
#include "Tools/SampleData/SampleDataWriter.h"

namespace
{
    ResourceManager& HostResources()
    {
        if (ResourceManager* resources = GetResourceManager())
            return *resources;
        auto* resources = static_cast<ResourceManager*>(
            ProduceObjectOfClass<ResourceManager>(kMemBaseObject, kCreateObjectDefault));
        SetManagerInContext(ManagerContext::kResourceManager, resources);
        return *resources;
    }

    // Whether the game was still resigned when the social client's handler heard of the last activation.
    bool s_ResignedAtActivation = false;

    // The shell's app controller (the game's, as the player runs it), made once and kept for the process:
    // the host's screen calls and shell delegate are put back after its constructor installed its own.
    Nerra::NerraAppController& HostAppController()
    {
        static Nerra::NerraAppController* controller = [] {
            Kit::SocialAppCallHandler::shared().setActivationListener(
                [] { s_ResignedAtActivation = Nerra::GetShellFlags().resigned; });
            Nerra::ShellApplicationDelegate* delegate = Nerra::GetShellApplicationDelegate();
            auto* made = new Nerra::MyAppController();
            Nerra::SetShellApplicationDelegate(delegate);
            InstallHostScreenDeviceCalls();
            return made;
        }();
        return *controller;
    }

    // The system's resign and become-active calls of the controller, with the game view counted as shown.
    template <typename Call>
    void WithGameViewShown(Call call)
    {
        Nerra::ShellFlags& flags = Nerra::GetShellFlags();
        const bool started = flags.started;
        flags.started = true;
        call(HostAppController());
        flags.started = started;
    }

    void Shell_ResignActive()
    {
        WithGameViewShown([](Nerra::NerraAppController& controller) { controller.applicationWillResignActive(); });
    }

    void Shell_BecomeActive()
    {
        WithGameViewShown([](Nerra::NerraAppController& controller) { controller.applicationDidBecomeActive(); });
    }

    void Shell_AddResource(MonoString* path, int instanceID)
    {
        HostResources().GetContainer().emplace(ScriptingStringToCpp(path), PPtr<Object>(instanceID));
    }

    // The prefabs of a description text written into one file at path and named in the host's resources, as
    // the data tool names the shipped ones (a test's own prefab takes the place of a shipped one of its path);
    // answers their resource paths.
    MonoArray* Shell_AddPrefabs(MonoString* text, MonoString* path)
    {
        std::vector<std::string> named;
        std::string error;
        const std::string description = ScriptingStringToCpp(text);
        std::vector<SampleData::PrefabDescription> parsed;
        if (SampleData::ParsePrefabText(description, "prefab text", parsed, error))
        {
            auto& container = HostResources().GetContainer();
            for (const SampleData::PrefabDescription& prefab : parsed)
            {
                for (const std::string& name : prefab.names)
                {
                    if (prefab.scene)
                        continue;
                    // The resources key their paths in lower case.
                    std::string key = SampleData::PrefabCategoryFolder(prefab.category) + name;
                    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::tolower(c)); });
                    container.erase(key);
                }
            }
        }
        error.clear();
        if (!SampleData::WritePrefabTextFile(GetPersistentManager(), HostResources(), ScriptingStringToCpp(text),
                "prefab text", ScriptingStringToCpp(path), named, error))
        {
            RaiseArgumentException("%s", error.c_str());
            return nullptr;
        }
        return CreateStringArray(named);
    }

    // Takes the place of every resource under the path, those the data ship included.
    void Shell_ReplaceResource(MonoString* path, int instanceID)
    {
        const std::string key = ScriptingStringToCpp(path);
        auto& container = HostResources().GetContainer();
        container.erase(key);
        container.emplace(key, PPtr<Object>(instanceID));
    }

    void Shell_AddResourceDependency(int instanceID, int dependencyID)
    {
        ResourceManager& resources = HostResources();
        for (ResourceManager_Dependency& entry : resources.GetDependentAssets())
        {
            if (entry.m_Object.GetInstanceID() == instanceID)
            {
                entry.m_Dependencies.push_back(PPtr<Object>(dependencyID));
                return;
            }
        }
        ResourceManager_Dependency entry;
        entry.m_Object = PPtr<Object>(instanceID);
        entry.m_Dependencies.push_back(PPtr<Object>(dependencyID));
        resources.GetDependentAssets().push_back(entry);
        resources.SortDependencies();
    }

    void Shell_ClearResources()
    {
        ResourceManager& resources = HostResources();
        resources.GetContainer().clear();
        resources.GetDependentAssets().clear();
    }

    MonoBoolean Shell_IsLoaded(int instanceID)
    {
        return Object::FindLoadedObject(instanceID) != nullptr ? 1 : 0;
    }

    // A finished request naming the object of the id as its bundle.
    MonoObject* Shell_MakeAssetBundleRequest(int bundleInstanceID)
    {
        MonoObject* request =
            InstantiateScriptingObject(GetMonoManager().GetEngineClass("AssetBundleCreateRequest", false));
        if (request != nullptr)
            SetHandleObjectAddress(request, new AssetBundleCreateRequest(bundleInstanceID));
        return request;
    }

    MonoBoolean Shell_ChecksCompatibility(MonoObject* request)
    {
        auto* native = HandleObjectToNativeOrRaise<AssetBundleCreateRequest>(request);
        return native && native->GetCompatibilityChecks() ? 1 : 0;
    }

    void Shell_RunLoopOnce()
    {
        Nerra::NSRunLoop::currentRunLoop().runOnce();
    }

    // A null model returns to the machine's own.
    void Shell_SetDeviceModel(MonoString* model)
    {
        if (model == nullptr)
        {
            SetDeviceModelSetting(nullptr);
            return;
        }
        SetDeviceModelSetting(ScriptingStringToCpp(model).c_str());
    }

    void Shell_KeyboardType(MonoString* text)
    {
        Nerra::SystemKeyboard::shared().typeText(ScriptingStringToCpp(text));
    }

    // The keyboard's delete key: the last character of the view it types into goes.
    void Shell_KeyboardDeleteBackward()
    {
        Nerra::SystemKeyboard::shared().deleteBackward();
    }

    // "multiline|secure|keyboard type|autocorrection type|appearance|text" of the view the system keyboard types
    // into; null when the keyboard does not show.
    MonoString* Shell_KeyboardView()
    {
        const Nerra::UITextInputView* view = Nerra::SystemKeyboard::shared().firstResponder();
        if (view == nullptr)
            return nullptr;
        return StdStringToScriptingString(std::string(view->isMultiline() ? "1" : "0") + "|" +
                                          (view->secureTextEntry ? "1" : "0") + "|" + std::to_string(view->keyboardType) +
                                          "|" + std::to_string(view->autocorrectionType) + "|" +
                                          std::to_string(view->keyboardAppearance) + "|" + view->text);
    }

    // 0 Done, 1 Cancel; false when no keyboard shows that item.
    MonoBoolean Shell_KeyboardTap(int item)
    {
        Nerra::KeyboardDelegate* keyboard = Nerra::KeyboardDelegate::ExistingInstance();
        return keyboard && keyboard->toolbar()->tapSystemItem(item) ? 1 : 0;
    }

    // "address|file or url|r,g,b,a" of the movie playing, the colour as bytes; null when none plays.
    MonoString* Shell_PlayingMovie()
    {
        const Nerra::MoviePlayerContext* movie = Nerra::MoviePlayerContext::currentPlayingContext();
        if (movie == nullptr)
            return nullptr;
        const Nerra::ColorRGBAf& c = movie->backgroundColor;
        const auto byte = [](float value) { return std::to_string(int(std::lround(value * 255.0f))); };
        return StdStringToScriptingString(movie->url + "|" + (movie->isFileURL ? "file" : "url") + "|" + byte(c.r) +
                                          "," + byte(c.g) + "," + byte(c.b) + "," + byte(c.a));
    }

    // Ends the movie before it starts, and lets the player run again.
    void Shell_StopMovie()
    {
        Nerra::StopCurrentMovie();
        Nerra::SetPlayerPause(0);
    }

    // A payload as the system delivers it: "aps" with the alert, badge and sound (each left out when
    // null, or 0 for the badge), and one more key with a string value when key is not null.
    void Shell_ReceiveRemoteNotification(MonoString* alert, int badge, MonoString* sound, MonoString* key,
        MonoString* value)
    {
        using namespace Kit;
        std::vector<std::pair<NSObjectRef, NSObjectRef>> aps;
        if (alert)
            aps.emplace_back(MakeString("alert"), MakeString(ScriptingStringToCpp(alert)));
        if (badge != 0)
            aps.emplace_back(MakeString("badge"), MakeNumber("i", badge));
        if (sound)
            aps.emplace_back(MakeString("sound"), MakeString(ScriptingStringToCpp(sound)));
        std::vector<std::pair<NSObjectRef, NSObjectRef>> payload;
        payload.emplace_back(MakeString("aps"), MakeDictionary(std::move(aps)));
        if (key)
            payload.emplace_back(MakeString(ScriptingStringToCpp(key)), MakeString(ScriptingStringToCpp(value)));
        Nerra::AppendRemoteNotification(MakeDictionary(std::move(payload)));
    }

    // The system's answer to a registration: a token, or an error when the token is null.
    void Shell_AnswerRegistration(MonoArray* token, MonoString* error)
    {
        if (token == nullptr)
        {
            Nerra::SetRemoteNotificationRegistrationError(ScriptingStringToCpp(error));
            return;
        }
        const int length = GetScriptingArrayLength(token);
        const uint8_t* bytes = length ? &GetScriptingArrayElement<uint8_t>(token, 0) : nullptr;
        Nerra::SetRemoteNotificationDeviceToken(std::vector<uint8_t>(bytes, bytes + length));
    }

    MonoBoolean Shell_OpenURL(MonoString* url, MonoString* sourceApplication)
    {
        const std::string address = ScriptingStringToCpp(url), source = ScriptingStringToCpp(sourceApplication);
        return HostAppController().applicationOpenURL(url ? address.c_str() : nullptr,
                   sourceApplication ? source.c_str() : nullptr, nullptr) ? 1 : 0;
    }

    // The social client's own scheme (empty: none), its claims and activations forgotten.
    void Shell_ClaimURLScheme(MonoString* scheme)
    {
        HostAppController();
        Kit::SocialAppCallHandler& handler = Kit::SocialAppCallHandler::shared();
        std::function<void()> keep = [] { s_ResignedAtActivation = Nerra::GetShellFlags().resigned; };
        handler.reset();
        handler.setActivationListener(keep);
        handler.setURLScheme(ScriptingStringToCpp(scheme));
    }

    // "claimed URLs (joined by spaces)|activations|resigned at the last activation".
    MonoString* Shell_AppCallRecord()
    {
        const Kit::SocialAppCallHandler& handler = Kit::SocialAppCallHandler::shared();
        std::string claimed;
        for (const std::string& url : handler.claimedURLs())
            claimed += (claimed.empty() ? "" : " ") + url;
        return StdStringToScriptingString(claimed + "|" + std::to_string(handler.activationCount()) + "|" +
                                          (s_ResignedAtActivation ? "1" : "0"));
    }

    // Whether the system offers user-notification settings; the registrations so far are forgotten, and
    // the app controller exists to hear of them.
    void Shell_OfferUserNotificationSettings(MonoBoolean offered)
    {
        HostAppController();
        Kit::UIApplication& application = Kit::UIApplication::sharedApplication();
        application.offersUserNotificationSettings = offered != 0;
        application.registeredSettings.clear();
        application.remoteRegistrationCount = 0;
        application.registeredNotificationTypes = -1;
    }

    // "settings registrations|types of the last|categories of the last|remote registrations|engine types".
    MonoString* Shell_NotificationRegistrations()
    {
        const Kit::UIApplication& application = Kit::UIApplication::sharedApplication();
        const size_t settings = application.registeredSettings.size();
        const int types = settings ? application.registeredSettings.back().types : -1;
        const size_t categories = settings ? application.registeredSettings.back().categories.size() : 0;
        return StdStringToScriptingString(std::to_string(settings) + "|" + std::to_string(types) + "|" +
                                          std::to_string(categories) + "|" +
                                          std::to_string(application.remoteRegistrationCount) + "|" +
                                          std::to_string(application.registeredNotificationTypes));
    }

    // An alert with three buttons whose delegate reports to the object and method, dismissed by the button.
    void Shell_DismissAlert(MonoString* objectName, MonoString* method, int button)
    {
        const std::shared_ptr<Kit::UIAlertView> alert = Kit::UIAlertView::make("Title", "Message",
            new Bridges::AlertViewDelegate(ScriptingStringToCpp(objectName), ScriptingStringToCpp(method)), "Cancel",
            { "One", "Two" });
        alert->show();
        alert->dismissWithClickedButtonIndex(button);
    }

    // A picture (PNG data, or not) saved into the album folder with the camera roll as the target.
    void Shell_SavePicture(MonoBoolean png, MonoString* albumFolder)
    {
        Kit::SetPhotoAlbumFolder(ScriptingStringToCpp(albumFolder));
        Kit::UIImage image;
        if (png)
            image.png = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0 };
        else
            image.png = { 'G', 'I', 'F', '8', '9', 'a' };
        Kit::UIImageWriteToSavedPhotosAlbum(image, &Bridges::GetCameraRoll(), nullptr);
        Kit::SetPhotoAlbumFolder("");
    }

    MonoArray* Shell_VisibleAlerts()
    {
        std::vector<std::string> lines;
        for (const std::shared_ptr<Kit::UIAlertView>& alert : Kit::VisibleAlertViews())
        {
            std::string buttons;
            for (int i = 0; i < alert->numberOfButtons(); ++i)
                buttons += (i ? "," : "") + alert->buttonTitleAtIndex(i);
            lines.push_back(std::to_string(alert->tag) + "|" + alert->title() + "|" + alert->message() + "|" + buttons);
        }
        return CreateStringArray(lines);
    }

    MonoBoolean Shell_TapAlertButton(int alert, int button)
    {
        const std::vector<std::shared_ptr<Kit::UIAlertView>> alerts = Kit::VisibleAlertViews();
        if (alert < 0 || size_t(alert) >= alerts.size())
            return 0;
        alerts[size_t(alert)]->dismissWithClickedButtonIndex(button);
        return 1;
    }

    void Shell_SetOtherAudioPlaying(int value, MonoBoolean sessionAnswers)
    {
        Kit::SetAudioSessionOtherAudioIsPlaying(uint32_t(value));
        Kit::SetAudioSessionAnswers(sessionAnswers != 0);
    }

    int Shell_KeyboardReturnKeyType()
    {
        const Nerra::UITextInputView* view = Nerra::SystemKeyboard::shared().firstResponder();
        return view != nullptr ? view->returnKeyType : -1;
    }

    int Shell_ForgetKeyboardReturnKeyType()
    {
        Nerra::KeyboardDelegate* keyboard = Nerra::KeyboardDelegate::ExistingInstance();
        if (keyboard == nullptr)
            return -1;
        const int recorded = keyboard->returnKeyType().value_or(-1);
        keyboard->setReturnKeyType(std::nullopt);
        return recorded;
    }

    const InternalCallEntry kShellCalls[] = {
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestShell::AddResource", Shell_AddResource),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestShell::AddPrefabs", Shell_AddPrefabs),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestShell::ReplaceResource", Shell_ReplaceResource),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestShell::ResignActive", Shell_ResignActive),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestShell::BecomeActive", Shell_BecomeActive),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestShell::AddResourceDependency", Shell_AddResourceDependency),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestShell::ClearResources", Shell_ClearResources),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestShell::IsLoaded", Shell_IsLoaded),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestShell::MakeAssetBundleRequest", Shell_MakeAssetBundleRequest),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestShell::ChecksCompatibility", Shell_ChecksCompatibility),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestShell::RunLoopOnce", Shell_RunLoopOnce),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestShell::KeyboardType", Shell_KeyboardType),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestShell::KeyboardDeleteBackward", Shell_KeyboardDeleteBackward),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestShell::SetDeviceModel", Shell_SetDeviceModel),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestShell::KeyboardTap", Shell_KeyboardTap),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestShell::KeyboardView", Shell_KeyboardView),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestShell::PlayingMovie", Shell_PlayingMovie),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestShell::StopMovie", Shell_StopMovie),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestShell::ReceiveRemoteNotification", Shell_ReceiveRemoteNotification),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestShell::AnswerRegistration", Shell_AnswerRegistration),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestShell::OpenURL", Shell_OpenURL),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestShell::ClaimURLScheme", Shell_ClaimURLScheme),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestShell::AppCallRecord", Shell_AppCallRecord),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestShell::OfferUserNotificationSettings", Shell_OfferUserNotificationSettings),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestShell::NotificationRegistrations", Shell_NotificationRegistrations),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestShell::DismissAlert", Shell_DismissAlert),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestShell::SavePicture", Shell_SavePicture),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestShell::VisibleAlerts", Shell_VisibleAlerts),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestShell::TapAlertButton", Shell_TapAlertButton),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestShell::SetOtherAudioPlaying", Shell_SetOtherAudioPlaying),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestShell::KeyboardReturnKeyType", Shell_KeyboardReturnKeyType),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestShell::ForgetKeyboardReturnKeyType", Shell_ForgetKeyboardReturnKeyType),
    };
    NERRA_INTERNAL_CALL_TABLE(kShellTable, kShellCalls);
}

void RegisterShellHostCalls()
{
    // The shell's own installers, as its app controller runs them.
    Nerra::InstallKeyboardShellCalls();
    Nerra::InstallDeviceShellCalls();
    RegisterInternalCallTable(kShellTable);
}
