#pragma once
// A 2D texture whose six images are the square, power-of-two faces of one cube texture.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Textures/Texture2D.h"

#include <vector>

class Cubemap : public Texture2D
{
public:
    static constexpr int kClassID = ClassID::Cubemap;

    explicit Cubemap(MemoryLabel label);

    int GetClassID() const override { return kClassID; }
    int GetDimension() const override { return Nerra::kTexDimCUBE; }
    void UploadTexture(bool dontUseSubImage) override;
    // Always six faces; the image count is not used.
    bool InitTexture(int width, int height, int format, int options, int imageCount, intptr_t nativeTexture) override;
    void RebuildMipMap() override;

    std::vector<PPtr<Texture2D>>& GetSourceTextures() { return m_SourceTextures; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Texture2D::Transfer(transfer);
        transfer.Transfer(m_SourceTextures, "m_SourceTextures");
        transfer.Align();
    }

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    std::vector<PPtr<Texture2D>> m_SourceTextures;
};
