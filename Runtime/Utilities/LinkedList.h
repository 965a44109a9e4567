#pragma once
// A circular intrusive list: elements derive from ListElement; a list head is an element linked to itself.

class ListElement
{
public:
    ListElement() : m_Prev(this), m_Next(this) {}
    ~ListElement() { RemoveFromList(); }
    ListElement(const ListElement&) = delete;
    ListElement& operator=(const ListElement&) = delete;

    bool IsInList() const { return m_Next != this; }
    // Links this element in after position (unlinking it first).
    void InsertAfter(ListElement& position)
    {
        RemoveFromList();
        m_Prev = &position;
        m_Next = position.m_Next;
        m_Next->m_Prev = this;
        position.m_Next = this;
    }
    void RemoveFromList()
    {
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = m_Next = this;
    }
    ListElement* GetNext() const { return m_Next; }
    ListElement* GetPrev() const { return m_Prev; }

private:
    ListElement* m_Prev;
    ListElement* m_Next;
};
