#pragma once
// Shader property names interned to small integer ids. Built-in device parameters get tagged ids that
// carry their table and index; every other name gets the next ordinary id.

namespace Prismal
{
    struct FastPropertyName
    {
        int index = -1;

        FastPropertyName() = default;
        explicit FastPropertyName(int id) : index(id) {}
        bool IsValid() const { return index != -1; }
        bool IsBuiltin() const { return index != -1 && unsigned(index) >= 0x40000000u; }
        bool operator==(const FastPropertyName& other) const { return index == other.index; }
        bool operator<(const FastPropertyName& other) const { return index < other.index; }
    };
}

// The id of a name, interning it when new; a null name gives -1.
int InternPropertyName(const char* name);
// The canonical name of an id; "<noninit>" for -1 and for an id that no name holds.
const char* GetPropertyNameString(int id);
// The low 28 bits of the name's CRC-32.
int PropertyNameHash(const char* name);
// The id of an interned name with this hash (the last in name order on a collision), -1 when none.
int FindPropertyNameByHash(int hash);
// Frees the name table and the built-in name tables; ordinary ids are never reused.
void CleanupPropertyNames();
// Counts the clean-ups: an ordinary id interned before the last one names nothing now.
unsigned PropertyNamesGeneration();

// A fixed name's id for a use each frame: interned at the first use and again after each clean-up, with no
// look-up in between. The name must outlive it.
class CachedPropertyName
{
public:
    explicit CachedPropertyName(const char* name) : m_Name(name) {}
    int Get() const
    {
        const unsigned generation = PropertyNamesGeneration();
        if (!m_Interned || m_Generation != generation)
        {
            m_ID = InternPropertyName(m_Name);
            m_Generation = generation;
            m_Interned = true;
        }
        return m_ID;
    }

private:
    const char* m_Name;
    mutable int m_ID = -1;
    mutable unsigned m_Generation = 0;
    mutable bool m_Interned = false;
};
