/*
 * Checks the queue that carries messages from any thread to script methods on the main thread. The
 * fixture swaps the two delivery functions, find by path and send to scripts, for versions that
 * look into a table of receivers and record each call. Tests fill the table, queue messages with
 * QueueSendMessage, run a pass with DequeueAndDeliverSendMessages and compare the recorded calls
 * or the console text. The queue and the targets are shared by the whole process, so the fixture
 * drains the one and restores the other. The last test does without the fixture and goes through
 * the engine's own targets.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Misc/SendMessageQueue.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/ScriptBehaviourTestSupport.h"
#include "Tests/Common/ScriptingTestSupport.h"
#include "Tests/Common/TestSupport.h"

namespace
{
    // Game objects by path, each with the script methods it answers; every call is recorded.
    struct ScriptedReceivers
    {
        // The object serves as an identity: SendToScripts compares its address and calls nothing
        // on it.
        struct Receiver
        {
            Object* object;
            std::map<std::string, std::function<void()>> methods;
        };
        struct Call
        {
            std::string path;
            std::string method;
            std::string argument;
            // Tells a null argument from an empty string, since both leave the argument text
            // empty.
            bool hadArgument;
        };

        std::map<std::string, Receiver> byPath;
        std::vector<Call> calls;
    };
    // The delivery targets are plain function pointers and cannot capture the fixture, so they
    // reach its table through this pointer. It is valid between SetUp and TearDown.
    ScriptedReceivers* s_Receivers;

    // Null for an unknown path is what leads to the "not found" line in the console.
    Object* FindByPath(const char* path)
    {
        std::map<std::string, ScriptedReceivers::Receiver>::iterator it = s_Receivers->byPath.find(path);
        return it == s_Receivers->byPath.end() ? nullptr : it->second.object;
    }

    // Finds the receiver by object address, then the handler by name. False means that nobody
    // answered, which delivery prints as a missing receiver.
    bool SendToScripts(Object& gameObject, const char* method, MonoObject* argument)
    {
        for (auto& entry : s_Receivers->byPath)
        {
            if (entry.second.object != &gameObject)
                continue;
            auto found = entry.second.methods.find(method);
            if (found == entry.second.methods.end())
                return false;
            ScriptedReceivers::Call call{ entry.first, method, std::string(), argument != nullptr };
            if (argument != nullptr)
            {
                // Mono allocates this UTF-8 copy for the caller, so it is copied into the record
                // and then given back with mono_free.
                char* text = mono_string_to_utf8(reinterpret_cast<MonoString*>(argument));
                call.argument = text;
                mono_free(text);
            }
            // Recorded before the handler runs, so the list keeps the order of delivery whatever
            // the handler does.
            s_Receivers->calls.push_back(call);
            found->second();
            return true;
        }
        return false;
    }

    class SendMessageQueueTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureObjectModel();
            s_Receivers = &receivers;
            SetScriptMessageTargets({ &FindByPath, &SendToScripts });
        }
        void TearDown() override
        {
            // Drains leftovers while the test's targets, receivers and objects still exist, so
            // that they do not spill into the next test. The test's locals are already gone here,
            // so a handler that captures them must have no messages left by the end of its test.
            DequeueAndDeliverSendMessages(GetSendMessageQueue());
            // The engine's targets go back before the objects are deleted and the pointer is
            // cleared, as FindByPath and SendToScripts would dereference it.
            SetScriptMessageTargets(GetEngineScriptMessageTargets());
            for (Object* object : objects)
                DeleteObject(object);
            s_Receivers = nullptr;
        }

        ScriptedReceivers::Receiver& AddReceiver(const std::string& path)
        {
            Object* object = Object::Produce(ClassID::EditorExtension, 0, kMemBaseObject, kCreateObjectDefault);
            objects.push_back(object);
            // References into a std::map survive later insertions, so a test may keep the returned
            // receiver while it adds others. Use a path once: a second call replaces the object,
            // though both are still deleted.
            ScriptedReceivers::Receiver& receiver = receivers.byPath[path];
            receiver.object = object;
            return receiver;
        }

        std::vector<std::string> DeliveredMethods() const
        {
            std::vector<std::string> names;
            for (const ScriptedReceivers::Call& call : receivers.calls)
                names.push_back(call.method);
            return names;
        }

        ScriptedReceivers receivers;
        std::vector<Object*> objects;
    };
}

TEST_F(SendMessageQueueTest, MessagesReachTheirReceiversInOrderAsStrings)
{
    // The arguments checked below are read back from Mono strings, which takes a running scripting
    // runtime.
    ASSERT_TRUE(NerraTest::StartScriptingRuntime().started);
    AddReceiver("Root/Child").methods["OnBought"] = [] {};
    AddReceiver("Root").methods["OnSaved"] = [] {};

    QueueSendMessage("Root/Child", "OnBought", "item 7");
    QueueSendMessage("Root", "OnSaved", "");
    QueueSendMessage("Root/Child", "OnBought", "second");
    DequeueAndDeliverSendMessages(GetSendMessageQueue());

    ASSERT_EQ(receivers.calls.size(), 3u);
    EXPECT_EQ(receivers.calls[0].path, "Root/Child");
    EXPECT_EQ(receivers.calls[0].argument, "item 7");
    // An empty text still arrives as a string object, not as a null argument.
    EXPECT_TRUE(receivers.calls[1].hadArgument);
    EXPECT_EQ(receivers.calls[1].argument, "");
    EXPECT_EQ(receivers.calls[2].argument, "second");
    EXPECT_TRUE(GetSendMessageQueue().messages.empty());

    // A pass delivers each message once.
    DequeueAndDeliverSendMessages(GetSendMessageQueue());
    EXPECT_EQ(receivers.calls.size(), 3u);
}

TEST_F(SendMessageQueueTest, MissingObjectsAndMethodsArePrintedAndDropped)
{
    NerraTest::LogCapture log;
    AddReceiver("Shop").methods["OnBought"] = [] {};
    QueueSendMessage("Nobody", "OnBought", "x");
    QueueSendMessage("Shop", "OnRefund", "x");
    // Null names must not crash the pass. The object name prints as empty, which leaves two spaces
    // in the expected line.
    QueueSendMessage(nullptr, nullptr, "x");
    // Queued last to show that three failures in a row do not end the pass.
    QueueSendMessage("Shop", "OnBought", "x");
    DequeueAndDeliverSendMessages(GetSendMessageQueue());

    EXPECT_EQ(log.ConsoleText(),
        "SendMessage: object Nobody not found!\n"
        "SendMessage: object Shop does not have receiver for function OnRefund!\n"
        "SendMessage: object  not found!\n");
    EXPECT_EQ(DeliveredMethods(), std::vector<std::string>{ "OnBought" });
}

TEST_F(SendMessageQueueTest, AHandlersMessageArrivesInTheSamePassAfterTheEarlierOnes)
{
    ScriptedReceivers::Receiver& bridge = AddReceiver("Bridge");
    bridge.methods["First"] = [] {
        // Enough messages that the array has to move while this handler runs.
        for (int i = 0; i < 40; ++i)
            QueueSendMessage("Bridge", "Queued", "from handler");
    };
    bridge.methods["Second"] = [] {};
    bridge.methods["Queued"] = [] {};

    QueueSendMessage("Bridge", "First", "");
    QueueSendMessage("Bridge", "Second", "");
    NerraTest::LogCapture log;
    DequeueAndDeliverSendMessages(GetSendMessageQueue());

    const std::vector<std::string> methods = DeliveredMethods();
    // First, Second and the 40 messages of the handler make 42. Second was queued before First
    // ran, so it keeps its place ahead of those 40.
    ASSERT_EQ(methods.size(), 42u);
    EXPECT_EQ(methods[0], "First");
    EXPECT_EQ(methods[1], "Second");
    for (size_t i = 2; i < methods.size(); ++i)
        EXPECT_EQ(methods[i], "Queued");
    EXPECT_EQ(log.ConsoleText(), "");
    EXPECT_TRUE(GetSendMessageQueue().messages.empty());
}

TEST_F(SendMessageQueueTest, AWorkersMessageQueuedDuringDeliveryArrivesNextFrame)
{
    // Declared outside the handler that starts it, so it can be joined after the pass. Joining
    // inside the handler would hang if the worker had to wait for the pass to end.
    std::thread worker;
    std::atomic<bool> started{ false };
    ScriptedReceivers::Receiver& store = AddReceiver("Store");
    store.methods["Purchase"] = [&] {
        worker = std::thread([&] {
            started = true;
            QueueSendMessage("Store", "Finished", "from worker");
        });
        while (!started)
            std::this_thread::yield();
        // Give the worker the chance to reach the queue while this pass still runs.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    store.methods["Finished"] = [] {};

    QueueSendMessage("Store", "Purchase", "");
    DequeueAndDeliverSendMessages(GetSendMessageQueue());
    // After the join the worker's message is surely queued, yet the pass has not delivered it. A
    // handler's own messages, by contrast, join the running pass.
    worker.join();
    EXPECT_EQ(DeliveredMethods(), std::vector<std::string>{ "Purchase" });

    DequeueAndDeliverSendMessages(GetSendMessageQueue());
    EXPECT_EQ(DeliveredMethods(), (std::vector<std::string>{ "Purchase", "Finished" }));
}

TEST_F(SendMessageQueueTest, ProducersOnManyThreadsLoseNothing)
{
    // A plain int is enough, because the handlers run on the thread that delivers, not on the
    // producers.
    int received = 0;
    AddReceiver("Counter").methods["Add"] = [&] { ++received; };
    std::vector<std::thread> producers;
    for (int t = 0; t < 4; ++t)
    {
        producers.emplace_back([] {
            for (int i = 0; i < 250; ++i)
                QueueSendMessage("Counter", "Add", "1");
        });
    }
    // These passes run while the producers are still queueing, so adding and removing overlap. How
    // many messages they catch varies; the pass after the joins takes the rest, and 4 times 250
    // must give 1000.
    for (int frame = 0; frame < 3; ++frame)
        DequeueAndDeliverSendMessages(GetSendMessageQueue());
    for (std::thread& producer : producers)
        producer.join();
    DequeueAndDeliverSendMessages(GetSendMessageQueue());
    EXPECT_EQ(received, 1000);
}

// What the platform services send reaches the scripts of the scene's game objects without any set-up.
TEST(SendMessageDelivery, AServicesMessageReachesTheScriptOfARealGameObject)
{
    ASSERT_TRUE(NerraTest::StartScriptBehaviours().started);
    NerraTest::OwnedGameObjects owned;
    Nerra::GameObject* root = owned.Add(NerraTest::NewGameObject("Store"));
    Nerra::GameObject* child = owned.Add(NerraTest::NewGameObject("Receipts"));
    child->GetTransformPtr()->SetParent(root->GetTransformPtr());
    NerraTest::AddScript(*child, "MessageReceiver");
    // Drops whatever creating the objects and the script has logged, so the comparison sees just
    // the delivery.
    NerraTest::Journal().Clear();
    NerraTest::LogCapture log;

    // Queued from a service's own thread, delivered on the main thread.
    std::thread service([] {
        // The three cases in turn: an object with a script, a path without an object, and an
        // object without a script. The path follows from the parent set above.
        QueueSendMessage("Store/Receipts", "TakeString", "bought 7");
        QueueSendMessage("Store/Missing", "TakeString", "lost");
        QueueSendMessage("Store", "TakeString", "no script");
    });
    // Joined before delivery, so one pass finds the three messages in the order they were queued.
    service.join();
    DequeueAndDeliverSendMessages(GetSendMessageQueue());

    EXPECT_EQ(NerraTest::Journal().Joined(), NerraTest::Lines({ "Receipts:TakeString bought 7 direct" }));
    EXPECT_EQ(log.ConsoleText(),
        "SendMessage: object Store/Missing not found!\n"
        "SendMessage: object Store does not have receiver for function TakeString!\n");
}
