#include <gtest/gtest.h>

#include <vector>

#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/TestSupport.h"

namespace
{
    // Global because the handlers are plain functions with no user data to write through.
    std::vector<std::pair<int, int>> s_Calls;  // (handler number, message id)

    void HandlerOne(Object*, int messageID, MessageData&) { s_Calls.push_back({ 1, messageID }); }
    void HandlerTwo(Object*, int messageID, MessageData&) { s_Calls.push_back({ 2, messageID }); }
    void Generic(Object*, int messageID, MessageData&) { s_Calls.push_back({ 3, messageID }); }
    // Refuses the message, so a generic handler paired with it makes WillHandleMessage answer
    // false while HasMessageCallback still answers true.
    bool CheckNo(Object*, int, MessageData&) { return false; }

    class MessageRegistryTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            // The calls of an earlier test in the same process would otherwise break the exact
            // comparisons of the whole vector.
            s_Calls.clear();
        }
    };
}

TEST_F(MessageRegistryTest, EngineMessagesAreNumberedByByteWiseNameOrder)
{
    const MessageHandlerTable& table = GetMessageHandler();
    // With 55 messages the valid ids run from 0 to 54, so kShiftLightmapIndex below holds the last
    // one.
    EXPECT_EQ(table.GetMessageCount(), 55);
    EXPECT_EQ(Messages::kForceRecreateCollider.messageID, 0);
    EXPECT_EQ(Messages::kSetLightmapIndex.messageID, 53);
    EXPECT_EQ(Messages::kShiftLightmapIndex.messageID, 54);
    // An identifier that is left out of the numbering has -1, and a search for its name gives the
    // same -1.
    EXPECT_EQ(Messages::kOnDestroyedComponent.messageID, -1);
    EXPECT_EQ(table.MessageNameToIndex("OnDestroyedComponent"), -1);
    // The strict comparison also rules out two ids with the same name. std::string compares chars
    // as unsigned bytes, which is the order the ids must follow.
    for (int id = 1; id < table.GetMessageCount(); ++id)
        EXPECT_LT(std::string(table.MessageIDToName(id - 1)), std::string(table.MessageIDToName(id)));
    EXPECT_EQ(table.MessageIDToParameter(Messages::kOnTransformChanged.messageID), MessageIdentifier::kIntParameter);
    EXPECT_STREQ(table.MessageIDToMessageIdentifier(Messages::kOnPlayerConnected.messageID).scriptParameterTypeName,
        "NetworkPlayer");
    EXPECT_EQ(table.GetClassCount(), kLargestClassIDCount);
}

TEST_F(MessageRegistryTest, HandlersAreInheritedFromTheNearestBaseAndGenericOnesCoverScriptMessages)
{
    // A table of the test's own keeps these handlers out of the one GetMessageHandler returns.
    MessageHandlerTable table;
    table.NumberMessages(GetMessageIdentifiers());
    // Behaviour (8) -> Camera (20); Behaviour -> MonoBehaviour (114).
    table.RegisterMessageHandler(ClassID::Component, Messages::kOnLayersChanged, &HandlerOne, 0);
    // Behaviour is nearer to Camera and MonoBehaviour than Component is, so they get HandlerTwo.
    // Transform is a Component but not a Behaviour and stays with HandlerOne.
    table.RegisterMessageHandler(ClassID::Behaviour, Messages::kOnLayersChanged, &HandlerTwo, 0);
    table.RegisterGenericMessageHandler(ClassID::MonoBehaviour, &Generic, &CheckNo);
    // Must come after the registrations and before the queries: this step hands the handlers down
    // to the derived classes.
    table.BuildMessageTables();

    const int layers = Messages::kOnLayersChanged.messageID;
    EXPECT_TRUE(table.HasMessageCallback(ClassID::Camera, layers));
    EXPECT_TRUE(table.HasMessageCallback(ClassID::Transform, layers));
    EXPECT_FALSE(table.HasMessageCallback(ClassID::GameObject, layers));
    MessageData data;
    // A null object will do here because the handlers ignore their Object argument.
    table.HandleMessage(nullptr, ClassID::Camera, layers, data);
    table.HandleMessage(nullptr, ClassID::Transform, layers, data);
    table.HandleMessage(nullptr, ClassID::MonoBehaviour, layers, data);  // its own slot inherited before generic
    // Camera gives 2, Transform gives 1 and MonoBehaviour gives 2. A 3 in the last place would
    // mean that the generic handler had displaced the inherited one.
    EXPECT_EQ(s_Calls, (std::vector<std::pair<int, int>>{ { 2, layers }, { 1, layers }, { 2, layers } }));

    // The generic handler fills in for kOnTriggerEnter, which has no handler of its own here, but
    // not for kOnTransformChanged. Camera is a sibling of MonoBehaviour, so it gains nothing from
    // it.
    EXPECT_TRUE(table.HasMessageCallback(ClassID::MonoBehaviour, Messages::kOnTriggerEnter.messageID));
    EXPECT_FALSE(table.HasMessageCallback(ClassID::MonoBehaviour, Messages::kOnTransformChanged.messageID));
    EXPECT_FALSE(table.HasMessageCallback(ClassID::Camera, Messages::kOnTriggerEnter.messageID));
    // The generic handler answers through its check.
    EXPECT_FALSE(table.WillHandleMessage(nullptr, ClassID::MonoBehaviour, Messages::kOnTriggerEnter.messageID));
    // HandlerTwo was registered without a check, so having a handler is enough for a yes.
    EXPECT_TRUE(table.WillHandleMessage(nullptr, ClassID::Camera, layers));
}

TEST_F(MessageRegistryTest, ABuildAfterMoreRegistrationsKeepsTheEarlierOnesAndInheritsAnew)
{
    MessageHandlerTable table;
    table.NumberMessages(GetMessageIdentifiers());
    table.RegisterMessageHandler(ClassID::Component, Messages::kOnLayersChanged, &HandlerOne, 0);
    table.BuildMessageTables();
    // The first build has already passed HandlerOne down to Behaviour and Camera. The second build
    // has to tell such inherited entries from registered ones: if it took Camera's inherited entry
    // for Camera's own, Camera would go on calling HandlerOne.
    table.RegisterMessageHandler(ClassID::Behaviour, Messages::kOnLayersChanged, &HandlerTwo, 0);
    table.RegisterMessageHandler(ClassID::Camera, Messages::kOnTransformChanged, &HandlerOne,
        MessageIdentifier::kIntParameter);
    table.BuildMessageTables();

    const int layers = Messages::kOnLayersChanged.messageID;
    EXPECT_TRUE(table.HasMessageCallback(ClassID::Transform, layers)) << "the first build's registration";
    EXPECT_TRUE(table.HasMessageCallback(ClassID::Camera, Messages::kOnTransformChanged.messageID));
    MessageData data;
    table.HandleMessage(nullptr, ClassID::Transform, layers, data);
    table.HandleMessage(nullptr, ClassID::Camera, layers, data);
    EXPECT_EQ(s_Calls, (std::vector<std::pair<int, int>>{ { 1, layers }, { 2, layers } }))
        << "the nearer base registered later wins for its heirs";
}

TEST_F(MessageRegistryTest, AParameterMismatchIsReportedForTheClassAndItsHeirsAndNeverCalled)
{
    MessageHandlerTable table;
    table.NumberMessages(GetMessageIdentifiers());
    // The message carries an int, so a handler that expects a float must not be called with it.
    table.RegisterMessageHandler(ClassID::Behaviour, Messages::kOnTransformChanged, &HandlerOne,
        MessageIdentifier::kFloatParameter);
    // Capture starts before the build because the mismatch is reported there, not at registration.
    NerraTest::LogCapture log;
    table.BuildMessageTables();
    const int id = Messages::kOnTransformChanged.messageID;
    // Each heir is reported under its own class id. In the error text the handler's parameter type
    // comes first and the message's own type second.
    for (int classID : { ClassID::Behaviour, ClassID::Camera, ClassID::MonoBehaviour })
    {
        EXPECT_FALSE(table.HasMessageCallback(classID, id)) << classID;
        EXPECT_TRUE(log.HasError(FormatString("The message: OnTransformChanged in the class with classID: %d uses a "
                                              "parameter type that is different from the message's parameter type: "
                                              "100002 != 100000.",
            classID)))
            << classID;
    }
    // The trailing space matters: without it the text would also match the error for Camera, whose
    // id is 20.
    EXPECT_FALSE(log.HasError("classID: 2 "));
}

TEST_F(MessageRegistryTest, ConflictingDefinitionsAreReportedAndTheFirstWins)
{
    // Three definitions share the name OnSample. The second differs from this one in its options
    // and the third in its script parameter type, which accounts for the two errors counted below.
    MessageIdentifier first(MessageIdentifier::Unlisted(), "OnSample", 1, MessageIdentifier::kIntParameter);
    MessageIdentifier otherOptions(MessageIdentifier::Unlisted(), "OnSample", 0, MessageIdentifier::kIntParameter);
    MessageIdentifier otherParameter(MessageIdentifier::Unlisted(), "OnSample", 1, MessageIdentifier::kIntParameter,
        "NetworkPlayer");
    // Its name sorts first, so if it were numbered it would take id 0 and shift the others. With
    // options 2 it is left out and stays at -1.
    MessageIdentifier unnumbered(MessageIdentifier::Unlisted(), "AAA", 2);
    MessageIdentifier later(MessageIdentifier::Unlisted(), "OnAnother", 0);
    MessageHandlerTable table;
    NerraTest::LogCapture log;
    table.NumberMessages({ &first, &otherOptions, &otherParameter, &unnumbered, &later });

    EXPECT_TRUE(log.HasError("There are conflicting options of the message: OnSample"));
    EXPECT_TRUE(log.HasError("There are conflicting definitions of the message: OnSample. The parameter of one "
                             "message has to be the same across all definitions of that message."));
    EXPECT_EQ(log.Count(LogType_Error), 2u);
    // Two distinct names are left: OnAnother gets 0 and OnSample gets 1. The rejected definitions
    // still receive the shared id, as otherOptions shows.
    EXPECT_EQ(table.GetMessageCount(), 2);
    EXPECT_EQ(later.messageID, 0);
    EXPECT_EQ(first.messageID, 1);
    EXPECT_EQ(otherOptions.messageID, 1);
    EXPECT_EQ(unnumbered.messageID, -1);
    EXPECT_EQ(table.MessageIDToMessageIdentifier(1).options, 1);
}

TEST_F(MessageRegistryTest, HandleMessageDeliversToOneObjectOfAHandlingClass)
{
    Nerra::GameObject* gameObject = NerraTest::NewGameObject("Single");
    NerraTest::RecordingComponent* recorder = NerraTest::AddRecorder(*gameObject);
    // Drops whatever was recorded while the object was set up, so that the size check below counts
    // just the messages sent here.
    NerraTest::ComponentEvents().clear();
    MessageData data;
    EXPECT_TRUE(recorder->HandleMessage(Messages::kOnLayersChanged, data));
    EXPECT_FALSE(gameObject->GetTransformPtr()->HandleMessage(Messages::kOnLayersChanged, data));
    // An identifier numbered -1 has no place in the table, so the call returns false and records
    // nothing.
    EXPECT_FALSE(recorder->HandleMessage(Messages::kOnDestroyedComponent, data));
    ASSERT_EQ(NerraTest::ComponentEvents().size(), 1u);
    // The recorder alone makes this true, since the Transform has just refused the same message.
    EXPECT_TRUE(gameObject->AnyComponentHandles(Messages::kOnLayersChanged));
    EXPECT_FALSE(gameObject->AnyComponentHandles(Messages::kOnBecameVisible));
    NerraTest::DeleteHierarchy(gameObject);
}

TEST_F(MessageRegistryTest, OneClassesSupportBitCanBeClearedAndSetAgainWithoutTouchingItsNeighbours)
{
    MessageHandlerTable table;
    table.NumberMessages(GetMessageIdentifiers());
    table.RegisterMessageHandler(ClassID::Behaviour, Messages::kOnLayersChanged, &HandlerOne, 0);
    // Parameter type 0 is accepted although the message carries an int, unlike the float in the
    // mismatch test.
    table.RegisterMessageHandler(ClassID::Behaviour, Messages::kOnTransformChanged, &HandlerOne, 0);
    table.BuildMessageTables();
    const int layers = Messages::kOnLayersChanged.messageID;
    const int moved = Messages::kOnTransformChanged.messageID;
    // Support is kept per class and message: clearing it on Camera must leave Behaviour, from
    // which Camera inherited the handler, as it was.
    table.SetMessageSupported(ClassID::Camera, moved, false);
    EXPECT_FALSE(table.HasMessageCallback(ClassID::Camera, moved));
    EXPECT_TRUE(table.HasMessageCallback(ClassID::Camera, layers));
    EXPECT_TRUE(table.HasMessageCallback(ClassID::Behaviour, moved));
    // Both messages were registered on Behaviour, so the next class id must give the same answer
    // for both, whatever that answer is. A clear that spilled over to the neighbour would make
    // them differ.
    EXPECT_TRUE(table.HasMessageCallback(ClassID::Camera + 1, moved) ==
                table.HasMessageCallback(ClassID::Camera + 1, layers));
    table.SetMessageSupported(ClassID::Camera, moved, true);
    EXPECT_TRUE(table.HasMessageCallback(ClassID::Camera, moved));
    // Outside the tables nothing changes and nothing is written.
    table.SetMessageSupported(-1, moved, false);
    // The two counts are one past the last valid index, the nearest values outside the tables at
    // the upper end.
    table.SetMessageSupported(table.GetClassCount(), moved, false);
    table.SetMessageSupported(ClassID::Camera, table.GetMessageCount(), false);
    EXPECT_TRUE(table.HasMessageCallback(ClassID::Camera, moved));
}
