using System;
using NerraEngine;

// A marker above the selected character showing its kind (1-3) by material. A change of kind sinks the
// marker, swaps the material at the bottom and pops it up again along the curve, in engine time.
public class CharacterKindMarker : MonoBehaviour
{
    const float PopHeight = 1.7f;

    public Material kindMaterial1;
    public Material kindMaterial2;
    public Material kindMaterial3;
    public AnimationCurve popCurve;
    public Renderer markerRenderer;
    public Vector3 basePosition;
    public int kind;
    public int shownKind;
    public float fadeSpeed = 4.0f;
    public float progress;

    Action<bool> visibilityHandler;
    Action<CharacterInformation> characterHandler;
    Action<CharacterData> dataHandler;

    void Start()
    {
        markerRenderer = GetComponent<Renderer>();
        if (markerRenderer != null)
            markerRenderer.material = null;
        visibilityHandler = OnMarkerVisibility;
        characterHandler = OnCharacter;
        dataHandler = OnCharacterData;
        GameFlow.VisibilityChanged += visibilityHandler;
        CharacterSelection.CurrentChanged += characterHandler;
        CharacterSelection.SelectionConfirmed += characterHandler;
        CharacterSelection.CharacterNotice += dataHandler;
        Transform parent = transform.parent;
        if (parent != null)
        {
            parent.gameObject.SetActive(false);
            basePosition = parent.position;
            PlaceParent(0.0f);
        }
        if (markerRenderer != null)
            markerRenderer.enabled = false;
    }

    // The selection's events are static: a destroyed marker must not hear them.
    void OnDestroy()
    {
        if (visibilityHandler == null)
            return;
        GameFlow.VisibilityChanged -= visibilityHandler;
        CharacterSelection.CurrentChanged -= characterHandler;
        CharacterSelection.SelectionConfirmed -= characterHandler;
        CharacterSelection.CharacterNotice -= dataHandler;
    }

    public void OnMarkerVisibility(bool visible)
    {
        Transform parent = transform.parent;
        if (parent != null)
            parent.gameObject.SetActive(visible);
    }

    public void OnCharacter(CharacterInformation character)
    {
        if (character == null)
            HideRenderer();
        else
            OnCharacterData(character.characterData);
    }

    public void OnCharacterData(CharacterData data)
    {
        if (data == null || data.Style == null)
            HideRenderer();
        else
            kind = (int)data.Style.Value;
    }

    public Material MaterialForKind(int value)
    {
        switch (value)
        {
            case 1: return kindMaterial1;
            case 2: return kindMaterial2;
            case 3: return kindMaterial3;
            default: return null;
        }
    }

    void Update()
    {
        if (kind == 0)
            return;
        if (markerRenderer != null)
            markerRenderer.enabled = true;
        float step = Time.deltaTime * fadeSpeed;
        if (kind == shownKind)
        {
            progress += step;
        }
        else
        {
            progress -= step;
            if (progress < 0.0f)
            {
                if (markerRenderer != null)
                    markerRenderer.material = MaterialForKind(kind);
                shownKind = kind;
            }
        }
        progress = Mathf.ClampUnit(progress);
        PlaceParent(progress);
    }

    void HideRenderer()
    {
        if (markerRenderer != null)
            markerRenderer.enabled = false;
    }

    // The base is a world position written as a local one: the same for a parent at the scene's top.
    void PlaceParent(float at)
    {
        Transform parent = transform.parent;
        if (parent == null)
            return;
        float height = popCurve == null ? 0.0f : popCurve.Evaluate(at) * PopHeight;
        parent.localPosition = new Vector3(basePosition.x, basePosition.y + height, basePosition.z);
    }
}
