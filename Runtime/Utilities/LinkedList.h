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
    // Links this element in before position (unlinking it first).
    void InsertBefore(ListElement& position)
    {
        if (&position == this)
            return;
        RemoveFromList();
        InsertAfter(*position.m_Prev);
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

// A list element that carries a pointer to what it stands for (a user in its resource's user list).
template<class T>
class ListNode : public ListElement
{
public:
    explicit ListNode(T* data = nullptr) : m_Data(data) {}
    T* GetData() const { return m_Data; }
    void SetData(T* data) { m_Data = data; }

private:
    T* m_Data;
};
