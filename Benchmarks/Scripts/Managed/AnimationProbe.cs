namespace Nerra.Bench
{
    // What the animation table benchmark needs on the managed side.
    public static class AnimationProbe
    {
        sealed class Plain
        {
            public float time;
            public object value;
        }

        // The first call builds the table; answers its animations and events.
        public static int BuildTable()
        {
            Animations.Init();
            return Objects();
        }

        // Animations (cells and follow-ups) and events of the built table.
        public static int Objects()
        {
            int count = 0;
            foreach (IAnim[] row in Animations.table)
            {
                foreach (IAnim cell in row)
                {
                    Anim anim = cell as Anim;
                    if (anim == null)
                        continue;
                    count += 1 + anim.Events.Count + anim.EveryFrameEvents.Count + (anim.FollowUps != null ? anim.FollowUps.Count : 0);
                }
            }
            return count;
        }

        // As many plain objects as the table holds, each with a property table as the table's have.
        public static int AllocatePlain(int count)
        {
            object[] kept = new object[count];
            for (int i = 0; i < count; ++i)
            {
                System.Collections.Generic.Dictionary<string, object> properties =
                    new System.Collections.Generic.Dictionary<string, object>();
                properties["intensity"] = 1.0f;
                kept[i] = new Plain { time = i, value = properties };
            }
            return kept.Length;
        }

        public static object CopyStrike()
        {
            return Animations.GetCopy(3, Animations.Type.StrikeJab);
        }

        public static object NewAnim()
        {
            return new Anim();
        }
    }
}
