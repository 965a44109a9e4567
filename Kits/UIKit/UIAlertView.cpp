#include "Kits/UIKit/UIAlertView.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>

#include "Kits/Foundation/DispatchQueue.h"

namespace Kit
{
    namespace
    {
        std::vector<std::shared_ptr<UIAlertView>> s_OnScreen;
    }

    UIAlertView::UIAlertView(std::string title, std::string message, UIAlertViewDelegate* delegate,
        std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles)
        : m_Title(std::move(title)), m_Message(std::move(message)), m_Delegate(delegate),
          m_CancelButtonTitle(std::move(cancelButtonTitle)), m_OtherButtonTitles(std::move(otherButtonTitles))
    {
    }

    std::shared_ptr<UIAlertView> UIAlertView::make(std::string title, std::string message,
        UIAlertViewDelegate* delegate, std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    {
        return std::shared_ptr<UIAlertView>(new UIAlertView(std::move(title), std::move(message), delegate,
            std::move(cancelButtonTitle), std::move(otherButtonTitles)));
    }

    void UIAlertView::show()
    {
        if (m_Visible)
            return;
        m_Visible = true;
        s_OnScreen.push_back(shared_from_this());
    }

    int UIAlertView::numberOfButtons() const
    {
        return int(m_OtherButtonTitles.size()) + (m_CancelButtonTitle.empty() ? 0 : 1);
    }

    std::string UIAlertView::buttonTitleAtIndex(int buttonIndex) const
    {
        if (buttonIndex < 0 || buttonIndex >= numberOfButtons())
            return std::string();
        if (!m_CancelButtonTitle.empty())
        {
            if (buttonIndex == 0)
                return m_CancelButtonTitle;
            --buttonIndex;
        }
        return m_OtherButtonTitles[size_t(buttonIndex)];
    }

    void UIAlertView::dismissWithClickedButtonIndex(int buttonIndex)
    {
        if (!m_Visible)
            return;
        // The screen's reference may be the last one: this keeps the alert alive until its delegate is told.
        const std::shared_ptr<UIAlertView> self = shared_from_this();
        if (m_Delegate != nullptr)
            m_Delegate->alertViewClickedButtonAtIndex(*this, buttonIndex);
        m_Visible = false;
        for (auto it = s_OnScreen.begin(); it != s_OnScreen.end(); ++it)
        {
            if (it->get() == this)
            {
                s_OnScreen.erase(it);
                break;
            }
        }
        UIAlertViewDelegate* delegate = m_Delegate;
        m_Delegate = nullptr;
        if (delegate != nullptr)
            delegate->alertViewDidDismissWithButtonIndex(*this, buttonIndex);
    }

    std::vector<std::shared_ptr<UIAlertView>> VisibleAlertViews()
    {
        return s_OnScreen;
    }

    namespace
    {
        std::mutex s_AlbumLock;
        std::string s_AlbumFolder;

        // With the lock held.
        std::string AlbumFolderLocked()
        {
            if (!s_AlbumFolder.empty())
                return s_AlbumFolder;
            const char* home = std::getenv("HOME");
            return home != nullptr && *home != 0 ? std::string(home) + "/Pictures" : std::string();
        }

        const uint8_t kPngSignature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };

        // The outcome's text: empty on success.
        std::string Save(const UIImage& image)
        {
            if (image.png.size() <= sizeof(kPngSignature) ||
                std::memcmp(image.png.data(), kPngSignature, sizeof(kPngSignature)) != 0)
                return "the picture is no PNG data";
            std::lock_guard<std::mutex> lock(s_AlbumLock);
            const std::filesystem::path folder(AlbumFolderLocked());
            if (folder.empty())
                return "there is no photo album";
            std::error_code error;
            std::filesystem::create_directories(folder, error);
            if (error)
                return "the photo album cannot be made: " + error.message();
            for (int number = 1; number <= 9999; ++number)
            {
                char name[24];
                std::snprintf(name, sizeof(name), "IMG_%04d.png", number);
                const std::filesystem::path path = folder / name;
                if (std::filesystem::exists(path, error) || error)
                    continue;
                std::ofstream out(path, std::ios::binary);
                out.write(reinterpret_cast<const char*>(image.png.data()), std::streamsize(image.png.size()));
                out.close();
                if (out)
                    return std::string();
                std::filesystem::remove(path, error);
                return "the picture cannot be written";
            }
            return "the photo album is full";
        }
    }

    void SetPhotoAlbumFolder(const std::string& folder)
    {
        std::lock_guard<std::mutex> lock(s_AlbumLock);
        s_AlbumFolder = folder;
    }

    std::string PhotoAlbumFolder()
    {
        std::lock_guard<std::mutex> lock(s_AlbumLock);
        return AlbumFolderLocked();
    }

    void UIImageWriteToSavedPhotosAlbum(const UIImage& image, UIImageSaveTarget* target, void* contextInfo)
    {
        const std::string failure = Save(image);
        if (target == nullptr)
            return;
        DispatchQueue::Main()->async([image, target, contextInfo, failure]() {
            target->imageDidFinishSavingWithError(image, failure.empty() ? nullptr : failure.c_str(), contextInfo);
        });
    }
}
