/*
 * Checks the two-way links between user lists and their users, and the messages sent along them.
 * An entry refers either to a node, which is in one list at a time, or to another list, which
 * holds a matching entry back; after changes, a consistency check shows whether both sides still
 * agree on their indices. The fixture installs a dispatch function that counts deliveries per
 * object in file-level maps and can unlink a receiver in the middle of a send. It empties those
 * maps before each test and removes the function afterwards.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/UserList.h"
#include "Tests/Common/ObjectModelTestSupport.h"

namespace
{
    // Checks both invariants of a list: node entries point back by index, mutual entries by back index.
    ::testing::AssertionResult ListIsConsistent(const UserList& list)
    {
        for (size_t i = 0; i < list.size(); ++i)
        {
            const UserList::Entry& entry = list.GetEntry(i);
            // A back index of -1 marks a node entry. It decides which type the target is cast to,
            // so it has to be looked at before either cast.
            if (entry.backIndex == -1)
            {
                const UserListNode* node = static_cast<const UserListNode*>(entry.target);
                if (node->GetList() != &list || node->GetIndex() != int(i))
                    return ::testing::AssertionFailure() << "node entry " << i << " does not point back";
            }
            else
            {
                const UserList* other = static_cast<const UserList*>(entry.target);
                // Comes before GetEntry, so a broken link gives a readable failure and not an
                // access past the partner's end. A negative index turns into a huge size_t and is
                // caught here too.
                if (size_t(entry.backIndex) >= other->size())
                    return ::testing::AssertionFailure() << "entry " << i << " back index out of range";
                const UserList::Entry& partner = other->GetEntry(entry.backIndex);
                // If entry 2 of this list has back index 0, then entry 0 of the partner must
                // target this list and hold 2.
                if (partner.target != &list || partner.backIndex != int(i))
                    return ::testing::AssertionFailure() << "mutual entry " << i << " does not point back";
            }
        }
        return ::testing::AssertionSuccess();
    }

    // An object with a node and a list, the way dependent objects embed them.
    struct User
    {
        User()
            : object(NerraTest::NewObject<EditorExtension>()), node(object), list(object, kMemBaseObject)
        {
        }
        // Both links are cut before the object is deleted. The users of a test are destroyed one
        // after another, so those still alive must not keep an entry for this one.
        ~User()
        {
            node.Clear();
            list.Clear();
            DeleteObject(object);
        }
        // Must stay declared before node and list: members are initialized in declaration order,
        // and both constructors take this pointer.
        Object* object;
        UserListNode node;
        UserList list;
    };

    // The dispatch function compares addresses, so tests have to send this very object.
    MessageIdentifier s_Modified(MessageIdentifier::Unlisted(), "OnDidModifyAvatar", 0);

    std::map<Object*, int> s_Delivered;
    // A receiver found here clears the given node while it handles the message. The nodes are
    // local to a test, so entries must not outlive it into the next one's sends.
    std::map<Object*, UserListNode*> s_ClearOnMessage;

    bool RecordingDispatch(Object& receiver, const MessageIdentifier& message, MessageData& data)
    {
        // A different message or one with data is refused before it is counted, so it shows up as
        // a missing delivery.
        if (&message != &s_Modified || data.type != 0 || data.data != 0)
            return false;
        ++s_Delivered[&receiver];
        auto it = s_ClearOnMessage.find(&receiver);
        if (it != s_ClearOnMessage.end())
            it->second->Clear();
        return true;
    }

    class UserListTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureObjectModel();
            s_Delivered.clear();
            s_ClearOnMessage.clear();
            SetObjectMessageDispatch(&RecordingDispatch);
        }
        void TearDown() override { SetObjectMessageDispatch(nullptr); }
    };
}

TEST_F(UserListTest, AddingANodeThatIsInAnotherListMovesIt)
{
    User avatarA, avatarB, u1, u2, u3;
    avatarA.list.AddUser(u1.node);
    avatarA.list.AddUser(u2.node);
    avatarA.list.AddUser(u3.node);
    ASSERT_TRUE(ListIsConsistent(avatarA.list));

    // The list holds u1, u2, u3 at 0, 1, 2. Adding u1 elsewhere first takes it out of here, and u3
    // must then change its stored index from 2 to 0.
    avatarB.list.AddUser(u1.node);
    EXPECT_EQ(avatarA.list.size(), 2u);
    EXPECT_EQ(avatarA.list.GetEntry(0).target, &u3.node);  // the last entry took the freed position
    EXPECT_EQ(u3.node.GetIndex(), 0);
    EXPECT_EQ(u1.node.GetList(), &avatarB.list);
    EXPECT_EQ(u1.node.GetIndex(), 0);
    EXPECT_TRUE(ListIsConsistent(avatarA.list));
    EXPECT_TRUE(ListIsConsistent(avatarB.list));

    // The list is now u3, u2, so this removes the last entry, where no other entry has to move.
    u2.node.Clear();
    EXPECT_FALSE(u2.node.IsInList());
    EXPECT_EQ(u2.node.GetIndex(), -1);
    EXPECT_EQ(avatarA.list.size(), 1u);
    EXPECT_TRUE(ListIsConsistent(avatarA.list));
}

TEST_F(UserListTest, ClearingAMutuallyLinkedListRepairsThePartners)
{
    User controller, clipA, clipB, other, n1;
    clipA.list.AddUser(n1.node);
    clipA.list.AddUser(other.list);
    controller.list.AddUser(clipA.list);
    controller.list.AddUser(clipB.list);
    clipA.list.AddUser(clipB.list);
    other.list.AddUser(controller.list);
    // A link between lists adds an entry on both sides. By now controller holds clipA, clipB,
    // other; clipA holds n1, other, controller, clipB; clipB holds controller, clipA; other holds
    // clipA, controller.
    for (UserList* list : { &controller.list, &clipA.list, &clipB.list, &other.list })
        ASSERT_TRUE(ListIsConsistent(*list));
    // The owner is found for both kinds of entry: the first one here is a list, the second a node.
    EXPECT_EQ(controller.list.GetEntryOwner(0), clipA.object);
    EXPECT_EQ(clipA.list.GetEntryOwner(0), n1.object);

    // In clipA the entry for controller sits at 2 and the one for clipB moves from 3 into its
    // place, so the back index stored in clipB must be rewritten as well.
    controller.list.Clear();
    EXPECT_EQ(controller.list.size(), 0u);
    EXPECT_EQ(clipA.list.size(), 3u);  // n1, other, clipB
    EXPECT_EQ(clipB.list.size(), 1u);
    EXPECT_EQ(other.list.size(), 1u);
    for (UserList* list : { &controller.list, &clipA.list, &clipB.list, &other.list })
        EXPECT_TRUE(ListIsConsistent(*list));

    clipA.list.Clear();
    EXPECT_FALSE(n1.node.IsInList());
    EXPECT_EQ(clipB.list.size(), 0u);
    EXPECT_EQ(other.list.size(), 0u);
}

TEST_F(UserListTest, MessagesReachEveryUserOnceEvenWhenAUserUnlinksItself)
{
    User avatar, u1, u2, u3, u4, linked;
    for (User* user : { &u1, &u2, &u3, &u4 })
        avatar.list.AddUser(user->node);
    avatar.list.AddUser(linked.list);
    // u2 drops its link while handling the message; u4 (visited first) then moves into its place.
    s_ClearOnMessage[u2.object] = &u2.node;

    avatar.list.SendMessage(s_Modified);
    for (User* user : { &u1, &u2, &u3, &u4, &linked })
        EXPECT_EQ(s_Delivered[user->object], 1) << user->object->GetInstanceID();
    // The linked list has an entry back to the avatar, but the message does not return along it.
    // count is used because operator[] would insert an entry.
    EXPECT_EQ(s_Delivered.count(avatar.object), 0u);
    EXPECT_EQ(avatar.list.size(), 4u);
    EXPECT_TRUE(ListIsConsistent(avatar.list));

    // Users that all unlink themselves.
    s_Delivered.clear();
    for (User* user : { &u1, &u3, &u4 })
        s_ClearOnMessage[user->object] = &user->node;
    avatar.list.SendMessage(s_Modified);
    for (User* user : { &u1, &u3, &u4, &linked })
        EXPECT_EQ(s_Delivered[user->object], 1);
    // Only the linked list is left, as it has no entry in s_ClearOnMessage.
    EXPECT_EQ(avatar.list.size(), 1u);
    EXPECT_TRUE(ListIsConsistent(avatar.list));
}

TEST_F(UserListTest, SendingOnAnEmptyListDoesNothing)
{
    User avatar;
    avatar.list.SendMessage(s_Modified);
    EXPECT_TRUE(s_Delivered.empty());
    avatar.list.Clear();
    EXPECT_EQ(avatar.list.size(), 0u);
}
