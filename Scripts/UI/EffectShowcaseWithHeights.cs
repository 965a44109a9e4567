using System.Collections.Generic;
using NerraEngine;

// The showcase that spawns each effect at the height its name calls for, with a narrower bar.
public class EffectShowcaseWithHeights : EffectShowcase
{
    private const string WaterName = "Water";
    private const string RippleName = "Ripple";
    private const string SplashName = "Splash";

    // Name prefixes and their spawn heights, searched in this order.
    public static readonly KeyValuePair<string, float>[] spawnHeights =
    {
        new KeyValuePair<string, float>("Sparkle", 0.15f),
        new KeyValuePair<string, float>("Smoke", 1),
        new KeyValuePair<string, float>("Steam", 1),
        new KeyValuePair<string, float>("Flame", 2),
        new KeyValuePair<string, float>("FlameBurst", 1.5f),
        new KeyValuePair<string, float>("Explosion", 2.5f),
        new KeyValuePair<string, float>("Electric", 1),
        new KeyValuePair<string, float>("Magic", 1),
        new KeyValuePair<string, float>("Heal", 1),
        new KeyValuePair<string, float>("Ground", 0.05f),
        new KeyValuePair<string, float>("Crater", 0.05f),
        new KeyValuePair<string, float>("Tornado", 2),
        new KeyValuePair<string, float>("Aura", 1.5f),
        new KeyValuePair<string, float>("Orb", 1),
        new KeyValuePair<string, float>("Pillar", 2),
        new KeyValuePair<string, float>("Shield", 1),
        new KeyValuePair<string, float>("Ripple", 0.05f),
        new KeyValuePair<string, float>("Dust", 0.05f),
        new KeyValuePair<string, float>("Splash", 0.05f),
        new KeyValuePair<string, float>("Fountain", 2),
        new KeyValuePair<string, float>("Trail", 1),
        new KeyValuePair<string, float>("Hit", 1),
        new KeyValuePair<string, float>("Lightning", 2.4f),
        new KeyValuePair<string, float>("Decal", 0.05f),
    };

    public EffectShowcaseWithHeights()
    {
        sweep = false;
    }

    protected override float areaHeight
    {
        get { return 30; }
    }

    protected override float SpawnHeight(GameObject prefab)
    {
        string effectName = prefab.name;
        for (int i = 0; i < spawnHeights.Length; ++i)
        {
            if (effectName.StartsWith(spawnHeights[i].Key, System.StringComparison.Ordinal))
                return spawnHeights[i].Value;
        }
        return 0;
    }

    protected override bool UsesWaterGround(string effectName)
    {
        return effectName.Contains(WaterName) || effectName == RippleName || effectName == SplashName;
    }

    protected override void LayoutEffectChooser()
    {
        LayoutChooserSized(50, 20, 190, 140);
    }
}
