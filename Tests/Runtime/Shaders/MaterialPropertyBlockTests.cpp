/*
 * Exercises a block of shader property overrides, kept as a list of descriptors that point by
 * offset into one flat buffer of floats. Replace calls look for an entry of the same name and
 * overwrite it if the shape fits, Add calls append without looking, and Find calls match on name
 * and shape together. Further tests cover the conversion of colours on the way in and out, the
 * thread-shared reference count that ends the block's life, and copying between blocks. The colour
 * tests depend on the player settings and the graphics caps, which are shared state.
 */
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Common/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
    const char* const kMismatch = "The material property is different from already stored property.";

    // Copies the words so that they can be compared with ==. A property that was not found becomes
    // an empty vector, so the comparison fails instead of reading through null.
    std::vector<float> Words(const float* found, int count)
    {
        return found ? std::vector<float>(found, found + count) : std::vector<float>();
    }
}

TEST(MaterialPropertyBlockTest, ColourConversionIsPiecewiseAndKeepsAlpha)
{
    // The rows touch each piece of the curve: 0.04045 is the end of the straight part, 0.5 lies on
    // the offset power, and 2.0 gives 2 to the power 2.4, about 5.278, so values above 1 are
    // neither clamped nor offset.
    struct Case
    {
        float gamma, linear;
    } const cases[] = {
        {0.0f, 0.0f}, {0.04045f, 0.04045f / 12.92f}, {0.5f, 0.21404114f}, {1.0f, 1.0f}, {2.0f, 5.2780316f},
    };
    for (const Case& c : cases)
    {
        EXPECT_NEAR(GammaToLinearSpace(c.gamma), c.linear, 1e-5f) << c.gamma;
        EXPECT_NEAR(LinearToGammaSpace(c.linear), c.gamma, 1e-4f) << c.gamma;
    }
    // Going back to gamma, negative input is cut to 0 and small values such as 0.003 use the
    // straight part.
    EXPECT_EQ(LinearToGammaSpace(-1.0f), 0.0f);
    EXPECT_FLOAT_EQ(LinearToGammaSpace(0.003f), 12.92f * 0.003f);
    const ColorRGBAf converted = GammaToLinearSpace(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_NEAR(converted.r, 0.214f, 1e-3f);
    EXPECT_EQ(converted.a, 0.5f);
    // Index 3 is alpha and is returned as given; index 2 is a colour channel and is converted.
    EXPECT_EQ(GammaToLinearSpaceComponent(3, 0.5f), 0.5f);
    EXPECT_NEAR(GammaToLinearSpaceComponent(2, 0.5f), 0.214f, 1e-3f);
}

TEST(MaterialPropertyBlockTest, ReplaceOperationsOverwriteAddOrRefuseAnotherShape)
{
    NerraTest::LogCapture log;
    MaterialPropertyBlock block;

    block.ReplaceFloat(1, 2.0f);
    block.ReplaceFloat(1, 3.0f);
    ASSERT_EQ(block.GetProperties().size(), 1u);
    EXPECT_EQ(Words(block.FindFloat(1), 1), std::vector<float>({3.0f}));

    const float vector[4] = {1, 2, 3, 4};
    // Name 1 already holds a single float, so four words do not fit its slot: the call logs an
    // error and leaves the stored 3.0 alone.
    block.ReplaceVector(1, vector);
    EXPECT_TRUE(log.HasError(kMismatch));
    EXPECT_EQ(log.Count(LogType_Error), 1u);
    EXPECT_EQ(Words(block.FindFloat(1), 1), std::vector<float>({3.0f}));
    EXPECT_EQ(block.FindVector(1), nullptr);

    // A component written to a name not yet stored creates the whole vector with zeros elsewhere,
    // {0, 0, 5, 0}. On an existing vector just that component changes, as {9, 2, 3, 4} shows
    // below.
    block.ReplaceComponent(2, 5.0f, 4, 2);
    EXPECT_EQ(Words(block.FindVector(2), 4), std::vector<float>({0, 0, 5, 0}));
    block.ReplaceVector(2, vector);
    block.ReplaceComponent(2, 9.0f, 4, 0);
    EXPECT_EQ(Words(block.FindVector(2), 4), std::vector<float>({9, 2, 3, 4}));
    EXPECT_EQ(block.GetProperties().size(), 2u);

    // A texture: the id in the value word and the dimension in the descriptor; a float of the same
    // shape is overwritten by it, as the shapes match.
    block.ReplaceTexture(3, 2, 77u);
    block.ReplaceTexture(3, 4, 78u);
    ASSERT_EQ(block.GetProperties().size(), 3u);
    uint32_t id;
    // The id is stored as raw bits in a float slot, so it must be copied back bit by bit;
    // converting the float to an integer would give another number.
    std::memcpy(&id, block.FindFloat(3), sizeof(id));
    EXPECT_EQ(id, 78u);
    EXPECT_EQ(block.GetProperties()[2].texDim, 4);
    // Name 2 holds four words and a texture takes one, so this is refused like the vector above
    // and brings the error count to 2.
    block.ReplaceTexture(2, 2, 1u);
    EXPECT_EQ(log.Count(LogType_Error), 2u);
    EXPECT_EQ(block.GetProperties().size(), 3u);
}

TEST(MaterialPropertyBlockTest, AppendsKeepOrderAndTheLayout)
{
    MaterialPropertyBlock block;
    block.AddFloat(4, 1.0f);
    block.AddFloat(4, 2.0f);
    Matrix4x4f matrix;
    for (int i = 0; i < 16; ++i)
        matrix.m_Data[i] = float(i);
    block.AddMatrix(5, matrix);
    const float vector[4] = {1, 2, 3, 4};
    block.AddVector(4, vector);

    // Both floats under name 4 are kept and the search returns the first. The vector under the
    // same name is found as well, since its shape differs.
    EXPECT_EQ(Words(block.FindFloat(4), 1), std::vector<float>({1.0f}));
    EXPECT_EQ(Words(block.FindVector(4), 4), std::vector<float>({1, 2, 3, 4}));
    const dynamic_array<MaterialPropertyBlock::Property>& properties = block.GetProperties();
    ASSERT_EQ(properties.size(), 4u);
    EXPECT_EQ(properties[2].rows, 4);
    EXPECT_EQ(properties[2].cols, 4);
    // The two floats fill words 0 and 1, the matrix 2 to 17 and the vector 18 to 21, which makes
    // 22 words in all.
    EXPECT_EQ(properties[2].offset, 2);
    EXPECT_EQ(properties[3].offset, 18);
    EXPECT_EQ(block.GetBuffer().size(), 22u);
    EXPECT_EQ(Words(block.FindProperty(5, 4, 4), 16)[15], 15.0f);
    // Descriptors double from one; values grow to the exact size.
    EXPECT_EQ(properties.capacity(), 4u);
    EXPECT_EQ(block.GetBuffer().capacity(), 22u);
    ColorRGBAf absent;
    EXPECT_FALSE(block.GetColor(9, absent));
}

TEST(MaterialPropertyBlockTest, ColoursAreLinearInLinearSpaceWhateverTheShader)
{
    NerraTest::ScopedPlayerSettings settings;
    PlayerSettings::InitializeClass();
    const bool linearCaps = Nerra::GetGraphicsCaps().hasLinearColor;
    // The flag is on in both rounds, so the difference between them comes from the active colour
    // space alone.
    Nerra::GetGraphicsCaps().hasLinearColor = true;
    for (int linear = 0; linear < 2; ++linear)
    {
        settings->m_ActiveColorSpace = linear;
        MaterialPropertyBlock block;
        block.AddColor(1, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
        const float* stored = block.FindVector(1);
        ASSERT_NE(stored, nullptr);
        EXPECT_NEAR(stored[0], linear ? 0.214f : 0.5f, 1e-3f);
        EXPECT_NEAR(stored[2], linear ? 0.214f : 0.5f, 1e-3f);
        EXPECT_EQ(stored[3], 0.5f);
        ColorRGBAf back;
        // Reading converts back, so the caller sees 0.5 in either space although the buffer may
        // hold 0.214.
        ASSERT_TRUE(block.GetColor(1, back));
        EXPECT_NEAR(back.r, 0.5f, 1e-5f);
        EXPECT_EQ(back.a, 0.5f);

        // An animated alpha stays as given; a colour channel is converted.
        block.ReplaceColorComponent(2, 0.5f, 4, 3);
        block.ReplaceColorComponent(2, 0.5f, 4, 1);
        EXPECT_EQ(block.FindVector(2)[3], 0.5f);
        EXPECT_NEAR(block.FindVector(2)[1], linear ? 0.214f : 0.5f, 1e-3f);
    }
    Nerra::GetGraphicsCaps().hasLinearColor = linearCaps;
}

namespace
{
    // Counts its own destruction.
    class CountedBlock : public MaterialPropertyBlock
    {
    public:
        // The counter is held by reference and written by the destructor, so it has to outlive the
        // block.
        explicit CountedBlock(int& destroyed) : m_Destroyed(destroyed) {}
        ~CountedBlock() override { ++m_Destroyed; }

    private:
        int& m_Destroyed;
    };
}

TEST(MaterialPropertyBlockTest, TheLastOfItsHoldersFreesIt)
{
    int destroyed = 0;
    MaterialPropertyBlock* block = new CountedBlock(destroyed);
    // A new block starts with one reference, that of its creator.
    EXPECT_EQ(block->GetRefCount(), 1);
    block->AddRef();
    block->AddFloat(3, 1.5f);
    EXPECT_EQ(block->GetRefCount(), 2);
    block->Release();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(*block->FindFloat(3), 1.5f);
    // This drops the last reference, so the pointer must not be used afterwards; just the counter
    // outside the block is read.
    block->Release();
    EXPECT_EQ(destroyed, 1);
    // Releasing no block is nothing.
    ThreadSharedObject::Release(static_cast<MaterialPropertyBlock*>(nullptr));
}

TEST(MaterialPropertyBlockTest, ReleasesFromManyThreadsFreeItOnce)
{
    int destroyed = 0;
    MaterialPropertyBlock* block = new CountedBlock(destroyed);
    constexpr int kThreads = 4;
    constexpr int kEach = 1000;
    // With the creator's reference the count is 4001. The threads give back 4000, so exactly one
    // is left after the joins and the block must still be alive.
    for (int i = 0; i < kThreads * kEach; ++i)
        block->AddRef();
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            // The threads wait for the flag so that their releases overlap as much as possible.
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < kEach; ++i)
                block->Release();
        });
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(block->GetRefCount(), 1);
    block->Release();
    EXPECT_EQ(destroyed, 1);
}

TEST(MaterialPropertyBlockTest, CopyFromReplacesEveryValueAndKeepsTheCount)
{
    MaterialPropertyBlock* source = new MaterialPropertyBlock();
    const float vector[4] = {1, 2, 3, 4};
    source->AddVector(7, vector);
    // AddTexture takes the id before the dimension, the reverse of ReplaceTexture.
    source->AddTexture(8, 42u, 2);
    source->AddFloat(9, 0.5f);
    MaterialPropertyBlock* copy = new MaterialPropertyBlock();
    copy->AddFloat(1, 9.0f);
    copy->AddRef();
    copy->CopyFrom(*source);
    // Copying a block onto itself must leave it whole; emptying the target before reading the
    // source would lose the three properties checked below.
    copy->CopyFrom(*copy);
    EXPECT_EQ(copy->GetRefCount(), 2);
    ASSERT_EQ(copy->GetProperties().size(), 3u);
    EXPECT_EQ(copy->FindFloat(1), nullptr);
    EXPECT_EQ(copy->FindVector(7)[2], 3.0f);
    EXPECT_EQ(copy->GetProperties()[1].texDim, 2);
    EXPECT_EQ(copy->FindFloat(9)[0], 0.5f);
    // The copy owns its values: changing the source leaves it as it was.
    source->ReplaceFloat(9, 4.0f);
    // This frees the source, so the check after it would read released memory if the copy still
    // shared the buffer.
    source->Release();
    EXPECT_EQ(copy->FindFloat(9)[0], 0.5f);
    copy->Release();
    copy->Release();
}
