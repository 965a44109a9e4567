using System;
using NerraEngine;
using Vintar.Plugins.Flurry;

// An experience award played into a character's level: the award's amount (firstValue) is used up in place
// as it is applied, a level at a time. The character is the caller's (the selected one, for the profile).
public class ExperienceGain
{
    public const string MissingLevelMessage = "ExperienceGain: the level table has no level after ";

    public RewardData award;

    // Matches a level record against a level number; made on the first level-up.
    static Func<CharacterLevel, int, bool> levelMatch;

    ExperienceGain(RewardData award)
    {
        this.award = award;
    }

    // Null for no award.
    public static ExperienceGain Create(RewardData award)
    {
        return award == null ? null : new ExperienceGain(award);
    }

    // Whether part of the award can fill the character's bar; reachesNextLevel tells whether it fills it up.
    public bool HasExperienceToShow(CharacterInformation character, out bool reachesNextLevel)
    {
        reachesNextLevel = false;
        if (award.firstValue <= 0 || character == null || character.levelEntry == null)
            return false;
        if (character.levelEntry.Level >= CharacterDatabase.CharacterLevels.Count - 1)
            return false;
        reachesNextLevel = award.firstValue >= character.levelEntry.Threshold - character.secondValue;
        return true;
    }

    // The experience in the level, what this step adds to it and the level's total.
    public void GetBarValues(CharacterInformation character, out int current, out int add, out int total)
    {
        current = character.secondValue;
        total = character.levelEntry.Threshold;
        add = Math.Min(award.firstValue, total - current);
    }

    // Adds the award within the level, or completes the level and moves to the next record with the rest.
    public void Apply(CharacterInformation character)
    {
        int remaining = character.levelEntry.Threshold - character.secondValue;
        if (award.firstValue < remaining)
        {
            character.secondValue += award.firstValue;
            award.firstValue = 0;
            return;
        }
        FlurryPlugin.LogEvent(AnalyticsEvents.LevelUp);
        award.firstValue -= remaining;
        CharacterLevel next = FindLevel(character.levelEntry.Level + 1);
        if (next == null)
        {
            // A gap in the table: the chain stops here rather than fill the same level again.
            Debug.LogError(MissingLevelMessage + character.levelEntry.Level);
            award.firstValue = 0;
        }
        else
        {
            character.levelEntry = next;
        }
        character.secondValue = 0;
    }

    static CharacterLevel FindLevel(int number)
    {
        if (levelMatch == null)
            levelMatch = (entry, wanted) => entry.Level == wanted;
        foreach (CharacterLevel entry in CharacterDatabase.CharacterLevels)
        {
            if (levelMatch(entry, number))
                return entry;
        }
        return null;
    }
}
