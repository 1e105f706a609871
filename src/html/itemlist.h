#pragma once

#include <QList>

namespace gb::html {

// An ordered list that owns its items: the field list, a menu's items and the saved
// definitions. Copying a list copies every item.
template <typename T> class ItemList {
public:
    int count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }
    const T &at(int index) const { return m_items.at(index); }
    T &item(int index) { return m_items[index]; }
    void append(const T &item) { m_items.append(item); }
    void insert(int index, const T &item) { m_items.insert(index, item); }
    // An index outside the list: nothing happens.
    void deleteAt(int index) {
        if (index >= 0 && index < m_items.size())
            m_items.removeAt(index);
    }
    // Swaps two items; an index outside the list: nothing happens.
    void swap(int a, int b) {
        if (a >= 0 && b >= 0 && a < m_items.size() && b < m_items.size())
            m_items.swapItemsAt(a, b);
    }
    void clear() { m_items.clear(); }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

    bool operator==(const ItemList &) const = default;

private:
    QList<T> m_items;
};

} // namespace gb::html
