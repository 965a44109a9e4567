// Procedural textures and materials over the stand-in kit, driven by a generator that follows the
// processing system's contract.

#include "Kits/Substance/SubstanceKit.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"
#include "Runtime/Textures/Procedural/ProceduralTextureManagerCalls.h"
#include "Runtime/Textures/Procedural/SubstanceArchive.h"
#include "Runtime/Textures/Procedural/SubstanceLinker.h"
#include "Runtime/Textures/Procedural/SubstanceSystem.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/GfxDevice/ES2ProgramTestSupport.h"
#include "Tests/Runtime/Shaders/Prismal/ShaderTestSupport.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <string>
#include <vector>

namespace
{
    // The numbers are the package's identifiers and are unique across both graphs. The tests name
    // outputs and inputs by them: output 3 is the diffuse of graph a, output 6 that of graph b,
    // and input 2 is the tint.
    const char kPackage[] = "NSBS 1\n"
                            "graph a\n input 1 $outputsize\n input 2 tint\n output 3 diffuse\n output 4 normal\n"
                            "graph b\n input 5 $outputsize\n output 6 diffuse\n";

    // What a generator must do with the queues: link, take requests, apply their changes, render every
    // texture (a fixed pattern, or one RGBA texel everywhere when given), hand the record back.
    class TestGenerator
    {
    public:
        explicit TestGenerator(SubstanceSystem& system) : m_System(system) {}

        // Works on the calling thread until the request queue is empty, then returns. The finished
        // requests only land in m_Results; the textures change when the test calls Integrate.
        void Run(int size = 4, const uint8_t* texel = nullptr)
        {
            std::vector<ProceduralMaterial*> toLink;
            {
                // Swapping the list out keeps the linking lock short, and it is released before
                // the material mutex is taken, so the two are not held together here.
                MutexAutoLock lock(m_System.m_LinkingMutex);
                toLink.swap(m_System.m_ToLink);
            }
            {
                MutexAutoLock lock(GetProceduralMaterialMutex());
                PackSubstances(toLink);
            }
            // A material whose packing failed has no linked data and is left out, since there is
            // nothing to render it from.
            for (ProceduralMaterial* material : toLink)
                if (material->GetLinkedData() != nullptr)
                    m_System.QueueGeneration(material);
            for (;;)
            {
                SubstanceRequest* request;
                {
                    // The break below leaves this scope too, so the lock is released on the way
                    // out of the loop.
                    MutexAutoLock lock(m_System.m_RequestMutex);
                    if (m_System.m_Requests.empty())
                        break;
                    // Taken while the request lock is still held: the request leaves the queue and
                    // becomes m_InProgress in one step, and a thread holding both locks finds it
                    // in one place or the other. Locks are nested in this order, requests first,
                    // then progress.
                    MutexAutoLock progress(m_System.m_ProgressMutex);
                    request = m_System.m_InProgress = m_System.m_Requests.front();
                    m_System.m_Requests.pop_front();
                }
                // The changes travel with the request and reach the material's inputs only here,
                // before its textures are rendered.
                for (const auto& change : request->inputChanges)
                    request->material->ApplyInputValue(change.first, change.second);
                for (ProceduralTexture* texture : request->material->GetTextures())
                {
                    SubstanceImage image;
                    image.width = image.height = uint16_t(size);
                    image.mipCount = 1;
                    // Allocated with the procedural allocator because the block leaves this method
                    // inside the request's results and is not freed here. The size is width *
                    // height * 4 bytes of RGBA.
                    image.pixels = static_cast<uint8_t*>(Procedural::AllocateData(size_t(size) * size * 4));
                    // Without a texel the bytes count up from 0x10 and wrap at 256: a 4 x 4 image
                    // ends with 0x4F, an 8 x 8 one with 0x0F. With a texel, i % 4 picks its
                    // channel, so every pixel is the same.
                    for (int i = 0; i < size * size * 4; ++i)
                        image.pixels[i] = texel ? texel[i % 4] : uint8_t(0x10 + i);
                    request->results[texture] = image;
                }
                {
                    MutexAutoLock progress(m_System.m_ProgressMutex);
                    m_System.m_InProgress = nullptr;
                }
                // From here the request belongs to the result queue, and this method must not
                // touch it again.
                MutexAutoLock lock(m_System.m_ResultMutex);
                m_System.m_Results.push_back(request);
            }
            m_System.m_WakeUpFlag.store(0);
        }

    private:
        SubstanceSystem& m_System;
    };

    // A processing system made with the stand-in kit, the package and the objects a test makes of it. Started
    // once the device is current and stopped before it goes (the objects release their textures).
    class ProceduralScene
    {
    protected:
        // The order matters: the system is built on the context, and it is made the current one
        // before a test creates materials, whose requests go to it. Failures and counts of the kit
        // are global, so they are reset first.
        void StartScene()
        {
            substanceKitClearFailures();
            substanceKitResetCounts();
            // The engine's class registration installs the procedural calls, and the texture class's
            // initialisation the procedural copy for renderer instances.
            InstallProceduralTextureManagerCalls();
            // Inside this class Texture is also a method. Before :: the lookup skips functions, so
            // this still names the engine's class.
            Texture::InitializeClass();
            substanceContextInit(&m_Context);
            m_System = new SubstanceSystem(m_Context);
            SetSubstanceSystem(m_System);
            // The length leaves out the literal's terminating zero.
            m_Package = SubstanceArchive::Create(kPackage, sizeof(kPackage) - 1);
        }
        // Undoes StartScene backwards. Objects go first, newest to oldest, which deletes a
        // material before the textures Material() made for it. The package follows once no
        // material uses it, then the system, and the context it was built on goes last.
        void StopScene()
        {
            for (size_t i = m_Objects.size(); i-- > 0;)
                DeleteObject(m_Objects[i]);
            m_Objects.clear();
            DeleteObject(m_Package);
            SetSubstanceSystem(nullptr);
            delete m_System;
            substanceContextRelease(m_Context);
            substanceKitClearFailures();
        }

        // Makes a texture for one output of the package. The linked identifier starts equal to the
        // package's and differs only after linking has renamed it. The scene owns the texture
        // through m_Objects.
        ProceduralTexture* Texture(uint32_t packageUID, int format = 1)
        {
            ProceduralTexture* texture = CreateObjectFromCode<ProceduralTexture>(kMemTexture, 4);
            texture->SetPackageUID(packageUID);
            texture->SetLinkedUID(packageUID);
            texture->SetFormat(format);
            m_Objects.push_back(texture);
            return texture;
        }

        // A material of the graph with the textures and inputs given (input identifiers in the package).
        ProceduralMaterial* Material(const std::string& graph, std::vector<uint32_t> outputs,
                                     std::vector<std::pair<uint32_t, std::string>> inputs, int behavior = 2)
        {
            ProceduralMaterial* material = ProceduralMaterial::Create();
            material->SetName(("material " + graph).c_str());
            material->SetPrototypeName(graph);
            material->SetLoadingBehavior(behavior);
            material->SetPackage(m_Package);
            std::vector<ProceduralTexture*> textures;
            // Texture() adds these to m_Objects before the material is added below, and
            // StopScene's reverse order relies on that.
            for (uint32_t uid : outputs)
                textures.push_back(Texture(uid));
            material->SetTextures(textures);
            for (auto& input : inputs)
            {
                SubstanceInput made;
                made.internalIdentifier = input.first;
                made.name = input.second;
                // A type 0 input keeps its fraction, as ClampAndEnumerations shows, so the tests
                // can send 0.5 and read 0.5 back.
                made.internalType = 0;
                material->GetInputs().push_back(made);
            }
            // Made without textures it was marked invalid; a read would have cleared the flags.
            material->SetFlags(0);
            // Comes after the package, textures and inputs are set, so the references it resolves
            // are all in place.
            material->ResolveReferences(false);
            m_Objects.push_back(material);
            return material;
        }

        // Puts finished requests without any images straight into the result queue, for tests that
        // only count records. No lock is taken, so no generator thread may be running. The queue
        // owns the requests.
        void AddFinished(ProceduralMaterial* material, int count)
        {
            for (int i = 0; i < count; ++i)
            {
                auto* request = new SubstanceRequest();
                request->material = material;
                m_System->m_Results.push_back(request);
            }
        }

        SubstanceContext* m_Context = nullptr;
        // Stays null until StartScene has run; the drawing fixture's TearDown uses that to tell
        // whether there is a scene to stop.
        SubstanceSystem* m_System = nullptr;
        SubstanceArchive* m_Package = nullptr;
        // What StopScene deletes. A test that receives an object made elsewhere, such as a
        // renderer's copy or the textures that copy creates, must add it here itself.
        std::vector<Object*> m_Objects;
    };

    // The scene over a device that records the uploads.
    class ProceduralTest : public ::testing::Test, public NerraTest::TextureDeviceFixture, public ProceduralScene
    {
    protected:
        // The device fixture is a base class, so it is complete before this body runs and is
        // destroyed only after the destructor's body. The scene therefore lives entirely within
        // the device's lifetime.
        ProceduralTest() : TextureDeviceFixture(false) { StartScene(); }
        ~ProceduralTest() override { StopScene(); }
    };

    TEST_F(ProceduralTest, MaterialsOfOnePackageShareLinkedData)
    {
        // Two graphs of one package: pushed once, one record counted twice.
        ProceduralMaterial* a = Material("a", {3}, {{1, "$outputsize"}, {2, "tint"}});
        ProceduralMaterial* b = Material("b", {6}, {{5, "$outputsize"}});
        PackSubstances({a, b});
        EXPECT_EQ(substanceKitCallCount("substanceLinkerHandlePushAssemblyMemory"), 1);
        ASSERT_NE(a->GetLinkedData(), nullptr);
        EXPECT_EQ(a->GetLinkedData(), b->GetLinkedData());
        EXPECT_EQ(a->GetLinkedData()->count, 2);
        EXPECT_FALSE(a->HasFlag(ProceduralMaterial::kInvalid));
        // The mark is taken back once packing is over, so the same package can be pushed again in
        // a later batch, as happens below.
        EXPECT_FALSE(m_Package->m_Pushed);
        // Giving up one share only lowers the count from 2 to 1. The handle must stay alive for
        // the other material.
        a->ReleaseLinkedData();
        EXPECT_EQ(b->GetLinkedData()->count, 1);
        EXPECT_NE(b->GetLinkedData()->handle, nullptr);

        // Two materials of one graph: pushed twice; the second copy's identifiers are renamed.
        substanceKitResetCounts();
        // Both start with output 3 and inputs 1 and 2, which would clash inside one linked handle.
        // That is why the package has to go in twice with one copy renamed.
        ProceduralMaterial* c = Material("a", {3}, {{1, "$outputsize"}, {2, "tint"}});
        ProceduralMaterial* d = Material("a", {3}, {{1, "$outputsize"}, {2, "tint"}});
        PackSubstances({c, d});
        EXPECT_EQ(substanceKitCallCount("substanceLinkerHandlePushAssemblyMemory"), 2);
        ASSERT_NE(c->GetLinkedData(), nullptr);
        EXPECT_EQ(c->GetLinkedData(), d->GetLinkedData());
        EXPECT_NE(c->GetInputs()[1].linkedIdentifier, d->GetInputs()[1].linkedIdentifier);
        // Different indices mean that setting the tint of one material cannot change the other,
        // although both share a handle. Index 1 is the tint, the second input given.
        EXPECT_NE(c->GetInputs()[1].internalIndex, d->GetInputs()[1].internalIndex);
        EXPECT_NE(c->GetTextures()[0]->GetLinkedUID(), d->GetTextures()[0]->GetLinkedUID());
    }

    TEST_F(ProceduralTest, GenerationReplacesThePlaceholder)
    {
        ProceduralMaterial* material = Material("a", {3, 4}, {{2, "tint"}});
        ProceduralTexture* texture = material->GetTextures()[0];
        const NerraTest::TextureUpload* placeholder = LastUploadOf(texture->GetTextureID());
        ASSERT_NE(placeholder, nullptr);
        EXPECT_EQ(placeholder->format, kTexFormatARGB32);
        // One texel in A, R, G, B order: opaque blue. The drawing tests expect the same colour as
        // 0, 0, 255, 255 in RGBA.
        EXPECT_EQ(placeholder->data, (std::vector<uint8_t>{0xFF, 0x00, 0x00, 0xFF}));
        EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kPlaceholder);

        material->RequestGeneration();   // not linked yet: queued for linking
        EXPECT_EQ(m_System->m_ToLink.size(), 1u);
        TestGenerator generator(*m_System);
        // One run both links the material and serves the request that linking leads to. The
        // textures still show the placeholder until Integrate below.
        generator.Run();
        m_System->Integrate(false);
        EXPECT_TRUE(m_System->IsIdle());
        const NerraTest::TextureUpload* generated = LastUploadOf(texture->GetTextureID());
        ASSERT_NE(generated, nullptr);
        EXPECT_EQ(generated->width, 4);
        EXPECT_EQ(generated->format, kTexFormatRGBA32);
        // Flags 1 mean the texture was created by this upload: the 4 x 4 RGBA32 image cannot
        // refill the one-texel ARGB32 placeholder.
        EXPECT_EQ(generated->flags, 1u);
        EXPECT_EQ(generated->data[0], 0x10);
        EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kGenerated);

        // The same size again refills with flags 0; another size re-creates.
        material->RequestGeneration();
        // The material is linked by now, so its request goes straight to the request queue and the
        // linking step finds nothing to do.
        generator.Run();
        m_System->Integrate(false);
        EXPECT_EQ(LastUploadOf(texture->GetTextureID())->flags, 0u);
        material->RequestGeneration();
        generator.Run(8);
        m_System->Integrate(false);
        EXPECT_EQ(LastUploadOf(texture->GetTextureID())->flags, 1u);
        EXPECT_EQ(LastUploadOf(texture->GetTextureID())->mipCount, 1);
    }

    TEST_F(ProceduralTest, IntegrationIsBoundedPerCall)
    {
        ProceduralMaterial* material = Material("a", {3}, {});
        AddFinished(material, 45);
        // One call takes 41 of the 45 records and leaves 4 for the next, so a long backlog is
        // spread over several calls. The requests carry no images, so only the queue's length is
        // observed.
        m_System->Integrate(false);
        EXPECT_EQ(m_System->m_Results.size(), 4u);
        m_System->Integrate(false);
        EXPECT_TRUE(m_System->m_Results.empty());
    }

    TEST_F(ProceduralTest, RemovalDropsEveryRecordOnce)
    {
        ProceduralMaterial* material = Material("a", {3}, {});
        ProceduralMaterial* other = Material("b", {6}, {});
        AddFinished(material, 2);
        AddFinished(other, 1);
        m_System->QueueForLinking(material);
        // Of the three results the two of this material go and the other material's stays. Its
        // entry in the linking queue goes as well, so no queue still points to it.
        m_System->RemoveMaterial(material);
        EXPECT_EQ(m_System->m_Results.size(), 1u);
        EXPECT_TRUE(m_System->m_ToLink.empty());
        EXPECT_TRUE(material->HasFlag(ProceduralMaterial::kRemoved));
        AddFinished(material, 1);
        m_System->RemoveMaterial(material);   // removed already: nothing happens
        EXPECT_EQ(m_System->m_Results.size(), 2u);
        // The material is marked removed, so a further removal would leave this record in the
        // queue with a pointer to a deleted material once the scene stops. AddFinished appends, so
        // it is the last one.
        delete m_System->m_Results.back();
        m_System->m_Results.pop_back();
    }

    TEST_F(ProceduralTest, ParkedChangesNeedARequest)
    {
        ProceduralMaterial* material = Material("a", {3}, {{2, "tint"}});
        // Packing directly links the material without a generator. An input change on a linked
        // material is then parked instead of applied.
        PackSubstances({material});
        ASSERT_NE(material->GetLinkedData(), nullptr);
        const float red[4] = {0.5f, 0, 0, 0};
        material->SetInputValue("tint", red);
        EXPECT_EQ(m_System->m_Parked.size(), 1u);
        // No request came to collect the change, so integration drops it and the input keeps its
        // 0.
        m_System->Integrate(false);
        EXPECT_TRUE(m_System->m_Parked.empty());
        EXPECT_EQ(material->GetInputs()[0].value.scalar[0], 0.0f);

        material->SetInputValue("tint", red);
        // The request takes the parked change along. The input itself still changes only when the
        // generator applies it, hence the check after Run.
        material->RequestGeneration();
        EXPECT_TRUE(m_System->m_Parked.empty());
        ASSERT_EQ(m_System->m_Requests.size(), 1u);
        TestGenerator(*m_System).Run();
        EXPECT_EQ(material->GetInputs()[0].value.scalar[0], 0.5f);

        // Waiting for linking: applied at once, nothing parked.
        ProceduralMaterial* waiting = Material("a", {3}, {{2, "tint"}});
        m_System->QueueForLinking(waiting);
        waiting->SetInputValue("tint", red);
        EXPECT_EQ(waiting->GetInputs()[0].value.scalar[0], 0.5f);
        EXPECT_TRUE(m_System->m_Parked.empty());
    }

    TEST_F(ProceduralTest, OutputSizeRelinksOnceWhenFixed)
    {
        ProceduralMaterial* material = Material("a", {3}, {{1, "$outputsize"}, {2, "tint"}});
        // Set before packing, because it decides whether linking builds the output size into the
        // data or leaves it as an input.
        material->SetFlag(ProceduralMaterial::kFixedOutputSize);
        PackSubstances({material});
        ASSERT_NE(material->GetLinkedData(), nullptr);
        // Fixed into the linked data: the generation handle does not expose it, yet the material links.
        EXPECT_EQ(material->GetInputs()[0].internalIndex, ~0u);
        substanceKitResetCounts();
        // Sending a value for a fixed size needs the input back, so the material is linked once
        // more even though the value is the same. The flag is cleared by that, and the input gets
        // a real index.
        material->ApplyInputValue("$outputsize", material->GetInputs()[0].value);   // unchanged
        EXPECT_EQ(substanceKitCallCount("substanceLinkerHandleLink"), 1);
        EXPECT_FALSE(material->HasFlag(ProceduralMaterial::kFixedOutputSize));
        ASSERT_NE(material->GetLinkedData(), nullptr);
        EXPECT_NE(material->GetInputs()[0].internalIndex, ~0u);
        // The size is an ordinary input now. Even a different value leaves the link count at 1.
        material->ApplyInputValue("$outputsize", SubstanceValue{{9, 9, 0, 0}, {}});
        EXPECT_EQ(substanceKitCallCount("substanceLinkerHandleLink"), 1);
    }

    TEST_F(ProceduralTest, FailedLinkLeavesThePackageLinkable)
    {
        NerraTest::LogCapture log;
        ProceduralMaterial* first = Material("a", {3}, {{2, "tint"}});
        // Makes the kit's link call answer with error 9, after the package has already been
        // pushed.
        substanceKitSetFailure("substanceLinkerHandleLink", 9);
        PackSubstances({first});
        EXPECT_TRUE(first->HasFlag(ProceduralMaterial::kInvalid));
        EXPECT_TRUE(log.HasError("Failed to pack substances (substanceLinkerHandleLink)"));
        // The push mark is taken back on failure too. If it stayed set, the second material below
        // could not count on its package being pushed again.
        EXPECT_FALSE(m_Package->m_Pushed);
        // The failure must be lifted before the next packing, which is expected to succeed on the
        // same package.
        substanceKitClearFailures();
        ProceduralMaterial* second = Material("b", {6}, {});
        PackSubstances({second});
        EXPECT_NE(second->GetLinkedData(), nullptr);
        // Invalid materials are never queued.
        first->RequestGeneration();
        EXPECT_TRUE(m_System->m_ToLink.empty());
    }

    TEST_F(ProceduralTest, EveryKitFailureInvalidatesWithItsText)
    {
        struct Case
        {
            const char* call;
            const char* text;
        };
        // Each entry pairs a kit call with the text its failure must log. Several calls share one
        // text, and only the ShuffleOutputs message carries the error number, the 7 injected
        // below.
        const Case cases[] = {
            {"substanceLinkerContextInit", "Failed to initialize substance linker"},
            {"substanceLinkerContextSetCallback", "Failed to initialize substance linker"},
            {"substanceLinkerHandleInit", "Failed to initialize substance linker"},
            {"substanceLinkerHandlePushAssemblyMemory",
             "Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)"},
            {"substanceLinkerHandleCreateOutputEx", "Failed to pack substance (ShuffleOutputs, 7)"},
            {"substanceLinkerHandleSelectOutputs", "Failed to pack substances (substanceLinkerHandleSelectOutputs)"},
            {"substanceLinkerHandleLink", "Failed to pack substances (substanceLinkerHandleLink)"},
            {"substanceHandleInit", "Failed to pack substances (substanceHandleInit)"},
            {"substanceHandleGetInputDesc", "Failed to pack substances (SubstanceInputDesc)"},
        };
        for (const Case& c : cases)
        {
            NerraTest::LogCapture log;
            // A new material for each case, since a failed one stays invalid. The new log likewise
            // keeps an earlier message from matching.
            ProceduralMaterial* material = Material("a", {3}, {{2, "tint"}});
            substanceKitSetFailure(c.call, 7);
            PackSubstances({material});
            substanceKitClearFailures();
            EXPECT_TRUE(material->HasFlag(ProceduralMaterial::kInvalid)) << c.call;
            EXPECT_TRUE(log.HasError(c.text)) << c.call;
            EXPECT_EQ(material->GetLinkedData(), nullptr) << c.call;
            // All cases use the same package, so a mark left behind by one failure would spoil the
            // cases after it.
            EXPECT_FALSE(m_Package->m_Pushed) << c.call;
        }
    }

    TEST_F(ProceduralTest, ClampAndEnumerations)
    {
        struct Case
        {
            int internalType;
            uint32_t flags;
            float minimum, maximum, given, expected;
        };
        // Type 4 is rounded to the nearest whole number with or without the clamp flag: 2.4 gives
        // 2, 2.5 gives 3, and 7.6 ends at the maximum 5. Type 0 is limited only with the flag, so
        // 1.7 passes without it. Type 5 is left alone even with the flag, so 9 stays 9.
        const Case cases[] = {
            {4, SubstanceInput::kClamp, 0, 5, 7.6f, 5.0f},
            {4, 0, 0, 5, 2.4f, 2.0f},
            {4, 0, 0, 5, 2.5f, 3.0f},
            {0, SubstanceInput::kClamp, 0, 1, -0.5f, 0.0f},
            {0, 0, 0, 1, 1.7f, 1.7f},
            {5, SubstanceInput::kClamp, 0, 1, 9.0f, 9.0f},
        };
        for (const Case& c : cases)
        {
            SubstanceInput input;
            input.internalType = c.internalType;
            input.flags = c.flags;
            input.minimum = c.minimum;
            input.maximum = c.maximum;
            SubstanceValue value{{c.given, 0, 0, 0}, {}};
            // Changes the value in place; the input only supplies type, flags and limits.
            ClampInputValue(input, value);
            EXPECT_EQ(value.scalar[0], c.expected) << c.internalType << " " << c.given;
        }
        SubstanceInput choice;
        choice.type = SubstanceInput::kTypeEnum;
        choice.enumValues = {{3, "three"}, {8, "eight"}};
        // 8 is in the list and stays. 5 is not, and becomes 3, which is both the first entry and
        // the nearest one.
        SubstanceValue kept{{8, 0, 0, 0}, {}}, replaced{{5, 0, 0, 0}, {}};
        ClampInputValue(choice, kept);
        ClampInputValue(choice, replaced);
        EXPECT_EQ(kept.scalar[0], 8.0f);
        EXPECT_EQ(replaced.scalar[0], 3.0f);
    }

    TEST_F(ProceduralTest, TimeIsSentAtTheAnimationRate)
    {
        ProceduralMaterial* material = Material("a", {3}, {{2, "$time"}});
        // Not linked: every "$time" sent is applied at once, so the input shows what was sent.
        const struct
        {
            float time;
            // Time 0.01 is too early and the input stays 0; 0.05 is sent; 0.08 is only 0.03 later
            // and is held back; 0.1 is 0.05 later and is sent. At 0.02 the time has run backwards,
            // which is sent at once rather than waiting to pass 0.1 again.
            float sent;
        } steps[] = {{0.01f, 0.0f}, {0.05f, 0.05f}, {0.08f, 0.05f}, {0.1f, 0.1f}, {0.02f, 0.02f}};
        for (const auto& step : steps)
        {
            material->UpdateAnimation(step.time);
            EXPECT_EQ(material->GetInputs()[0].value.scalar[0], step.sent) << step.time;
        }
        // A rate of 0 stops the updates: even a jump to 5 leaves the last value, 0.02.
        material->SetAnimationUpdateRate(0);
        material->UpdateAnimation(5.0f);
        EXPECT_EQ(material->GetInputs()[0].value.scalar[0], 0.02f);
    }

    TEST_F(ProceduralTest, TransfersRoundTrip)
    {
        // The empty graph name leaves the prototype name empty, so that writing the material has
        // to fill it from the object's name, "material ".
        ProceduralMaterial* material = Material("", {3}, {{2, "tint"}});
        // Three flags with different fates: kInputChangedAtLoad is gone after the write,
        // kClearedOnRead survives the write but not the read, and kReadable survives both.
        material->SetFlags(ProceduralMaterial::kClearedOnRead | ProceduralMaterial::kInputChangedAtLoad |
                           ProceduralMaterial::kReadable);
        material->GetInputs()[0].enumValues = {{1, "one"}};
        material->GetInputs()[0].alteredTexturesUID = {3};
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToBuffer(*material, bytes);
        EXPECT_EQ(material->GetFlags(), ProceduralMaterial::kClearedOnRead | ProceduralMaterial::kReadable);
        EXPECT_EQ(material->GetPrototypeName(), "material ");
        ProceduralMaterial* read = ProceduralMaterial::Create();
        m_Objects.push_back(read);
        ReadObjectFromBuffer(*read, bytes);
        EXPECT_EQ(read->GetFlags(), ProceduralMaterial::kReadable);
        EXPECT_EQ(read->GetPrototypeName(), "material ");
        ASSERT_EQ(read->GetInputs().size(), 1u);
        EXPECT_EQ(read->GetInputs()[0].name, "tint");
        EXPECT_EQ(read->GetInputs()[0].enumValues[0].text, "one");
        EXPECT_EQ(read->GetInputs()[0].alteredTexturesUID.count(3), 1u);
        // The buffer is read back while the texture still lives, so the reference must resolve to
        // the same instance.
        EXPECT_EQ(read->GetTextureReferences()[0].instanceID, material->GetTextureReferences()[0].instanceID);

        ProceduralTexture* texture = material->GetTextures()[0];
        texture->SetFormat(7);
        texture->SetAlphaSource(2);
        const uint8_t pixels[4] = {1, 2, 3, 4};
        texture->SetBakedData(pixels, 4, TextureParameters{1, 1, 1, kTexFormatRGBA32});
        dynamic_array<uint8_t> textureBytes(kMemTempAlloc);
        WriteObjectToBuffer(*texture, textureBytes);
        // Made with identifier 0, so the 3 expected below can only come from the buffer.
        ProceduralTexture* readTexture = Texture(0);
        ReadObjectFromBuffer(*readTexture, textureBytes);
        // Straight after the read the format answers 0. UpdateFormat is needed before the texture
        // takes on PVRTC_RGBA4, the result of the 7 set above.
        EXPECT_EQ(readTexture->GetFormat(), 0);
        readTexture->UpdateFormat();
        EXPECT_EQ(readTexture->GetTextureFormat(), kTexFormatPVRTC_RGBA4);
        EXPECT_EQ(readTexture->GetPackageUID(), 3u);
        EXPECT_EQ(readTexture->GetAlphaSource(), 2);
        EXPECT_EQ(readTexture->GetBakedData().size(), 4u);
        // The link back to the material is not part of the texture's data, so a texture read on
        // its own has none.
        EXPECT_EQ(readTexture->GetMaterial(), nullptr);
    }

    TEST_F(ProceduralTest, RendererInstanceIsAProceduralCopy)
    {
        ProceduralMaterial* material = Material("a", {3}, {{2, "tint"}});
        Nerra::Material* copy = Nerra::GetInstantiatedMaterial(material, m_Package, true);
        ASSERT_NE(copy, nullptr);
        m_Objects.push_back(copy);
        // Checked before the cast below, which is unchecked: a plain Material here would make
        // every later access invalid.
        ASSERT_EQ(copy->GetClassID(), ProceduralMaterial::kClassID);
        auto* procedural = static_cast<ProceduralMaterial*>(copy);
        EXPECT_TRUE(procedural->HasFlag(ProceduralMaterial::kRebuildTextures));
        EXPECT_TRUE(procedural->HasFlag(ProceduralMaterial::kPackageOwnsLinkedData));
        EXPECT_EQ(std::string(copy->GetName()), "material a (Instance)");
        // Its first request gives it textures of its own.
        ProceduralTexture* shared = procedural->GetTextures()[0];
        procedural->RequestGeneration();
        ASSERT_EQ(procedural->GetTextures().size(), 1u);
        ProceduralTexture* own = procedural->GetTextures()[0];
        EXPECT_NE(own, shared);
        // The copy made this texture itself, without the scene's Texture(), so it has to be added
        // by hand.
        m_Objects.push_back(own);
        EXPECT_EQ(own->GetMaterial(), procedural);
        // The new texture remembers the id of the one it takes over from, which is what identifies
        // the material slots to switch.
        EXPECT_EQ(own->GetReplacedTextureID(), shared->GetTextureID());
        EXPECT_EQ(m_System->m_ToLink.size(), 1u);
    }

    TEST_F(ProceduralTest, DeviceReloadRegeneratesGeneratedTextures)
    {
        ProceduralMaterial* material = Material("a", {3}, {});
        material->RequestGeneration();
        TestGenerator(*m_System).Run();
        m_System->Integrate(false);
        ProceduralTexture* texture = material->GetTextures()[0];
        ASSERT_EQ(texture->GetUploadState(), ProceduralTexture::kGenerated);
        // Uploads so far, the placeholder's included. Only an upload made by the reload can raise
        // the count.
        const size_t before = UploadsOf(texture->GetTextureID());
        // The reload waits for the batch: a generator thread serves it meanwhile.
        std::atomic<bool> stop{false};
        // ReloadAllTextures blocks this thread until the regenerated textures are ready, so
        // without a second thread running the generator it would not return. The worker polls,
        // because a request may arrive at any moment during the reload.
        std::thread worker([&] {
            while (!stop.load())
            {
                TestGenerator(*m_System).Run();
                Thread::Sleep(0.001);
            }
        });
        Texture::ReloadAllTextures(true, true, false);
        // Set only after the reload has returned. The join comes before the checks, so nothing
        // else touches the system or its queues while they run.
        stop.store(true);
        worker.join();
        EXPECT_TRUE(m_System->IsBatchDone());
        EXPECT_GT(UploadsOf(texture->GetTextureID()), before);
        // The size is unchanged, but the texture is created again instead of refilled.
        EXPECT_EQ(LastUploadOf(texture->GetTextureID())->flags, 1u);
    }

    TEST_F(ProceduralTest, BakedDataIsNeverReadPastItsBytes)
    {
        NerraTest::LogCapture log;
        ProceduralTexture* texture = Texture(3);
        const uint8_t pixels[4] = {1, 2, 3, 4};
        // Parameters claiming 4 x 4 pixels over 4 bytes, as a damaged file may hold them.
        texture->SetBakedData(pixels, 4, TextureParameters{4, 4, 1, kTexFormatRGBA32});
        // Forgets the uploads recorded so far, such as the placeholder's, so that an empty list
        // proves the upload was refused.
        Clear();
        texture->UploadBakedData();
        EXPECT_TRUE(Uploads().empty());
        EXPECT_TRUE(log.HasError("baked data is smaller than its parameters"));
        EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kPlaceholder);
        // Matching data uploads and is then dropped; the next upload reads the file again.
        texture->SetBakedData(pixels, 4, TextureParameters{1, 1, 1, kTexFormatRGBA32});
        // 1 x 1 RGBA32 needs exactly the 4 bytes held. The upload succeeds after the earlier
        // refusal, so a refusal does not lock the texture.
        texture->UploadBakedData();
        EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kBaked);
        EXPECT_TRUE(texture->GetBakedData().empty());
        ASSERT_FALSE(Uploads().empty());
        EXPECT_EQ(Uploads().back().data, (std::vector<uint8_t>{1, 2, 3, 4}));
    }

    // The scene on the real ES 2 device: materials of the built-in diffuse shader drawn with the materials'
    // quad, their main texture a procedural output.
    class ProceduralDrawTest : public NerraTest::ES2ProgramTest, public ProceduralScene
    {
    protected:
        void SetUp() override
        {
            RegisterProceduralClasses();
            ES2ProgramTest::SetUp();
            // A fatal failure only leaves the base class's SetUp, not this one. Without the check
            // the scene would be started on a device that is not there.
            if (HasFatalFailure())
                return;
            Nerra::Material::InitializeClass();
            StartScene();
            diffuse = NerraTest::MakeObject<Shader>();
            ASSERT_TRUE(diffuse->SetScriptText(NerraTest::BuiltinShaderSource("Diffuse.shader")));
        }
        void TearDown() override
        {
            // SetUp may have returned before the scene was started; then there is nothing to stop.
            if (m_System != nullptr)
                StopScene();
            // Released after the scene's materials, which draw with it, and while the device still
            // exists.
            diffuse.reset();
            Nerra::Material::CleanupClass();
            ES2ProgramTest::TearDown();
        }

        // As an engine that ships the two classes registers them (the player does not): a material's saved
        // reference resolves to a procedural texture only then.
        static void RegisterProceduralClasses()
        {
            NerraTest::EnsureObjectModel();
            // Registration lasts for the whole process while SetUp runs for every test, so only
            // the first call registers the two classes.
            if (Object::FindClassRecord(ProceduralTexture::kClassID) != nullptr)
                return;
            Object::RegisterClass(ProceduralMaterial::kClassID, ClassID::Material, "ProceduralMaterial",
                                  int(sizeof(ProceduralMaterial)), &ProduceObjectOfClass<ProceduralMaterial>, false);
            Object::RegisterClass(ProceduralTexture::kClassID, ClassID::Texture, "ProceduralTexture",
                                  int(sizeof(ProceduralTexture)), &ProduceObjectOfClass<ProceduralTexture>, false);
            // Rebuilds the derivation matrix with them.
            CallRegisterClassCallbacks();
        }

        // Draws the material over the target; its centre pixel, RGBA.
        std::vector<uint8_t> Draw(Nerra::Material& material)
        {
            // The material's first pass is set through the callback, so the quad is drawn with the
            // state and textures the material holds at that moment.
            return NerraTest::DrawPassQuad(*device, [&] { return material.SetPass(0); });
        }

        NerraTest::ObjectPtr<Shader> diffuse;
    };

    TEST_F(ProceduralDrawTest, DrawnMaterialShowsThePlaceholderThenTheGeneratedPixels)
    {
        const int mainTex = InternPropertyName("_MainTex");
        ProceduralMaterial* material = Material("a", {3, 4}, {{2, "tint"}});
        material->SetShader(diffuse.get());
        ProceduralTexture* texture = material->GetTextures()[0];
        // Stores the texture as a saved reference, which is why the classes had to be registered
        // in SetUp.
        material->SetTexture(mainTex, texture);

        std::vector<uint8_t> pixel = Draw(*material);
        EXPECT_TRUE(NerraTest::NearRGBA(pixel, 0, 0, 255, 255)) << NerraTest::RGBAText(pixel);

        // Generated and integrated: the same material draws the generated texels.
        const uint8_t green[4] = {0x20, 0xC0, 0x40, 0xFF};
        material->RequestGeneration();
        TestGenerator generator(*m_System);
        // With every texel alike, the centre pixel shows this colour however the texture is
        // filtered.
        generator.Run(4, green);
        m_System->Integrate(false);
        ASSERT_EQ(texture->GetUploadState(), ProceduralTexture::kGenerated);
        pixel = Draw(*material);
        EXPECT_TRUE(NerraTest::NearRGBA(pixel, 0x20, 0xC0, 0x40, 0xFF)) << NerraTest::RGBAText(pixel);

        // A new size re-creates the texture; the material keeps drawing what was generated last.
        const uint8_t orange[4] = {0xF0, 0x80, 0x10, 0xFF};
        material->RequestGeneration();
        // Nothing sets the material's texture again after this: its slot has to follow the texture
        // through being re-created at 8 x 8.
        generator.Run(8, orange);
        m_System->Integrate(false);
        pixel = Draw(*material);
        EXPECT_TRUE(NerraTest::NearRGBA(pixel, 0xF0, 0x80, 0x10, 0xFF)) << NerraTest::RGBAText(pixel);
    }

    TEST_F(ProceduralDrawTest, RendererInstanceDrawsItsOwnGeneratedTexture)
    {
        const int mainTex = InternPropertyName("_MainTex");
        ProceduralMaterial* shared = Material("a", {3}, {{2, "tint"}});
        shared->SetShader(diffuse.get());
        shared->SetTexture(mainTex, shared->GetTextures()[0]);
        Nerra::Material* copy = Nerra::GetInstantiatedMaterial(shared, m_Package, true);
        ASSERT_NE(copy, nullptr);
        m_Objects.push_back(copy);
        auto* instance = static_cast<ProceduralMaterial*>(copy);
        // The copy has made no request yet and still uses the shared texture, so it shows the blue
        // placeholder.
        std::vector<uint8_t> pixel = Draw(*instance);
        EXPECT_TRUE(NerraTest::NearRGBA(pixel, 0, 0, 255, 255)) << NerraTest::RGBAText(pixel);

        // Its first request gives it textures of its own, put into the slots the shared ones held.
        instance->RequestGeneration();
        // The request has already replaced the texture in the copy's list, and the new one has to
        // be deleted with the scene.
        m_Objects.push_back(instance->GetTextures()[0]);
        const uint8_t green[4] = {0x20, 0xC0, 0x40, 0xFF};
        TestGenerator(*m_System).Run(4, green);
        m_System->Integrate(false);
        pixel = Draw(*instance);
        EXPECT_TRUE(NerraTest::NearRGBA(pixel, 0x20, 0xC0, 0x40, 0xFF)) << NerraTest::RGBAText(pixel);
        // The shared material still draws its placeholder.
        pixel = Draw(*shared);
        EXPECT_TRUE(NerraTest::NearRGBA(pixel, 0, 0, 255, 255)) << NerraTest::RGBAText(pixel);
    }

    TEST(ProceduralWithoutSystem, RequestsDoNothing)
    {
        NerraTest::EnsureObjectModel();
        // Holds whatever ran before, because StopScene resets the current system to null.
        ASSERT_EQ(GetSubstanceSystem(), nullptr);
        ProceduralMaterial* material = ProceduralMaterial::Create();
        EXPECT_EQ(material->GetBatchNumber(), 0);
        EXPECT_TRUE(material->HasFlag(ProceduralMaterial::kInvalid));   // no textures
        material->RequestGeneration();
        const float values[4] = {1, 0, 0, 0};
        material->SetInputValue("$time", values);
        // With no system there is no generator to wait for, so the call has to return at once
        // instead of waiting for a batch.
        ReloadProceduralMaterials(true, true);
        // There is no scene to own the material, so the test deletes it itself. This also covers
        // deletion without a system.
        DeleteObject(material);
    }
}
