#pragma once
// Bases of the engine's managers: those stored with each level and those stored once in the player data.

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Object.h"

class GameManager : public Object
{
public:
    static constexpr int kClassID = ClassID::GameManager;

    explicit GameManager(MemoryLabel label) : Object(label) {}
    // Empties every ManagerContext slot that points to this manager.
    ~GameManager() override;

    int GetClassID() const override { return kClassID; }

    virtual void NetworkShutdownHook() {}
    virtual void NetworkUpdateHook() {}
};

class LevelGameManager : public GameManager
{
public:
    static constexpr int kClassID = ClassID::LevelGameManager;

    explicit LevelGameManager(MemoryLabel label) : GameManager(label) {}

    int GetClassID() const override { return kClassID; }
    // The class name of the object.
    const char* GetName() const override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { GameManager::Transfer(transfer); }

    NERRA_DECLARE_OBJECT_TRANSFERS
};

class GlobalGameManager : public GameManager
{
public:
    static constexpr int kClassID = ClassID::GlobalGameManager;

    explicit GlobalGameManager(MemoryLabel label) : GameManager(label) {}

    int GetClassID() const override { return kClassID; }
    // The class name of the object.
    const char* GetName() const override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { GameManager::Transfer(transfer); }

    NERRA_DECLARE_OBJECT_TRANSFERS
};
