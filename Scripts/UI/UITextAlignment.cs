// Horizontal alignment of a label's lines; Auto is resolved from the label's pivot before layout.
public enum UITextAlignment
{
    Auto = 0,
    Left = 1,
    Center = 2,
    Right = 3,
    Justified = 4,
}

// Whether a bitmap font's symbols are drawn, and whether they take the text colour or only its alpha.
public enum UISymbolMode
{
    Off = 0,
    Plain = 1,
    Tinted = 2,
}
