using System.Collections.Generic;
using NerraEngine;

// The game's own effect pool (the pool registry's) has this name in the global namespace; the toolkit's
// keeps it in a namespace of its own.
namespace Nerra.Toolkit
{
    // Ready-made, inactive copies of effect prefabs, handed out in turn. Pooled copies never destroy
    // themselves: their effect behaviours are switched to deactivating when the copies are made.
    public class EffectPool : MonoBehaviour
    {
        private const string SecondPoolWarning = "A second effect pool was awakened; the newest one serves the spawns";
        private const string NoPoolPrefix = "The effect ";
        private const string NoPoolMiddle = " has no pool (key ";
        private const string NoPoolSuffix = ")";

        // The pool awakened last.
        public static EffectPool instance;

        public GameObject[] prefabs = new GameObject[0];
        public int[] counts = new int[0];

        [System.NonSerialized]
        private readonly Dictionary<int, List<GameObject>> pools = new Dictionary<int, List<GameObject>>();

        [System.NonSerialized]
        private readonly Dictionary<int, int> nextIndex = new Dictionary<int, int>();

        public bool hideInHierarchy;

        [System.NonSerialized]
        private bool ready;

        public static bool isReady
        {
            get { return instance != null && instance.ready; }
        }

        public void Awake()
        {
            if (instance != null)
                Debug.LogWarning(SecondPoolWarning);
            instance = this;
        }

        public void Start()
        {
            ready = false;
            for (int i = 0; i < prefabs.Length; ++i)
                CreatePool(prefabs[i], i < counts.Length ? counts[i] : 0);
            ready = true;
        }

        public static void CreatePool(GameObject prefab, int count)
        {
            if (instance != null)
                instance.AddCopies(prefab, count);
        }

        private void AddCopies(GameObject prefab, int count)
        {
            if (prefab == null)
                return;
            int key = prefab.GetInstanceID();
            List<GameObject> copies;
            if (!pools.TryGetValue(key, out copies))
            {
                copies = new List<GameObject>();
                pools[key] = copies;
                nextIndex[key] = 0;
            }
            for (int i = 0; i < count; ++i)
            {
                GameObject copy = (GameObject)Instantiate(prefab);
                copy.SetActive(false);
                ParticleAutoRelease[] releases = copy.GetComponentsInChildren<ParticleAutoRelease>(true);
                for (int r = 0; r < releases.Length; ++r)
                    releases[r].onlyDeactivate = true;
                LightFade[] fades = copy.GetComponentsInChildren<LightFade>(true);
                for (int f = 0; f < fades.Length; ++f)
                    fades[f].destroyAtEnd = false;
                copies.Add(copy);
                if (hideInHierarchy)
                    copy.hideFlags = HideFlags.HideInHierarchy;
            }
        }

        // The next copy in turn, whether or not it is still in use; none for a prefab without a pool.
        public static GameObject Spawn(GameObject prefab, bool activate)
        {
            return instance != null ? instance.TakeCopy(prefab, activate) : NoPool(prefab, false);
        }

        private GameObject TakeCopy(GameObject prefab, bool activate)
        {
            int key = prefab != null ? prefab.GetInstanceID() : 0;
            int index;
            List<GameObject> copies;
            if (prefab == null || !nextIndex.TryGetValue(key, out index) || !pools.TryGetValue(key, out copies)
                || copies.Count == 0)
                return NoPool(prefab, false);
            nextIndex[key] = index + 1 >= copies.Count ? 0 : index + 1;
            GameObject copy = copies[index];
            if (activate && copy != null)
                copy.SetActive(true);
            return copy;
        }

        private static GameObject NoPool(GameObject prefab, bool warning)
        {
            string message = NoPoolPrefix + (prefab != null ? prefab.name : "none") + NoPoolMiddle
                + (prefab != null ? prefab.GetInstanceID() : 0) + NoPoolSuffix;
            if (warning)
                Debug.LogWarning(message);
            else
                Debug.LogError(message);
            return null;
        }

        public static void DestroyPool(GameObject prefab)
        {
            if (instance != null)
                instance.DestroyCopies(prefab);
            else
                NoPool(prefab, true);
        }

        private void DestroyCopies(GameObject prefab)
        {
            int key = prefab != null ? prefab.GetInstanceID() : 0;
            List<GameObject> copies;
            if (prefab == null || !pools.TryGetValue(key, out copies))
            {
                NoPool(prefab, true);
                return;
            }
            for (int i = copies.Count - 1; i >= 0; --i)
            {
                if (copies[i] != null)
                    Destroy(copies[i]);
                copies.RemoveAt(i);
            }
            pools.Remove(key);
            nextIndex.Remove(key);
        }
    }
}
