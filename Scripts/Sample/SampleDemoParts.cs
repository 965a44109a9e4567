using NerraEngine;
using Vintar.Common;

// What the script demo levels build from: cameras, quads, flat textures and the game server of the settings.
public static class SampleDemoParts
{
    public const string FlatShader = "Sample/UnlitTexture";

    // Orthographic along +z from (0, 0, -10), half height size, drawing the layers of mask.
    public static Camera MakeCamera(string name, float size, int mask, Color clear, float depth)
    {
        GameObject eye = new GameObject(name);
        eye.transform.position = new Vector3(0, 0, -10);
        Camera camera = eye.AddComponent<Camera>();
        camera.orthographic = true;
        camera.orthographicSize = size;
        camera.nearClipPlane = 1;
        camera.farClipPlane = 21;
        camera.clearFlags = CameraClearFlags.SolidColor;
        camera.backgroundColor = clear;
        camera.cullingMask = mask;
        camera.depth = depth;
        return camera;
    }

    // A UI camera over one layer whose one unit is one window pixel, the window's centre at 0.
    public static Camera MakePixelCamera(string name, int layer, Color clear, float depth)
    {
        Camera camera = MakeCamera(name, Screen.height / 2f, 1 << layer, clear, depth);
        camera.farClipPlane = 20;
        camera.gameObject.AddComponent<UICamera>();
        return camera;
    }

    // A child at a local point, on its parent's layer.
    public static GameObject Child(GameObject parent, string name, Vector3 at)
    {
        GameObject go = new GameObject(name);
        go.layer = parent.layer;
        go.transform.parent = parent.transform;
        go.transform.localPosition = at;
        return go;
    }

    // Points the game at the service settings' "GameServerAddress" when they name one.
    public static void UseSettingsServer()
    {
        string server = ServiceSettings.Value(ServiceSettings.Load(), "GameServerAddress");
        if (!string.IsNullOrEmpty(server))
            DataParser.ServerUrl = server;
    }

    // A width x height quad centred on its object, uvs over it.
    public static Mesh QuadMesh(float width, float height)
    {
        float w = width * 0.5f;
        float h = height * 0.5f;
        Mesh mesh = new Mesh();
        mesh.vertices = new[] { new Vector3(-w, -h, 0), new Vector3(w, -h, 0), new Vector3(w, h, 0), new Vector3(-w, h, 0) };
        mesh.uv = new[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(1, 1), new Vector2(0, 1) };
        mesh.triangles = new[] { 0, 2, 1, 0, 3, 2 };
        return mesh;
    }

    // A quad object with a renderer; its material is the caller's.
    public static GameObject Quad(string name, int layer, float width, float height, Vector3 position)
    {
        GameObject quad = new GameObject(name);
        quad.layer = layer;
        quad.transform.position = position;
        quad.AddComponent<MeshFilter>().mesh = QuadMesh(width, height);
        quad.AddComponent<MeshRenderer>();
        return quad;
    }

    public static Texture2D Flat(Color colour)
    {
        Texture2D texture = new Texture2D(1, 1, TextureFormat.RGBA32, false);
        texture.SetPixel(0, 0, colour);
        texture.Apply();
        return texture;
    }

    // A font of solid white 8 x 8 square glyphs, one for each of the characters, advancing the given pixels;
    // its glyphs are the left half of a 16 x 8 texture in the shader, the right half clear.
    public static UIFontAsset SquareGlyphFont(string name, Shader shader, string characters, int advance)
    {
        Texture2D glyphs = new Texture2D(16, 8, TextureFormat.RGBA32, false);
        glyphs.filterMode = FilterMode.Point;
        glyphs.wrapMode = TextureWrapMode.Clamp;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
                glyphs.SetPixel(x, y, x < 8 ? Color.white : new Color(0, 0, 0, 0));
        glyphs.Apply();
        Material glyphMaterial = new Material(shader);
        glyphMaterial.mainTexture = glyphs;
        GameObject fontObject = new GameObject(name);
        UISpriteAtlas fontAtlas = fontObject.AddComponent<UISpriteAtlas>();
        fontAtlas.SetMaterial(glyphMaterial);
        UIFontAsset font = fontObject.AddComponent<UIFontAsset>();
        font.atlas = fontAtlas;
        font.glyphSet.texWidth = 16;
        font.glyphSet.texHeight = 8;
        font.glyphSet.charSize = 8;
        foreach (char c in characters)
        {
            BMGlyph glyph = font.glyphSet.FindGlyph(c, true);
            glyph.width = 8;
            glyph.height = 8;
            glyph.penAdvance = advance;
        }
        return font;
    }

    public static Material FlatMaterial(Texture texture)
    {
        Material material = new Material(Shader.Find(FlatShader));
        material.mainTexture = texture;
        return material;
    }

    // The engine's own flat shader, there in every level (the demo levels' flat shader is not in the sample's).
    public const string BuiltinFlatShader = "UI/Default";

    public static Material BuiltinFlatMaterial(Color colour)
    {
        Material material = new Material(Shader.Find(BuiltinFlatShader));
        material.mainTexture = Flat(colour);
        return material;
    }

    // A cube of the given edge at a point, drawn flat in the colour.
    public static GameObject FlatCube(string name, Vector3 position, float edge, Color colour)
    {
        GameObject cube = GameObject.CreatePrimitive(PrimitiveType.Cube);
        cube.name = name;
        cube.transform.position = position;
        cube.transform.localScale = Vector3.one * edge;
        cube.renderer.sharedMaterial = BuiltinFlatMaterial(colour);
        return cube;
    }

    // Where the sample scene's camera shows a point, in screen pixels from the top left (as the GUI and input
    // scripts count them).
    public static Vector2 TopLeftPoint(Vector3 world)
    {
        Vector3 point = GameObject.Find("Camera").camera.WorldToScreenPoint(world);
        return new Vector2(Mathf.Round(point.x), Mathf.Round(Screen.height - point.y));
    }
}
