/*
 * Stores a message as a flat vector of entries in insertion order, each tagged with its kind; a
 * section entry carries a nested ViciMessage. The set* methods only append, so setting a key twice
 * keeps both entries, and find() and the typed getters return the first entry with that name.
 * Equality compares entries in order, so the same keys added in a different order make unequal
 * messages.
 */
#include "vpn/vici/ViciMessage.h"

#include <algorithm>

// Defaulted out of line, because Entry is still incomplete inside the class body.
ViciMessage::ViciMessage() = default;
ViciMessage::~ViciMessage() = default;
ViciMessage::ViciMessage(const ViciMessage &other) = default;
ViciMessage::ViciMessage(ViciMessage &&other) noexcept = default;
ViciMessage &ViciMessage::operator=(const ViciMessage &other) = default;
ViciMessage &ViciMessage::operator=(ViciMessage &&other) noexcept = default;

ViciMessage &ViciMessage::setValue(const QByteArray &key, const QByteArray &value)
{
    Entry entry;
    entry.kind = Kind::value;
    entry.name = key;
    entry.value = value;
    return append(std::move(entry));
}

ViciMessage &ViciMessage::setList(const QByteArray &key, const QList<QByteArray> &items)
{
    Entry entry;
    entry.kind = Kind::list;
    entry.name = key;
    entry.items = items;
    return append(std::move(entry));
}

ViciMessage &ViciMessage::setSection(const QByteArray &key, const ViciMessage &section)
{
    Entry entry;
    entry.kind = Kind::section;
    entry.name = key;
    entry.section = section;
    return append(std::move(entry));
}

ViciMessage &ViciMessage::append(Entry entry)
{
    m_entries.push_back(std::move(entry));
    return *this;
}

const ViciMessage::Entry *ViciMessage::find(QByteArrayView key) const
{
    const auto found = std::find_if(m_entries.cbegin(), m_entries.cend(),
                                    [key](const Entry &entry) { return entry.name == key; });
    // Points into m_entries and stays valid only until the next set* call, since push_back may
    // reallocate.
    return found == m_entries.cend() ? nullptr : &*found;
}

QByteArray ViciMessage::value(QByteArrayView key) const
{
    const Entry *entry = find(key);
    return entry && entry->kind == Kind::value ? entry->value : QByteArray();
}

QList<QByteArray> ViciMessage::list(QByteArrayView key) const
{
    const Entry *entry = find(key);
    return entry && entry->kind == Kind::list ? entry->items : QList<QByteArray>();
}

const ViciMessage *ViciMessage::section(QByteArrayView key) const
{
    const Entry *entry = find(key);
    return entry && entry->kind == Kind::section ? &entry->section : nullptr;
}

bool operator==(const ViciMessage &left, const ViciMessage &right)
{
    return left.m_entries == right.m_entries;
}
