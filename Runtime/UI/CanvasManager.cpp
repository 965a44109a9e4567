/*
 * Holds the root canvases in one heap-allocated list ordered by falling sort key and walks it for
 * the three player-loop hooks. Insert places a canvas by the key it has at that moment, so after a
 * key changes Sort has to run before the order holds again. The two drawing hooks first write
 * their depth-test value into the global property sheet, then act only on canvases of their own
 * render mode. Before Create and after Destroy, Insert, Remove and Sort return at once and the
 * hooks visit no canvas.
 */
#include "Runtime/UI/CanvasManager.h"

#include <algorithm>

#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/UI/Canvas.h"

namespace
{
    dynamic_array<UI::Canvas*>* s_Roots = nullptr;

    void SetGUIZTestMode(float value)
    {
        // Without a global sheet nothing is written; the name is interned once, on the first call
        // that finds a sheet.
        if (Prismal::PropertySheet* global = Prismal::GetGlobalProperties())
        {
            static const int kGUIZTestMode = InternPropertyName("nerra_GUIZTestMode");
            global->SetFloat(kGUIZTestMode, value);
        }
    }

    // The hooks walk a copy: a canvas may leave or join the list while it is drawn.
    template<class Visit>
    void ForEachRoot(Visit visit)
    {
        if (s_Roots == nullptr || s_Roots->empty())
            return;
        dynamic_array<UI::Canvas*> roots(*s_Roots);
        // A canvas removed during an earlier visit is skipped; only its address is compared, so it
        // may already be destroyed. One inserted meanwhile waits for the next walk.
        for (UI::Canvas* canvas : roots)
            if (std::find(s_Roots->begin(), s_Roots->end(), canvas) != s_Roots->end())
                visit(*canvas);
    }
}

namespace UI
{
    namespace CanvasList
    {
        void Create()
        {
            if (s_Roots == nullptr)
                s_Roots = new dynamic_array<Canvas*>(kMemUI);
        }

        void Destroy()
        {
            delete s_Roots;
            s_Roots = nullptr;
        }

        bool Exists() { return s_Roots != nullptr; }

        void Insert(Canvas& canvas)
        {
            if (s_Roots == nullptr)
                return;
            const float key = canvas.GetSortKey();
            // Relies on the list being sorted: with keys 5, 3, 1 a new 3 lands between the old 3
            // and the 1.
            auto at = std::find_if(s_Roots->begin(), s_Roots->end(), [key](Canvas* c) { return c->GetSortKey() < key; });
            s_Roots->insert(at, &canvas);
        }

        void Remove(Canvas& canvas)
        {
            if (s_Roots == nullptr)
                return;
            auto at = std::find(s_Roots->begin(), s_Roots->end(), &canvas);
            if (at != s_Roots->end())
                s_Roots->erase(at);
        }

        void Sort()
        {
            if (s_Roots == nullptr)
                return;
            // The comparison has to stay strict, since std::sort requires that equal keys compare
            // false both ways.
            std::sort(s_Roots->begin(), s_Roots->end(),
                [](const Canvas* a, const Canvas* b) { return a->GetSortKey() > b->GetSortKey(); });
        }

        const dynamic_array<Canvas*>& Get()
        {
            static const dynamic_array<Canvas*> kNone(kMemUI);
            return s_Roots != nullptr ? *s_Roots : kNone;
        }
    }

    namespace CanvasManager
    {
        void UpdateCanvases()
        {
            ForEachRoot([](Canvas& canvas) { canvas.UpdateRect(); });
        }

        void QueueCameraCanvases()
        {
            // Nothing here restores the value after the walk; it stays set until
            // DrawOverlayCanvases writes its own.
            SetGUIZTestMode(kCameraZTest);
            ForEachRoot([](Canvas& canvas) {
                if (canvas.GetRenderMode() == Canvas::kRenderCamera)
                    canvas.QueueForCameras();
            });
        }

        void DrawOverlayCanvases()
        {
            SetGUIZTestMode(kOverlayZTest);
            ForEachRoot([](Canvas& canvas) {
                if (canvas.GetRenderMode() == Canvas::kRenderOverlay)
                    canvas.DrawOverlay();
            });
        }
    }
}
