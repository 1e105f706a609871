#pragma once

#include "store/recordschema.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace gb::shell {

// The values of a record's editors, field by field (numbers 1 .. kFieldCount). The right page
// implements it over its widgets; MemoryEditors keeps the values in memory (record templates,
// tests). Each field is read and written through the accessors of its kind (see FieldKind):
// one-line kinds and lookups through text, notes through lines, dates through date, currency
// through amount, pictures through picture.
class RecordEditors {
public:
    virtual ~RecordEditors() = default;

    virtual QString text(int field) const = 0;
    virtual void setText(int field, const QString &text) = 0;

    virtual QStringList lines(int field) const = 0;
    virtual void setLines(int field, const QStringList &lines) = 0;

    // A null date is an empty editor.
    virtual QDate date(int field) const = 0;
    virtual void setDate(int field, const QDate &date) = 0;

    // No value when the editor's text is empty (it then counts as 0).
    virtual std::optional<double> amount(int field) const = 0;
    virtual void setAmount(int field, std::optional<double> amount) = 0;

    // The bytes of a standard image file (PNG when the program made it); empty for none.
    virtual QByteArray picture(int field) const = 0;
    virtual void setPicture(int field, const QByteArray &bytes) = 0;
};

// Editor values held in memory.
class MemoryEditors : public RecordEditors {
public:
    QString text(int field) const override { return slot(field).text; }
    void setText(int field, const QString &text) override { slot(field).text = text; }
    QStringList lines(int field) const override { return slot(field).lines; }
    void setLines(int field, const QStringList &lines) override { slot(field).lines = lines; }
    QDate date(int field) const override { return slot(field).date; }
    void setDate(int field, const QDate &date) override { slot(field).date = date; }
    std::optional<double> amount(int field) const override { return slot(field).amount; }
    void setAmount(int field, std::optional<double> amount) override { slot(field).amount = amount; }
    QByteArray picture(int field) const override { return slot(field).picture; }
    void setPicture(int field, const QByteArray &bytes) override { slot(field).picture = bytes; }

    // Copies every field of another set of editors, each through the accessor of its kind.
    void copyFrom(const RecordEditors &other);

    struct Value {
        QString text;
        QStringList lines;
        QDate date;
        std::optional<double> amount;
        QByteArray picture;
        bool operator==(const Value &) const = default;
    };
    bool operator==(const MemoryEditors &other) const { return m_values == other.m_values; }

private:
    // Index 0 catches a field number out of range.
    Value &slot(int field) { return m_values[size_t(store::isFieldNumber(field) ? field : 0)]; }
    const Value &slot(int field) const { return m_values[size_t(store::isFieldNumber(field) ? field : 0)]; }

    std::array<Value, store::kFieldCount + 1> m_values;
};

} // namespace gb::shell
