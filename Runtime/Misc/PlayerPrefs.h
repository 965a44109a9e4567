#pragma once
// The player's own values by key: integers, floats and strings, kept with their type and written to
// one file by Save.

#include <string>

class PlayerPrefs
{
public:
    static bool SetInt(const std::string& key, int value);
    static bool SetFloat(const std::string& key, float value);
    static bool SetString(const std::string& key, const std::string& value);
    // A value of another type reads as the default.
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = std::string());
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes every value to the file: a temporary file first, then renamed over the old one.
    static bool Save();

    // Values stored by other platform code: a boolean (reads through GetInt) and a double (through GetFloat).
    static void SetBoolValue(const std::string& key, bool value);
    static void SetDoubleValue(const std::string& key, double value);

    // The file: "PlayerPrefs" in the library folder unless set. Setting it drops the values in memory;
    // the file is read on the next use.
    static void SetFilePath(const std::string& path);
    static std::string GetFilePath();

    // Called after the temporary file was written and before it replaces the old one.
    typedef void (*BeforeReplaceHook)();
    static void SetBeforeReplaceHook(BeforeReplaceHook hook);
};

// A yes/no preference kept as the string "yes" or "no"; any other stored text reads as the default.
bool GetBoolPreference(const std::string& key, bool defaultValue);
void SetBoolPreference(const std::string& key, bool value);
