/*
 * Carries calls between the game-centre scripts and the native bridge in both directions. Calls
 * from scripts enter through thin wrappers, listed by name in a table for Mono, that convert
 * managed strings and arrays to C++ values before calling the bridge. Answers go back through
 * ScriptGameCenterScripting, which builds managed records, arrays and textures and invokes the
 * script method by name. Leaderboards tie the two together: a load makes a weak GC handle for the
 * object, answers come back under that handle, and ReleaseObject frees it.
 * InstallGameCenterBindings connects both directions.
 */
#include "Classes/Services/GameCenterBindings.h"

#include "Classes/Services/GameCenter.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntimeStart.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/ScriptBindings/ScriptRecords.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/Log.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cstring>
#include <vector>

namespace Nerra
{
    namespace
    {
        // Used for the class lookups; the call table's macros spell the same namespace out in
        // their strings, so the two must change together.
        constexpr const char* kGameCenterNamespace = "NerraEngine.SocialPlatforms.GameCenter";
        constexpr int kPlayerImageSize = 76;

        // Null when no script manager exists, which the callers take as a reason to do nothing.
        MonoClass* GameCenterClass(const char* name)
        {
            if (!IsMonoManagerAvailable())
                return nullptr;
            return GetMonoManager().FindClass(nullptr, kGameCenterNamespace, name);
        }

        // Looks the method up by name alone: -1 accepts any parameter count, so an overloaded name
        // would not say which overload is meant. A null class gives null without a message; a
        // class that lacks the method gives null and an error in the log.
        MonoMethod* MethodOf(MonoClass* klass, const char* name)
        {
            MonoMethod* method = klass ? mono_class_get_method_from_name(klass, name, -1) : nullptr;
            if (method == nullptr && klass != nullptr)
                ErrorStringMsg("Couldn't call method %s in class %s because it wasn't found.", name,
                               mono_class_get_name(klass));
            return method;
        }

        // The type of the method's first parameter; MONO_TYPE_END when it has none.
        int FirstParameterType(MonoMethod* method)
        {
            // The iterator has to start as null for Mono to hand out the first parameter. The
            // object of an instance method is not among the parameters.
            MonoMethodSignature* signature = mono_method_signature(method);
            void* iterator = nullptr;
            MonoType* first = signature ? mono_signature_get_params(signature, &iterator) : nullptr;
            return first ? mono_type_get_type(first) : MONO_TYPE_END;
        }

        // Calls an instance method found by MethodOf, whose null result is accepted here and ends
        // the call. The method's return value is dropped.
        void Invoke(MonoMethod* method, MonoObject* target, void** arguments)
        {
            if (method == nullptr)
                return;
            // Running managed code needs a thread known to the runtime, so a call from an
            // unattached thread is logged and dropped.
            if (!IsCurrentThreadAttachedToScripting())
            {
                LogThreadNotAttached();
                return;
            }
            // With a place to store it, Mono hands a script exception back here to be logged
            // instead of raising it through the native callers.
            MonoObject* exception = nullptr;
            mono_runtime_invoke(method, target, arguments, &exception);
            if (exception != nullptr)
                LogScriptingException(exception, 0, "");
        }

        // Silent when the class is missing (no scripts loaded).
        void InvokePlatform(const char* name, void** arguments)
        {
            // The callers have built their arguments by now, so a missing class discards those and
            // calls nothing.
            if (MonoClass* klass = GameCenterClass("GameCenterPlatform"))
                CallStaticMethodByName(klass, name, arguments);
        }

        // The script texture of a bridge image, made once: the blank player image, or the image's PNG.
        MonoObject* ScriptTexture(const GameCenterTextureRef& image)
        {
            // Achievement descriptions arrive with a null image, which becomes a null reference in
            // their record.
            if (!image)
                return nullptr;
            // The stored id counts only while it still leads to a wrapper; otherwise a new texture
            // is made below and its id replaces the old one.
            if (image->scriptTexture != 0)
                if (MonoObject* existing = InstanceIDToManagedWrapper(image->scriptTexture))
                    return existing;
            Texture2D* texture = CreateTexture2DObject(kMemBaseObject, 4);
            if (texture == nullptr)
                return nullptr;
            // A default image is not decoded from PNG bytes: it only gets its size, 76 by 76, and
            // its format.
            if (image->isDefault)
                texture->InitTexture(kPlayerImageSize, kPlayerImageSize, kTexFormatARGB32, 0, 1, 0);
            else
                texture->LoadImage(image->png.data(), image->png.size(), false, false);
            // The field is mutable, so it can be written through the reference to const. All
            // holders of the same image share the id, and so asking for the user image twice gives
            // one texture.
            image->scriptTexture = texture->GetInstanceID();
            return GetOrCreateManagedWrapper(texture);
        }

        // The braces fill the managed record by position: the low half of the value comes before
        // the high half, and the order has to stay that of ScriptRecords::GcScoreData.
        ScriptRecords::GcScoreData ScoreRecord(const GcScoreData& score)
        {
            // The score travels as two 32-bit halves. Going through unsigned keeps the shift well
            // defined for negative scores. For example, 4294967301 becomes low 5 and high 1, and
            // -1 becomes -1 in both halves.
            const uint64_t value = uint64_t(score.value);
            return {StdStringToScriptingString(score.category), int32_t(uint32_t(value)), int32_t(uint32_t(value >> 32)),
                    score.date, StdStringToScriptingString(score.formattedValue),
                    StdStringToScriptingString(score.playerID), score.rank};
        }

        // Filled by position like ScoreRecord; the two flags stay integers, as they are in the
        // native form.
        ScriptRecords::GcAchievementData AchievementRecord(const GcAchievementData& achievement)
        {
            return {StdStringToScriptingString(achievement.identifier), achievement.percentCompleted,
                    achievement.completed, achievement.hidden, achievement.lastReportedDate};
        }

        // An array of the managed record class, each element copied from its native form.
        template <typename Native, typename Source, typename Convert>
        MonoArray* RecordArray(const char* className, const std::vector<Source>& sources, Convert convert)
        {
            // A missing class gives a null array, while an empty source gives an array of length
            // 0, so scripts can still receive an empty result.
            MonoClass* klass = GameCenterClass(className);
            if (klass == nullptr)
                return nullptr;
            MonoArray* array = mono_array_new(mono_domain_get(), klass, sources.size());
            for (size_t i = 0; i < sources.size(); ++i)
            {
                // Native is named by the caller because it can't be deduced; its layout must equal
                // that of the managed class, since the next step copies raw element bytes.
                Native record = convert(sources[i]);
                // The records hold string references, so the copy goes through Mono, which tells
                // the collector about them; a plain memory copy would not.
                mono_value_copy_array(array, int(i), &record, 1);
            }
            return array;
        }

        // The bridge's calls as calls of GameCenterPlatform's static members and of GcLeaderboard objects,
        // which the bridge names by their GC handles. They come on the main thread, in the scripts' domain.
        class ScriptGameCenterScripting : public GameCenterScripting
        {
        public:
            // Fits one queued integer to whatever the script method takes, by looking at its first
            // parameter. An argument of 1 arrives as true in a bool method and as 1 in an int
            // method. kNoArgument has no special treatment here: it is ignored only because the
            // method it is meant for has no parameter.
            void CallStatic(const char* name, int argument) override
            {
                MonoMethod* method = MethodOf(GameCenterClass("GameCenterPlatform"), name);
                if (method == nullptr)
                    return;
                // The four completion flags that scripts see as bool take the queue's integer as one.
                MonoBoolean flag = argument != 0;
                // Mono takes value arguments by address and reads as many bytes as the parameter
                // type has, so the bool and the integer need variables of their own.
                int32_t value = argument;
                void* arguments[1] = {nullptr};
                switch (FirstParameterType(method))
                {
                    // The slot stays null, as a method without parameters reads no arguments.
                    case MONO_TYPE_END: break;
                    case MONO_TYPE_BOOLEAN: arguments[0] = &flag; break;
                    default: arguments[0] = &value; break;
                }
                MonoObject* exception = nullptr;
                CallStaticScriptingMethod(method, arguments, &exception);
            }

            void CallStaticUser(const char* name, const GcUserProfileData& data, int index) override
            {
                ScriptRecords::GcUserProfileData record{StdStringToScriptingString(data.userName),
                                                        StdStringToScriptingString(data.userID), data.isFriend,
                                                        ScriptTexture(data.image)};
                // Both parameters are value types, so the array holds their addresses; the record
                // and the index must live until the call returns.
                void* arguments[] = {&record, &index};
                InvokePlatform(name, arguments);
            }

            void CallStaticDescription(const char* name, const GcAchievementDescriptionData& data, int index) override
            {
                // Filled by position, with the image between the title and the two description
                // texts.
                ScriptRecords::GcAchievementDescriptionData record{
                    StdStringToScriptingString(data.identifier), StdStringToScriptingString(data.title),
                    ScriptTexture(data.image), StdStringToScriptingString(data.achievedDescription),
                    StdStringToScriptingString(data.unachievedDescription), data.hidden, data.points};
                void* arguments[] = {&record, &index};
                InvokePlatform(name, arguments);
            }

            void CallStaticTexture(const char* name, const GameCenterTextureRef& texture, int index) override
            {
                // A texture is a reference type, so the object pointer itself goes into the array,
                // unlike the index beside it, which goes by address.
                void* arguments[] = {ScriptTexture(texture), &index};
                InvokePlatform(name, arguments);
            }

            void CallStaticAchievements(const char* name, const std::vector<GcAchievementData>& array) override
            {
                // The managed array is passed as the reference itself; only its elements are value
                // records.
                void* arguments[] = {RecordArray<ScriptRecords::GcAchievementData>("GcAchievementData", array,
                                                                                   AchievementRecord)};
                InvokePlatform(name, arguments);
            }

            void CallStaticScores(const char* name, const std::vector<GcScoreData>& array) override
            {
                void* arguments[] = {RecordArray<ScriptRecords::GcScoreData>("GcScoreData", array, ScoreRecord)};
                InvokePlatform(name, arguments);
            }

            void InvokeSetScores(int leaderboard, const std::vector<GcScoreData>& array) override
            {
                // The handle is weak, so its target is null once the leaderboard has been
                // collected. The answer is then dropped; the other leaderboard calls below do the
                // same.
                if (MonoObject* target = ScriptingGCHandleGetTarget(leaderboard))
                {
                    void* arguments[] = {RecordArray<ScriptRecords::GcScoreData>("GcScoreData", array, ScoreRecord)};
                    InvokeOn(target, "SetScores", arguments);
                }
            }

            void InvokeSetLocalScore(int leaderboard, const GcScoreData& data) override
            {
                if (MonoObject* target = ScriptingGCHandleGetTarget(leaderboard))
                {
                    // The record needs a named variable, because its address is what the script
                    // method receives.
                    ScriptRecords::GcScoreData record = ScoreRecord(data);
                    void* arguments[] = {&record};
                    InvokeOn(target, "SetLocalScore", arguments);
                }
            }

            void InvokeSetMaxRange(int leaderboard, uint32_t maxRange) override
            {
                if (MonoObject* target = ScriptingGCHandleGetTarget(leaderboard))
                {
                    void* arguments[] = {&maxRange};
                    InvokeOn(target, "SetMaxRange", arguments);
                }
            }

            void InvokeSetTitle(int leaderboard, const std::string& title) override
            {
                if (MonoObject* target = ScriptingGCHandleGetTarget(leaderboard))
                {
                    void* arguments[] = {StdStringToScriptingString(title)};
                    InvokeOn(target, "SetTitle", arguments);
                }
            }

            // Frees the handle that StartLeaderboardLoad made. Mono may give the same number to a
            // later handle, so it must be freed once and not used afterwards.
            void ReleaseObject(int leaderboard) override { ScriptingGCHandleFree(leaderboard); }

        private:
            static void InvokeOn(MonoObject* target, const char* name, void** arguments)
            {
                // The lookup starts from the object's own class, so no class name is needed, and a
                // missing method is logged by MethodOf and then skipped by Invoke.
                Invoke(MethodOf(mono_object_get_class(target), name), target, arguments);
            }
        };

        // Copies the ids in their order, duplicates included, so that the bridge works on native
        // strings and holds no managed array. An empty array gives an empty list.
        std::vector<std::string> StringArrayToCpp(MonoArray* array)
        {
            std::vector<std::string> strings(size_t(GetScriptingArrayLengthChecked(array)));
            for (size_t i = 0; i < strings.size(); ++i)
                strings[i] = ScriptingStringToCpp(reinterpret_cast<MonoString*>(GetScriptingArrayElementObject(array, int(i))));
            return strings;
        }

        // GameCenterPlatform.

        void GameCenterPlatform_Internal_Authenticate() { GameCenter_Authenticate(); }
        MonoBoolean GameCenterPlatform_Internal_Authenticated() { return GameCenter_Authenticated(); }
        MonoString* GameCenterPlatform_Internal_UserName() { return StdStringToScriptingString(GameCenter_UserName()); }
        MonoString* GameCenterPlatform_Internal_UserID() { return StdStringToScriptingString(GameCenter_UserID()); }
        MonoBoolean GameCenterPlatform_Internal_Underage() { return GameCenter_Underage(); }
        // Goes through the id kept in the image, so repeated reads of the property do not decode
        // the photo again while its texture lives.
        MonoObject* GameCenterPlatform_Internal_UserImage() { return ScriptTexture(GameCenter_UserImage()); }
        void GameCenterPlatform_Internal_LoadFriends() { GameCenter_LoadFriends(); }
        void GameCenterPlatform_Internal_LoadAchievementDescriptions() { GameCenter_LoadAchievementDescriptions(); }
        void GameCenterPlatform_Internal_LoadAchievements() { GameCenter_LoadAchievements(); }

        void GameCenterPlatform_Internal_ReportProgress(MonoString* identifier, double progress)
        {
            GameCenter_ReportProgress(ScriptingStringToCpp(identifier), progress);
        }

        // The score comes in as one 64-bit value; only the records going out to scripts split it
        // into halves.
        void GameCenterPlatform_Internal_ReportScore(int64_t score, MonoString* category)
        {
            GameCenter_ReportScore(score, ScriptingStringToCpp(category));
        }

        void GameCenterPlatform_Internal_LoadScores(MonoString* category)
        {
            GameCenter_LoadScores(ScriptingStringToCpp(category));
        }

        void GameCenterPlatform_Internal_ShowAchievementsUI() { GameCenter_ShowAchievementsUI(); }
        void GameCenterPlatform_Internal_ShowLeaderboardUI() { GameCenter_ShowLeaderboardUI(); }
        void GameCenterPlatform_Internal_LoadUsers(MonoArray* userIDs) { GameCenter_LoadUsers(StringArrayToCpp(userIDs)); }
        void GameCenterPlatform_Internal_ResetAllAchievements() { GameCenter_ResetAllAchievements(); }

        void GameCenterPlatform_Internal_ShowDefaultAchievementBanner(MonoBoolean show)
        {
            GameCenter_ShowDefaultAchievementBanner(show != 0);
        }

        void GameCenterPlatform_Internal_ShowSpecificLeaderboardUI(MonoString* leaderboardID, int timeScope)
        {
            GameCenter_ShowSpecificLeaderboardUI(ScriptingStringToCpp(leaderboardID), timeScope);
        }

        // GcLeaderboard: the record's address lives in the object's first field; the record names the object
        // by a weak handle, so a leaderboard the scripts drop is still collected (its finaliser disposes).

        template <typename Start>
        void StartLeaderboardLoad(MonoObject* self, Start start)
        {
            // Tested before the handle is made, so a null object leaves no handle behind.
            if (self == nullptr)
            {
                RaiseNullExceptionForObject();
                return;
            }
            // Each load makes a new handle, which the bridge gives back through ReleaseObject.
            // Passing false stops the handle from following an object into finalisation, so a
            // leaderboard about to be finalised already counts as gone and gets no answers.
            const int object = int(mono_gchandle_new_weakref(self, false));
            void* record = TakeHandleObjectAddress(self);
            // The bridge may put another record's address into the local, so the field is written
            // only after the call. Without that write, Loading and Dispose would not find the new
            // record.
            start(object, &record);
            SetHandleObjectAddress(self, record);
        }

        void GcLeaderboardCall_Internal_LoadScores(MonoObject* self, MonoString* category, int from, int count,
                                               int playerScope, int timeScope)
        {
            // Converted before StartLeaderboardLoad makes the handle, so the bridge gets a native
            // string.
            const std::string board = ScriptingStringToCpp(category);
            StartLeaderboardLoad(self, [&](int object, void** record) {
                GcLeaderboard_LoadScores(object, record, board, from, count, playerScope, timeScope);
            });
        }

        void GcLeaderboardCall_Internal_LoadScoresWithUsers(MonoObject* self, MonoString* category, int timeScope,
                                                        MonoArray* userIDs)
        {
            const std::string board = ScriptingStringToCpp(category);
            const std::vector<std::string> ids = StringArrayToCpp(userIDs);
            // Capturing by reference is enough, because the function runs inside
            // StartLeaderboardLoad, before board and ids go out of scope.
            StartLeaderboardLoad(self, [&](int object, void** record) {
                GcLeaderboard_LoadScoresWithUsers(object, record, board, timeScope, ids);
            });
        }

        MonoBoolean GcLeaderboardCall_Loading(MonoObject* self)
        {
            GcLeaderboardRecord* record = HandleObjectToNativeOrRaise<GcLeaderboardRecord>(self);
            // A null record answers false and is not passed on to the bridge.
            return record != nullptr && GcLeaderboard_Loading(record);
        }

        // Accepts a released leaderboard; runs on the finaliser thread too.
        void GcLeaderboardCall_Dispose(MonoObject* self)
        {
            void* record = TakeHandleObjectAddress(self);
            // A leaderboard that never started a load has no record, and there is nothing to
            // dispose.
            if (record != nullptr)
                GcLeaderboard_Dispose(&record);
        }

// One word gives both names: Internal_UserID becomes the script name ending in ::Internal_UserID
// and the function GameCenterPlatform_Internal_UserID. Renaming the wrapper alone breaks the
// build, but a mismatch with the script's declaration shows only at run time.
#define NERRA_GAME_CENTER_CALL(method) \
    NERRA_INTERNAL_CALL("NerraEngine.SocialPlatforms.GameCenter.GameCenterPlatform::" #method, GameCenterPlatform_##method)
// The wrappers carry the prefix GcLeaderboardCall_ because names such as GcLeaderboard_Loading
// already belong to the bridge's functions.
#define NERRA_GC_LEADERBOARD_CALL(method) \
    NERRA_INTERNAL_CALL("NerraEngine.SocialPlatforms.GameCenter.GcLeaderboard::" #method, GcLeaderboardCall_##method)

        // A new script call needs a wrapper above and a line here, with parameters in the order of
        // the script declaration, as Mono calls through a bare function pointer.
        const InternalCallEntry kGameCenterCalls[] = {
            NERRA_GAME_CENTER_CALL(Internal_Authenticate),
            NERRA_GAME_CENTER_CALL(Internal_Authenticated),
            NERRA_GAME_CENTER_CALL(Internal_UserName),
            NERRA_GAME_CENTER_CALL(Internal_UserID),
            NERRA_GAME_CENTER_CALL(Internal_Underage),
            NERRA_GAME_CENTER_CALL(Internal_UserImage),
            NERRA_GAME_CENTER_CALL(Internal_LoadFriends),
            NERRA_GAME_CENTER_CALL(Internal_LoadAchievementDescriptions),
            NERRA_GAME_CENTER_CALL(Internal_LoadAchievements),
            NERRA_GAME_CENTER_CALL(Internal_ReportProgress),
            NERRA_GAME_CENTER_CALL(Internal_ReportScore),
            NERRA_GAME_CENTER_CALL(Internal_LoadScores),
            NERRA_GAME_CENTER_CALL(Internal_ShowAchievementsUI),
            NERRA_GAME_CENTER_CALL(Internal_ShowLeaderboardUI),
            NERRA_GAME_CENTER_CALL(Internal_LoadUsers),
            NERRA_GAME_CENTER_CALL(Internal_ResetAllAchievements),
            NERRA_GAME_CENTER_CALL(Internal_ShowDefaultAchievementBanner),
            NERRA_GAME_CENTER_CALL(Internal_ShowSpecificLeaderboardUI),
            NERRA_GC_LEADERBOARD_CALL(Internal_LoadScores),
            NERRA_GC_LEADERBOARD_CALL(Internal_LoadScoresWithUsers),
            NERRA_GC_LEADERBOARD_CALL(Loading),
            NERRA_GC_LEADERBOARD_CALL(Dispose),
        };

#undef NERRA_GAME_CENTER_CALL
#undef NERRA_GC_LEADERBOARD_CALL
    }

    NERRA_INTERNAL_CALL_TABLE(kGameCenterBindings, kGameCenterCalls);

    void InstallGameCenterBindings()
    {
        // Static because the bridge is given a bare pointer and uses it for later answers, long
        // after this function has returned; calling the function again passes the same object.
        static ScriptGameCenterScripting scripting;
        AddInternalCallTable(kGameCenterBindings);
        SetGameCenterScripting(&scripting);
    }
}
