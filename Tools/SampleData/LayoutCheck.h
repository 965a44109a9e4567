#pragma once
// The layout check of the data tool (nerra-sampledata --check-layout): each screen and popup prefab as the data
// writer made it, laid out on the views the game runs at, through the UI root scaler of the content's UI rig.

#include <map>
#include <string>
#include <vector>

#include "Tools/SampleData/PrefabText/PrefabText.h"

namespace Nerra
{
    class GameObject;
}

namespace SampleData
{
    // A prefab the writer made: its description, where it was read, and its objects by their description names.
    struct LaidOutPrefab
    {
        std::string where;
        std::string name;
        PrefabDescription description;
        std::map<std::string, Nerra::GameObject*> objects;
    };

    // The views in pixels each screen and popup is laid out at.
    struct LayoutView
    {
        int width;
        int height;
    };
    inline constexpr LayoutView kLayoutViews[] = { { 1136, 640 }, { 1024, 768 } };

    // The categories laid out: screens, popups, error popups, cached popups.
    bool IsLaidOutCategory(int category);

    // Every fault of the prefabs' layouts, "<file>:<line>: <object>: <reason>" (the root by the prefab's name), in
    // prefab and object order: a widget outside the view (but one that covers the whole view, one a clipping
    // panel clips, and one a tween of the prefab moves in when a script of the prefab names the tween's object),
    // two labels that overlap (but under a clipping panel), a label whose text does not fit its box at its size, a screen saved
    // active that the game flow does not open first. The objects saved inactive below a prefab's root are not
    // laid out (the root itself is, whether saved active or not). The views' size in UI units comes from the
    // UI root scaler (UIScaleRoot) of a prefab of category 0; none is a fault. The faults are empty and error
    // set when the check cannot run at all (the game's scripts are not loaded).
    std::vector<std::string> CheckLayouts(const std::vector<LaidOutPrefab>& prefabs, std::string& error);
}
