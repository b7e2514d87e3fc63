#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <vector>

// One message of the daemon's control protocol: an ordered tree of named values, lists of values and
// sections. Values are raw bytes; the daemon writes numbers and booleans as text.
class ViciMessage final
{
public:
    enum class Kind { value, list, section };
    struct Entry;

    ViciMessage();
    ~ViciMessage();
    ViciMessage(const ViciMessage &other);
    ViciMessage(ViciMessage &&other) noexcept;
    ViciMessage &operator=(const ViciMessage &other);
    ViciMessage &operator=(ViciMessage &&other) noexcept;

    ViciMessage &setValue(const QByteArray &key, const QByteArray &value);
    ViciMessage &setList(const QByteArray &key, const QList<QByteArray> &items);
    ViciMessage &setSection(const QByteArray &key, const ViciMessage &section);

    const std::vector<Entry> &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.empty(); }
    const Entry *find(QByteArrayView key) const;

    // The value under the key, or an empty array when it is absent or not a plain value.
    QByteArray value(QByteArrayView key) const;
    // The items of the list under the key; empty when absent or not a list.
    QList<QByteArray> list(QByteArrayView key) const;
    // The section under the key, or nullptr.
    const ViciMessage *section(QByteArrayView key) const;

    friend bool operator==(const ViciMessage &left, const ViciMessage &right);

private:
    ViciMessage &append(Entry entry);

    std::vector<Entry> m_entries;
};

struct ViciMessage::Entry
{
    Kind kind = Kind::value;
    QByteArray name;
    QByteArray value;
    QList<QByteArray> items;
    ViciMessage section;

    friend bool operator==(const Entry &left, const Entry &right) = default;
};
