using System;
using System.Collections.Generic;
using NerraEngine;

namespace Nerra.Bench
{
    // Ten fighters playing a looping 30-frame clip with an every-frame event; a frame moves each clip's time on
    // and runs the fighters' updaters, or (the baseline) moves the same times on with the legacy component alone.
    public static class CharacterPlayerProbe
    {
        const int FighterCount = 10;
        const float FrameSeconds = 1.0f / 30.0f;
        static readonly List<Character> s_Fighters = new List<Character>();
        static readonly List<AnimationState> s_States = new List<AnimationState>();

        // True when every fighter plays its loop through the player.
        public static bool Build(int count)
        {
            foreach (Character fighter in s_Fighters)
                NerraEngine.Object.DestroyImmediate(fighter.gameObject);
            s_Fighters.Clear();
            s_States.Clear();
            for (int i = 0; i < FighterCount; ++i)
            {
                GameObject root = new GameObject("bench fighter " + i);
                Animation animation = root.AddComponent<Animation>();
                foreach (string name in new[] { "Idle", "Spin" })
                {
                    AnimationClip clip = new AnimationClip();
                    clip.name = name;
                    clip.frameRate = 30.0f;
                    clip.SetCurve("Marker", typeof(Transform), "localPosition.x", AnimationCurve.Linear(0, 0, 1, 1));
                    animation.AddClip(clip, name);
                }
                Character fighter = root.AddComponent<Character>();
                fighter.CachedAnimation = animation;
                Anim spin = Anim.Create(Animations.Type.None, 1);
                spin.Name = "Spin";
                MoveForwardEvent step = new MoveForwardEvent();
                step.Distance = 0.0f;
                spin.AddEveryFrameEvent(step, Anim.EventTrigger.None, Anim.EventTrigger.None);
                fighter.PlayAnim(spin);
                s_Fighters.Add(fighter);
                s_States.Add(fighter.CurrentState);
            }
            // The clips hold copies of their curves; the curves' own native memory goes with their finalizers.
            GC.Collect();
            GC.WaitForPendingFinalizers();
            foreach (Character fighter in s_Fighters)
            {
                if (fighter.FrameUpdaters == null)
                    return false;
            }
            return s_Fighters.Count == FighterCount;
        }

        public static void PlayerFrames(int frames)
        {
            for (int i = 0; i < frames; ++i)
            {
                for (int f = 0; f < s_Fighters.Count; ++f)
                {
                    s_States[f].time += FrameSeconds;
                    s_Fighters[f].FrameUpdaters();
                }
            }
        }

        // The baseline: the same clip times moved on, no steps.
        public static void LegacyFrames(int frames)
        {
            for (int i = 0; i < frames; ++i)
            {
                for (int f = 0; f < s_States.Count; ++f)
                    s_States[f].time += FrameSeconds;
            }
        }
    }
}
