#pragma once

#include "shell/recordeditors.h"

#include <QVector>

class QWidget;

namespace gb::shell {

// The values of the right page's field editors, read and written through the widget of each
// field's kind.
class WidgetEditors : public RecordEditors {
public:
    // One widget per field, index field - 1; a missing one reads as empty.
    explicit WidgetEditors(QVector<QWidget *> editors = {}) : m_editors(std::move(editors)) {}
    void setEditors(QVector<QWidget *> editors) { m_editors = std::move(editors); }
    QWidget *editor(int field) const;

    QString text(int field) const override;
    void setText(int field, const QString &text) override;
    QStringList lines(int field) const override;
    void setLines(int field, const QStringList &lines) override;
    QDate date(int field) const override;
    void setDate(int field, const QDate &date) override;
    std::optional<double> amount(int field) const override;
    void setAmount(int field, std::optional<double> amount) override;
    QByteArray picture(int field) const override;
    void setPicture(int field, const QByteArray &bytes) override;

private:
    QVector<QWidget *> m_editors;
};

} // namespace gb::shell
