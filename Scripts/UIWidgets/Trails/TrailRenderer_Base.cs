using System;
using System.Collections.Generic;
using NerraEngine;

namespace Wrenloft.Effects.Trails
{
    // A trail drawn behind its object. The variants decide when points are added and how they move; this base
    // ages them, builds one camera-facing strip per ribbon each frame and, in the first late update of the
    // frame, merges every ribbon of one material into one mesh drawn once.
    //
    // The shared state relies on the frame's phases: all updates of a frame run before all late updates.
    public abstract class TrailRenderer_Base : MonoBehaviour
    {
        public RibbonSettings settings = new RibbonSettings();
        [NonSerialized] public TrailRibbon activeRibbon;
        [NonSerialized] public List<TrailRibbon> fadingRibbons;
        [NonSerialized] public Transform cachedTransform;
        // A change takes effect at the end of the next update.
        public bool emitOn;
        // Whether the trail lays down new points: emitOn, taking effect at the end of the next update.
        public bool Emitting
        {
            get { return emitOn; }
            set { emitOn = value; }
        }

        // The emit state last acted upon.
        [NonSerialized] public bool emittedLastFrame;
        [NonSerialized] public bool agingPaused;

        // The ribbons to draw this frame, by material.
        public static Dictionary<Material, List<TrailRibbon>> ribbonsByMaterial;
        // The merged meshes of the last late update; they live until the first update of the next frame.
        public static List<Mesh> combinedMeshes;
        public static bool combinedThisFrame;
        public static int instanceCount;

        protected virtual void AdvanceRibbon(TrailRibbon ribbon, float deltaTime)
        {
        }

        protected virtual void PreparePoint(WLTrailPoint point)
        {
        }

        // Default settings (also the engine's "Reset" message).
        public virtual void Reset()
        {
            if (settings == null)
                settings = new RibbonSettings();
            settings.lifeSpan = 1;
            settings.linearColor = false;
            settings.linearSize = false;
            settings.colorGradient = new Gradient();
            settings.colorAtBirth = new Color(1, 1, 1, 1);
            settings.colorAtDeath = new Color(1, 1, 1, 0);
            settings.sizeCurve = new AnimationCurve(new Keyframe(0, 1), new Keyframe(1, 0));
            settings.sizeAtBirth = 1;
            settings.sizeAtDeath = 0;
        }

        // At least 1: a ring list of no capacity cannot be made.
        protected abstract int RibbonCapacity();

        protected virtual void AfterShift(Vector3 offset)
        {
        }

        protected virtual void EmissionStarted()
        {
        }

        protected virtual void EmissionStopped()
        {
        }

        protected virtual void OnDestroy()
        {
            instanceCount -= 1;
            if (instanceCount == 0)
            {
                if (combinedMeshes != null)
                {
                    foreach (Mesh merged in combinedMeshes)
                        DestroyMesh(merged);
                }
                combinedMeshes = null;
                if (ribbonsByMaterial != null)
                    ribbonsByMaterial.Clear();
                ribbonsByMaterial = null;
            }
            if (activeRibbon != null)
                activeRibbon.Dispose();
            activeRibbon = null;
            if (fadingRibbons != null)
            {
                foreach (TrailRibbon ribbon in fadingRibbons)
                {
                    if (ribbon != null)
                        ribbon.Dispose();
                }
                fadingRibbons.Clear();
            }
        }

        protected virtual void Update()
        {
            if (combinedThisFrame)
            {
                combinedThisFrame = false;
                foreach (Mesh merged in combinedMeshes)
                    DestroyMesh(merged);
                combinedMeshes.Clear();
            }
            // A renderer without a material has no merge key: its ribbons age and are built but not drawn.
            List<TrailRibbon> drawList = null;
            Material material = settings.material;
            if (material != null && !ribbonsByMaterial.TryGetValue(material, out drawList))
            {
                drawList = new List<TrailRibbon>();
                ribbonsByMaterial.Add(material, drawList);
            }
            float deltaTime = Time.deltaTime;
            if (activeRibbon != null)
                StepRibbon(activeRibbon, deltaTime, drawList);
            for (int i = fadingRibbons.Count - 1; i >= 0; --i)
            {
                TrailRibbon ribbon = fadingRibbons[i];
                if (ribbon == null || CountLivePoints(ribbon) == 0)
                {
                    if (ribbon != null)
                        ribbon.Dispose();
                    fadingRibbons.RemoveAt(i);
                    continue;
                }
                StepRibbon(ribbon, deltaTime, drawList);
            }
            ApplyEmitState();
        }

        void StepRibbon(TrailRibbon ribbon, float deltaTime, List<TrailRibbon> drawList)
        {
            AgePoints(ribbon, agingPaused ? 0 : deltaTime);
            AdvanceRibbon(ribbon, deltaTime);
            BuildRibbonMesh(ribbon);
            if (drawList != null)
                drawList.Add(ribbon);
        }

        static void AgePoints(TrailRibbon ribbon, float deltaTime)
        {
            RingList<WLTrailPoint> points = ribbon.points;
            for (int i = 0; i < points.Count; ++i)
                points[i].Update(deltaTime);
        }

        protected virtual void LateUpdate()
        {
            if (combinedThisFrame)
                return;
            combinedThisFrame = true;
            int layer = gameObject.layer;
            // A material without ribbons this frame is dropped, so that the materials of trails long gone are
            // neither kept nor merged while other trails live.
            List<Material> unused = null;
            foreach (KeyValuePair<Material, List<TrailRibbon>> entry in ribbonsByMaterial)
            {
                List<TrailRibbon> ribbons = entry.Value;
                if (ribbons.Count == 0)
                {
                    if (unused == null)
                        unused = new List<Material>();
                    unused.Add(entry.Key);
                    continue;
                }
                CombineInstance[] records = new CombineInstance[ribbons.Count];
                for (int i = 0; i < ribbons.Count; ++i)
                {
                    records[i].mesh = ribbons[i].mesh;
                    records[i].subMeshIndex = 0;
                    records[i].transform = Matrix4x4.identity;
                }
                // Ribbon vertices are in world space already.
                Mesh merged = new Mesh();
                merged.CombineMeshes(records, true, false);
                combinedMeshes.Add(merged);
                Graphics.DrawMesh(merged, Matrix4x4.identity, entry.Key, layer);
                ribbons.Clear();
            }
            if (unused == null)
                return;
            foreach (Material material in unused)
                ribbonsByMaterial.Remove(material);
        }

        protected virtual void Start()
        {
        }

        protected virtual void Awake()
        {
            instanceCount += 1;
            if (instanceCount == 1)
            {
                ribbonsByMaterial = new Dictionary<Material, List<TrailRibbon>>();
                combinedMeshes = new List<Mesh>();
            }
            if (settings == null)
                settings = new RibbonSettings();
            fadingRibbons = new List<TrailRibbon>();
            cachedTransform = transform;
            emittedLastFrame = emitOn;
            if (emitOn)
            {
                activeRibbon = new TrailRibbon(RibbonCapacity());
                activeRibbon.isCurrent = true;
                EmissionStarted();
            }
        }

        // Meshes made at run time go at the end of the frame; inside the editor at once.
        internal static void DestroyMesh(Mesh mesh)
        {
            if (Application.isEditor)
                DestroyImmediate(mesh, true);
            else
                Destroy(mesh);
        }

        public void ShiftAll(Vector3 offset)
        {
            if (activeRibbon != null)
                ShiftPoints(activeRibbon, offset);
            foreach (TrailRibbon ribbon in fadingRibbons)
            {
                if (ribbon != null)
                    ShiftPoints(ribbon, offset);
            }
            AfterShift(offset);
        }

        static void ShiftPoints(TrailRibbon ribbon, Vector3 offset)
        {
            RingList<WLTrailPoint> points = ribbon.points;
            for (int i = 0; i < points.Count; ++i)
                points[i].position += offset;
        }

        // A ready-made fading ribbon along the straight segment, its points distanceBetweenPoints apart and one
        // more at the far end.
        public void BuildSegmentRibbon(Vector3 from, Vector3 to, float distanceBetweenPoints)
        {
            float length = Vector3.Distance(from, to);
            Vector3 direction = (to - from).normalized;
            float travelled = 0;
            int number = 0;
            RingList<WLTrailPoint> points = new RingList<WLTrailPoint>(RibbonCapacity());
            while (travelled < length)
            {
                WLTrailPoint point = new WLTrailPoint();
                point.sequenceNumber = number;
                point.position = from + direction * travelled;
                points.Add(point);
                PreparePoint(point);
                number += 1;
                if (!(distanceBetweenPoints > 0))
                    break;
                // A step too small to move the float on would never end the walk.
                float next = travelled + distanceBetweenPoints;
                if (next == travelled)
                    break;
                travelled = next;
            }
            WLTrailPoint last = new WLTrailPoint();
            last.sequenceNumber = number;
            last.position = to;
            points.Add(last);
            PreparePoint(last);
            TrailRibbon ribbon = new TrailRibbon(RibbonCapacity());
            ribbon.points = points;
            fadingRibbons.Add(ribbon);
        }

        public void ClearRibbons(bool emit)
        {
            if (activeRibbon != null)
                activeRibbon.Dispose();
            activeRibbon = null;
            foreach (TrailRibbon ribbon in fadingRibbons)
            {
                if (ribbon != null)
                    ribbon.Dispose();
            }
            fadingRibbons.Clear();
            emitOn = emit;
            emittedLastFrame = !emit;
            ApplyEmitState();
        }

        public int RibbonCount()
        {
            int count = activeRibbon != null && CountLivePoints(activeRibbon) >= 1 ? 1 : 0;
            return count + fadingRibbons.Count;
        }

        public void EnableAging(bool enabled)
        {
            agingPaused = !enabled;
        }

        public void ToggleLinearSize()
        {
            settings.linearSize = !settings.linearSize;
        }

        public void ToggleLinearColor()
        {
            settings.linearColor = !settings.linearColor;
        }

        protected void AppendPoint(WLTrailPoint point, Vector3 position)
        {
            if (activeRibbon == null)
                return;
            RingList<WLTrailPoint> points = activeRibbon.points;
            point.position = position;
            WLTrailPoint newest = points.Count > 0 ? points[points.Count - 1] : null;
            point.sequenceNumber = newest == null ? 0 : newest.sequenceNumber + 1;
            PreparePoint(point);
            point.PathLength = newest == null ? 0 : newest.PathLength + Vector3.Distance(newest.position, position);
            if (settings.fixedFacing)
                point.facing = FixedFacing();
            points.Add(point);
        }

        // The override's direction, normalised, in world space.
        protected Vector3 FixedFacing()
        {
            Vector3 facing = settings.facingDirection.normalized;
            return settings.facingIsLocal ? cachedTransform.TransformDirection(facing) : facing;
        }

        // Points younger than the lifetime.
        public int CountLivePoints(TrailRibbon ribbon)
        {
            float lifeSpan = settings.lifeSpan;
            RingList<WLTrailPoint> points = ribbon.points;
            int live = 0;
            for (int i = 0; i < points.Count; ++i)
            {
                if (points[i].Age < lifeSpan)
                    live += 1;
            }
            return live;
        }

        // Acts on a change of emitOn: a new active ribbon, or the active one moved to the fading ones.
        void ApplyEmitState()
        {
            if (emitOn == emittedLastFrame)
                return;
            emittedLastFrame = emitOn;
            if (emitOn)
            {
                activeRibbon = new TrailRibbon(RibbonCapacity());
                activeRibbon.isCurrent = true;
                EmissionStarted();
            }
            else
            {
                EmissionStopped();
                if (activeRibbon != null)
                {
                    activeRibbon.isCurrent = false;
                    fadingRibbons.Add(activeRibbon);
                }
                activeRibbon = null;
            }
        }

        // Refills the ribbon's arrays and mesh from its points: two vertices per drawn point across the facing,
        // triangles between neighbours, unused slots parked on the last vertex.
        public void BuildRibbonMesh(TrailRibbon ribbon)
        {
            Mesh mesh = ribbon.mesh;
            mesh.Clear(false);
            RibbonSettings s = settings;
            float lifeSpan = s.lifeSpan;
            Camera main = Camera.main;
            Vector3 facing = main != null ? main.transform.forward : new Vector3(0, 0, 1);
            if (s.fixedFacing)
                facing = s.facingDirection.normalized;
            int live = CountLivePoints(ribbon);
            ribbon.liveCount = live;
            if (live < 2)
                return;
            RingList<WLTrailPoint> points = ribbon.points;
            Vector3[] vertices = ribbon.vertices;
            Vector2[] uvs = ribbon.uvs;
            Vector3[] normals = ribbon.normals;
            Color[] colors = ribbon.colors;
            bool localFacing = s.fixedFacing && s.facingIsLocal;
            int count = points.Count;
            int v = 0;
            for (int i = 0; i < count; ++i)
            {
                WLTrailPoint point = points[i];
                if (point.Age > lifeSpan)
                    continue;
                float t = point.Age / lifeSpan;
                if (localFacing)
                    facing = point.facing;
                Vector3 along = i < count - 1 ? points[i + 1].position - point.position
                                              : point.position - points[i - 1].position;
                Vector3 side = Vector3.Cross(along.normalized, facing).normalized;
                float spot = 1.0f - ((float)v / live) / 2.0f;
                float colourAt = s.colorSpansRibbon ? spot : t;
                Color colour = s.linearColor ? Color.Lerp(s.colorAtBirth, s.colorAtDeath, colourAt)
                                             : GradientColour(s.colorGradient, colourAt);
                float sizeAt = s.sizeSpansRibbon ? spot : t;
                float width = s.linearSize ? Mathf.Lerp(s.sizeAtBirth, s.sizeAtDeath, sizeAt) : s.sizeCurve.Evaluate(sizeAt);
                vertices[v] = point.position + side * width;
                vertices[v + 1] = point.position - side * width;
                uvs[v] = new Vector2(TextureU(point, v, live), 0);
                uvs[v + 1] = new Vector2(TextureU(point, v + 1, live), 1);
                normals[v] = facing;
                normals[v + 1] = facing;
                colors[v] = colour;
                colors[v + 1] = colour;
                v += 2;
            }
            for (int k = v; k < vertices.Length; ++k)
                vertices[k] = vertices[v - 1];
            int[] indices = ribbon.indices;
            int written = 0;
            for (int j = 0; j < 2 * (live - 1); ++j)
            {
                if ((j & 1) == 0)
                {
                    indices[written] = j;
                    indices[written + 1] = j + 1;
                    indices[written + 2] = j + 2;
                }
                else
                {
                    indices[written] = j + 2;
                    indices[written + 1] = j + 1;
                    indices[written + 2] = j;
                }
                written += 3;
            }
            int lastIndex = indices[written - 1];
            for (int k = written; k < indices.Length; ++k)
                indices[k] = lastIndex;
            mesh.vertices = vertices;
            mesh.SetIndices(indices, 0, 0);
            mesh.uv = uvs;
            mesh.normals = normals;
            mesh.colors = colors;
        }

        float TextureU(WLTrailPoint point, int vertex, int live)
        {
            float scale = settings.uvLengthScale;
            return scale > 0 ? point.PathLength / scale : ((float)vertex / live) / 2.0f;
        }

        // A missing gradient (settings never reset) draws as the engine's default gradient, opaque white.
        static Color GradientColour(Gradient gradient, float time)
        {
            return gradient != null ? gradient.Evaluate(time) : Color.white;
        }
    }
}
