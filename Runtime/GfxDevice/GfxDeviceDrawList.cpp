/*
 * Numbers the draws of a list, labels each recorded one with the names of its camera, target,
 * object, material and mesh, and can tell the caller to leave one out. BeginDrawList restarts the
 * count, SetDrawCamera and then SetDrawSource describe what is being drawn, and TakeDraw uses that
 * description for the next draw.
 */
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace Nerra
{
    namespace
    {
        std::string NameOf(int instanceID)
        {
            if (instanceID == 0)
                return std::string();
            const Object* object = InstanceIDToObject(instanceID);
            const char* name = object != nullptr ? object->GetName() : nullptr;
            return name != nullptr ? std::string(name) : std::string();
        }
    }

    void GfxDevice::BeginDrawList()
    {
        m_DrawCount = 0;
        m_DrawSource = DrawSource();
        m_DrawList.clear();
    }

    void GfxDevice::SetDrawCamera(int cameraID, int targetID)
    {
        // Drops the object, material and mesh as well, so SetDrawSource has to come after this
        // call.
        m_DrawSource = DrawSource();
        m_DrawSource.camera = cameraID;
        m_DrawSource.target = targetID;
    }

    void GfxDevice::SetDrawSource(int objectID, int materialID, int meshID)
    {
        m_DrawSource.object = objectID;
        m_DrawSource.material = materialID;
        m_DrawSource.mesh = meshID;
    }

    bool GfxDevice::TakeDraw()
    {
        // Counts even when recording is off, so indices stay comparable. With m_SkippedDraw at 2,
        // the third draw gets index 2 and returns false, yet is still recorded.
        const int index = m_DrawCount++;
        if (m_RecordsDraws)
        {
            GfxDrawRecord record;
            record.index = index;
            record.camera = NameOf(m_DrawSource.camera);
            record.target = m_DrawSource.target == 0 ? std::string("screen") : NameOf(m_DrawSource.target);
            if (record.target.empty())
                record.target = "render texture " + std::to_string(m_DrawSource.target);
            record.object = NameOf(m_DrawSource.object);
            record.material = NameOf(m_DrawSource.material);
            record.mesh = NameOf(m_DrawSource.mesh);
            m_DrawList.push_back(std::move(record));
        }
        return index != m_SkippedDraw;
    }
}
