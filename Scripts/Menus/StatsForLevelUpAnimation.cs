using System;
using NerraEngine;

// What a level-up celebration shows: the texts before and after and where the profile's widgets stand.
public class StatsForLevelUpAnimation
{
    public string newLevelText;
    public object reserved;
    public string oldRatingText;
    public string newRatingText;
    // Brings the panel that made the record up to date.
    public Action refreshPanel;
    public Vector3 levelLabelPosition;
    public Vector3 captionPosition;
    public Vector3 ratingPosition;
    public Vector3 anchorPosition;
    public Vector3 namePosition;
    public Vector3 barFramePosition;
}
