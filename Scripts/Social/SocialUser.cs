using System;
using NerraEngine;

namespace Vintar.Social
{
    // A user's gender as the social network gives it.
    public enum Gender
    {
        Unknown = 0,
        Male = 1,
        Female = 2,
    }

    // A user of the social network, as a friend manager gives it.
    public interface IUser
    {
        // The social network's id of the user.
        string Id { get; }
        string Name { get; }
        // The loaded profile picture, or null; an engine texture that may be destroyed.
        Texture2D Picture { get; }
        DateTime PictureTime { get; }
        Gender Gender { get; }
        bool IsAppUser { get; }
        // This is the signed-in player.
        bool IsLocalUser { get; }
    }
}
